#pragma once
// Cuts a byte source into PDF tokens, reading forward only. The source is borrowed; whoever
// seeks it must call ResetReadState (or SetReadStream) afterwards, since one byte may wait in the
// put-back slot. A token that would grow past kMaxTokenLength ends the read with "not found".
// A source that holds its next bytes in memory (IByteReaderWindow) is read in place, without a
// call per byte; it is left at the same place as a byte-by-byte read would leave it, after every
// call, unless the reader was told that it is the source's sole reader: then the bytes in memory
// are kept from one call to the next.

#include "pdf/io/IByteReader.h"
#include "pdf/io/IByteReaderWindow.h"

#include <bitset>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Found flag and token text.
typedef std::pair<bool, std::string> BoolAndString;

class PDFTokenReader {
public:
    // Strings and hex strings longer than this are refused; decoded object streams could
    // otherwise grow one token without bound.
    static constexpr size_t kMaxTokenLength = 64 * 1024 * 1024;

    PDFTokenReader() = default;

    void SetReadStream(IByteReader* inSourceStream, bool inSoleReader = false);
    // Empties the put-back slot and zeroes the positions; the source stays.
    void ResetReadState();

    BoolAndString ReadNextToken();
    // The same into outToken, whose storage is reused; false when no token was found.
    bool ReadNextToken(std::string& outToken);
    // Regular tokens longer than this give an empty head (see ReadTokenHeads).
    static constexpr size_t kMaxHeadLength = 32;
    struct TokenHead {
        // The head: where it stands among the bytes in memory (valid until the next call on the
        // reader), or in mText; empty when cut.
        std::string_view mView;
        char mText[kMaxHeadLength];
        size_t mSize = 0;
        // More than kMaxHeadLength bytes were left.
        bool mCut = false;
    };
    // Hands inTake (a function of a std::string_view, ioHead its storage) the head of each token
    // in turn, the tokens cut as ReadNextToken cuts them, while inTake returns true and a token
    // is found; false when none was. A head keeps no text that grows with the data: a comment, a
    // literal string and a hexadecimal string give their first byte only ("%", "(", "<"); a
    // regular token gives its bytes, without the leading zeros of a number that change nothing
    // ("+007" gives "+7"), or nothing when more than kMaxHeadLength bytes remain. Where "stream"
    // has no line end, which is no token, it hands an empty head and goes on. The tokens that lie
    // whole in memory are read in one loop, with the reader's state written back when the loop
    // ends: a scan of a whole file takes hundreds of thousands.
    template <class Take>
    bool ReadTokenHeads(TokenHead& ioHead, Take&& inTake)
    {
        for (;;) {
            // A window source that holds no more bytes has none.
            if (!mHasPutBackByte && mWindowTaken >= mWindowSize && mWindowSource && !NextWindow()) {
                mStreamLineEnd = StreamLineEnd::eLineEnd;
                return false;
            }
            if (!mHasPutBackByte && mWindowTaken < mWindowSize) {
                const Byte* const begin = mWindow + mWindowTaken;
                const Byte* const end = mWindow + mWindowSize;
                const Byte* cursor = begin;
                const Byte* start = begin;
                std::string_view head;
                bool goOn = true;
                while (goOn) {
                    const Byte* after = CutInWindow<true>(cursor, end, start, head);
                    if (!after)
                        break;
                    cursor = after;
                    goOn = inTake(head);
                }
                mWindowTaken = static_cast<size_t>((goOn ? start : cursor) - mWindow);
                mTokenStart = mReadPosition + (start - begin);
                mReadPosition += (goOn ? start : cursor) - begin;
                mStreamLineEnd = StreamLineEnd::eLineEnd;
                if (!goOn) {
                    EndCall();
                    return true;
                }
                // Only whitespace was left in the window.
                if (mWindowTaken >= mWindowSize)
                    continue;
            }
            if (ReadTokenHeadSlowly(ioHead)) {
                if (!inTake(ioHead.mView))
                    return true;
            } else if (mStreamLineEnd != StreamLineEnd::eNone || !inTake(std::string_view())) {
                return mStreamLineEnd == StreamLineEnd::eNone;
            }
        }
    }
    // Takes bytes while they are whitespace; the first other byte goes to the put-back slot.
    void SkipTillToken();
    // The arrays and dictionaries open while a value is passed over, innermost last. A closing
    // token of the other kind than the innermost one closes nothing: where a value belongs, the
    // object parser reads it as a null.
    class OpenNesting {
    public:
        static constexpr int kCapacity = 256;
        // False when inMaxOpen levels are open already.
        bool Open(bool inArray, int inMaxOpen)
        {
            if (mDepth >= inMaxOpen || mDepth >= kCapacity)
                return false;
            mArrays[static_cast<size_t>(mDepth++)] = inArray;
            return true;
        }
        // Whether the closing token of an array (or of a dictionary) closes the innermost level.
        bool Close(bool inArray)
        {
            if (mDepth == 0 || mArrays[static_cast<size_t>(mDepth - 1)] != inArray)
                return false;
            --mDepth;
            return true;
        }
        int Depth() const { return mDepth; }

