/*
 * Writes one PDF dictionary through the objects context's value writer. The constructor writes the
 * opening. Each WriteKey writes an indented name key and remembers it, so a second use of that key
 * is refused and recorded as a failure on the objects context. A value call then ends the entry's
 * line. WriteEnd, reached through the objects context, writes the closing at the dictionary's own
 * indent.
 */
#include "pdf/writing/DictionaryContext.h"

#include "pdf/io/DiagnosticLog.h"
#include "pdf/writing/ObjectsContext.h"

DictionaryContext::DictionaryContext(ObjectsContext* inObjectsContext, size_t inIndentLevel)
    : mObjectsContext(inObjectsContext), mIndentLevel(inIndentLevel)
{
    // No indentation before "<<": it follows the key or the object header it belongs to.
    mObjectsContext->GetValueWriter().WriteText("<<\r\n");
}

OpStatus DictionaryContext::WriteKey(std::string_view inKey)
{
    if (HasKey(inKey)) {
        TraceMessage("DictionaryContext::WriteKey, Duplicate key error. Cannot write multiple keys in the same dictionary. key "
                     "reused - %s",
                     TraceExcerpt(inKey).c_str());
        mObjectsContext->RecordFailure();
        return eFailure;
    }
    PDFValueWriter& writer = mObjectsContext->GetValueWriter();
    // Keys sit one tab deeper than the dictionary itself, so a dictionary at indent 1 writes each
    // key after two tabs.
    writer.WriteText(std::string(mIndentLevel + 1, '\t'));
    writer.WriteNameValue(inKey, eTokenSeparatorSpace);
    // The first 16 keys go to the vector. The 17th moves all 16 and itself into the set and
    // empties the vector. From then on the set is never empty, so it takes every later key.
    if (!mManyKeys.empty()) {
        mManyKeys.emplace(inKey);
    } else if (mFewKeys.size() < kFewKeys) {
        if (mFewKeys.empty())
            mFewKeys.reserve(kFewKeys);
        mFewKeys.emplace_back(inKey);
    } else {
        mManyKeys.insert(mFewKeys.begin(), mFewKeys.end());
        mManyKeys.emplace(inKey);
        mFewKeys.clear();
    }
    return eSuccess;
}

bool DictionaryContext::HasKey(std::string_view inKey) const
{
    // Once the set holds keys it holds all of them, so the vector needs no search then.
    if (!mManyKeys.empty())
        return mManyKeys.find(inKey) != mManyKeys.end();
    for (const std::string& key : mFewKeys)
        if (key == inKey)
            return true;
    return false;
}

void DictionaryContext::WriteIntegerValue(long long inValue)
{
    mObjectsContext->GetValueWriter().WriteIntegerValue(inValue, eTokenSeparatorEndLine);
}

void DictionaryContext::WriteRealValue(double inValue)
{
    mObjectsContext->GetValueWriter().WriteRealValue(inValue, eTokenSeparatorEndLine);
}

void DictionaryContext::WriteBooleanValue(bool inValue)
{
    mObjectsContext->WriteBoolean(inValue, eTokenSeparatorEndLine);
}

void DictionaryContext::WriteHexStringValue(std::string_view inHexText)
{
    mObjectsContext->GetValueWriter().WriteHexStringValue(inHexText, eTokenSeparatorEndLine);
}

void DictionaryContext::WriteRectangleValue(double inLeft, double inBottom, double inRight, double inTop)
{
    PDFValueWriter& writer = mObjectsContext->GetValueWriter();
    // Example output for the box 0 0 612 792: "[ " then each number followed by a blank, "]" and
    // the line end.
    writer.WriteText("[ ");
    writer.WriteRealValue(inLeft, eTokenSeparatorSpace);
    writer.WriteRealValue(inBottom, eTokenSeparatorSpace);
    writer.WriteRealValue(inRight, eTokenSeparatorSpace);
    writer.WriteRealValue(inTop, eTokenSeparatorSpace);
    writer.WriteText("]");
    writer.WriteSeparator(eTokenSeparatorEndLine);
}

void DictionaryContext::WriteEnd()
{
    PDFValueWriter& writer = mObjectsContext->GetValueWriter();
    // The closing ">>" goes at the dictionary's own indent, one tab less than its keys.
    writer.WriteText(std::string(mIndentLevel, '\t'));
    writer.WriteText(">>\r\n");
}
