#pragma once
// Builds one PDF object at a time from the tokens of a forward-only source, looking ahead where
// the grammar needs it (indirect references, the "stream" keyword). The source and the position
// provider are borrowed. After the owner seeks the source it must call ResetReadState, since
// look-ahead tokens may wait in the queue. Returned objects carry one new reference; a failure
// gives null after its trace-log lines and leaves nothing allocated.

#include "pdf/io/IReadPositionProvider.h"
#include "pdf/parsing/PDFTokenReader.h"

#include <string>
#include <string_view>
#include <vector>

class PDFObject;
class IPDFParserExtender;

class PDFObjectParser {
public:
    // Arrays and dictionaries nested deeper than this are refused (it also bounds the
    // recursion of destroying a parsed object).
    static constexpr int kMaxNestingDepth = 256;
    static_assert(kMaxNestingDepth <= PDFTokenReader::OpenNesting::kCapacity, "values passed over nest as deep");

    PDFObjectParser() = default;

    // inSoleReader: nothing else reads or moves the source between this parser's calls (see
    // PDFTokenReader).
    void SetReadStream(IByteReader* inSourceStream, IReadPositionProvider* inCurrentPositionProvider,
                       bool inSoleReader = false);
    void ResetReadState();

    // A new object, or null when no token remains or the object is malformed.
    PDFObject* ParseNextObject(IPDFParserExtender* inParserExtender = nullptr);

    // A partial read of the outermost dictionary of the objects parsed: only `keys` are built, the
    // values of the others are passed over, mostly without building them. What stands where a key
    // belongs is judged as in a whole read. A page-tree walk needs Type and Kids of thousands of
    // dictionaries.
    struct KeptKeys {
        std::vector<std::string> keys;
    };
    // Borrowed; null reads whole objects.
    void SetKeptKeys(const KeptKeys* inKeys) { mKeptKeys = inKeys; }

    // How many objects (the outermost and all inside it) the last ParseNextObject built: a
    // measure of the memory the result holds.
    size_t GetObjectsBuilt() const { return mObjectsBuilt; }
    // Whether the last partial read passed over a dictionary in a value without judging what
    // stands where its keys belong.
    bool PassedOverDictionary() const { return mTokenReader.PassedOverDictionary(); }
    // Whether the dictionary that the last ParseNextObject gave is followed by "stream" whose data
    // readers do not find at one place (no line end after the keyword, or a NUL before that of
    // data a filter decodes): it stands for a stream that cannot be read.
    bool StreamDataNotFound() const { return mStreamDataNotFound; }

    // The next token that is not a comment: the queue's front first.
    bool GetNextToken(std::string& outToken);
    // Appends a token at the back of the queue.
    void ReturnTokenToBuffer(const std::string& inToken);

    static bool IsNumber(std::string_view inToken);
    static bool IsInteger(std::string_view inToken) { return IsNumber(inToken) && inToken.find('.') == std::string_view::npos; }
    // Locale-independent; text that is no readable number gives 0.
    static long long StringToLongLong(const std::string& inText);
    static double StringToDouble(const std::string& inText);

    PDFTokenReader& GetTokenReader() { return mTokenReader; }

private:
    PDFObject* ParseObject(int inDepth);
    // The object that inToken, read already, begins.
    PDFObject* ParseObjectFrom(const std::string& inToken, int inDepth);
    // A closing token where a value belongs.
    PDFObject* NullForStrayToken(const std::string& inToken);
    // Logs the depth limit and marks it hit.
    void NestingTooDeep();
    PDFObject* ParseNumber(const std::string& inToken);
    PDFObject* ParseLiteralString(const std::string& inToken);
    PDFObject* ParseHexadecimalString(const std::string& inToken);
    PDFObject* ParseName(const std::string& inToken);
    PDFObject* ParseArray(int inDepth);
    PDFObject* ParseDictionary(int inDepth);
    // The value after a key, read whole.
    PDFObject* ParseValue(int inDepth);
    // Judges a token that is no name where a key belongs, for a whole read and a partial one
    // alike: passed over with the object it begins, the end of the dictionary, or refused.
    enum class StrayToken { ePassedOver, eEndsDictionary, eRefused };
    StrayToken PassWhereAKeyBelongs(const std::string& inToken, int inDepth);
    bool IsKeptKey(const std::string& inKeyToken) const;
    bool GetHexValue(Byte inByte, Byte& outValue);
    void PushFront(std::string inToken);

    PDFTokenReader mTokenReader;
    // Look-ahead tokens from mTokenBufferHead on; a vector, since a parser is made for every
    // object read from an object stream and an empty deque already allocates.
    std::vector<std::string> mTokenBuffer;
    size_t mTokenBufferHead = 0;
    IByteReader* mSource = nullptr;
    IReadPositionProvider* mPositionProvider = nullptr;
    IPDFParserExtender* mExtender = nullptr;
    const KeptKeys* mKeptKeys = nullptr;
    size_t mObjectsBuilt = 0;
    // Set when the depth limit was hit, so the enclosing levels fail without a line each.
    bool mNestingLimitHit = false;
    bool mStreamDataNotFound = false;
};