    private:
        std::bitset<kCapacity> mArrays;
        int mDepth = 0;
    };
    // Passes over the value after a dictionary key, cutting bytes as ReadNextToken would but
    // keeping none: its first token (a name included, or a "]" that stands for a null), an array
    // or dictionary to its matching end, or "id gen R". It stops after the value (eBeforeNext), or
    // after the ">>" that stands for it and ends the dictionary (eDictionaryClosed). A value of
    // numbers or keywords whose end the bytes held in memory do not show is left unread
    // (eValueUnread): the caller reads it. Nested arrays and dictionaries count up to inMaxOpen
    // levels open at once.
    enum class ValueEnd { eBeforeNext, eDictionaryClosed, eValueUnread, eEnded, eTooDeep };
    ValueEnd SkipDictionaryValue(int inMaxOpen);
    // Passes over a dictionary's entries the same way, key and value, up to the first key named in
    // inKept (without its "/"; a key written with "#" counts as named): eBeforeNext with that
    // key's token taken into outKey, or with a token that is no key (outKey empty: still to be
    // read; a lone ">": taken), which the caller judges; eDictionaryClosed after the ">>" that ends
    // the dictionary. Other results as for SkipDictionaryValue, for the value of a key not named.
    ValueEnd SkipEntries(const std::vector<std::string>& inKept, std::string& outKey, int inMaxOpen);
    // Whether a dictionary was passed over since ForgetPassedDictionary.
    bool PassedOverDictionary() const { return mPassedDictionary; }
    void ForgetPassedDictionary() { mPassedDictionary = false; }
    // Whether a key's token (with its "/") is one of inKept, or may be once its escapes are read.
    static bool IsKeptKey(const std::string& inKeyToken, const std::vector<std::string>& inKept);
    static bool IsKeptName(const char* inName, size_t inLength, const std::vector<std::string>& inKept);
    // Whether a token is a number: a sign, a point or a digit, then digits and at most one point.
    static bool IsNumberToken(std::string_view inToken);
    // 0 with the next byte (the put-back byte first), or -1 when the source has nothing more.
    int GetNextByteForToken(Byte& outByte);

    // Bytes taken since the reader was set up, less a byte waiting in the put-back slot.
    long long GetReadPosition() const { return mReadPosition; }
    // Read position before the first byte of the last token.
    long long GetCurrentTokenStart() const { return mTokenStart; }
    bool HasPutBackByte() const { return mHasPutBackByte; }
    // What followed the keyword "stream" in the last read: eLineEnd (also when the read was of
    // another token), eNulThenLineEnd (taken, though readers agree on where such data begins only
    // when no filter decodes it), or eNone (no line end: the read found no token).
    enum class StreamLineEnd { eLineEnd, eNulThenLineEnd, eNone };
    StreamLineEnd GetStreamLineEnd() const { return mStreamLineEnd; }

