/*
 * Writes a PDF through PDFWriter in a strict order: StartPage, then text calls (TextStart,
 * SetFont, ShowText, TranslateLine, TextEnd) and DrawImage, then EndPage, repeated for each page,
 * and Finalize last. Every call first checks mState: any failed write moves it to failed and
 * throws JagFailure, and each later call is refused with that message. The page number passed with
 * each call must be the open page's. Text uses the standard Type1 faces; a glyph outside WinAnsi
 * gets a per-face slot, and each group of free codes forms an extra font dictionary, written at
 * Finalize. Images are loaded once per file and written right after the first page that draws
 * them; an unfinalized document's file is deleted on release.
 */
#include "app/create/jagpdf/JagDocument.h"

#include "app/create/jagpdf/DecodedImageXObjectWriter.h"
#include "app/create/jagpdf/JagFailure.h"
#include "app/create/jagpdf/StandardText.h"
#include "app/create/jagpdf/jagpdf.h"
#include "pdf/io/NumberText.h"
#include "pdf/io/Platform.h"
#include "pdf/writing/DictionaryContext.h"
#include "pdf/writing/ObjectsContext.h"
#include "pdf/writing/OutputPage.h"
#include "pdf/writing/PDFWriter.h"
#include "pdf/writing/PageContentContext.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

// Nothing in these documents needs more than PDF 1.3.
const PDFVersionCode scPDFVersion = 13;

// The codes that WinAnsiEncoding leaves free (but 0), where a dictionary puts the glyphs beyond
// WinAnsi; every WinAnsi code keeps its character there, so that one dictionary shows a whole
// word of Latin-1 and other letters.
const unsigned char scFreeCodes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                     0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,
                                     0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D};
// The number of slots per extra dictionary: slot s lives in dictionary 1 + s / scFreeCodeCount, at
// code scFreeCodes[s % scFreeCodeCount]. So slot 0 and slot scFreeCodeCount both use the first
// free code, in dictionaries 1 and 2.
const size_t scFreeCodeCount = sizeof(scFreeCodes);
// The widths of every code from the first free one to the last code.
const int scFirstWidthCode = 0x01;
const int scLastWidthCode = 0xFF;

// Being noreturn lets the cases of CheckWriting end in a call to Refuse without a break.
[[noreturn]] void Refuse(int inCode, const std::string& inMessage)
{
    throw JagFailure{inCode, inMessage};
}

// Strips only spaces and tabs, for example " a b\t" becomes "a b". Text that is all blanks gives
// the empty string.
std::string Trimmed(const std::string& inText)
{
    const size_t first = inText.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return inText.substr(first, inText.find_last_not_of(" \t") - first + 1);
}

void WriteNameEntry(ObjectsContext& inObjectsContext, DictionaryContext* inDictionary, const char* inKey,
                    const char* inName)
{
    if (inDictionary->WriteKey(inKey) == eSuccess)
        inObjectsContext.GetValueWriter().WriteNameValue(inName, eTokenSeparatorEndLine);
}

} // namespace

// A file that cannot be created throws from the constructor, so no document exists to be used or
// abandoned.
JagDocument::JagDocument(const std::string& inPath) : mPath(inPath), mWriter(std::make_unique<PDFWriter>())
{
    if (mWriter->CreateNewPDF(inPath, scPDFVersion) != eSuccess)
        Refuse(JAG_ERR_IO, "cannot create the file " + inPath);
}

JagDocument::~JagDocument()
{
    // This also runs after Finalize; Abandon keeps the file only in that case.
    Abandon();
}

