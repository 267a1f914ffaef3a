/*
 * Reads an image file again when it is written, checks that it still has the size it was laid out
 * with, flattens it onto white and converts it to 8-bit gray or RGB pixels, then writes the image
 * dictionary and a stream of its rows under an object ID reserved earlier. Decoding comes before
 * any output, so a refused file leaves the PDF untouched. The returned ImageXObject names the
 * procedure set that matches the colour space.
 */
#include "app/create/jagpdf/DecodedImageXObjectWriter.h"

#include "app/ImageFiles.h"
#include "app/create/jagpdf/JagFailure.h"
#include "app/create/jagpdf/jagpdf.h"
#include "pdf/writing/DictionaryContext.h"
#include "pdf/writing/ObjectsContext.h"

#include <QImage>

#include <new>

namespace {

// Read first, then the size check, then flattening: a file replaced on disk since it was laid out
// would otherwise be drawn at proportions the page was not measured for.
QImage DecodedOnWhite(const std::string& inPath, unsigned int inWidth, unsigned int inHeight, bool inGray)
{
    QString reason;
    QImage image = ImageFiles::Read(QString::fromUtf8(inPath.c_str()), reason);
    if (image.isNull())
        throw JagFailure{JAG_ERR_IMAGE, reason.toStdString()};
    if (static_cast<unsigned int>(image.width()) != inWidth || static_cast<unsigned int>(image.height()) != inHeight)
        throw JagFailure{JAG_ERR_IMAGE, "image " + inPath + ": changed after it was loaded"};
    // Flattening happens before the conversion, so no alpha is left; Grayscale8 gives 1 byte per
    // pixel and RGB888 gives 3, which is what rowSize counts on.
    image = ImageFiles::OnWhite(image).convertToFormat(inGray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    // Qt gives a null image when it cannot allocate one.
    if (image.isNull())
        throw std::bad_alloc();
    return image;
}

// A key that fails to write skips its value; the objects context records the failure, and
// JagDocument::EndPage checks it through HasFailed.
void WriteNameEntry(ObjectsContext& inObjectsContext, DictionaryContext* inDictionary, const char* inKey,
                    const char* inName)
{
    if (inDictionary->WriteKey(inKey) == eSuccess)
        inObjectsContext.GetValueWriter().WriteNameValue(inName, eTokenSeparatorEndLine);
}

void WriteIntegerEntry(DictionaryContext* inDictionary, const char* inKey, long long inValue)
{
    if (inDictionary->WriteKey(inKey) == eSuccess)
        inDictionary->WriteIntegerValue(inValue);
}

} // namespace

ImageXObject DecodedImageXObjectWriter::Write(ObjectsContext& inObjectsContext, const std::string& inPath,
                                              ObjectIDType inImageObjectID, unsigned int inWidth,
                                              unsigned int inHeight, bool inGray)
{
    // This runs before StartIndirectObject, so a JagFailure from decoding leaves no half-written
    // object behind.
    const QImage image = DecodedOnWhite(inPath, inWidth, inHeight, inGray);
    const bool gray = inGray;

    inObjectsContext.StartIndirectObject(inImageObjectID);
    DictionaryContext* dictionary = inObjectsContext.StartDictionary();
    WriteNameEntry(inObjectsContext, dictionary, "Type", "XObject");
    WriteNameEntry(inObjectsContext, dictionary, "Subtype", "Image");
    // These are the decoded image's sides, equal to inWidth and inHeight by the check in
    // DecodedOnWhite.
    WriteIntegerEntry(dictionary, "Width", image.width());
    WriteIntegerEntry(dictionary, "Height", image.height());
    WriteNameEntry(inObjectsContext, dictionary, "ColorSpace", gray ? "DeviceGray" : "DeviceRGB");
    WriteIntegerEntry(dictionary, "BitsPerComponent", 8);
    std::unique_ptr<WrittenPDFStream> stream = inObjectsContext.StartStream(dictionary);

    // Rows one after the other: Qt pads each scan line to four bytes, the PDF image does not.
    const size_t rowSize = static_cast<size_t>(image.width()) * (gray ? 1 : 3);
    // The loop stops at the first short write; the remaining rows are not tried.
    bool written = true;
    for (int row = 0; row < image.height() && written; ++row)
        written = stream->GetWriteStream()->WriteBytes(image.constScanLine(row), rowSize) == rowSize;
    // Ended even after a failed write, so that the output stays well formed around it.
    const OpStatus status = inObjectsContext.EndStream(stream.get());
    // JagDocument::FailWriting turns this into the document's failure and prefers the system's own
    // words for a refused write.
    if (!written || status != eSuccess)
        throw JagFailure{JAG_ERR_IO, "image " + inPath + ": could not be written"};

    ImageXObject xobject;
    xobject.mImageObjectID = inImageObjectID;
    // ImageB goes with DeviceGray and ImageC with DeviceRGB, the same choice that
    // JagDocument::DrawImage makes when it draws the image.
    xobject.mRequiredProcsetResourceNames.push_back(gray ? "ImageB" : "ImageC");
    return xobject;
}
