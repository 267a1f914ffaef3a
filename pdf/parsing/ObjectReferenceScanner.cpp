#include "pdf/parsing/ObjectReferenceScanner.h"

#include "pdf/io/DiagnosticLog.h"
#include "pdf/io/IByteReaderWindow.h"
#include "pdf/io/IByteReaderWithPosition.h"
#include "pdf/objects/PDFObjectCastPtr.h"
#include "pdf/objects/PDFObjects.h"
#include "pdf/parsing/PDFParser.h"
#include "pdf/parsing/PDFTokenReader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Bytes looked at before and after a byte that may begin a reference, a stream or a Length.
constexpr size_t kContext = 64;

// The bytes the scan stops at: those that open a comment, a string or a hexadecimal string, the
// "R" of a reference, and with streams the "s" of "stream" and the "/" of "/Length". Every other
// byte is passed over without making tokens: a reference is known by the bytes before its "R".
struct StopBytes {
    bool stop[2][256] = {};
    constexpr StopBytes()
    {
        for (int streams = 0; streams < 2; ++streams) {
            for (unsigned char c : {'%', '(', '<', 'R'})
                stop[streams][c] = true;
            stop[streams][static_cast<unsigned char>('s')] = streams == 1;
            stop[streams][static_cast<unsigned char>('/')] = streams == 1;
        }
    }
};

constexpr StopBytes kStops;

bool IsSpace(Byte inByte)
{
    return PDFTokenReader::IsPDFWhitespace(inByte);
}

bool IsRegular(Byte inByte)
{
    return !IsSpace(inByte) && !PDFTokenReader::IsPDFDelimiter(inByte);
}

bool IsDigit(Byte inByte)
{
    return inByte >= '0' && inByte <= '9';
}

// Reads bytes given in pieces as PDF's lexical layer, and keeps the highest number that begins
// "n g R" outside comments and strings. With streams on it stops after the "stream" keyword of a
// stream's dictionary, so that its caller passes the data over, and keeps the last Length given.
class ReferenceScan {
public:
    explicit ReferenceScan(bool inStreams) : mStops(kStops.stop[inStreams ? 1 : 0]) {}

    // Reads from inBytes, whose inBehind bytes before it may be looked at, up to inSize. Unless
    // inFinal (the data ends there), it stops before a byte whose meaning lies beyond inSize
    // (kContext bytes after it are enough); the count of bytes read, which the next call
    // gives again with what follows them.
    size_t Read(const Byte* inBytes, size_t inSize, size_t inBehind, bool inFinal);
    bool AtStreamData() const { return mAtStreamData; }
    // The last Length given as a number (-1 when none), or as the object that holds it (0 when none).
    long long DeclaredLength() const { return mLength; }
    uint32_t LengthObject() const { return mLengthObject; }
    // The stream's data was passed over.
    void DataPassed();
    uint32_t Highest() const { return mHighest; }

private:
    enum class State { eOutside, eComment, eString, eHex };

    // The number of "n g R" whose "R" stands at inAt, or -1.
    long long ReferenceAt(const Byte* inAt, const Byte* inFirst) const;
    bool StreamKeywordAt(const Byte* inAt, const Byte* inFirst, const Byte* inEnd) const;
    void ReadLength(const Byte* inAt, const Byte* inEnd);

    const bool* const mStops;
    State mState = State::eOutside;
    int mStringDepth = 0;
    bool mEscaped = false;
    bool mAtStreamData = false;
    long long mLength = -1;
    uint32_t mLengthObject = 0;
    uint32_t mHighest = 0;
};