    // The classes of bytes that are no delimiter, as the reader counts them.
    static constexpr unsigned kRegularClass = 0;
    static constexpr unsigned kWhitespaceClass = 1;
    // Inline: they run for nearly every byte read.
    static bool IsPDFWhitespace(Byte inByte) { return sClassSets[2][inByte] != 0; }
    static bool IsPDFDelimiter(Byte inByte) { return sClassSets[4][inByte] != 0; }

private:
    // One byte, from the put-back slot, the window or the source; false at the end.
    bool NextByte(Byte& outByte)
    {
        if (mHasPutBackByte) {
            mHasPutBackByte = false;
            outByte = mPutBackByte;
            ++mReadPosition;
            return true;
        }
        if (mWindowTaken < mWindowSize) {
            outByte = mWindow[mWindowTaken++];
            ++mReadPosition;
            return true;
        }
        return NextByteFromSource(outByte);
    }
    bool NextByteFromSource(Byte& outByte);
    // The source's next bytes in memory as the window, the ones taken marked read; false when it
    // holds none (or is no window source).
    bool NextWindow();
    // Takes at most inLimit bytes from the window while their class is one of inClasses (a mask of
    // 1 << class: regular 0, whitespace 1, delimiter 2), none while a byte waits in the put-back
    // slot; the count taken. Inline: it runs once or more for every token.
    size_t TakeRunFromWindow(unsigned char inClasses, size_t inLimit)
    {
        return TakeRunWhile(sClassSets[inClasses & 7], inLimit);
    }
    // The same for the bytes whose entry in inTaken is 1.
    size_t TakeRunWhile(const unsigned char* inTaken, size_t inLimit)
    {
        if (mHasPutBackByte || mWindowTaken >= mWindowSize)
            return 0;
        const Byte* start = mWindow + mWindowTaken;
        const Byte* end = mWindowSize - mWindowTaken > inLimit ? start + inLimit : mWindow + mWindowSize;
        const Byte* at = start;
        while (at < end && inTaken[*at])
            ++at;
        size_t taken = static_cast<size_t>(at - start);
        mWindowTaken += taken;
        mReadPosition += static_cast<long long>(taken);
        return taken;
    }
    // For each set of byte classes (a mask as above), 1 for the bytes of those classes.
    static const unsigned char (*const sClassSets)[256];
    // Marks the bytes taken from the window read in the source and forgets the window: the
    // source may be used or moved by others between the reader's calls.
    void ReleaseWindow();
    // The end of a public call: the window goes back to the source unless this is its sole reader.
    void EndCall()
    {
        if (!mSoleReader)
            ReleaseWindow();
    }
    // The next token when it lies whole among the bytes in memory (see CutInWindow); false,
    // with nothing but whitespace taken, for any other.
    bool ReadInWindow(std::string_view& outToken)
    {
        if (mHasPutBackByte || (mWindowTaken >= mWindowSize && !NextWindow()))
            return false;
        const Byte* const begin = mWindow + mWindowTaken;
        const Byte* start = begin;
        const Byte* after = CutInWindow<false>(begin, mWindow + mWindowSize, start, outToken);
        mWindowTaken = static_cast<size_t>((after ? after : start) - mWindow);
        mTokenStart = mReadPosition + (start - begin);
        mReadPosition += (after ? after : start) - begin;
        mStreamLineEnd = StreamLineEnd::eLineEnd;
        return after != nullptr;
    }
    // The token after the whitespace from inCursor on, among bytes in memory that end at inEnd,
    // when it lies whole there: where it begins (outStart, else where the whitespace ends), its
    // text (kHead: its head), and where reading goes on (past the whitespace byte that ends a
    // regular token); null for any other token. Such a token is a regular token that a byte of
    // another class ends, a bracket, or a pair of angle brackets; "stream" (which decides on the
    // bytes after it) is ReadToken's, and so are a head's leading zeros and one that is cut.
    template <bool kHead>
    [[gnu::always_inline]] static const Byte* CutInWindow(const Byte* inCursor, const Byte* inEnd,
                                                          const Byte*& outStart, std::string_view& outHead)
    {
        const unsigned char* const whitespace = sClassSets[1u << kWhitespaceClass];
        const unsigned char* const regular = sClassSets[1u << kRegularClass];
        const Byte* start = inCursor;
        while (start < inEnd && whitespace[*start])
            ++start;
        outStart = start;
        if (start == inEnd)
            return nullptr;
        const Byte first = *start;
        const Byte* next;
        if (regular[first] || first == '/' || first == ')') {
            // A name's "/" and a stray ")" begin a regular token too.
            const Byte* at = start + 1;
            while (at < inEnd && regular[*at])
                ++at;
            const size_t length = static_cast<size_t>(at - start);
            if (at == inEnd || length > (kHead ? kMaxHeadLength : kMaxTokenLength) ||
                (length == 6 && memcmp(start, "stream", 6) == 0))
                return nullptr;
            if (kHead && first <= '9') {
                const Byte* digits = start + (first == '+' || first == '-' ? 1 : 0);
                if (at - digits > 1 && *digits == '0' && digits[1] >= '0' && digits[1] <= '9')
                    return nullptr;
            }
            outHead = std::string_view(reinterpret_cast<const char*>(start), length);
            return at + whitespace[*at];
        }
        if (first == '[' || first == ']' || first == '{' || first == '}')
            next = start + 1;
        else if ((first == '<' || first == '>') && inEnd - start >= 2 && start[1] == first)
            next = start + 2;
        else
            return nullptr;
        outHead = std::string_view(reinterpret_cast<const char*>(start), static_cast<size_t>(next - start));
        return next;
    }
    // The head of any token, through ReadToken.
    bool ReadTokenHeadSlowly(TokenHead& outHead);
    // Into the whole text (a std::string) or a TokenHead.
    template <class Text>
    bool ReadToken(Text& ioText);
    void SkipWhitespace();
    enum class SkipResult { eClosed, eEnded, eTooDeep };
    // Passes over the bytes of an array (or dictionary) whose opening token was just read, up to
    // the token that closes it.
    SkipResult SkipNested(bool inArray, int inMaxOpen);
    ValueEnd PassDictionaryValue(int inMaxOpen);
    // A value that begins with a number or keyword at the window's position.
    ValueEnd PassPlainValue();
    // A name or other regular token whose first byte was taken.
    void PassRegularToken();
    ValueEnd PassEntries(const std::vector<std::string>& inKept, std::string& outKey, int inMaxOpen);
    // After its opening parenthesis; false when the data ends first.
    bool PassLiteralString();
    // Up to and with the first of the two bytes; false when the data ends first.
    bool PassUntil(Byte inLast, Byte inOtherLast);
    void PutBack(Byte inByte);
    bool ReadLiteralString(std::string& ioToken);
    bool ReadHexString(std::string& ioToken);
    void ReadComment(std::string& ioToken);
    template <class Text>
    bool ReadRegularToken(Text& ioText);
    // After "stream" and the byte that ended it: passes the blanks and line end before the
    // stream's data; false (the keyword is not taken) when no line end follows.
    bool PassStreamLineEnd(Byte inEndingByte);

    IByteReader* mSource = nullptr;
    IByteReaderWindow* mWindowSource = nullptr;
    bool mSoleReader = false;
    const Byte* mWindow = nullptr;
    size_t mWindowSize = 0;
    size_t mWindowTaken = 0;
    bool mHasPutBackByte = false;
    Byte mPutBackByte = 0;
    long long mReadPosition = 0;
    long long mTokenStart = 0;
    StreamLineEnd mStreamLineEnd = StreamLineEnd::eLineEnd;
    bool mPassedDictionary = false;
};
