#include "pdf/parsing/PDFTokenReader.h"

#include "pdf/io/DiagnosticLog.h"
#include "pdf/parsing/ReferenceTokens.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// Byte classes: most bytes are read through runs of one class, so the class is one table look-up.
enum : unsigned char { kRegular = 0, kWhitespace = 1, kDelimiter = 2 };

struct ByteClasses {
    unsigned char of[256] = {};
    // For each set of classes (a mask of 1 << class), 1 for the bytes of those classes.
    unsigned char in[8][256] = {};
    constexpr ByteClasses()
    {
        for (unsigned char c : {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20})
            of[c] = kWhitespace;
        for (unsigned char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'})
            of[c] = kDelimiter;
        for (int mask = 0; mask < 8; ++mask)
            for (int c = 0; c < 256; ++c)
                in[mask][c] = (mask >> of[c]) & 1;
    }
};

constexpr ByteClasses kClasses;

// Inside an array or dictionary being passed over, only these bytes mean anything: nesting,
// strings, hexadecimal strings and comments. 1 for every other byte.
struct NestingBytes {
    unsigned char passed[256] = {};
    constexpr NestingBytes()
    {
        for (int c = 0; c < 256; ++c)
            passed[c] = 1;
        for (unsigned char c : {'[', ']', '<', '>', '(', '%'})
            passed[c] = 0;
    }
};

constexpr NestingBytes kNesting;

// Inside a literal string only parentheses and the backslash mean anything. 1 for every other byte.
struct StringBytes {
    unsigned char passed[256] = {};
    constexpr StringBytes()
    {
        for (int c = 0; c < 256; ++c)
            passed[c] = 1;
        for (unsigned char c : {'(', ')', '\\'})
            passed[c] = 0;
    }
};

constexpr StringBytes kStringBytes;

// Whether a head may still be a zero, with a sign or not: it is empty, a sign, or one of those.
bool MayBeZero(const PDFTokenReader::TokenHead& inHead)
{
    const char* text = inHead.mText;
    switch (inHead.mSize) {
    case 0:
        return true;
    case 1:
        return text[0] == '+' || text[0] == '-' || text[0] == '0';
    case 2:
        return (text[0] == '+' || text[0] == '-') && text[1] == '0';
    default:
        return false;
    }
}

// Appends bytes of a regular token to its head: a leading zero that a digit follows reads as
// nothing ("007" is 7, as "7" is) and is dropped; past kMaxHeadLength bytes the head is cut.
void AppendHead(PDFTokenReader::TokenHead& ioHead, const Byte* inBytes, size_t inCount)
{
    size_t i = 0;
    // Most heads begin with a byte that is no zero and no sign.
    if (ioHead.mSize == 0 && inCount > 0 && inBytes[0] != '0' && inBytes[0] != '+' && inBytes[0] != '-') {
        ioHead.mText[0] = static_cast<char>(inBytes[0]);
        ioHead.mSize = 1;
        i = 1;
    }
    for (; i < inCount && MayBeZero(ioHead); ++i) {
        const bool zero = ioHead.mSize > 0 && ioHead.mText[ioHead.mSize - 1] == '0';
        if (zero && inBytes[i] >= '0' && inBytes[i] <= '9')
            ioHead.mText[ioHead.mSize - 1] = static_cast<char>(inBytes[i]);
        else
            ioHead.mText[ioHead.mSize++] = static_cast<char>(inBytes[i]);
    }
    if (i == inCount || ioHead.mCut)
        return;
    if (ioHead.mSize + (inCount - i) > PDFTokenReader::kMaxHeadLength) {
        ioHead.mCut = true;
        return;
    }
    memcpy(ioHead.mText + ioHead.mSize, inBytes + i, inCount - i);
    ioHead.mSize += inCount - i;
}

void AddByte(std::string& ioText, Byte inByte)
{
    ioText.push_back(static_cast<char>(inByte));
}

void AddByte(PDFTokenReader::TokenHead& ioHead, Byte inByte)
{
    AppendHead(ioHead, &inByte, 1);
}

} // namespace