size_t ReferenceScan::Read(const Byte* inBytes, size_t inSize, size_t inBehind, bool inFinal)
{
    mAtStreamData = false;
    const Byte* const first = inBytes - inBehind;
    const Byte* const end = inBytes + inSize;
    const Byte* at = inBytes;
    // Whether the bytes after `at` settle what it begins.
    auto settled = [&](size_t inNeeded) { return inFinal || static_cast<size_t>(end - at) > inNeeded; };
    while (at < end) {
        switch (mState) {
        case State::eOutside:
            while (!mStops[*at]) {
                if (++at == end)
                    return inSize;
            }
            switch (*at) {
            case '%':
                mState = State::eComment;
                ++at;
                break;
            case '(':
                mState = State::eString;
                mStringDepth = 1;
                ++at;
                break;
            case '<':
                if (!settled(1))
                    return static_cast<size_t>(at - inBytes);
                // "<<" opens a dictionary; a lone "<" a hexadecimal string.
                if (at + 1 < end && at[1] == '<') {
                    at += 2;
                } else {
                    mState = State::eHex;
                    ++at;
                }
                break;
            case 'R': {
                if (!settled(1))
                    return static_cast<size_t>(at - inBytes);
                const long long number = at + 1 == end || !IsRegular(at[1]) ? ReferenceAt(at, first) : -1;
                if (number >= 0 && number <= ObjectReferenceScanner::kMaxCountedNumber)
                    mHighest = std::max(mHighest, static_cast<uint32_t>(number));
                ++at;
                break;
            }
            case 's':
                if (!settled(kContext))
                    return static_cast<size_t>(at - inBytes);
                if (StreamKeywordAt(at, first, end)) {
                    mAtStreamData = true;
                    return static_cast<size_t>(at + 6 - inBytes);
                }
                ++at;
                break;
            default: // '/'
                if (!settled(kContext))
                    return static_cast<size_t>(at - inBytes);
                ReadLength(at, end);
                ++at;
                break;
            }
            break;
        case State::eComment:
            while (*at != '\r' && *at != '\n') {
                if (++at == end)
                    return inSize;
            }
            ++at;
            mState = State::eOutside;
            break;
        case State::eString:
            for (; at < end && mState == State::eString; ++at) {
                if (mEscaped)
                    mEscaped = false;
                else if (*at == '\\')
                    mEscaped = true;
                else if (*at == '(')
                    ++mStringDepth;
                else if (*at == ')' && --mStringDepth == 0)
                    mState = State::eOutside;
            }
            break;
        case State::eHex: {
            const void* close = memchr(at, '>', static_cast<size_t>(end - at));
            if (!close)
                return inSize;
            at = static_cast<const Byte*>(close) + 1;
            mState = State::eOutside;
            break;
        }
        }
    }
    return inSize;
}

long long ReferenceScan::ReferenceAt(const Byte* inAt, const Byte* inFirst) const
{
    // Back from the "R": whitespace, the generation, whitespace, the number, and before it no byte
    // of a token (a name "/12", a real "1.12"). Bytes further back than those held end the walk
    // as the start of the data would.
    const Byte* at = inAt;
    auto skip = [&](bool (*inWhile)(Byte)) {
        const Byte* start = at;
        while (at > inFirst && inWhile(at[-1]))
            --at;
        return start - at;
    };
    if (skip(IsSpace) == 0 || skip(IsDigit) == 0 || skip(IsSpace) == 0)
        return -1;
    const Byte* numberEnd = at;
    if (skip(IsDigit) == 0 || (at > inFirst && (IsRegular(at[-1]) || at[-1] == '/')))
        return -1;
    long long number = 0;
    for (; at < numberEnd && number <= ObjectReferenceScanner::kMaxCountedNumber; ++at)
        number = number * 10 + (*at - '0');
    return number;
}

bool ReferenceScan::StreamKeywordAt(const Byte* inAt, const Byte* inFirst, const Byte* inEnd) const
{
    // "stream" as a word of its own, after the end of a dictionary.
    if (inEnd - inAt < 6 || memcmp(inAt, "stream", 6) != 0 || (inEnd - inAt > 6 && IsRegular(inAt[6])))
        return false;
    const Byte* at = inAt;
    while (at > inFirst && IsSpace(at[-1]))
        --at;
    return at - inFirst >= 2 && at[-1] == '>' && at[-2] == '>';
}

void ReferenceScan::ReadLength(const Byte* inAt, const Byte* inEnd)
{
    // "/Length n" or "/Length n g R"; anything else leaves the Length unknown.
    static const char scKey[] = "/Length";
    const size_t keyLength = sizeof(scKey) - 1;
    if (static_cast<size_t>(inEnd - inAt) < keyLength || memcmp(inAt, scKey, keyLength) != 0 ||
        (inEnd - inAt > static_cast<std::ptrdiff_t>(keyLength) && IsRegular(inAt[keyLength])))
        return;
    const Byte* at = inAt + keyLength;
    const Byte* const end = std::min(inEnd, at + kContext - keyLength);
    auto number = [&](long long& outValue) {
        const Byte* start = at;
        outValue = 0;
        for (; at < end && IsDigit(*at) && at - start < 18; ++at)
            outValue = outValue * 10 + (*at - '0');
        return at > start && (at == end || !IsRegular(*at));
    };
    auto spaces = [&]() {
        const Byte* start = at;
        while (at < end && IsSpace(*at))
            ++at;
        return at > start;
    };
    mLength = -1;
    mLengthObject = 0;
    long long value = 0;
    long long generation = 0;
    spaces();
    if (!number(value))
        return;
    if (spaces() && number(generation) && spaces() && at < end && *at == 'R' && (at + 1 == end || !IsRegular(at[1]))) {
        if (value <= ObjectReferenceScanner::kMaxCountedNumber)
            mLengthObject = static_cast<uint32_t>(value);
        return;
    }
    mLength = value;
}

