#include "pdf/parsing/PDFObjectParser.h"

#include "pdf/io/DiagnosticLog.h"
#include "pdf/io/NumberText.h"
#include "pdf/objects/PDFObjects.h"
#include "pdf/parsing/IPDFParserExtender.h"
#include "pdf/parsing/ReferenceTokens.h"

#include <cstdint>
#include <cstring>

namespace {

// Compares with a keyword of known length, without a strlen.
template <size_t N>
bool Is(const std::string& inToken, const char (&inKeyword)[N])
{
    return inToken.size() == N - 1 && memcmp(inToken.data(), inKeyword, N - 1) == 0;
}

bool IsHexDigit(char inCharacter)
{
    return (inCharacter >= '0' && inCharacter <= '9') || (inCharacter >= 'A' && inCharacter <= 'F') ||
           (inCharacter >= 'a' && inCharacter <= 'f');
}

} // namespace

void PDFObjectParser::SetReadStream(IByteReader* inSourceStream, IReadPositionProvider* inCurrentPositionProvider,
                                    bool inSoleReader)
{
    mSource = inSourceStream;
    mPositionProvider = inCurrentPositionProvider;
    mTokenBuffer.clear();
    mTokenBufferHead = 0;
    mTokenReader.SetReadStream(inSourceStream, inSoleReader);
}

void PDFObjectParser::ResetReadState()
{
    mTokenBuffer.clear();
    mTokenBufferHead = 0;
    mTokenReader.ResetReadState();
}

bool PDFObjectParser::GetNextToken(std::string& outToken)
{
    if (mTokenBufferHead < mTokenBuffer.size()) {
        outToken = std::move(mTokenBuffer[mTokenBufferHead++]);
        if (mTokenBufferHead == mTokenBuffer.size()) {
            mTokenBuffer.clear();
            mTokenBufferHead = 0;
        }
        return true;
    }
    // Comments never reach the object grammar.
    for (;;) {
        if (!mTokenReader.ReadNextToken(outToken))
            return false;
        if (outToken[0] != '%')
            return true;
    }
}

void PDFObjectParser::ReturnTokenToBuffer(const std::string& inToken)
{
    mTokenBuffer.push_back(inToken);
}

void PDFObjectParser::PushFront(std::string inToken)
{
    if (mTokenBufferHead > 0)
        mTokenBuffer[--mTokenBufferHead] = std::move(inToken);
    else
        mTokenBuffer.insert(mTokenBuffer.begin(), std::move(inToken));
}

bool PDFObjectParser::IsNumber(std::string_view inToken)
{
    return PDFTokenReader::IsNumberToken(inToken);
}

long long PDFObjectParser::StringToLongLong(const std::string& inText)
{
    long long value = 0;
    NumberText::ParseLongLong(inText, value);
    return value;
}

double PDFObjectParser::StringToDouble(const std::string& inText)
{
    double value = 0;
    NumberText::ParseDouble(inText, value);
    return value;
}

PDFObject* PDFObjectParser::ParseNextObject(IPDFParserExtender* inParserExtender)
{
    mExtender = inParserExtender;
    mNestingLimitHit = false;
    mStreamDataNotFound = false;
    mObjectsBuilt = 0;
    mTokenReader.ForgetPassedDictionary();
    return ParseObject(0);
}

PDFObject* PDFObjectParser::ParseObject(int inDepth)
{
    std::string token;
    if (!GetNextToken(token))
        return nullptr;
    return ParseObjectFrom(token, inDepth);
}