const unsigned char (*const PDFTokenReader::sClassSets)[256] = kClasses.in;
static_assert(1u << kWhitespace == 2 && 1u << kDelimiter == 4, "the class sets that IsPDFWhitespace and IsPDFDelimiter use");
static_assert(PDFTokenReader::kRegularClass == kRegular && PDFTokenReader::kWhitespaceClass == kWhitespace,
              "the classes the header's inline reading uses");

void PDFTokenReader::SetReadStream(IByteReader* inSourceStream, bool inSoleReader)
{
    ReleaseWindow();
    mSource = inSourceStream;
    mWindowSource = dynamic_cast<IByteReaderWindow*>(inSourceStream);
    mSoleReader = inSoleReader;
    ResetReadState();
}

void PDFTokenReader::ResetReadState()
{
    // The owner seeked the source: bytes taken but not yet marked read are forgotten with the window.
    mWindow = nullptr;
    mWindowSize = mWindowTaken = 0;
    mHasPutBackByte = false;
    mPutBackByte = 0;
    mReadPosition = 0;
    mTokenStart = 0;
}

void PDFTokenReader::PutBack(Byte inByte)
{
    mHasPutBackByte = true;
    mPutBackByte = inByte;
    --mReadPosition;
}

bool PDFTokenReader::NextWindow()
{
    if (!mWindowSource)
        return false;
    ReleaseWindow();
    mWindow = mWindowSource->ReadWindow(mWindowSize);
    if (mWindowSize == 0) {
        mWindow = nullptr;
        return false;
    }
    return true;
}

bool PDFTokenReader::NextByteFromSource(Byte& outByte)
{
    if (mWindowSource) {
        if (!NextWindow())
            return false;
        outByte = mWindow[mWindowTaken++];
        ++mReadPosition;
        return true;
    }
    if (!mSource || mSource->Read(&outByte, 1) != 1)
        return false;
    ++mReadPosition;
    return true;
}

void PDFTokenReader::ReleaseWindow()
{
    if (mWindowSource && mWindowTaken > 0)
        mWindowSource->ConsumeWindow(mWindowTaken);
    mWindow = nullptr;
    mWindowSize = mWindowTaken = 0;
}

int PDFTokenReader::GetNextByteForToken(Byte& outByte)
{
    bool got = NextByte(outByte);
    EndCall();
    return got ? 0 : -1;
}

void PDFTokenReader::SkipWhitespace()
{
    Byte byte;
    for (;;) {
        TakeRunFromWindow(1u << kWhitespace, mWindowSize);
        if (!NextByte(byte))
            return;
        if (!IsPDFWhitespace(byte)) {
            PutBack(byte);
            return;
        }
    }
}

void PDFTokenReader::SkipTillToken()
{
    SkipWhitespace();
    EndCall();
}

bool PDFTokenReader::PassLiteralString()
{
    // The opening parenthesis was read; nested pairs count, a backslash escapes the next byte.
    long long depth = 1;
    Byte byte;
    while (depth > 0) {
        TakeRunWhile(kStringBytes.passed, mWindowSize);
        if (!NextByte(byte))
            return false;
        if (byte == '\\') {
            if (!NextByte(byte))
                return false;
        } else if (byte == '(') {
            ++depth;
        } else if (byte == ')') {
            --depth;
        }
    }
    return true;
}

bool PDFTokenReader::PassUntil(Byte inLast, Byte inOtherLast)
{
    Byte byte;
    for (;;) {
        // The bytes in memory before the first of the two go at once.
        if (!mHasPutBackByte && mWindowTaken < mWindowSize) {
            const Byte* const start = mWindow + mWindowTaken;
            const Byte* const end = mWindow + mWindowSize;
            const Byte* at = start;
            while (at < end && *at != inLast && *at != inOtherLast)
                ++at;
            mWindowTaken += static_cast<size_t>(at - start);
            mReadPosition += at - start;
        }
        if (!NextByte(byte))
            return false;
        if (byte == inLast || byte == inOtherLast)
            return true;
    }
}