// Parses parts separated by ';', in any order, with blank parts skipped, as in "standard;
// name=Times-Bold; size=12; enc=utf-8". A blank description gives the Font's defaults. Otherwise
// both "standard" and a name are required, size is optional, and a repeated name or size overrides
// the earlier one.
JagDocument::Font JagDocument::ParseFontDescription(const std::string& inDescription)
{
    Font font;
    if (Trimmed(inDescription).empty())
        return font;
    bool standard = false;
    bool named = false;
    size_t start = 0;
    // The test is <= so that the text after the last ';' is parsed too. With "a;", the part "a"
    // sets start to 2, the empty part that follows sets it to 3, and the loop ends.
    while (start <= inDescription.size()) {
        size_t end = inDescription.find(';', start);
        if (end == std::string::npos)
            end = inDescription.size();
        const std::string part = Trimmed(inDescription.substr(start, end - start));
        start = end + 1;
        if (part.empty())
            continue;
        if (part == "standard") {
            standard = true;
            continue;
        }
        const size_t equals = part.find('=');
        const std::string key = Trimmed(part.substr(0, equals));
        // A key without '=' has an empty value, so a bare "size" is refused as not a positive
        // number.
        const std::string value = equals == std::string::npos ? std::string() : Trimmed(part.substr(equals + 1));
        if (key == "name") {
            if (!StandardFontMetrics::FaceForName(value, font.face))
                Refuse(JAG_ERR_FONT, "\"" + value + "\" is not a standard Times or Courier face");
            named = true;
        } else if (key == "size") {
            double size = 0;
            size_t used = 0;
            // The whole value must be used, so "12pt" is refused, and so are infinity, zero and
            // negative sizes.
            if (!NumberText::ParseDouble(value, size, &used) || used != value.size() || !std::isfinite(size) ||
                size <= 0)
                Refuse(JAG_ERR_INVALID_ARGUMENT, "the font size \"" + value + "\" is not a positive number");
            font.size = size;
        } else if (key == "enc") {
            if (value != "utf-8")
                Refuse(JAG_ERR_FONT, "the text encoding \"" + value + "\" is not utf-8");
        } else {
            Refuse(JAG_ERR_FONT, "the font description part \"" + part + "\" is not known");
        }
    }
    if (!standard || !named)
        Refuse(JAG_ERR_FONT, "the font description \"" + inDescription + "\" names no standard font");
    return font;
}

// The eAbandoned case, and any other value, falls through to the refusal for a released document.
void JagDocument::CheckWriting() const
{
    switch (mState) {
    case eWriting:
        return;
    case eFinalized:
        Refuse(JAG_ERR_INVALID_STATE, "the document is finalized");
    case eFailed:
        Refuse(JAG_ERR_INVALID_STATE, "the document failed earlier: " + mFailure);
    case eAbandoned:
        break;
    }
    Refuse(JAG_ERR_INVALID_STATE, "the document was released");
}

// The state becomes failed before the throw, so every later call is refused through CheckWriting
// with the same message.
void JagDocument::FailWriting(const std::string& inMessage, int inCode)
{
    mState = eFailed;
    // A write the system refused (a full disk) says best why in the system's words: the caller
    // puts them beside the name the user knows, which is not always the file written here.
    const std::string refused = mWriter->GetOutputFile().GetWriteFailure();
    mFailure = inCode == JAG_ERR_IO && !refused.empty() ? refused : inMessage;
    Refuse(inCode, mFailure);
}

// Only one page is open at a time. mPlacedFont is cleared because each page has its own content
// stream and resources, so the next ShowText sets the font again on this page.
void JagDocument::StartPage(double inWidth, double inHeight)
{
    CheckWriting();
    if (mPage)
        Refuse(JAG_ERR_INVALID_STATE, "a page is open already");
    if (!std::isfinite(inWidth) || !std::isfinite(inHeight) || inWidth <= 0 || inHeight <= 0)
        Refuse(JAG_ERR_INVALID_ARGUMENT, "a page needs a positive width and height");
    mPage = std::make_unique<OutputPage>();
    mPage->SetMediaBox(PDFRectangle(0, 0, inWidth, inHeight));
    mCanvas = mWriter->GetDocumentContext().StartPageContentContext(mPage.get());
    // Page numbers start at 1; Canvas compares them so that calls carrying an ended page's number
    // are refused.
    ++mPageCount;
    mTextOpen = false;
    mPlacedFont.reset();
}