PDFObject* PDFObjectParser::ParseObjectFrom(const std::string& inToken, int inDepth)
{
    ++mObjectsBuilt;
    if (Is(inToken, "true") || Is(inToken, "false"))
        return new PDFBoolean(Is(inToken, "true"));
    if (inToken[0] == '(')
        return ParseLiteralString(inToken);
    if (inToken[0] == '<' && !Is(inToken, "<<"))
        return ParseHexadecimalString(inToken);
    if (Is(inToken, "null"))
        return new PDFNull();
    if (inToken[0] == '/')
        return ParseName(inToken);

    ReferenceTokens reference;
    if (reference.Take(inToken)) {
        // A whole number may start an indirect reference: "id gen R". The integer object is made
        // only when it is none. "0 0 R" is a reference too: no object has number 0, so it reads
        // as null, as one to any missing object does.
        const long long objectID = reference.GetFirst();
        std::string second;
        if (!GetNextToken(second))
            return new PDFInteger(objectID);
        if (!reference.Take(second)) {
            PushFront(std::move(second));
            return new PDFInteger(objectID);
        }
        std::string third;
        if (!GetNextToken(third)) {
            PushFront(std::move(second));
            return new PDFInteger(objectID);
        }
        if (reference.Take(third))
            return new PDFIndirectObjectReference(reference.GetObjectID(), reference.GetGeneration());
        PushFront(std::move(third));
        PushFront(std::move(second));
        return new PDFInteger(objectID);
    }
    if (IsNumber(inToken))
        return ParseNumber(inToken);

    if (Is(inToken, "[") || Is(inToken, "<<")) {
        if (inDepth >= kMaxNestingDepth) {
            if (!mNestingLimitHit)
                TraceMessage("PDFObjectParser::ParseNextObject, arrays and dictionaries nested deeper than %d levels",
                             kMaxNestingDepth);
            mNestingLimitHit = true;
            return nullptr;
        }
        return Is(inToken, "[") ? ParseArray(inDepth + 1) : ParseDictionary(inDepth + 1);
    }

    return new PDFSymbol(inToken);
}

void PDFObjectParser::NestingTooDeep()
{
    TraceMessage("PDFObjectParser::ParseNextObject, arrays and dictionaries nested deeper than %d levels",
                 kMaxNestingDepth);
    mNestingLimitHit = true;
}

PDFObject* PDFObjectParser::NullForStrayToken(const std::string& inToken)
{
    ++mObjectsBuilt;
    TraceNote("PDFObjectParser::ParseNextObject, a %s where a value belongs is read as null", inToken.c_str());
    return new PDFNull();
}

PDFObject* PDFObjectParser::ParseNumber(const std::string& inToken)
{
    if (inToken.find('.') != std::string::npos)
        return new PDFReal(StringToDouble(inToken));
    long long value = 0;
    if (NumberText::ParseLongLong(inToken, value))
        return new PDFInteger(value);
    // Too large for 64 bits: kept as the real it stands for.
    return new PDFReal(StringToDouble(inToken));
}

PDFObject* PDFObjectParser::ParseLiteralString(const std::string& inToken)
{
    if (inToken.size() < 2 || inToken.back() != ')') {
        TraceMessage("PDFObjectParser::ParseLiteralString, exception in parsing literal string, no closing paranthesis, Expression: %s",
                     TraceExcerpt(inToken).c_str());
        return nullptr;
    }
    std::string value;
    value.reserve(inToken.size() - 2);
    size_t end = inToken.size() - 1;
    for (size_t i = 1; i < end; ++i) {
        char c = inToken[i];
        if (c != '\\') {
            value.push_back(c);
            continue;
        }
        if (++i >= end)
            break;
        c = inToken[i];
        switch (c) {
        case 'n': value.push_back('\n'); break;
        case 'r': value.push_back('\r'); break;
        case 't': value.push_back('\t'); break;
        case 'b': value.push_back('\b'); break;
        case 'f': value.push_back('\f'); break;
        case '(':
        case ')':
        case '\\': value.push_back(c); break;
        default:
            if (c >= '0' && c <= '7') {
                unsigned int octal = static_cast<unsigned int>(c - '0');
                for (int digits = 1; digits < 3 && i + 1 < end && inToken[i + 1] >= '0' && inToken[i + 1] <= '7'; ++digits)
                    octal = octal * 8 + static_cast<unsigned int>(inToken[++i] - '0');
                value.push_back(static_cast<char>(octal & 0xFF));
            } else {
                value.push_back(c);
            }
            break;
        }
    }
    if (mExtender)
        value = mExtender->DecryptString(value);
    return new PDFLiteralString(value);
}