void ReferenceScan::DataPassed()
{
    mAtStreamData = false;
    mLength = -1;
    mLengthObject = 0;
}

// The file's bytes with kContext before each position asked for: read in place where the source
// holds them in memory (no copy), else through a small buffer of its own.
class FileWindow {
public:
    FileWindow(IByteReaderWithPosition& inSource, long long inSize)
        : mSource(inSource), mInPlace(dynamic_cast<IByteReaderWindow*>(&inSource)), mSize(inSize)
    {
    }

    // The bytes from inPosition on, at least inAtLeast of them unless the file ends first, and
    // in outBehind how many before them may be looked at; 0 at the end or when the file cannot be
    // read. Valid until the next call on the source.
    size_t At(long long inPosition, const Byte*& outBytes, size_t& outBehind, size_t inAtLeast)
    {
        if (inPosition < 0 || inPosition >= mSize)
            return 0;
        const long long from = std::max(inPosition - static_cast<long long>(kContext), 0LL);
        outBehind = static_cast<size_t>(inPosition - from);
        auto enough = [&](long long inEnd) {
            return inEnd >= mSize || inEnd - inPosition >= static_cast<long long>(inAtLeast);
        };
        if (inPosition < mStart || !enough(mStart + static_cast<long long>(mLength)) || mStart > from) {
            size_t available = 0;
            const Byte* window = nullptr;
            if (mInPlace) {
                mSource.SeekFromStart(from);
                window = mInPlace->ReadWindow(available);
            }
            if (available > outBehind && enough(from + static_cast<long long>(available))) {
                outBytes = window + outBehind;
                return available - outBehind;
            }
            // Where the source's own buffer ends, a few bytes are copied to go on from.
            mStart = from;
            mSource.SeekFromStart(from);
            mLength = 0;
            while (mLength < sizeof(mBuffer)) {
                const size_t got = mSource.Read(mBuffer + mLength, sizeof(mBuffer) - mLength);
                if (got == 0)
                    break;
                mLength += got;
            }
        }
        outBehind = static_cast<size_t>(std::min(inPosition - mStart, static_cast<long long>(kContext)));
        outBytes = mBuffer + (inPosition - mStart);
        return static_cast<size_t>(std::max(mStart + static_cast<long long>(mLength) - inPosition, 0LL));
    }

    long long Size() const { return mSize; }

private:
    IByteReaderWithPosition& mSource;
    IByteReaderWindow* const mInPlace;
    const long long mSize;
    long long mStart = -1;
    size_t mLength = 0;
    Byte mBuffer[4 * kContext];
};

// Where the data of the stream whose "stream" keyword ends at inPosition ends: after its Length
// where the end keyword follows there, else as the parser measures it (up to "endstream", within
// its search budget); inPosition itself when it finds none, so that what follows is still read.
long long StreamDataEnd(PDFParser& inParser, FileWindow& ioWindow, const ReferenceScan& inScan, long long inPosition)
{
    // The line end after the keyword belongs to it.
    const Byte* bytes = nullptr;
    size_t behind = 0;
    const size_t held = ioWindow.At(inPosition, bytes, behind, 2);
    long long start = inPosition;
    if (held >= 2 && bytes[0] == '\r' && bytes[1] == '\n')
        start += 2;
    else if (held >= 1 && (bytes[0] == '\r' || bytes[0] == '\n'))
        start += 1;

    std::optional<long long> declared;
    if (inScan.LengthObject() != 0) {
        PDFObjectCastPtr<PDFInteger> value(inParser.ParseObjectByID(inScan.LengthObject()));
        if (value)
            declared = value->GetValue();
    } else if (inScan.DeclaredLength() >= 0) {
        declared = inScan.DeclaredLength();
    }
    // Most Lengths are right: that is seen in the bytes held already.
    if (declared && *declared >= 0 && *declared <= ioWindow.Size() - start) {
        const long long end = start + *declared;
        const size_t atEnd = ioWindow.At(end, bytes, behind, kContext);
        if (atEnd > 0 && PDFParser::IsStreamEnd(bytes, std::min(atEnd, kContext)))
            return end;
    }
    const long long length = inParser.GetStreamDataLengthAt(start, declared);
    return length >= 0 ? start + length : start;
}