unsigned long JagDocument::OpenPage() const
{
    CheckWriting();
    if (!mPage)
        Refuse(JAG_ERR_INVALID_STATE, "no page is open");
    return mPageCount;
}

// A caller still holding an earlier page's number gets a refusal, not the current page's canvas.
PageContentContext& JagDocument::Canvas(unsigned long inPage)
{
    if (OpenPage() != inPage)
        Refuse(JAG_ERR_INVALID_STATE, "the canvas belongs to a page that has ended");
    return *mCanvas;
}

void JagDocument::EndPage()
{
    OpenPage();
    if (mTextOpen)
        Refuse(JAG_ERR_INVALID_STATE, "the page's text object is still open");
    // The page is moved out first, so no page counts as open even when WritePage fails and
    // FailWriting throws.
    std::unique_ptr<OutputPage> page = std::move(mPage);
    mCanvas = nullptr;
    ObjectIDType pageID = 0;
    if (mWriter->GetDocumentContext().WritePage(page.get(), pageID) != eSuccess)
        FailWriting("page " + std::to_string(mPageCount) + " could not be written");
    // The images go right after the first page that shows them, so that their pixels need not be
    // kept until the end.
    std::vector<size_t> images;
    // Each image index is queued only once, at its first draw (objectID still 0 in DrawImage), so
    // each image is written once; the swap leaves the queue empty for the next page.
    images.swap(mImagesToWrite);
    for (size_t index : images)
        WriteImage(mImages[index]);
    // Writes whose status the dictionary helpers ignore, and image writes, surface here through
    // the context's failed flag.
    if (mWriter->GetObjectsContext().HasFailed())
        FailWriting("the file " + mPath + " could not be written");
}

// A JPEG is written from its own bytes, using the information gathered when it was loaded; any
// other file is decoded into pixels.
void JagDocument::WriteImage(LoadedImage& ioImage)
{
    const JagImageFile& file = ioImage.file;
    if (file.kind == JagImageFile::eJPEG) {
        if (!mWriter->GetDocumentContext().GetJPEGImageHandler().CreateAndWriteImageXObjectFromJPGInformation(
                file.path, ioImage.objectID, file.jpeg))
            FailWriting("image " + file.path + ": could not be written");
        return;
    }
    try {
        DecodedImageXObjectWriter::Write(mWriter->GetObjectsContext(), file.path, ioImage.objectID, file.width,
                                         file.height, file.gray);
    } catch (const JagFailure& failure) {
        // The image was drawn already: the document cannot be completed without it.
        FailWriting(failure.message, failure.code);
    }
}

// objectIDs[0] is the plain WinAnsi dictionary and each later index is an extra one. PlaceFont
// pads with zeros, so a face that used only dictionary 2 holds {0, 0, id}, and only id is written.
void JagDocument::WriteFontDictionaries()
{
    ObjectsContext& objects = mWriter->GetObjectsContext();
    for (int face = 0; face < StandardFontMetrics::eFaceCount; ++face) {
        const std::vector<ObjectIDType>& objectIDs = mFaces[face].objectIDs;
        if (!objectIDs.empty() && objectIDs[0] != 0) {
            objects.StartIndirectObject(objectIDs[0]);
            DictionaryContext* dictionary = objects.StartDictionary();
            WriteNameEntry(objects, dictionary, "Type", "Font");
            WriteNameEntry(objects, dictionary, "Subtype", "Type1");
            WriteNameEntry(objects, dictionary, "BaseFont",
                           StandardFontMetrics::FaceName(static_cast<StandardFontMetrics::Face>(face)));
            WriteNameEntry(objects, dictionary, "Encoding", "WinAnsiEncoding");
            objects.EndDictionary(dictionary);
            objects.EndIndirectObject();
        }
        for (size_t extra = 1; extra < objectIDs.size(); ++extra) {
            if (objectIDs[extra] != 0)
                WriteExtraGlyphDictionary(static_cast<StandardFontMetrics::Face>(face), extra);
        }
    }
}