PDFObject* PDFObjectParser::ParseHexadecimalString(const std::string& inToken)
{
    if (inToken.size() < 2 || inToken.back() != '>') {
        TraceMessage("PDFObjectParser::ParseHexadecimalString, exception in parsing hexadecimal string, no closing angle, Expression: %s",
                     TraceExcerpt(inToken).c_str());
        return nullptr;
    }
    // White space was dropped with the token; readers take every other byte that is no digit for
    // a 0, so the string is written again as they read it.
    std::string value(inToken, 1, inToken.size() - 2);
    bool others = false;
    for (char& digit : value) {
        if (!IsHexDigit(digit)) {
            digit = '0';
            others = true;
        }
    }
    if (others)
        TraceNote("PDFObjectParser::ParseHexadecimalString, bytes that are no hexadecimal digits read as 0: %s",
                  TraceExcerpt(inToken).c_str());
    if (mExtender)
        value = mExtender->DecryptString(value);
    return new PDFHexString(value);
}

bool PDFObjectParser::GetHexValue(Byte inByte, Byte& outValue)
{
    if (inByte >= '0' && inByte <= '9')
        outValue = static_cast<Byte>(inByte - '0');
    else if (inByte >= 'A' && inByte <= 'F')
        outValue = static_cast<Byte>(inByte - 'A' + 10);
    else if (inByte >= 'a' && inByte <= 'f')
        outValue = static_cast<Byte>(inByte - 'a' + 10);
    else {
        TraceMessage("PDFObjectParser::GetHexValue, unrecongnized hex value - %c", inByte);
        return false;
    }
    return true;
}

PDFObject* PDFObjectParser::ParseName(const std::string& inToken)
{
    // Most names hold no escape.
    if (inToken.find('#', 1) == std::string::npos)
        return new PDFName(inToken.substr(1));
    std::string value;
    value.reserve(inToken.size());
    for (size_t i = 1; i < inToken.size(); ++i) {
        if (inToken[i] != '#') {
            value.push_back(inToken[i]);
            continue;
        }
        Byte high = 0, low = 0;
        if (i + 2 >= inToken.size() || !IsHexDigit(inToken[i + 1]) || !IsHexDigit(inToken[i + 2])) {
            // Before PDF 1.2 "#" was an ordinary character, and some writers still leave one
            // without digits: it stands for itself, as readers take it, rather than making the
            // whole object (a page's resources, say) unreadable.
            TraceMessage("PDFObjectParser::ParseName, a # without two hex digits stands for itself. token = %s",
                         TraceExcerpt(inToken).c_str());
            value.push_back('#');
            continue;
        }
        GetHexValue(static_cast<Byte>(inToken[i + 1]), high);
        GetHexValue(static_cast<Byte>(inToken[i + 2]), low);
        value.push_back(static_cast<char>((high << 4) | low));
        i += 2;
    }
    return new PDFName(value);
}

PDFObject* PDFObjectParser::ParseArray(int inDepth)
{
    // Held, as are its elements until they are in it: memory that runs out while the array grows
    // throws, and what was read so far goes with the holders.
    RefCountPtr<PDFArray> array(new PDFArray());
    std::string token;
    bool ended = false;
    while (GetNextToken(token)) {
        if (Is(token, "]")) {
            ended = true;
            break;
        }
        // A ">>" where an element belongs closes nothing here: a null, as readers take it.
        RefCountPtr<PDFObject> element(Is(token, ">>") ? NullForStrayToken(token) : ParseObjectFrom(token, inDepth));
        if (!element) {
            if (!mNestingLimitHit)
                TraceMessage("PDFObjectParser::ParseArray, failure to parse array, failed to parse a member object. token = %s",
                             TraceExcerpt(token).c_str());
            GetNextToken(token);
            break;
        }
        array->AppendObject(element.GetPtr());
    }
    if (ended)
        return array.Detach();
    if (!mNestingLimitHit)
        TraceMessage("PDFObjectParser::ParseArray, failure to parse array, didn't find end of array or failure to parse array member object. token = %s",
                     TraceExcerpt(token).c_str());
    return nullptr;
}

