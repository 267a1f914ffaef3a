#include "pdf/parsing/ObjectReferenceScanner.h"

#include "pdf/io/DiagnosticLog.h"
#include "pdf/io/IByteReaderWindow.h"
#include "pdf/io/IByteReaderWithPosition.h"
#include "pdf/parsing/PDFParser.h"
#include "pdf/parsing/PDFTokenReader.h"
#include "pdf/parsing/ReferenceTokens.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

namespace {

bool IsRegular(Byte inByte)
{
    return !PDFTokenReader::IsPDFWhitespace(inByte) && !PDFTokenReader::IsPDFDelimiter(inByte);
}

// The numbers found, from a first one up: sorted and made unique whenever they have doubled, so
// that a file naming one number a million times holds it once.
class NumberSet {
public:
    NumberSet(uint32_t inFrom, std::vector<uint32_t>& outNumbers) : mFrom(inFrom), mNumbers(outNumbers)
    {
        mNumbers.clear();
    }

    void Add(uint32_t inNumber)
    {
        if (inNumber < mFrom || inNumber >= XrefTable::kMaxSize)
            return;
        mNumbers.push_back(inNumber);
        if (mNumbers.size() >= mCompactAt) {
            Compact();
            mCompactAt = std::max<size_t>(kFirstCompaction, mNumbers.size() * 2);
        }
    }
    void Compact()
    {
        std::sort(mNumbers.begin(), mNumbers.end());
        mNumbers.erase(std::unique(mNumbers.begin(), mNumbers.end()), mNumbers.end());
    }

private:
    static constexpr size_t kFirstCompaction = 4096;
    const uint32_t mFrom;
    std::vector<uint32_t>& mNumbers;
    size_t mCompactAt = kFirstCompaction;
};

// The bytes of a file or of decoded data as the token reader takes them, one segment at a time:
// held in memory already, or read from a reader through a buffer of its own. A segment ends at
// the next one's start, except that a regular token running across it is given whole: the object
// before reads it as the parser does, from its own offset on.
class SegmentBytes : public IByteReader, public IByteReaderWindow {
public:
    SegmentBytes(const Byte* inData, size_t inSize)
        : mBytes(inData), mHeld(inSize), mSize(static_cast<long long>(inSize))
    {
    }
    // inSeekable, when given, is inReader itself, at position 0; inSize may be unknown (the
    // largest position).
    SegmentBytes(IByteReader& inReader, IByteReaderWithPosition* inSeekable, long long inSize)
        : mBuffer(new Byte[kBufferSize]), mReader(&inReader), mSeekable(inSeekable), mSize(inSize)
    {
        mBytes = mBuffer.get();
    }

    long long Position() const { return mPosition; }
    // Reading goes on from inPosition up to inEnd; a move backwards or out of the bytes held needs
    // a source that seeks.
    void StartSegment(long long inPosition, long long inEnd)
    {
        MoveTo(inPosition);
        mEnd = inEnd;
    }
    void MoveTo(long long inPosition)
    {
        mLastRegular = false;
        if (inPosition >= mBytesStart && inPosition <= mBytesStart + static_cast<long long>(mHeld)) {
            mPosition = inPosition;
            return;
        }
        if (mSeekable) {
            mSeekable->SeekFromStart(inPosition);
            mBytesStart = mPosition = inPosition;
            mHeld = 0;
            return;
        }
        // Forward, by reading.
        for (mPosition = mBytesStart + static_cast<long long>(mHeld); mPosition < inPosition && Hold();)
            mPosition = std::min(inPosition, mBytesStart + static_cast<long long>(mHeld));
    }
    // Up to inCount bytes at inPosition, leaving the reading where it is; their count.
    size_t Peek(long long inPosition, const Byte*& outBytes, size_t inCount)
    {
        const long long heldEnd = mBytesStart + static_cast<long long>(mHeld);
        if (inPosition >= mBytesStart && inPosition <= heldEnd &&
            (heldEnd - inPosition >= static_cast<long long>(inCount) || heldEnd >= mSize || !mSeekable)) {
            outBytes = mBytes + (inPosition - mBytesStart);
            return static_cast<size_t>(std::min(heldEnd - inPosition, static_cast<long long>(inCount)));
        }
        if (!mSeekable || inPosition < 0 || inPosition >= mSize)
            return 0;
        mSeekable->SeekFromStart(inPosition);
        size_t got = 0;
        const size_t wanted = std::min(inCount, sizeof(mPeeked));
        while (got < wanted) {
            const size_t read = mSeekable->Read(mPeeked + got, wanted - got);
            if (read == 0)
                break;
            got += read;
        }
        mSeekable->SeekFromStart(heldEnd);
        outBytes = mPeeked;
        return got;
    }

