/*
 * Turns values into PDF tokens on an output stream: names, integers, reals, literal strings and
 * hex strings, each followed by a chosen separator. Every token goes through WriteText into
 * WriteBytes. WriteBytes sets mFailed on the first short write and logs only that first one. Later
 * tokens are still written after a failure, so a caller checks the flag once after the whole
 * output rather than after each token.
 */
#include "pdf/writing/PDFValueWriter.h"

#include "pdf/io/DiagnosticLog.h"
#include "pdf/io/NumberText.h"

#include <charconv>

namespace {

const char kHexDigits[] = "0123456789abcdef";

// Whether a byte stands in a name as itself: printable, and no delimiter or '#'.
bool IsPlainNameByte(unsigned char inByte)
{
    switch (inByte) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%': case '#':
        return false;
    default:
        return inByte >= '!' && inByte <= '~';
    }
}

} // namespace

void PDFValueWriter::WriteBytes(const Byte* inBuffer, size_t inSize)
{
    if (inSize == 0)
        return;
    // Having no stream counts as writing nothing, so it sets mFailed just like a short write
    // would.
    size_t written = mOutputStream ? mOutputStream->WriteBytes(inBuffer, inSize) : 0;
    if (written == inSize)
        return;
    // One line for the first loss; everything after it is part of the same broken output.
    if (!mFailed)
        TraceMessage("PDFValueWriter::WriteBytes, failed to write to the output stream. supposed to write %lld, wrote %lld",
                     static_cast<long long>(inSize), static_cast<long long>(written));
    mFailed = true;
}

void PDFValueWriter::WriteText(std::string_view inText)
{
    WriteBytes(reinterpret_cast<const Byte*>(inText.data()), inText.size());
}

void PDFValueWriter::WriteSeparator(ETokenSeparator inSeparate)
{
    switch (inSeparate) {
    case eTokenSeparatorSpace:
        WriteText(" ");
        break;
    case eTokenSeparatorEndLine:
        WriteText("\r\n");
        break;
    case eTokenSeparatorNone:
        break;
    }
}

void PDFValueWriter::WriteNameValue(std::string_view inName, ETokenSeparator inSeparate)
{
    WriteText("/");
    // Most names need no escape and are written as they stand.
    size_t plain = 0;
    while (plain < inName.size() && IsPlainNameByte(static_cast<unsigned char>(inName[plain])))
        ++plain;
    WriteText(inName.substr(0, plain));
    if (plain < inName.size()) {
        std::string rest;
        // Three bytes per remaining byte is the most an escape can take ('#' plus two hex digits).
        rest.reserve((inName.size() - plain) * 3);
        for (char character : inName.substr(plain)) {
            const unsigned char byte = static_cast<unsigned char>(character);
            if (IsPlainNameByte(byte)) {
                rest.push_back(character);
            } else {
                rest.push_back('#');
                // The high nibble comes first, then the low one: '(' (0x28) becomes "#28".
                rest.push_back(kHexDigits[byte >> 4]);
                rest.push_back(kHexDigits[byte & 0x0F]);
            }
        }
        WriteText(rest);
    }
    WriteSeparator(inSeparate);
}

void PDFValueWriter::WriteIntegerValue(long long inValue, ETokenSeparator inSeparate)
{
    // A long long needs at most 20 characters including the sign, so 24 bytes always leave room
    // and to_chars cannot run out of space here.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), inValue);
    WriteBytes(reinterpret_cast<const Byte*>(buffer), static_cast<size_t>(result.ptr - buffer));
    WriteSeparator(inSeparate);
}

void PDFValueWriter::WriteLiteralStringValue(std::string_view inText, ETokenSeparator inSeparate)
{
    std::string token;
    token.reserve(inText.size() + 2);
    token.push_back('(');
    for (char character : inText) {
        unsigned char byte = static_cast<unsigned char>(character);
        // The parentheses and the backslash are escaped with a backslash. This keeps unbalanced
        // parentheses in the text from ending the string early.
        if (byte == '(' || byte == ')' || byte == '\\') {
            token.push_back('\\');
            token.push_back(character);
        } else if (byte >= 32 && byte <= 126) {
            token.push_back(character);
        } else {
            token.push_back('\\');
            // Bytes outside 32 to 126 always get exactly three octal digits, so a digit that
            // follows in the text is never taken into the escape. A newline (10) becomes "\012".
            // byte >> 6 is at most 3, so each digit stays between 0 and 7.
            token.push_back(static_cast<char>('0' + (byte >> 6)));
            token.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
            token.push_back(static_cast<char>('0' + (byte & 7)));
        }
    }
    token.push_back(')');
    WriteText(token);
    WriteSeparator(inSeparate);
}

void PDFValueWriter::WriteRealValue(double inValue, ETokenSeparator inSeparate)
{
    std::string text;
    if (!NumberText::FormatTrimmed(inValue, text))
        TraceMessage("PDFValueWriter::WriteRealValue, a number that is not finite was written as 0");
    // The text is written whether or not formatting succeeded, so a value that could not be
    // formatted still produces a token.
    WriteText(text);
    WriteSeparator(inSeparate);
}

void PDFValueWriter::WriteHexStringValue(std::string_view inHexText, ETokenSeparator inSeparate)
{
    // inHexText is written unchanged, with no check, so the caller supplies only hex digits.
    WriteText("<");
    WriteText(inHexText);
    WriteText(">");
    WriteSeparator(inSeparate);
}