// Extra dictionary k covers slots (k - 1) * scFreeCodeCount up to k * scFreeCodeCount; the last
// one may be partly filled.
void JagDocument::WriteExtraGlyphDictionary(StandardFontMetrics::Face inFace, size_t inDictionary)
{
    const FaceDictionaries& face = mFaces[inFace];
    // The glyph at each code of this dictionary: WinAnsi's, or one of its slots'.
    StandardGlyph glyphAt[256];
    // Non-extra glyphs are shown with their own value as the code (see ShowText), so the identity
    // map gives WinAnsi's glyph for every code before the slots overwrite the free ones.
    for (int code = 0; code < 256; ++code)
        glyphAt[code] = static_cast<StandardGlyph>(code);
    const size_t firstSlot = (inDictionary - 1) * scFreeCodeCount;
    const size_t endSlot = std::min(face.extraGlyphs.size(), firstSlot + scFreeCodeCount);
    for (size_t slot = firstSlot; slot < endSlot; ++slot)
        glyphAt[scFreeCodes[slot - firstSlot]] = face.extraGlyphs[slot];

    ObjectsContext& objects = mWriter->GetObjectsContext();
    PDFValueWriter& values = objects.GetValueWriter();
    objects.StartIndirectObject(face.objectIDs[inDictionary]);
    DictionaryContext* dictionary = objects.StartDictionary();
    WriteNameEntry(objects, dictionary, "Type", "Font");
    WriteNameEntry(objects, dictionary, "Subtype", "Type1");
    WriteNameEntry(objects, dictionary, "BaseFont", StandardFontMetrics::FaceName(inFace));
    if (dictionary->WriteKey("Encoding") == eSuccess) {
        DictionaryContext* encoding = objects.StartDictionary();
        WriteNameEntry(objects, encoding, "Type", "Encoding");
        WriteNameEntry(objects, encoding, "BaseEncoding", "WinAnsiEncoding");
        if (encoding->WriteKey("Differences") == eSuccess) {
            // Each run of consecutive codes: its first code, then the names.
            objects.StartArray();
            for (size_t slot = firstSlot; slot < endSlot; ++slot) {
                const size_t index = slot - firstSlot;
                // A code that does not follow the previous one by 1 starts a new run with its own
                // integer, for example "1 /a /b 127 /c".
                if (index == 0 || scFreeCodes[index] != scFreeCodes[index - 1] + 1)
                    objects.WriteInteger(scFreeCodes[index], eTokenSeparatorSpace);
                values.WriteNameValue(StandardFontMetrics::ExtraGlyphName(face.extraGlyphs[slot]),
                                      eTokenSeparatorSpace);
            }
            objects.EndArray(eTokenSeparatorEndLine);
        }
        objects.EndDictionary(encoding);
    }
    // Readers take the advances from here rather than from a face of their own whose widths of
    // these glyphs may differ, so the text sits where the layout measured it.
    if (dictionary->WriteKey("FirstChar") == eSuccess)
        dictionary->WriteIntegerValue(scFirstWidthCode);
    if (dictionary->WriteKey("LastChar") == eSuccess)
        dictionary->WriteIntegerValue(scLastWidthCode);
    if (dictionary->WriteKey("Widths") == eSuccess) {
        objects.StartArray();
        for (int code = scFirstWidthCode; code <= scLastWidthCode; ++code)
            objects.WriteInteger(StandardFontMetrics::GlyphWidth(inFace, glyphAt[code]), eTokenSeparatorSpace);
        objects.EndArray(eTokenSeparatorEndLine);
    }
    objects.EndDictionary(dictionary);
    objects.EndIndirectObject();
}

// Font dictionaries are written last because any page may add slots up to the end, while their
// object IDs were reserved when the fonts were placed.
void JagDocument::Finalize()
{
    CheckWriting();
    if (mPage)
        Refuse(JAG_ERR_INVALID_STATE, "a page is still open");
    if (mPageCount == 0)
        Refuse(JAG_ERR_INVALID_STATE, "the document has no pages");
    WriteFontDictionaries();
    if (mWriter->EndPDF() != eSuccess)
        FailWriting("the file " + mPath + " could not be completed");
    // Only this state makes Abandon keep the file.
    mState = eFinalized;
}