    size_t Read(Byte* outBuffer, size_t inSize) override
    {
        size_t available = 0;
        const Byte* window = ReadWindow(available);
        const size_t count = std::min(available, inSize);
        if (count > 0)
            memcpy(outBuffer, window, count);
        ConsumeWindow(count);
        return count;
    }
    bool HasMoreBytes() override
    {
        size_t available = 0;
        ReadWindow(available);
        return available > 0;
    }
    const Byte* ReadWindow(size_t& outAvailable) override
    {
        outAvailable = 0;
        if (mPosition >= mEnd) {
            // A regular token cut by the segment's end goes on to its own end.
            if (!mLastRegular || !Hold() || !IsRegular(mBytes[mPosition - mBytesStart]))
                return nullptr;
            const Byte* run = mBytes + (mPosition - mBytesStart);
            const Byte* const heldEnd = mBytes + mHeld;
            while (run < heldEnd && IsRegular(*run))
                ++run;
            mEnd = mBytesStart + (run - mBytes);
        }
        if (!Hold())
            return nullptr;
        outAvailable = static_cast<size_t>(std::min(mBytesStart + static_cast<long long>(mHeld), mEnd) - mPosition);
        return mBytes + (mPosition - mBytesStart);
    }
    void ConsumeWindow(size_t inCount) override
    {
        if (inCount == 0)
            return;
        mPosition += static_cast<long long>(inCount);
        mLastRegular = IsRegular(mBytes[mPosition - 1 - mBytesStart]);
    }

private:
    static constexpr size_t kBufferSize = 256 * 1024;

    // Whether a byte at the position is held, reading more from a reader when none is.
    bool Hold()
    {
        if (mPosition < mBytesStart + static_cast<long long>(mHeld))
            return true;
        if (!mReader || mPosition != mBytesStart + static_cast<long long>(mHeld))
            return false;
        mBytesStart = mPosition;
        mHeld = 0;
        while (mHeld < kBufferSize) {
            const size_t got = mReader->Read(mBuffer.get() + mHeld, kBufferSize - mHeld);
            if (got == 0)
                break;
            mHeld += got;
        }
        return mHeld > 0;
    }

    // Not cleared: only the bytes read into it are looked at.
    std::unique_ptr<Byte[]> mBuffer;
    IByteReader* mReader = nullptr;
    IByteReaderWithPosition* mSeekable = nullptr;
    const Byte* mBytes = nullptr; // mBytes[0] stands at mBytesStart
    long long mBytesStart = 0;
    size_t mHeld = 0;
    long long mSize = 0;
    long long mPosition = 0;
    long long mEnd = 0;
    // Whether the byte before the position, given in this segment, is one of a regular token.
    bool mLastRegular = false;
    Byte mPeeked[64];
};

// Passes on at most a budget of a reader's bytes, and tells whether it held more.
class BudgetReader : public IByteReader {
public:
    BudgetReader(IByteReader& inReader, size_t inBudget) : mReader(inReader), mBudget(inBudget) {}