PDFTokenReader::SkipResult PDFTokenReader::SkipNested(bool inArray, int inMaxOpen)
{
    mPassedDictionary = mPassedDictionary || !inArray;
    OpenNesting open;
    if (!open.Open(inArray, inMaxOpen))
        return SkipResult::eTooDeep;
    Byte byte;
    for (;;) {
        // Names, numbers and keywords between the delimiters count for nothing here.
        TakeRunWhile(kNesting.passed, mWindowSize);
        if (!NextByte(byte))
            return SkipResult::eEnded;
        switch (byte) {
        case '[':
            if (!open.Open(true, inMaxOpen))
                return SkipResult::eTooDeep;
            break;
        case ']':
            if (open.Close(true) && open.Depth() == 0)
                return SkipResult::eClosed;
            break;
        case '<':
            if (!NextByte(byte))
                return SkipResult::eEnded;
            if (byte == '<') {
                if (!open.Open(false, inMaxOpen))
                    return SkipResult::eTooDeep;
                mPassedDictionary = true;
                break;
            }
            // A hexadecimal string runs to the first '>'.
            if (byte != '>' && !PassUntil('>', '>'))
                return SkipResult::eEnded;
            break;
        case '>':
            if (!NextByte(byte))
                return SkipResult::eEnded;
            if (byte != '>')
                PutBack(byte);
            else if (open.Close(false) && open.Depth() == 0)
                return SkipResult::eClosed;
            break;
        case '(':
            if (!PassLiteralString())
                return SkipResult::eEnded;
            break;
        case '%':
            if (!PassUntil('\r', '\n'))
                return SkipResult::eEnded;
            break;
        default:
            break;
        }
    }
}

PDFTokenReader::ValueEnd PDFTokenReader::SkipDictionaryValue(int inMaxOpen)
{
    ValueEnd end = PassDictionaryValue(inMaxOpen);
    EndCall();
    return end;
}

bool PDFTokenReader::IsKeptKey(const std::string& inKeyToken, const std::vector<std::string>& inKept)
{
    return IsKeptName(inKeyToken.data() + 1, inKeyToken.size() - 1, inKept);
}

bool PDFTokenReader::IsKeptName(const char* inName, size_t inLength, const std::vector<std::string>& inKept)
{
    for (const std::string& key : inKept) {
        if (inLength == key.size() && memcmp(inName, key.data(), inLength) == 0)
            return true;
    }
    // Kept keys are plain names; a key written with # escapes is parsed and compared whole.
    return memchr(inName, '#', inLength) != nullptr;
}

PDFTokenReader::ValueEnd PDFTokenReader::SkipEntries(const std::vector<std::string>& inKept, std::string& outKey,
                                                     int inMaxOpen)
{
    ValueEnd end = PassEntries(inKept, outKey, inMaxOpen);
    EndCall();
    return end;
}

PDFTokenReader::ValueEnd PDFTokenReader::PassEntries(const std::vector<std::string>& inKept, std::string& outKey,
                                                     int inMaxOpen)
{
    // Only names and the dictionary's end are read here, and comments passed over: whatever else
    // stands where a key belongs the object parser reads and judges.
    Byte byte;
    for (;;) {
        outKey.clear();
        SkipWhitespace();
        if (!NextByte(byte))
            return ValueEnd::eEnded;
        if (byte == '%') {
            PassUntil('\r', '\n');
            continue;
        }
        if (byte == '>') {
            Byte next;
            if (!NextByte(next))
                return ValueEnd::eEnded;
            if (next == '>')
                return ValueEnd::eDictionaryClosed;
            // A lone '>' is a token of its own, handed over as read.
            PutBack(next);
            outKey.assign(1, '>');
            return ValueEnd::eBeforeNext;
        }
        if (byte != '/') {
            PutBack(byte);
            return ValueEnd::eBeforeNext;
        }
        // A name that ends among the bytes in memory is compared there; its ending byte is taken
        // when it is white space, as ReadRegularToken takes it.
        const char* name = mWindow ? reinterpret_cast<const char*>(mWindow + mWindowTaken) : nullptr;
        const size_t length = TakeRunFromWindow(1u << kRegular, kMaxTokenLength);
        if (name && !mHasPutBackByte && mWindowTaken < mWindowSize && length < kMaxTokenLength) {
            if (IsPDFWhitespace(mWindow[mWindowTaken])) {
                ++mWindowTaken;
                ++mReadPosition;
            }
            if (IsKeptName(name, length, inKept)) {
                outKey.assign(1, '/').append(name, length);
                return ValueEnd::eBeforeNext;
            }
        } else {
            outKey.assign(1, '/').append(name, length);
            if (!ReadRegularToken(outKey))
                return ValueEnd::eEnded;
            if (IsKeptKey(outKey, inKept))
                return ValueEnd::eBeforeNext;
            outKey.clear();
        }
        const ValueEnd value = PassDictionaryValue(inMaxOpen);
        if (value != ValueEnd::eBeforeNext)
            return value;
    }
}

