#pragma once
// The tokens of an indirect reference, "id gen R", taken one at a time: the object parser looks
// no further ahead than it must, and the scan of a file for the object numbers it names reads a
// reference wherever the parser would read one. Both numbers are integers as the parser reads
// them, within 64 bits and not negative ("+8" counts, "-1" does not); then the bare keyword R,
// the numbers within 32 bits (for the parser a larger one names no object rather than a small
// one).

#include <climits>
#include <cstdint>
#include <string_view>

class ReferenceTokens {
public:
    // inLowBits: numbers beyond 32 bits make a reference too, to their low 32 bits, as mupdf
    // reads one; the parser reads none, but a scan for the numbers a file names counts those.
    explicit ReferenceTokens(bool inLowBits = false) : mLowBits(inLowBits) {}

    // Takes the next token; false when the tokens taken and this one make no reference. After a
    // false the object is to be dropped.
    bool Take(std::string_view inToken)
    {
        if (mTaken < 2) {
            if (!ReadNumber(inToken, mNumbers[mTaken]))
                return false;
            ++mTaken;
            return true;
        }
        if (mTaken > 2 || inToken.size() != 1 || inToken[0] != 'R' ||
            (!mLowBits && (mNumbers[0] > UINT32_MAX || mNumbers[1] > UINT32_MAX)))
            return false;
        mTaken = 3;
        return true;
    }
    // Whether the three tokens of a reference were taken.
    bool IsComplete() const { return mTaken == 3; }
    // The first number taken.
    long long GetFirst() const { return mNumbers[0]; }
    uint32_t GetObjectID() const { return static_cast<uint32_t>(mNumbers[0]); }
    uint32_t GetGeneration() const { return static_cast<uint32_t>(mNumbers[1]); }

private:
    // A sign or none, then digits only (a number per IsNumber without a point), whose value lies
    // within 0 and the largest 64-bit integer: "-0" counts, "-1" does not. Checked digit by digit,
    // as it runs for every token of a file that is scanned.
    static bool ReadNumber(std::string_view inToken, long long& outValue)
    {
        size_t at = inToken.empty() || (inToken[0] != '+' && inToken[0] != '-') ? 0 : 1;
        if (at == inToken.size())
            return false;
        const bool negative = inToken[0] == '-';
        // value * 10 + digit stays within LLONG_MAX (9223372036854775807).
        constexpr unsigned long long kLast = LLONG_MAX / 10;
        unsigned long long value = 0;
        for (; at < inToken.size(); ++at) {
            const unsigned digit = static_cast<unsigned char>(inToken[at]) - '0';
            if (digit > 9 || (value >= kLast && (value > kLast || digit > LLONG_MAX % 10)))
                return false;
            value = value * 10 + digit;
        }
        if (negative && value != 0)
            return false;
        outValue = static_cast<long long>(value);
        return true;
    }

    long long mNumbers[2] = {0, 0};
    int mTaken = 0;
    bool mLowBits = false;
};
