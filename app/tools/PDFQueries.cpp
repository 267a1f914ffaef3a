/*
 * Free functions that answer one question each about a PDF file by path. AskParsedFile gives every
 * question a fresh InputFile and PDFParser, so no parse is shared between calls, and returns the
 * caller's fallback when the file does not open or parse. The size functions turn box corners into
 * whole points through PageSide and WholePoints. PDFUnreadableReason goes through ParsedPDF
 * instead, for its user-readable reasons.
 */
#include "app/tools/PDFQueries.h"

#include "app/tools/FailedFile.h"
#include "app/tools/ParsedPDF.h"

#include "pdf/io/DiagnosticLog.h"
#include "pdf/io/InputFile.h"
#include "pdf/objects/PDFDictionary.h"
#include "pdf/objects/RefCountPtr.h"
#include "pdf/parsing/InheritedPageValues.h"
#include "pdf/parsing/PDFParser.h"

#include <climits>

namespace {

// A side from a corner coordinate in whole points; 0 or less is no side at all.
int PageSide(double corner, int fallback)
{
    // E.g. 612.7 gives 612, while 0.5 gives the fallback rather than WholePoints' minimum of 1.
    return corner >= 1.0 ? WholePoints(corner) : fallback;
}

} // namespace

int WholePoints(double side)
{
    // The negated test also sends NaN here, which no comparison accepts; 0.4 gives 1.
    if (!(side >= 1.0))
        return 1;
    // Capped first: casting a double above INT_MAX, or infinity, to int is undefined.
    return side >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(side);
}

QSize PageSizeFromBox(const PDFRectangle& box)
{
    return QSize(PageSide(box.UpperRightX, kFallbackPageWidth), PageSide(box.UpperRightY, kFallbackPageHeight));
}

QSize PageSizeFromMediaBox(const PDFObject* mediaBox, PDFParser* parser)
{
    PDFRectangle box;
    // Per the header a null value does not read, so the nullptr call in GetPDFPageSize yields 595
    // x 842.
    if (InheritedPageValues::ReadRectangle(parser, const_cast<PDFObject*>(mediaBox), box) != InheritedPageValues::eBoxRead)
        return QSize(kFallbackPageWidth, kFallbackPageHeight);
    return PageSizeFromBox(box);
}

QSize FirstPageSize(PDFParser& parser)
{
    RefCountPtr<PDFDictionary> page(parser.ParsePage(0));
    PDFRectangle box;
    if (!page || !InheritedPageValues().MediaBox(&parser, page.GetPtr(), box))
        return QSize(kFallbackPageWidth, kFallbackPageHeight);
    return PageSizeFromBox(box);
}

QSize ShownFirstPageSize(PDFParser& parser)
{
    // A page passed over here fails again, with its reason, where a tool reads it.
    DiagnosticLog::FailuresPassedOver passing;
    // Stops at the first page whose shown area reads; a document of 0 pages falls through to A4.
    for (uint32_t index = 0; index < parser.GetPageCount(); ++index) {
        RefCountPtr<PDFDictionary> page(parser.ParsePage(index));
        InheritedPageValues::ShownArea area;
        if (page && InheritedPageValues().Shown(&parser, page.GetPtr(), area))
            return QSize(WholePoints(area.ShownWidth()), WholePoints(area.ShownHeight()));
    }
    return QSize(kFallbackPageWidth, kFallbackPageHeight);
}

namespace {

// Opens and parses the file by its UTF-8 path, hands the parser to the question, closes the
// file. A file that cannot be opened or parsed gets the fallback answer.
template <class Result, class Question>
Result AskParsedFile(const QString& path, Result fallback, Question question)
{
    InputFile file;
    if (file.OpenFile(path.toUtf8().toStdString()) != eSuccess)
        return fallback;
    PDFParser parser;
    // The question runs only on a parsed document; the file is closed on both paths.
    Result answer = parser.ParseDocument(file.GetInputStream()) == eSuccess ? question(parser) : fallback;
    file.CloseFile();
    return answer;
}

} // namespace

int GetPDFPageCount(const QString& path)
{
    return AskParsedFile(path, 0, [](PDFParser& parser) {
        const unsigned long count = parser.GetPageCount();
        // Clamped like ParsedPDF::PageCount, so a huge count cannot wrap negative.
        return count > static_cast<unsigned long>(INT_MAX) ? INT_MAX : static_cast<int>(count);
    });
}

QSize GetPDFPageSize(const QString& path)
{
    return AskParsedFile(path, PageSizeFromMediaBox(nullptr), FirstPageSize);
}

QSize GetPDFShownPageSize(const QString& path)
{
    return AskParsedFile(path, QSize(kFallbackPageWidth, kFallbackPageHeight), ShownFirstPageSize);
}

bool IsPDFEncrypted(const QString& path)
{
    return AskParsedFile(path, false, [](PDFParser& parser) { return parser.HasEncryptionDictionary(); });
}

bool IsPDFReadable(const QString& path)
{
    return AskParsedFile(path, false, [](PDFParser& parser) {
        RefCountPtr<PDFDictionary> page(parser.ParsePage(0));
        return static_cast<bool>(page);
    });
}

QString PDFUnreadableReason(const QString& path)
{
    ParsedPDF file;
    QString reason;
    // Open has already caught unopenable, unparsable, encrypted and pageless files; only an
    // unparsable first page is left.
    if (!file.Open(path, reason))
        return reason;
    RefCountPtr<PDFDictionary> page(file.Parser().ParsePage(0));
    return page ? QString() : LibraryFailureReason();
}