// Abandon can be called again at no cost. The writer is reset first so that the output is closed
// before a failed or unfinished file is removed.
void JagDocument::Abandon()
{
    if (mState == eAbandoned)
        return;
    const bool keep = mState == eFinalized;
    mState = eAbandoned;
    mCanvas = nullptr;
    mPage.reset();
    mWriter.reset(); // closes the output
    if (!keep)
        QFile::remove(QString::fromUtf8(mPath.c_str()));
}

// Returns the image's index for DrawImage. When Platform::FileKey gives nothing, the path itself
// is the key, so two names of one file are then loaded twice.
size_t JagDocument::LoadImage(const std::string& inPath)
{
    CheckWriting();
    // One file under many names (relative and absolute paths, links) is read and written once.
    std::string key = Platform::FileKey(inPath);
    if (key.empty())
        key = inPath;
    auto known = mImageIndexByFile.find(key);
    if (known != mImageIndexByFile.end())
        return known->second;
    LoadedImage image;
    image.file = JagImageFile::Read(inPath, mWriter->GetDocumentContext().GetJPEGImageHandler());
    mImages.push_back(image);
    mImageIndexByFile.emplace(key, mImages.size() - 1);
    return mImages.size() - 1;
}

// at() throws std::out_of_range for an index this document never returned.
const JagImageFile& JagDocument::Image(size_t inIndex) const
{
    return mImages.at(inIndex).file;
}

void JagDocument::TextStart(unsigned long inPage, double inX, double inY)
{
    PageContentContext& canvas = Canvas(inPage);
    if (mTextOpen)
        Refuse(JAG_ERR_INVALID_STATE, "a text object is open already");
    canvas.BeginText();
    canvas.MoveTextPosition(inX, inY);
    mTextOpen = true;
}

// Only records the font; the dictionary to place depends on the glyphs, so PlaceFont runs in
// ShowText.
void JagDocument::SetFont(unsigned long inPage, const Font& inFont)
{
    Canvas(inPage);
    mFont = inFont;
}

// Splits the text into runs that one dictionary can show. For a WinAnsi glyph, then an extra glyph
// in dictionary 1, then one in dictionary 2, the first run holds the first two glyphs and the
// second run starts at the third.
void JagDocument::ShowText(unsigned long inPage, const std::string& inUTF8)
{
    PageContentContext& canvas = Canvas(inPage);
    if (!mTextOpen)
        Refuse(JAG_ERR_INVALID_STATE, "text needs a text object");
    if (!mFont)
        Refuse(JAG_ERR_INVALID_STATE, "text needs a font");
    const StandardGlyphs glyphs = StandardText::FromUTF8(inUTF8);
    // Each run is as long as one dictionary shows it: WinAnsi codes go with any of them.
    for (size_t start = 0; start < glyphs.size();) {
        size_t dictionary = 0;
        std::string codes;
        size_t at = start;
        for (; at < glyphs.size(); ++at) {
            const StandardGlyph glyph = glyphs[at];
            if (!StandardFontMetrics::IsExtraGlyph(glyph)) {
                codes.push_back(static_cast<char>(glyph));
                continue;
            }
            const size_t slot = SlotOf(glyph);
            // The numbering starts at 1 because dictionary 0 is the plain WinAnsi one.
            const size_t needed = 1 + slot / scFreeCodeCount;
            if (dictionary != 0 && needed != dictionary)
                break;
            dictionary = needed;
            codes.push_back(static_cast<char>(scFreeCodes[slot % scFreeCodeCount]));
        }
        // WinAnsi text stays in the dictionary in place, or takes the WinAnsi one.
        if (dictionary == 0 && mPlacedFont && mPlacedFont->font == *mFont)
            dictionary = mPlacedFont->dictionary;
        PlaceFont(canvas, dictionary);
        canvas.ShowTextLiteral(codes);
        start = at;
    }
}