uint32_t ScanFileBytes(PDFParser& inParser, IByteReaderWithPosition& inSource)
{
    inSource.SeekFromEnd(0);
    const long long size = inSource.TellPosition();
    auto window = std::make_unique<FileWindow>(inSource, size);
    ReferenceScan scan(true);
    long long position = 0;
    const Byte* bytes = nullptr;
    size_t behind = 0;
    size_t held = 0;
    // Every pass moves on: with kContext bytes after it, a byte's meaning is settled, and a
    // stream's data ends at or after its keyword.
    while (position < size && (held = window->At(position, bytes, behind, kContext + 1)) > 0) {
        position += static_cast<long long>(scan.Read(bytes, held, behind, position + static_cast<long long>(held) >= size));
        if (scan.AtStreamData()) {
            position = StreamDataEnd(inParser, *window, scan, position);
            scan.DataPassed();
        }
    }
    return scan.Highest();
}

// Reads decoded data through a buffer that keeps the bytes not yet settled and kContext before them.
uint32_t ScanDecoded(IByteReader& inReader, size_t& ioDecoded)
{
    ReferenceScan scan(false);
    std::vector<Byte> buffer(64 * 1024);
    size_t start = 0; // of the bytes not read yet
    size_t held = 0;
    bool ended = false;
    while (!ended) {
        // Keep what is still to be read and the context before it.
        const size_t keep = std::min(start, kContext);
        memmove(buffer.data(), buffer.data() + start - keep, held - (start - keep));
        held -= start - keep;
        start = keep;
        size_t got = 0;
        // Past the budget, what was read counts.
        if (ioDecoded < ObjectReferenceScanner::kMaxDecodedBytes)
            got = inReader.Read(buffer.data() + held,
                                std::min(buffer.size() - held, ObjectReferenceScanner::kMaxDecodedBytes - ioDecoded));
        ioDecoded += got;
        held += got;
        ended = got == 0;
        start += scan.Read(buffer.data() + start, held - start, start, ended);
    }
    return scan.Highest();
}

uint32_t ScanObjectStreams(PDFParser& inParser, IByteReaderWithPosition& inSource)
{
    std::vector<uint32_t> streamIDs;
    const uint32_t size = inParser.GetXrefSize();
    for (uint32_t id = 1; id < size; ++id) {
        const XrefEntry* entry = inParser.GetXrefEntry(id);
        if (entry->mType == eXrefEntryStreamObject && entry->mObjectPosition > 0 && entry->mObjectPosition < size)
            streamIDs.push_back(static_cast<uint32_t>(entry->mObjectPosition));
    }
    std::sort(streamIDs.begin(), streamIDs.end());
    streamIDs.erase(std::unique(streamIDs.begin(), streamIDs.end()), streamIDs.end());

    uint32_t highest = 0;
    size_t decoded = 0;
    for (size_t i = 0; i < streamIDs.size() && decoded < ObjectReferenceScanner::kMaxDecodedBytes; ++i) {
        const uint32_t streamID = streamIDs[i];
        // Decoded once for the scan and the objects read from it later, where the parser keeps it.
        ReferenceScan scan(false);
        if (inParser.ReadObjectStreamData(streamID, [&](const Byte* inData, size_t inSize) {
                scan.Read(inData, inSize, 0, true);
                decoded += inSize;
            })) {
            highest = std::max(highest, scan.Highest());
            continue;
        }
        // One too large to keep is decoded here; one that cannot be read holds nothing readers read.
        PDFObjectCastPtr<PDFStreamInput> stream(inParser.ParseObjectByID(streamID));
        std::unique_ptr<IByteReader> reader;
        if (stream) {
            inSource.SeekFromStart(stream->GetStreamContentStart());
            reader.reset(inParser.CreateInputStreamReader(stream.GetPtr()));
        }
        if (reader)
            highest = std::max(highest, ScanDecoded(*reader, decoded));
    }
    return highest;
}

} // namespace

uint32_t ObjectReferenceScanner::HighestNamedObjectNumber(PDFParser& inParser)
{
    IByteReaderWithPosition* source = inParser.GetParserStream();
    if (!source)
        return 0;
    // An object read on the way that fails (a Length kept elsewhere, an object stream) is not the
    // reason of any failure that may follow.
    DiagnosticLog::FailuresPassedOver passing;
    return std::max(ScanFileBytes(inParser, *source), ScanObjectStreams(inParser, *source));
}