PDFObject* PDFObjectParser::ParseDictionary(int inDepth)
{
    // Held as the array is, with its key and value until they are in it.
    RefCountPtr<PDFDictionary> dictionary(new PDFDictionary());
    std::string token;
    bool ended = false;
    const bool partial = mKeptKeys && inDepth == 1;
    for (;;) {
        // A partial read passes over the entries it does not keep in place, making no tokens of
        // them, up to a kept key or another token (taken into token, or left to be read).
        bool keptKey = false;
        bool valueLeft = false;
        if (partial && mTokenBufferHead >= mTokenBuffer.size()) {
            const PDFTokenReader::ValueEnd passed =
                mTokenReader.SkipEntries(mKeptKeys->keys, token, kMaxNestingDepth - inDepth);
            if (passed == PDFTokenReader::ValueEnd::eDictionaryClosed) {
                ended = true;
                break;
            }
            if (passed == PDFTokenReader::ValueEnd::eTooDeep)
                NestingTooDeep();
            valueLeft = passed == PDFTokenReader::ValueEnd::eValueUnread;
            if (passed != PDFTokenReader::ValueEnd::eBeforeNext && !valueLeft)
                break;
            keptKey = !token.empty();
        }
        if (!valueLeft && !keptKey && !GetNextToken(token))
            break;
        if (!valueLeft && token[0] != '/') {
            const StrayToken stray = PassWhereAKeyBelongs(token, inDepth);
            if (stray == StrayToken::eEndsDictionary)
                ended = true;
            if (stray != StrayToken::ePassedOver)
                break;
            continue;
        }
        // The value of a key the partial read does not keep is passed over in place where the
        // bytes show its end, else read as a whole read reads it, and dropped.
        const bool kept = !valueLeft && (!partial || IsKeptKey(token));
        if (!kept && !valueLeft && mTokenBufferHead >= mTokenBuffer.size()) {
            const PDFTokenReader::ValueEnd passed = mTokenReader.SkipDictionaryValue(kMaxNestingDepth - inDepth);
            if (passed == PDFTokenReader::ValueEnd::eBeforeNext)
                continue;
            if (passed == PDFTokenReader::ValueEnd::eDictionaryClosed) {
                ended = true;
                break;
            }
            if (passed == PDFTokenReader::ValueEnd::eTooDeep)
                NestingTooDeep();
            if (passed != PDFTokenReader::ValueEnd::eValueUnread)
                break;
        }
        RefCountPtr<PDFName> key;
        if (kept) {
            RefCountPtr<PDFObject> keyObject(ParseObjectFrom(token, inDepth));
            if (!keyObject || keyObject->GetType() != PDFObject::ePDFObjectName) {
                if (!mNestingLimitHit)
                    TraceMessage("PDFObjectParser::ParseDictionary, failure to parse key for a dictionary. token = %s",
                                 TraceExcerpt(token).c_str());
                break;
            }
            key = static_cast<PDFName*>(keyObject.Detach());
            // A key given twice (real producers write such dictionaries): the last value counts,
            // as readers take it.
            if (dictionary->ContainsKey(key->GetValue()))
                TraceNote("PDFObjectParser::ParseDictionary, key %s appears twice in a dictionary, the last value "
                          "counts",
                          TraceExcerpt(key->GetValue()).c_str());
        }
        RefCountPtr<PDFObject> value(ParseValue(inDepth));
        if (!value) {
            if (!mNestingLimitHit)
                TraceMessage("PDFObjectParser::ParseDictionary, failure to parse value for a dictionary. token = %s",
                             TraceExcerpt(token).c_str());
            break;
        }
        if (key)
            dictionary->Replace(key.GetPtr(), value.GetPtr());
    }
    if (!ended) {
        if (!mNestingLimitHit)
            TraceMessage("PDFObjectParser::ParseDictionary, failure to parse dictionary, didn't find end of array or failure to parse dictionary member object. token = %s",
                         TraceExcerpt(token).c_str());
        return nullptr;
    }

    // A dictionary followed by "stream" is a stream's dictionary; its data starts right here.
    if (!GetNextToken(token)) {
        mStreamDataNotFound = mTokenReader.GetStreamLineEnd() == PDFTokenReader::StreamLineEnd::eNone;
        return dictionary.Detach();
    }
    if (!Is(token, "stream")) {
        PushFront(token);
        return dictionary.Detach();
    }
    if (mTokenReader.GetStreamLineEnd() == PDFTokenReader::StreamLineEnd::eNulThenLineEnd &&
        dictionary->Exists("Filter")) {
        mStreamDataNotFound = true;
        return dictionary.Detach();
    }
    long long position = mPositionProvider ? mPositionProvider->TellPosition() : mTokenReader.GetReadPosition();
    // A byte read after a lone CR and put back belongs to the data.
    if (mTokenReader.HasPutBackByte())
        --position;
    return new PDFStreamInput(dictionary.GetPtr(), position);
}