    size_t Read(Byte* outBuffer, size_t inSize) override
    {
        if (mTaken == mBudget) {
            Byte more;
            mExceeded = mExceeded || (mReader.HasMoreBytes() && mReader.Read(&more, 1) == 1);
            return 0;
        }
        const size_t got = mReader.Read(outBuffer, std::min(inSize, mBudget - mTaken));
        mTaken += got;
        return got;
    }
    bool HasMoreBytes() override { return mTaken < mBudget && mReader.HasMoreBytes(); }
    size_t Taken() const { return mTaken; }
    bool Exceeded() const { return mExceeded; }

private:
    IByteReader& mReader;
    const size_t mBudget;
    size_t mTaken = 0;
    bool mExceeded = false;
};

// Reads the tokens of one source segment by segment and adds the numbers of the references
// among them. A reference may run across a segment's start (the object before reads on past it),
// so the tokens of references under way are kept over it; only the lexer starts afresh. What
// follows "endobj" outside every array and dictionary, up to the next segment, is no object a
// reader reads and is passed over.
class ReferenceScan {
public:
    explicit ReferenceScan(NumberSet& ioNumbers) : mNumbers(ioNumbers) {}

    // inStarts: ascending, each once; nothing before the first is read. With inStreams, a
    // stream's data is passed over where its dictionary writes its Length and the end keyword
    // follows that many bytes.
    void Read(SegmentBytes& ioBytes, const std::vector<long long>& inStarts, long long inSize, bool inStreams);

private:
    enum class Next { eToken, eStreamData, eObjectEnd };
    // One token, and what follows it. Names (other than a Length key), numbers and R are taken
    // in line, as they are most tokens; a name ends every reference under way.
    Next Take(std::string_view inHead)
    {
        const char first = inHead.empty() ? '\0' : inHead[0];
        const bool name = first == '/' && inHead != "/Length";
        if (!name && !((first >= '0' && first <= '9') || first == '+' || first == '-' || first == 'R'))
            return TakeOther(inHead);
        ++mTokenIndex;
        mAfterDictionary = false;
        if (name)
            mHasNumberTaken = mHasGenerationTaken = mLengthFollows = false;
        else
            TakeNumberOrR(inHead);
        return Next::eToken;
    }
    // Comments, the Length key, brackets and keywords.
    Next TakeOther(std::string_view inHead);
    void TakeNumberOrR(std::string_view inHead);
    // After "stream" and its line end; inLength: the Length its dictionary writes, or -1.
    void PassStreamData(SegmentBytes& ioBytes, long long inLength, long long inSegmentEnd);
    void ResetAt(SegmentBytes& ioBytes, long long inPosition);