PDFTokenReader::ValueEnd PDFTokenReader::PassDictionaryValue(int inMaxOpen)
{
    // Token by token as ReadNextToken cuts them, none kept, up to the end of the one value.
    Byte byte;
    for (;;) {
        TakeRunFromWindow(1u << kWhitespace, mWindowSize);
        if (!mHasPutBackByte && mWindowTaken < mWindowSize && kClasses.of[mWindow[mWindowTaken]] == kRegular)
            return PassPlainValue();
        if (!NextByte(byte))
            return ValueEnd::eEnded;
        if (IsPDFWhitespace(byte))
            continue;
        // A comment is no token; one that runs to the end leaves nothing to read.
        if (byte != '%')
            break;
        PassUntil('\r', '\n');
    }
    switch (byte) {
    case ']':
    case '{':
    case '}':
        // A "]" stands for a null there; the braces are tokens of their own.
        return ValueEnd::eBeforeNext;
    case '>': {
        Byte next;
        if (!NextByte(next))
            return ValueEnd::eEnded;
        if (next == '>')
            return ValueEnd::eDictionaryClosed;
        PutBack(next); // a lone '>' is a token of its own
        return ValueEnd::eBeforeNext;
    }
    case '<': {
        Byte next;
        if (!NextByte(next))
            return ValueEnd::eEnded;
        if (next != '<') {
            if (next != '>' && !PassUntil('>', '>'))
                return ValueEnd::eEnded;
            return ValueEnd::eBeforeNext;
        }
    }
        // "<<" opens a dictionary, as '[' an array.
        [[fallthrough]];
    case '[': {
        const SkipResult nested = SkipNested(byte == '[', inMaxOpen);
        if (nested == SkipResult::eClosed)
            return ValueEnd::eBeforeNext;
        return nested == SkipResult::eTooDeep ? ValueEnd::eTooDeep : ValueEnd::eEnded;
    }
    case '(':
        return PassLiteralString() ? ValueEnd::eBeforeNext : ValueEnd::eEnded;
    case '/':
    case ')':
        // A name, or a token that a stray ')' begins.
        PassRegularToken();
        return ValueEnd::eBeforeNext;
    default:
        // A number or keyword that the bytes in memory do not hold.
        PutBack(byte);
        return ValueEnd::eValueUnread;
    }
}

PDFTokenReader::ValueEnd PDFTokenReader::PassPlainValue()
{
    // The value is "id gen R" where such tokens follow a whole number, else its first token (the
    // object parser reads what follows as it stands where a key belongs). The bytes in memory tell
    // it unless they end first or a comment, or the keyword that begins a stream's data, stands
    // among the tokens: then the caller reads it.
    const Byte* const end = mWindow + mWindowSize;
    const Byte* at = mWindow + mWindowTaken;
    auto next = [&](std::string_view& outToken) {
        while (at < end && kClasses.of[*at] == kWhitespace)
            ++at;
        const Byte* start = at;
        while (at < end && kClasses.of[*at] == kRegular)
            ++at;
        outToken = std::string_view(reinterpret_cast<const char*>(start), static_cast<size_t>(at - start));
        return at < end && *at != '%' && outToken != "stream";
    };
    std::string_view token;
    if (!next(token))
        return ValueEnd::eValueUnread;
    const Byte* valueEnd = at;
    ReferenceTokens reference;
    while (reference.Take(token)) {
        if (reference.IsComplete()) {
            valueEnd = at;
            break;
        }
        if (!next(token))
            return ValueEnd::eValueUnread;
    }
    const size_t taken = static_cast<size_t>(valueEnd - (mWindow + mWindowTaken));
    mWindowTaken += taken;
    mReadPosition += static_cast<long long>(taken);
    return ValueEnd::eBeforeNext;
}