namespace {

// Whether an array holds a name or a dictionary, at any depth (bounded by the parser's).
bool HoldsKeyLikeObjects(PDFArray* inArray)
{
    for (uint32_t i = 0; i < inArray->GetLength(); ++i) {
        RefCountPtr<PDFObject> element(inArray->QueryObject(i));
        const int type = element->GetType();
        if (type == PDFObject::ePDFObjectName || type == PDFObject::ePDFObjectDictionary ||
            (type == PDFObject::ePDFObjectArray && HoldsKeyLikeObjects(static_cast<PDFArray*>(element.GetPtr()))))
            return true;
    }
    return false;
}

// A keyword of the file's structure where a key belongs is no stray token: the dictionary has
// lost its end, and what follows belongs to the next object or the table.
bool IsStructureKeyword(const std::string& inToken)
{
    for (const char* keyword : {"obj", "endobj", "stream", "endstream", "xref", "trailer", "startxref"}) {
        if (inToken == keyword)
            return true;
    }
    return false;
}

} // namespace

PDFObjectParser::StrayToken PDFObjectParser::PassWhereAKeyBelongs(const std::string& inToken, int inDepth)
{
    if (Is(inToken, ">>"))
        return StrayToken::eEndsDictionary;
    // A "]" closes nothing here, as a ">>" among an array's elements: passed over, as readers pass it.
    if (Is(inToken, "]")) {
        TraceNote("PDFObjectParser::ParseDictionary, a ] where a key belongs closes nothing; passed over");
        return StrayToken::ePassedOver;
    }
    // Readers pass over one object there (a number, string, reference, null, bare word or an
    // array of such) and read the rest. A dictionary, or an array holding a name or one, some of
    // them take apart into keys and values, and a keyword of the file's structure means that the
    // dictionary lost its end: refused, whole or walked for its pages alike.
    RefCountPtr<PDFObject> stray(Is(inToken, "<<") || IsStructureKeyword(inToken) ? nullptr
                                                                                   : ParseObjectFrom(inToken, inDepth));
    if (!stray || (stray->GetType() == PDFObject::ePDFObjectArray &&
                   HoldsKeyLikeObjects(static_cast<PDFArray*>(stray.GetPtr())))) {
        if (!mNestingLimitHit)
            TraceMessage("PDFObjectParser::ParseDictionary, failure to parse key for a dictionary. token = %s",
                         TraceExcerpt(inToken).c_str());
        return StrayToken::eRefused;
    }
    TraceNote("PDFObjectParser::ParseDictionary, %s where a key belongs is passed over: %s",
              PDFObject::TypeLabelFor(stray->GetType()), TraceExcerpt(inToken).c_str());
    return StrayToken::ePassedOver;
}

bool PDFObjectParser::IsKeptKey(const std::string& inKeyToken) const
{
    return PDFTokenReader::IsKeptKey(inKeyToken, mKeptKeys->keys);
}

PDFObject* PDFObjectParser::ParseValue(int inDepth)
{
    std::string token;
    if (!GetNextToken(token))
        return nullptr;
    // A "]" where the value belongs is a null, as readers take it; so is a ">>", which still ends
    // the dictionary.
    if (Is(token, "]") || Is(token, ">>")) {
        PDFObject* value = NullForStrayToken(token);
        if (Is(token, ">>"))
            PushFront(std::move(token));
        return value;
    }
    return ParseObjectFrom(token, inDepth);
}