    NumberSet& mNumbers;
    PDFTokenReader mTokens;
    long long mResetAt = 0;
    // References under way: one whose number was the last token, one whose number and
    // generation were the last two.
    ReferenceTokens mNumberTaken;
    ReferenceTokens mGenerationTaken;
    bool mHasNumberTaken = false;
    bool mHasGenerationTaken = false;
    long long mTokenIndex = 0;
    // The arrays and dictionaries open (of these the dictionaries); the dictionary that a
    // "stream" may follow, and the Length it writes (given by the token at mLengthToken).
    int mOpenArrays = 0;
    int mDepth = 0;
    bool mAfterDictionary = false;
    bool mLengthFollows = false;
    long long mLength = -1;
    long long mLengthToken = -1;
};

void ReferenceScan::Read(SegmentBytes& ioBytes, const std::vector<long long>& inStarts, long long inSize, bool inStreams)
{
    mTokens.SetReadStream(&ioBytes, true);
    PDFTokenReader::TokenHead token;
    for (size_t i = 0; i < inStarts.size(); ++i) {
        const long long end = i + 1 < inStarts.size() ? inStarts[i + 1] : inSize;
        // A token the segment before gave whole may reach into this one.
        const long long start = std::max(inStarts[i], ioBytes.Position());
        if (start >= end)
            continue;
        ioBytes.StartSegment(start, end);
        mTokens.ResetReadState();
        mResetAt = start;
        mOpenArrays = mDepth = 0;
        mAfterDictionary = mLengthFollows = false;
        mLength = -1;
        for (;;) {
            long long length = -1;
            Next next = Next::eToken;
            const bool found = mTokens.ReadTokenHeads(token, [&](std::string_view inHead) {
                length = mLength;
                next = Take(inHead);
                return next == Next::eToken;
            });
            if (!found || next == Next::eObjectEnd)
                break;
            if (next == Next::eStreamData && inStreams)
                PassStreamData(ioBytes, length, end);
        }
        // Bytes the token reader took and did not give back count as read.
        ResetAt(ioBytes, mResetAt + mTokens.GetReadPosition());
    }
}

void ReferenceScan::ResetAt(SegmentBytes& ioBytes, long long inPosition)
{
    mTokens.ResetReadState();
    ioBytes.MoveTo(inPosition);
    mResetAt = inPosition;
}

ReferenceScan::Next ReferenceScan::TakeOther(std::string_view inHead)
{
    const char first = inHead.empty() ? '\0' : inHead[0];
    // Comments never reach the grammar.
    if (first == '%')
        return Next::eToken;
    ++mTokenIndex;
    const bool afterDictionary = mAfterDictionary;
    mAfterDictionary = false;
    // Any other token ends every reference under way.
    mHasNumberTaken = mHasGenerationTaken = mLengthFollows = false;
    const size_t size = inHead.size();
    switch (first) {
    case '/':
        mLengthFollows = inHead == "/Length" && mDepth == 1 && mOpenArrays == 0;
        break;
    case '[':
        ++mOpenArrays;
        break;
    case ']':
        if (mOpenArrays > 0)
            --mOpenArrays;
        break;
    case '<':
        if (size == 2 && ++mDepth == 1)
            mLength = -1;
        break;
    case '>':
        if (size == 2) {
            if (mDepth > 0)
                --mDepth;
            mAfterDictionary = true;
        }
        break;
    case 'e':
        if (inHead == "endobj" && mDepth == 0 && mOpenArrays == 0)
            return Next::eObjectEnd;
        [[fallthrough]];
    case 'o':
    case 's':
        if (inHead == "obj" || inHead == "stream" || inHead == "endobj") {
            const bool data = afterDictionary && mDepth == 0 && inHead == "stream";
            mOpenArrays = mDepth = 0;
            mLength = -1;
            if (data)
                return Next::eStreamData;
        }
        break;
    default:
        break;
    }
    return Next::eToken;
}

void ReferenceScan::TakeNumberOrR(std::string_view inHead)
{
    // A reference ends with this token, or goes on with it, or begins with it.
    if (mHasGenerationTaken && mGenerationTaken.Take(inHead)) {
        mNumbers.Add(mGenerationTaken.GetObjectID());
        // "/Length 12 0 R": the Length is another object's.
        if (mTokenIndex - 2 == mLengthToken)
            mLength = -1;
    }
    mHasGenerationTaken = mHasNumberTaken && mNumberTaken.Take(inHead);
    if (mHasGenerationTaken)
        mGenerationTaken = mNumberTaken;
    ReferenceTokens reference(true);
    mHasNumberTaken = reference.Take(inHead);
    if (mHasNumberTaken)
        mNumberTaken = reference;
    if (mLengthFollows && mHasNumberTaken) {
        mLength = reference.GetFirst();
        mLengthToken = mTokenIndex;
    }
    mLengthFollows = false;
}

void ReferenceScan::PassStreamData(SegmentBytes& ioBytes, long long inLength, long long inSegmentEnd)
{
    const long long start = mResetAt + mTokens.GetReadPosition();
    if (inLength < 0 || inLength > inSegmentEnd - start)
        return;
    // Never by searching: where the end keyword does not follow, the data is read as tokens.
    const Byte* bytes = nullptr;
    const size_t held = ioBytes.Peek(start + inLength, bytes, 64);
    if (held > 0 && PDFParser::IsStreamEnd(bytes, held))
        ResetAt(ioBytes, start + inLength);
}

// Ascending and each once, those below inSize.
std::vector<long long> SegmentStarts(std::vector<long long> inStarts, long long inSize)
{
    inStarts.erase(std::remove_if(inStarts.begin(), inStarts.end(),
                                  [inSize](long long inStart) { return inStart < 0 || inStart >= inSize; }),
                   inStarts.end());
    // Usually listed in order already.
    if (!std::is_sorted(inStarts.begin(), inStarts.end()))
        std::sort(inStarts.begin(), inStarts.end());
    inStarts.erase(std::unique(inStarts.begin(), inStarts.end()), inStarts.end());
    return inStarts;
}

void ScanFile(PDFParser& inParser, IByteReaderWithPosition& inSource, NumberSet& ioNumbers)
{
    inSource.SeekFromEnd(0);
    const long long size = inSource.TellPosition();
    // From the first byte on: what stands before the first object the table lists is read too.
    std::vector<long long> starts(inParser.GetSectionPositions());
    starts.push_back(0);
    const uint32_t tableSize = inParser.GetXrefSize();
    for (uint32_t id = 1; id < tableSize; ++id) {
        const XrefEntry* entry = inParser.GetXrefEntry(id);
        if (entry->mType == eXrefEntryExisting)
            starts.push_back(entry->mObjectPosition);
    }
    starts = SegmentStarts(std::move(starts), size);
    inSource.SeekFromStart(0);
    SegmentBytes bytes(inSource, &inSource, size);
    ReferenceScan(ioNumbers).Read(bytes, starts, size, true);
}

bool ScanObjectStreams(PDFParser& inParser, NumberSet& ioNumbers)
{
    std::vector<uint32_t> streamIDs;
    const uint32_t tableSize = inParser.GetXrefSize();
    for (uint32_t id = 1; id < tableSize; ++id) {
        const XrefEntry* entry = inParser.GetXrefEntry(id);
        // Objects of one stream are mostly listed one after another.
        if (entry->mType == eXrefEntryStreamObject && entry->mObjectPosition > 0 && entry->mObjectPosition < tableSize &&
            (streamIDs.empty() || streamIDs.back() != entry->mObjectPosition))
            streamIDs.push_back(static_cast<uint32_t>(entry->mObjectPosition));
    }
    std::sort(streamIDs.begin(), streamIDs.end());
    streamIDs.erase(std::unique(streamIDs.begin(), streamIDs.end()), streamIDs.end());

    size_t decoded = 0;
    bool exceeded = false;
    for (size_t i = 0; i < streamIDs.size() && !exceeded; ++i) {
        // One that cannot be read holds nothing readers read.
        inParser.ReadObjectStream(streamIDs[i], [&](const PDFParser::ObjectStreamContent& inContent) {
            const long long unknown = std::numeric_limits<long long>::max();
            if (inContent.mData && inContent.mSize <= ObjectReferenceScanner::kMaxDecodedBytes - decoded) {
                SegmentBytes bytes(inContent.mData, inContent.mSize);
                const long long size = static_cast<long long>(inContent.mSize);
                ReferenceScan(ioNumbers).Read(bytes, SegmentStarts(inContent.mObjectStarts, size), size, false);
                decoded += inContent.mSize;
            } else if (inContent.mData) {
                exceeded = true;
            } else {
                // Too large for the parser to keep: decoded as it is read.
                BudgetReader budget(*inContent.mReader, ObjectReferenceScanner::kMaxDecodedBytes - decoded);
                SegmentBytes bytes(budget, nullptr, unknown);
                ReferenceScan(ioNumbers).Read(bytes, SegmentStarts(inContent.mObjectStarts, unknown), unknown, false);
                decoded += budget.Taken();
                exceeded = budget.Exceeded();
            }
        });
    }
    return !exceeded;
}

} // namespace

bool ObjectReferenceScanner::NamedObjectNumbers(PDFParser& inParser, uint32_t inFrom, std::vector<uint32_t>& outNumbers)
{
    NumberSet numbers(inFrom, outNumbers);
    IByteReaderWithPosition* source = inParser.GetParserStream();
    if (!source)
        return true;
    bool complete = true;
    {
        // An object read on the way that fails (an object stream) is not the reason of any
        // failure that may follow.
        DiagnosticLog::FailuresPassedOver passing;
        ScanFile(inParser, *source, numbers);
        complete = ScanObjectStreams(inParser, numbers);
    }
    numbers.Compact();
    if (!complete)
        TraceMessage("ObjectReferenceScanner::NamedObjectNumbers, the object streams decode to more than %zu bytes; "
                     "the numbers they name are not all known",
                     kMaxDecodedBytes);
    return complete;
}