// Slots are per face, given in order of first use and never reused, so the dictionaries written at
// Finalize match the codes already shown on every page.
size_t JagDocument::SlotOf(StandardGlyph inGlyph)
{
    FaceDictionaries& face = mFaces[mFont->face];
    auto known = face.slotOfGlyph.find(inGlyph);
    if (known != face.slotOfGlyph.end())
        return known->second;
    face.extraGlyphs.push_back(inGlyph);
    face.slotOfGlyph.emplace(inGlyph, face.extraGlyphs.size() - 1);
    return face.extraGlyphs.size() - 1;
}

// Emits a font change only when the font or the dictionary differs from the placed one, and
// reserves the dictionary's object ID on first use.
void JagDocument::PlaceFont(PageContentContext& ioCanvas, size_t inDictionary)
{
    if (mPlacedFont && mPlacedFont->font == *mFont && mPlacedFont->dictionary == inDictionary)
        return;
    std::vector<ObjectIDType>& objectIDs = mFaces[mFont->face].objectIDs;
    if (objectIDs.size() <= inDictionary)
        objectIDs.resize(inDictionary + 1, 0);
    if (objectIDs[inDictionary] == 0)
        objectIDs[inDictionary] = mWriter->GetObjectsContext().GetInDirectObjectsRegistry().ReserveNewObjectID();
    // The page's resource dictionary gives the resource name under which this page refers to the
    // font object.
    ioCanvas.SetFontAndSize(mPage->GetResourcesDictionary().FontNameForObject(objectIDs[inDictionary]),
                            mFont->size);
    mPlacedFont = PlacedFont{*mFont, inDictionary};
}

void JagDocument::TranslateLine(unsigned long inPage, double inDx, double inDy)
{
    PageContentContext& canvas = Canvas(inPage);
    if (!mTextOpen)
        Refuse(JAG_ERR_INVALID_STATE, "lines are moved inside a text object only");
    canvas.MoveTextPosition(inDx, inDy);
}

void JagDocument::TextEnd(unsigned long inPage)
{
    PageContentContext& canvas = Canvas(inPage);
    if (!mTextOpen)
        Refuse(JAG_ERR_INVALID_STATE, "no text object is open");
    canvas.EndText();
    mTextOpen = false;
}

// Images are drawn outside text objects. The first draw reserves the object and queues it for
// EndPage; later draws, on any page, refer to the same object.
void JagDocument::DrawImage(unsigned long inPage, size_t inImage, double inX, double inY, double inWidth,
                            double inHeight)
{
    PageContentContext& canvas = Canvas(inPage);
    if (mTextOpen)
        Refuse(JAG_ERR_INVALID_STATE, "images cannot be drawn inside a text object");
    if (inImage >= mImages.size())
        Refuse(JAG_ERR_INVALID_HANDLE, "the image belongs to another document");
    if (!std::isfinite(inWidth) || !std::isfinite(inHeight) || inWidth <= 0 || inHeight <= 0)
        Refuse(JAG_ERR_INVALID_ARGUMENT, "an image needs a positive width and height");
    LoadedImage& image = mImages[inImage];
    if (image.objectID == 0) {
        image.objectID = mWriter->GetObjectsContext().GetInDirectObjectsRegistry().ReserveNewObjectID();
        mImagesToWrite.push_back(inImage);
    }
    ImageXObject xobject;
    xobject.mImageObjectID = image.objectID;
    // This must match the procedure set that DecodedImageXObjectWriter returns for the same file.
    xobject.mRequiredProcsetResourceNames.push_back(image.file.gray ? "ImageB" : "ImageC");
    canvas.SaveGraphicState();
    // An image fills the unit square of its space, so this matrix stretches it to inWidth by
    // inHeight with its lower-left corner at inX, inY.
    canvas.ConcatMatrix(inWidth, 0, 0, inHeight, inX, inY);
    canvas.PaintXObject(mPage->GetResourcesDictionary().ImageXObjectNameForObject(xobject));
    canvas.RestoreGraphicState();
}