void PDFTokenReader::PassRegularToken()
{
    Byte byte;
    for (;;) {
        TakeRunFromWindow(1u << kRegular, mWindowSize);
        if (!NextByte(byte))
            return;
        if (IsPDFWhitespace(byte))
            return;
        if (IsPDFDelimiter(byte)) {
            PutBack(byte);
            return;
        }
    }
}

bool PDFTokenReader::IsNumberToken(std::string_view inToken)
{
    if (inToken.empty())
        return false;
    const char first = inToken[0];
    if (!(first == '+' || first == '-' || first == '.' || (first >= '0' && first <= '9')))
        return false;
    if (inToken.size() == 1 && (first == '+' || first == '-'))
        return false;
    bool pointSeen = first == '.';
    for (size_t i = 1; i < inToken.size(); ++i) {
        const char c = inToken[i];
        if (c == '.') {
            if (pointSeen)
                return false;
            pointSeen = true;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

BoolAndString PDFTokenReader::ReadNextToken()
{
    BoolAndString result(false, std::string());
    result.first = ReadNextToken(result.second);
    return result;
}

bool PDFTokenReader::ReadNextToken(std::string& outToken)
{
    std::string_view inWindow;
    outToken.clear();
    bool found = ReadInWindow(inWindow);
    if (found)
        outToken.append(inWindow.data(), inWindow.size());
    else
        found = ReadToken(outToken);
    EndCall();
    return found;
}

bool PDFTokenReader::ReadTokenHeadSlowly(TokenHead& outHead)
{
    outHead.mSize = 0;
    outHead.mCut = false;
    bool found = ReadToken(outHead);
    outHead.mView = outHead.mCut ? std::string_view() : std::string_view(outHead.mText, outHead.mSize);
    EndCall();
    return found;
}

template <class Text>
bool PDFTokenReader::ReadToken(Text& token)
{
    constexpr bool kWhole = std::is_same<Text, std::string>::value;
    mStreamLineEnd = StreamLineEnd::eLineEnd;
    if (!mHasPutBackByte && mWindowTaken >= mWindowSize && (!mSource || !mSource->HasMoreBytes()))
        return false;

    SkipWhitespace();
    mTokenStart = mReadPosition;
    Byte byte;
    if (!NextByte(byte))
        return false;

    bool found = false;
    AddByte(token, byte);
    switch (byte) {
    case '%':
        if constexpr (kWhole)
            ReadComment(token);
        else
            PassUntil('\r', '\n');
        found = true;
        break;
    case '(':
        // Cut short by the end of the data, the string is still a token.
        if constexpr (kWhole)
            found = ReadLiteralString(token);
        else
            found = (PassLiteralString(), true);
        break;
    case '<':
        if (!NextByte(byte)) {
            found = true;
        } else if (byte == '<') {
            AddByte(token, '<');
            found = true;
        } else {
            PutBack(byte);
            if constexpr (kWhole)
                found = ReadHexString(token);
            else
                found = (PassUntil('>', '>'), true);
        }
        break;
    case '>':
        if (NextByte(byte)) {
            if (byte == '>')
                AddByte(token, '>');
            else
                PutBack(byte);
        }
        found = true;
        break;
    case '[':
    case ']':
    case '{':
    case '}':
        found = true;
        break;
    default:
        found = ReadRegularToken(token);
        break;
    }
    return found;
}

void PDFTokenReader::ReadComment(std::string& ioToken)
{
    // A comment runs to the line end; text past the length cap is consumed but not kept.
    Byte byte;
    while (NextByte(byte)) {
        if (byte == '\r' || byte == '\n')
            break;
        if (ioToken.size() < kMaxTokenLength)
            ioToken.push_back(static_cast<char>(byte));
    }
}

bool PDFTokenReader::ReadLiteralString(std::string& ioToken)
{
    long long depth = 1;
    Byte byte;
    while (depth > 0 && NextByte(byte)) {
        if (ioToken.size() >= kMaxTokenLength) {
            TraceMessage("PDFTokenReader::ReadNextToken, literal string longer than %lld bytes",
                         static_cast<long long>(kMaxTokenLength));
            return false;
        }
        if (byte == '\\') {
            Byte next;
            if (!NextByte(next)) {
                ioToken.push_back('\\');
                break;
            }
            if (next == '\n')
                continue;
            if (next == '\r') {
                Byte afterCR;
                if (NextByte(afterCR) && afterCR != '\n')
                    PutBack(afterCR);
                continue;
            }
            ioToken.push_back('\\');
            ioToken.push_back(static_cast<char>(next));
            continue;
        }
        if (byte == '(')
            ++depth;
        else if (byte == ')')
            --depth;
        ioToken.push_back(static_cast<char>(byte));
    }
    return true;
}

bool PDFTokenReader::ReadHexString(std::string& ioToken)
{
    Byte byte;
    while (NextByte(byte)) {
        if (IsPDFWhitespace(byte))
            continue;
        if (ioToken.size() >= kMaxTokenLength) {
            TraceMessage("PDFTokenReader::ReadNextToken, hexadecimal string longer than %lld bytes",
                         static_cast<long long>(kMaxTokenLength));
            return false;
        }
        ioToken.push_back(static_cast<char>(byte));
        if (byte == '>')
            break;
    }
    return true;
}

template <class Text>
bool PDFTokenReader::ReadRegularToken(Text& ioToken)
{
    constexpr bool kWhole = std::is_same<Text, std::string>::value;
    bool hasEndingByte = false;
    Byte endingByte = 0;
    Byte byte;
    for (;;) {
        const Byte* run = mWindow + mWindowTaken;
        if constexpr (kWhole) {
            size_t limit = ioToken.size() < kMaxTokenLength ? kMaxTokenLength - ioToken.size() : 0;
            if (size_t taken = TakeRunFromWindow(1u << kRegular, limit))
                ioToken.append(reinterpret_cast<const char*>(run), taken);
        } else if (size_t taken = TakeRunFromWindow(1u << kRegular, mWindowSize)) {
            AppendHead(ioToken, run, taken);
        }
        if (!NextByte(byte))
            break;
        if (IsPDFWhitespace(byte)) {
            hasEndingByte = true;
            endingByte = byte;
            break;
        }
        if (IsPDFDelimiter(byte)) {
            hasEndingByte = true;
            endingByte = byte;
            PutBack(byte);
            break;
        }
        if constexpr (kWhole) {
            if (ioToken.size() >= kMaxTokenLength) {
                TraceMessage("PDFTokenReader::ReadNextToken, token longer than %lld bytes",
                             static_cast<long long>(kMaxTokenLength));
                return false;
            }
        }
        AddByte(ioToken, byte);
    }

    bool isStream = false;
    if constexpr (kWhole)
        isStream = ioToken.size() == 6 && memcmp(ioToken.data(), "stream", 6) == 0;
    else
        isStream = !ioToken.mCut && std::string_view(ioToken.mText, ioToken.mSize) == "stream";
    if (hasEndingByte && isStream) {
        const bool taken = PassStreamLineEnd(endingByte);
        if (!taken)
            mStreamLineEnd = StreamLineEnd::eNone;
        return taken;
    }
    return true;
}

bool PDFTokenReader::PassStreamLineEnd(Byte inEndingByte)
{
    // The data of a stream begins right after "stream" and its line end (CR LF, LF or CR). Some
    // writers put blanks or tabs before the line end; readers take the data after it all the same.
    // After one NUL there they begin it at the NUL or after the line end, which reads alike only
    // where no filter decodes the data: the caller is told.
    Byte byte = inEndingByte;
    const bool afterNul = byte == '\0';
    bool passed = afterNul;
    if (afterNul && !NextByte(byte))
        return false;
    while (!afterNul && (byte == ' ' || byte == '\t')) {
        if (!NextByte(byte))
            return false;
        passed = true;
    }
    if (byte == '\r' || byte == '\n') {
        if (afterNul)
            mStreamLineEnd = StreamLineEnd::eNulThenLineEnd;
        Byte next;
        if (byte == '\r' && NextByte(next) && next != '\n')
            PutBack(next);
        return true;
    }
    // No line end: not the keyword that begins a stream's data. The byte after the blanks stays.
    if (passed)
        PutBack(byte);
    return false;
}
