/*
 * Wraps a page for a parser: the constructor keeps the given object only if it is a dictionary
 * that PDFParser::IsPageDictionary accepts, and GetMediaBox lets InheritedPageValues fill the kept
 * page's box.
 */
#include "pdf/parsing/PDFPageInput.h"

#include "pdf/io/DiagnosticLog.h"
#include "pdf/objects/PDFObjects.h"
#include "pdf/parsing/InheritedPageValues.h"
#include "pdf/parsing/PDFParser.h"


PDFPageInput::PDFPageInput(PDFParser* inParser, PDFObject* inPageObject) : mParser(inParser)
{
    AssertPageObjectValid(inPageObject);
}

PDFPageInput::~PDFPageInput() = default;

void PDFPageInput::AssertPageObjectValid(PDFObject* inPageObject)
{
    PDFObject* given = inPageObject;
    if (!given || given->GetType() != PDFObject::ePDFObjectDictionary) {
        TraceMessage("PDFPageInput::AssertPageObjectValid, null page object or not a dictionary");
        // The caller hands its reference over, so an object that is not kept is released here.
        if (given)
            given->Release();
        return;
    }
    RefCountPtr<PDFDictionary> page(static_cast<PDFDictionary*>(given));
    if (!PDFParser::IsPageDictionary(page.GetPtr())) {
        TraceMessage("PDFPageInput::AssertPageObjectValid, dictionar object provided is NOT a page object");
        return;
    }
    mPageObject = page;
}

PDFRectangle PDFPageInput::GetMediaBox()
{
    // Kept as the result when no page was kept or no parser was given.
    PDFRectangle box(0, 0, InheritedPageValues::kDefaultWidth, InheritedPageValues::kDefaultHeight);
    if (mPageObject && mParser)
        InheritedPageValues().MediaBox(mParser, mPageObject.GetPtr(), box);
    return box;
}
