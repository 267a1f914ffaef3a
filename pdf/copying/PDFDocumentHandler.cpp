/*
 * Copies pages of a parsed source PDF into the output document, or merges one page into a form
 * XObject. A copying context (one of the Start calls, ended by FinishCopyingContext) binds the
 * parser and the source stream. mSourceToTarget maps each source object id to a reserved target id
 * and a written flag, so an object that many pages share is written once. Each page is copied
 * inside a WritingStep: on failure the step unwinds, the page leaves the page tree and its new
 * mappings are forgotten. While the page object is written, the handler attaches itself as an
 * extender so that its hooks write the source's resources, rotation, UserUnit and Group. Content
 * is copied as raw bytes unless output is uncompressed, and it is decoded within a size budget
 * when merged into a form.
 */
#include "pdf/copying/PDFDocumentHandler.h"

#include "pdf/copying/ColorSpaceCategoryServices.h"
#include "pdf/copying/ContentResourceRenamer.h"
#include "pdf/copying/ExtGStateCategoryServices.h"
#include "pdf/copying/FontCategoryServices.h"
#include "pdf/parsing/InheritedPageValues.h"
#include "pdf/copying/ObjectsCopyingTask.h"
#include "pdf/copying/PatternCategoryServices.h"
#include "pdf/copying/PropertyCategoryServices.h"
#include "pdf/copying/ResourceCopierTask.h"
#include "pdf/copying/ShadingCategoryServices.h"
#include "pdf/copying/XObjectCategoryServices.h"
#include "pdf/io/DiagnosticLog.h"
#include "pdf/io/InputLimitedStream.h"
#include "pdf/io/InputStreamSkipperStream.h"
#include "pdf/io/NumberText.h"
#include "pdf/objects/PDFObjects.h"
#include "pdf/parsing/IPDFParserExtender.h"
#include "pdf/parsing/PDFParser.h"
#include "pdf/writing/DocumentContext.h"
#include "pdf/writing/ObjectsContext.h"
#include "pdf/writing/OutputFormXObject.h"
#include "pdf/writing/OutputPage.h"
#include "pdf/writing/WritingStep.h"
#include "pdf/writing/WrittenPDFStream.h"

#include <algorithm>
#include <cmath>

namespace {

// Bytes moved at a time when stream data is copied: the data of a stream is never held whole.
const size_t kCopyChunkSize = 64 * 1024;

// Decoded content a page placed as a form may have: this much at most, and no more than so many
// times the size of its file.
const long long kMaxDecodedContent = 256LL * 1024 * 1024;
// Together with kMaxDecodedContent, the cap takes over at a 4 MB source (256 MB / 64), so any
// larger file gets the same 256 MB.
const long long kDecodedContentPerSourceByte = 64;

const char scResources[] = "Resources";
const char scContents[] = "Contents";
// CopyPage tests for CropBox by comparing this array's address, so its boxes table must use this
// constant and not an equal literal.
const char scCropBox[] = "CropBox";
const char scRotate[] = "Rotate";
const char scUserUnit[] = "UserUnit";
const char scGroup[] = "Group";
const char scLength[] = "Length";
const char scProcSet[] = "ProcSet";

// A copied real keeps its exact value (the writer's usual six decimals would change the small
// numbers of Type 3 font matrices).
std::string CopiedRealText(double inValue)
{
    std::string text;
    // The text is built fresh on each call; WriteValue then writes it and the separator itself.
    NumberText::FormatShortest(inValue, text);
    return text;
}

// True only for an integer above zero or a finite real above zero. Zero, negatives, NaN, infinity
// and every other type give false, so PageDictionaryWriting leaves such a UserUnit out.
bool IsPositiveNumber(PDFObject* inValue)
{
    if (inValue->GetType() == PDFObject::ePDFObjectInteger)
        return static_cast<PDFInteger*>(inValue)->GetValue() > 0;
    if (inValue->GetType() == PDFObject::ePDFObjectReal) {
        double value = static_cast<PDFReal*>(inValue)->GetValue();
        return std::isfinite(value) && value > 0;
    }
    return false;
}

} // namespace

PDFDocumentHandler::PDFDocumentHandler() = default;

PDFDocumentHandler::~PDFDocumentHandler()
{
    // A handler destroyed in the middle of a copy still releases its parser, file and mappings.
    FinishCopyingContext();
}

// Both pointers are only stored, not owned, and must be set before any page is appended or merged:
// every copy path writes through them.
void PDFDocumentHandler::SetOperationsContexts(DocumentContext* inDocumentContext, ObjectsContext* inObjectsContext)
{
    mDocumentContext = inDocumentContext;
    mObjectsContext = inObjectsContext;
}

// Copying context

OpStatus PDFDocumentHandler::StartFileCopyingContext(const std::string& inSourcePath)
{
    // The opened file belongs to mInputFile and stays open until FinishCopyingContext closes it.
    if (mInputFile.OpenFile(inSourcePath) != eSuccess) {
        TraceMessage("PDFDocumentHandler::StartFileCopyingContext, unable to open file for reading in %s",
                     inSourcePath.c_str());
        return eFailure;
    }
    return StartCopyingContext(mInputFile.GetInputStream());
}

OpStatus PDFDocumentHandler::StartCopyingContext(IByteReaderWithPosition* inSourceStream)
{
    if (!inSourceStream) {
        TraceMessage("PDFDocumentHandler::StartCopyingContext, no source stream to copy from");
        return eFailure;
    }
    // An owned parser is created once and reused by later contexts.
    if (!mOwnedParser)
        mOwnedParser = std::make_unique<PDFParser>();
    mParser = mOwnedParser.get();
    mSourceStream = inSourceStream;
    // Mappings from an earlier source must not match ids of this one.
    mSourceToTarget.clear();

    OpStatus status = mParser->ParseDocument(inSourceStream);
    if (status != eSuccess) {
        TraceMessage("PDFDocumentHandler::StartCopyingContext, failure occured while parsing PDF file.");
        return status;
    }
    // Positions count from the header, as the parser reads them.
    mSourceStream = mParser->GetParserStream();
    // On this path an encrypted source is always refused. The path that takes a ready parser
    // accepts one when the parser's extender supports encryption.
    if (mParser->HasEncryptionDictionary()) {
        TraceMessage("PDFDocumentHandler::StartCopyingContext, Document contains an encryption dictionary. Library "
                     "does not support embedding of encrypted PDF");
        return eFailure;
    }
    // The size feeds DecodedContentBudget. Leaving the stream at its end is harmless, because
    // every later read seeks first.
    mSourceStream->SeekFromEnd(0);
    mSourceSize = mSourceStream->TellPosition();
    return eSuccess;
}

OpStatus PDFDocumentHandler::StartCopyingContext(PDFParser* inSourceParser)
{
    // This parser belongs to the caller: any owned parser is dropped, and this one is never reset
    // or deleted here.
    mOwnedParser.reset();
    mParser = inSourceParser;
    mSourceToTarget.clear();
    // A null parser, or one that has parsed nothing, gives no stream and fails below.
    mSourceStream = inSourceParser ? inSourceParser->GetParserStream() : nullptr;
    if (!mSourceStream) {
        TraceMessage("PDFDocumentHandler::StartCopyingContext, the parser has no parsed file to copy from");
        return eFailure;
    }
    if (mParser->HasEncryptionDictionary() &&
        !(mParser->GetParserExtender() && mParser->GetParserExtender()->DoesSupportEncryption())) {
        TraceMessage("PDFDocumentHandler::StartCopyingContext, Document contains an encryption dictionary. Library "
                     "does not support embedding of encrypted PDF");
        return eFailure;
    }
    // The parser reads from where it seeks; the size is taken without disturbing anything else.
    LongFilePositionType position = mSourceStream->TellPosition();
    mSourceStream->SeekFromEnd(0);
    mSourceSize = mSourceStream->TellPosition();
    // Restoring the position matters here because the caller's parser may go on reading from it.
    mSourceStream->SeekFromStart(position);
    return eSuccess;
}

void PDFDocumentHandler::FinishCopyingContext()
{
    // The parser before the file it reads: a copy that an exception ended leaves it reading.
    if (mOwnedParser)
        mOwnedParser->ResetParser();
    // The parser and file go first, then the source size, the mappings and the copy buffer, so the
    // next context starts empty; the buffer is allocated again when needed.
    mOwnedParser.reset();
    mParser = nullptr;
    mInputFile.CloseFile();
    mSourceStream = nullptr;
    mSourceSize = 0;
    mSourceToTarget.clear();
    mCopyBuffer.reset();
}

// Appending pages

AppendPagesResult PDFDocumentHandler::AppendPDFPagesFromPDF(const std::string& inSourcePath,
                                                            const PageSelection& inPageSelection,
                                                            const std::vector<ObjectIDType>& inExtraObjectIDs)
{
    // The order is: open and parse, let extenders see the parsed source, copy the extra objects,
    // copy the pages, let extenders finish, then close the context on every path.
    AppendPagesResult result;
    result.mStatus = StartFileCopyingContext(inSourcePath);
    if (result.mStatus != eSuccess) {
        // Any failure to open or parse is reported as plain eFailure, and the partly opened
        // context is released.
        result.mStatus = eFailure;
        FinishCopyingContext();
        return result;
    }

    OpStatus status = eSuccess;
    for (IDocumentContextExtender* extender : mExtenders) {
        status = extender->CopySourceParsed(mObjectsContext, mDocumentContext, this);
        if (status != eSuccess) {
            TraceMessage("DocumentContext::AppendPDFPagesFromPDF, unexpected failure. extender declared failure "
                         "after parsing page.");
            break;
        }
    }

    // The extra objects are mapped and written before any page, so pages that refer to them reuse
    // their target ids and do not copy them again.
    if (status == eSuccess && !inExtraObjectIDs.empty()) {
        if (CopyPendingObjects(inExtraObjectIDs) != eSuccess) {
            TraceMessage("PDFDocumentHandler::AppendPDFPagesFromPDF, failed copying additional objects");
            status = eFailure;
        }
    }

    // Extender failures skip the pages, and a page failure skips CopyEnding, but
    // FinishCopyingContext still runs.
    if (status == eSuccess)
        status = AppendSelectedPages(inPageSelection, result);

    if (status == eSuccess) {
        for (IDocumentContextExtender* extender : mExtenders) {
            status = extender->CopyEnding(mObjectsContext, mDocumentContext, this);
            if (status != eSuccess) {
                TraceMessage("DocumentContext::AppendPDFPagesFromPDF, unexpected failure. extender declared failure "
                             "before finalizing copy.");
                break;
            }
        }
    }

    FinishCopyingContext();
    result.mStatus = status;
    return result;
}

OpStatus PDFDocumentHandler::AppendSelectedPages(const PageSelection& inPageSelection, AppendPagesResult& ioResult)
{
    // A copying context must be open: without it there is no page count to check the ranges
    // against.
    if (!mParser) {
        TraceMessage("PDFDocumentHandler::AppendPDFPagesFromPDF, no copying context is open");
        return eFailure;
    }
    const uint32_t pageCount = mParser->GetPageCount();
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    // An empty document gives no range at all, so nothing is copied and the status stays success.
    if (inPageSelection.mKind == PageSelection::AllPages) {
        if (pageCount > 0)
            ranges.emplace_back(0, pageCount - 1);
    } else {
        ranges = inPageSelection.mRanges;
    }
    OpStatus status = eSuccess;
    for (const auto& range : ranges) {
        // A reversed range, or one past the end, stops the whole call: for 3 pages, (1, 3) fails.
        // Pages already copied from earlier ranges stay in ioResult.
        if (range.second < range.first || range.second >= pageCount) {
            TraceMessage("PDFDocumentHandler::AppendPDFPagesFromPDF, range mismatch. first = %ld, second = %ld, PDF "
                         "page count = %ld",
                         static_cast<long>(range.first), static_cast<long>(range.second), static_cast<long>(pageCount));
            return eFailure;
        }
        // The end test comes after each page, so a one-page range such as (2, 2) copies exactly
        // page 2.
        for (uint32_t index = range.first;; ++index) {
            ObjectIDType pageID = 0;
            if (CreatePDFPageForPage(index, pageID) == eSuccess) {
                ioResult.mPageObjectIDs.push_back(pageID);
            } else {
                // The failed page left nothing behind (CreatePDFPageForPage): the pages after it
                // of a damaged file are copied all the same.
                TraceMessage("PDFDocumentHandler::AppendPDFPagesFromPDF, failed to embed page %ld",
                             static_cast<long>(index));
                ioResult.mFailedPages.push_back(index);
                // A failed page makes the overall status a failure, but the loop goes on to the
                // next index.
                status = eFailure;
            }
            // A write the system refused spoils the whole output: no later page could be kept.
            if (mObjectsContext->HasFailed()) {
                TraceMessage("PDFDocumentHandler::AppendPDFPagesFromPDF, the output could not be written, copy "
                             "ended at page %ld",
                             static_cast<long>(index));
                return eFailure;
            }
            if (index == range.second)
                break;
        }
    }
    return status;
}

OpStatus PDFDocumentHandler::CreatePDFPageForPage(uint32_t inPageIndex, ObjectIDType& outPageObjectID)
{
    // A page of a damaged file that fails part-way must not keep the document from ending, nor
    // leave anything that a later page would take for copied.
    WritingStep step(*mObjectsContext);
    // Room for what a page usually maps at once, rather than growing page by page.
    if (mPageMapped.capacity() == 0)
        mPageMapped.reserve(64);
    mPageMapped.clear();
    OpStatus status;
    {
        // While the scope is open, MapSourceID reserves ids from this step and records each newly
        // mapped source id in mPageMapped.
        StepScope scope(*this, &step, &mPageMapped);
        status = CopyPage(inPageIndex, outPageObjectID);
    }
    if (status == eSuccess) {
        step.Commit();
        return status;
    }
    // The step gives back what it wrote and reserved, and AbandonFailedPage then removes what the
    // handler itself kept of the page.
    step.Unwind();
    AbandonFailedPage(outPageObjectID);
    outPageObjectID = 0;
    return status;
}

void PDFDocumentHandler::AbandonFailedPage(ObjectIDType inPageObjectID)
{
    // An id of zero means the page never entered the tree, so there is nothing to remove.
    if (inPageObjectID != 0)
        mDocumentContext->GetPageTreeBuilder().RemoveLastPage(inPageObjectID);
    // Forgetting these mappings makes a later page that refers to the same source objects reserve
    // and write them again, instead of pointing at ids the unwind gave back.
    ForgetMappings(mPageMapped);
    mPageMapped.clear();
    // The failure may have come from inside WritePage, before CopyPage could clear the state that
    // its hooks read.
    mPageInProgress = nullptr;
    mResourcesInProgress = nullptr;
    mRotationInProgress = 0;
    mUserUnitInProgress = nullptr;
    mGroupInProgress = nullptr;
    mPendingFromPageWrite.clear();
}

OpStatus PDFDocumentHandler::CopyPage(uint32_t inPageIndex, ObjectIDType& outPageObjectID)
{
    outPageObjectID = 0;
    // With no open context, or a page that fails to parse, the page fails here before any extender
    // or writer is touched.
    RefCountPtr<PDFDictionary> page(mParser ? mParser->ParsePage(inPageIndex) : nullptr);
    if (!page) {
        // The tools name the page by its number already.
        TraceMessage("PDFDocumentHandler::CreatePDFPageForPage, the page cannot be read");
        return eFailure;
    }
    for (IDocumentContextExtender* extender : mExtenders) {
        if (extender->PageCopyStarting(page.GetPtr(), mObjectsContext, mDocumentContext, this) != eSuccess) {
            TraceMessage("DocumentContext::CreatePDFPageForPage, unexpected failure. extender declared failure before "
                         "writing page.");
            return eFailure;
        }
    }

    // The boxes as readers take them; one that no page can have fails the page with its reason.
    OutputPage targetPage;
    PDFRectangle mediaBox;
    // MediaBox may be inherited from the page tree. A box that cannot be used fails the page.
    if (!mInheritedValues.MediaBox(mParser, page.GetPtr(), mediaBox))
        return eFailure;
    targetPage.SetMediaBox(mediaBox);
    // The boxes that say where the page is cut and printed. Only CropBox passes from the nodes
    // above a page to the page; readers take the others (and UserUnit and Group) from the page
    // alone, so a node's would change the copy.
    const std::pair<const char*, void (OutputPage::*)(const PDFRectangle&)> boxes[] = {
        {scCropBox, &OutputPage::SetCropBox},
        {"BleedBox", &OutputPage::SetBleedBox},
        {"TrimBox", &OutputPage::SetTrimBox},
        {"ArtBox", &OutputPage::SetArtBox}};
    for (const auto& box : boxes) {
        PDFRectangle rectangle;
        const InheritedPageValues::EBox reading =
            box.first == scCropBox ? mInheritedValues.InheritedBox(mParser, page.GetPtr(), box.first, rectangle)
                                   : InheritedPageValues::OwnBox(mParser, page.GetPtr(), box.first, rectangle);
        // An unusable box fails the page, a box that was read is set, and any other result leaves
        // the box off the copy.
        if (reading == InheritedPageValues::eBoxUnusable)
            return eFailure;
        if (reading == InheritedPageValues::eBoxRead)
            (targetPage.*box.second)(rectangle);
    }

    // Resources are copied before the page object so that an unreadable resource fails the page
    // before it enters the page tree. ResourcesDictionaryWriting then finds their mappings ready.
    OpStatus status = CopyPageResourceObjects(page.GetPtr());
    if (status != eSuccess)
        return status;

    status = CopyPageContentToTargetPage(&targetPage, page.GetPtr());
    if (status != eSuccess)
        return status;

    // While the page object is written, the resources and rotation hooks fill in the source's.
    mPageInProgress = &targetPage;
    // Resources and rotation are read with inheritance; UserUnit and Group are read from the page
    // alone, as the boxes comment above explains.
    mResourcesInProgress = PDFObjectCastPtr<PDFDictionary>(
        mInheritedValues.Query(mParser, page.GetPtr(), scResources));
    mRotationInProgress = mInheritedValues.Rotation(mParser, page.GetPtr());
    mUserUnitInProgress = mParser->ResolveDictionaryValue(page.GetPtr(), scUserUnit);
    mGroupInProgress = PDFObjectCastPtr<PDFDictionary>(mParser->ResolveDictionaryValue(page.GetPtr(), scGroup));
    // What the group refers to is copied first, as the resources are: an object that cannot be
    // read then fails the page before it enters the page tree.
    ObjectIDList groupReferences;
    if (mGroupInProgress)
        CollectUnmappedReferences(mGroupInProgress.GetPtr(), groupReferences);
    if (!groupReferences.empty() && CopyPendingObjects(groupReferences) != eSuccess)
        return eFailure;
    mPendingFromPageWrite.clear();
    // The extender is attached only around WritePage, and the hooks also check mPageInProgress, so
    // no other writing is changed.
    mDocumentContext->AttachExtender(this);
    status = mDocumentContext->WritePage(&targetPage, outPageObjectID);
    mDocumentContext->DetachExtender(this);
    // A page that could not be written has left the page tree already.
    if (status != eSuccess)
        outPageObjectID = 0;
    mPageInProgress = nullptr;
    mResourcesInProgress = nullptr;
    mRotationInProgress = 0;
    mUserUnitInProgress = nullptr;
    mGroupInProgress = nullptr;
    // References that were first mapped while the page dictionary was being written are copied
    // only after the page object has ended. Swapping leaves the member empty for the next page.
    if (status == eSuccess && !mPendingFromPageWrite.empty()) {
        ObjectIDList pending;
        pending.swap(mPendingFromPageWrite);
        status = CopyPendingObjects(pending);
    }
    // A page whose object the system refused to write is no page of the document.
    if (status == eSuccess && mObjectsContext->HasFailed()) {
        TraceMessage("PDFDocumentHandler::CreatePDFPageForPage, the page object could not be written");
        status = eFailure;
    }
    if (status != eSuccess)
        return status;

    // The first extender that fails stops the loop, and its status fails the page, which is then
    // unwound.
    for (IDocumentContextExtender* extender : mExtenders) {
        status = extender->PageCopyFinished(&targetPage, page.GetPtr(), mObjectsContext, mDocumentContext, this);
        if (status != eSuccess) {
            TraceMessage("DocumentContext::CreatePDFFormXObjectForPage, unexpected failure. extender declared failure "
                         "after writing page.");
            break;
        }
    }
    return status;
}

OpStatus PDFDocumentHandler::CopyPageResourceObjects(PDFDictionary* inSourcePage)
{
    // Resources may stand on an ancestor of the page in the page tree.
    PDFObjectCastPtr<PDFDictionary> resources(mInheritedValues.Query(mParser, inSourcePage, scResources));
    // A page without a resources dictionary copies nothing and succeeds. The exception is a
    // Resources entry that names an object the file holds but cannot read: that fails.
    if (!resources)
        return PageNamesUnreadableObject(mParser, inSourcePage, scResources,
                                         "PDFDocumentHandler::CopyPageResourceObjects")
                   ? eFailure
                   : eSuccess;
    ObjectIDList pending;
    // Only direct containers are searched here. Objects reached through a reference are found
    // later, when CopyPendingObjects writes them.
    CollectUnmappedReferences(resources.GetPtr(), pending);
    return pending.empty() ? eSuccess : CopyPendingObjects(pending);
}

OpStatus PDFDocumentHandler::ResourcesDictionaryWriting(ResourcesDictionary* inResources,
                                                        DictionaryContext* inResourcesDictionary, ObjectsContext*,
                                                        DocumentContext*)
{
    // Only the resources dictionary of the page in progress is filled in. Any other resources
    // dictionary written meanwhile passes through untouched.
    if (!mPageInProgress || inResources != &mPageInProgress->GetResourcesDictionary() || !mResourcesInProgress)
        return eSuccess;
    DictionaryIterator entries = mResourcesInProgress->CreateIterator();
    while (entries.MoveNext()) {
        // Each entry of the source's resources is written under its own key. References are
        // mapped, and any not yet mapped are queued in mPendingFromPageWrite.
        if (inResourcesDictionary->WriteKey(entries.GetKey()->GetValue()) != eSuccess)
            return eFailure;
        OpStatus status = WriteDictionaryValue(entries.GetValue(), mPendingFromPageWrite);
        if (status != eSuccess)
            return status;
    }
    return eSuccess;
}

OpStatus PDFDocumentHandler::PageDictionaryWriting(OutputPage* inPage, DictionaryContext* inPageDictionary,
                                                   ObjectsContext*, DocumentContext*)
{
    if (!mPageInProgress || inPage != mPageInProgress)
        return eSuccess;
    // Zero is the default rotation, so it is not written.
    if (mRotationInProgress != 0) {
        if (inPageDictionary->WriteKey(scRotate) != eSuccess)
            return eFailure;
        inPageDictionary->WriteIntegerValue(mRotationInProgress);
    }
    // A page measured in larger units than points (UserUnit 3: a point of the page is 3 points)
    // keeps its size; a transparency group keeps how its content blends.
    if (mUserUnitInProgress && IsPositiveNumber(mUserUnitInProgress.GetPtr())) {
        if (inPageDictionary->WriteKey(scUserUnit) != eSuccess ||
            WriteDictionaryValue(mUserUnitInProgress.GetPtr(), mPendingFromPageWrite) != eSuccess)
            return eFailure;
    }
    // The Group value was resolved, so it is written inline as a direct dictionary. The objects it
    // refers to were copied in CopyPage before the write.
    if (mGroupInProgress) {
        if (inPageDictionary->WriteKey(scGroup) != eSuccess ||
            WriteDictionaryValue(mGroupInProgress.GetPtr(), mPendingFromPageWrite) != eSuccess)
            return eFailure;
    }
    return eSuccess;
}

OpStatus PDFDocumentHandler::CollectContentStreams(PDFParser* inParser, PDFDictionary* inPage, const char* inMethod,
                                                   std::vector<ContentStream>& outStreams, bool inKeepUnreadable)
{
    RefCountPtr<PDFObject> reference(inPage->QueryDirectObject(scContents));
    // Reads the object a reference of Contents names. For an update, which rewrites no object of
    // the file, one the file holds but that cannot be read is listed as it stands (true), and the
    // lines of that read name no later failure.
    auto readOrKeep = [&](PDFIndirectObjectReference* inItem, RefCountPtr<PDFObject>& outObject) {
        DiagnosticLog::FailuresPassedOver passing(inKeepUnreadable);
        outObject = inParser->ParseObjectByID(inItem->GetObjectID());
        if (outObject || !inKeepUnreadable || !inParser->HoldsObject(inItem->GetObjectID()))
            return false;
        TraceNote("%s, the page's Contents names object %u, which cannot be read; kept as it stands", inMethod,
                  inItem->GetObjectID());
        outStreams.push_back({inItem->GetObjectID(), inItem->GetGenerationNumber(), {}});
        return true;
    };
    // contents starts as the value Contents holds directly and is replaced by the object read when
    // that value is a reference.
    RefCountPtr<PDFObject> contents(reference);
    if (reference && reference->GetType() == PDFObject::ePDFObjectIndirectObjectReference &&
        readOrKeep(static_cast<PDFIndirectObjectReference*>(reference.GetPtr()), contents))
        return eSuccess;
    // A null Contents is the same as none.
    if (!contents || contents->GetType() == PDFObject::ePDFObjectNull)
        return PageNamesUnreadableObject(inParser, inPage, scContents, inMethod) ? eFailure : eSuccess;
    // A stream counts only when it is reached through a reference, because the entry records that
    // reference's id and generation.
    if (contents->GetType() == PDFObject::ePDFObjectStream &&
        reference->GetType() == PDFObject::ePDFObjectIndirectObjectReference) {
        auto* streamReference = static_cast<PDFIndirectObjectReference*>(reference.GetPtr());
        // Detach hands the parsed stream's reference to the entry without another count.
        outStreams.push_back({streamReference->GetObjectID(), streamReference->GetGenerationNumber(),
                              RefCountPtr<PDFStreamInput>(static_cast<PDFStreamInput*>(contents.Detach()))});
        return eSuccess;
    }
    if (contents->GetType() != PDFObject::ePDFObjectArray) {
        TraceMessage("%s, error copying page content, expected either array or stream, getting %s", inMethod,
                     PDFObject::TypeLabelFor(contents->GetType()));
        return eFailure;
    }
    // An item that is no stream (null, an object the file does not hold, a number) is left out,
    // as readers leave it: the page keeps the content of its other streams. An item the file holds
    // but that cannot be read may be content: kept as it stands when asked, else it fails.
    PDFArray* array = static_cast<PDFArray*>(contents.GetPtr());
    for (uint32_t i = 0; i < array->GetLength(); ++i) {
        // A direct value in the array, such as a number or null, fails this cast and is left out.
        PDFObjectCastPtr<PDFIndirectObjectReference> item(array->QueryObject(i));
        if (!item) {
            RefCountPtr<PDFObject> value(array->QueryObject(i));
            TraceNote("%s, item %u of the page's Contents is %s, not a reference to a stream; left out", inMethod,
                      i, PDFObject::TypeLabelFor(value->GetType()));
            continue;
        }
        // A reference to an object the file does not hold is treated like null: left out, not
        // failed.
        if (!inParser->HoldsObject(item->GetObjectID())) {
            TraceNote("%s, item %u of the page's Contents names object %u, which the file does not hold; left out",
                      inMethod, i, item->GetObjectID());
            continue;
        }
        RefCountPtr<PDFObject> stream;
        if (readOrKeep(item.GetPtr(), stream))
            continue;
        // The file holds this object but it cannot be read, and it could be content, so the page
        // fails rather than silently losing it.
        if (!stream) {
            TraceMessage("%s, content stream array contains references to non streams: object %u cannot be read",
                         inMethod, item->GetObjectID());
            return eFailure;
        }
        if (stream->GetType() != PDFObject::ePDFObjectStream) {
            TraceNote("%s, item %u of the page's Contents names object %u, which is %s, not a stream; left out",
                      inMethod, i, item->GetObjectID(), PDFObject::TypeLabelFor(stream->GetType()));
            continue;
        }
        outStreams.push_back({item->GetObjectID(), item->GetGenerationNumber(),
                              RefCountPtr<PDFStreamInput>(static_cast<PDFStreamInput*>(stream.Detach()))});
    }
    return eSuccess;
}

OpStatus PDFDocumentHandler::CopyPageContentToTargetPage(OutputPage* inTargetPage, PDFDictionary* inSourcePage)
{
    // The content streams are copied as they are, whatever their filters: decoding them only to
    // encode them again cost time without bound (a few kilobytes can inflate to gigabytes) and
    // failed on filters that are not decoded here. Each stays a content stream of its own, in
    // order, so the page reads as the source did; one shared by several pages is written once.
    std::vector<ContentStream> streams;
    OpStatus status =
        CollectContentStreams(mParser, inSourcePage, "PDFDocumentHandler::CopyPageContentToTargetPage", streams);
    // Unless the caller asked for uncompressed output: then the content is written decoded, so
    // that it stands readable in the file, when it decodes within the budget.
    if (status == eSuccess && !mObjectsContext->IsCompressingStreams() && !streams.empty() &&
        ContentDecodesWithinBudget(streams))
        return WriteDecodedContent(inTargetPage, streams);
    for (size_t i = 0; status == eSuccess && i < streams.size(); ++i) {
        // The lookup is made after MapSourceID so the entry surely exists. The written flag lets a
        // stream shared by several pages be written only once.
        ObjectIDType targetID = MapSourceID(streams[i].mSourceID, nullptr);
        TargetObject& target = mSourceToTarget[streams[i].mSourceID];
        if (!target.mWritten) {
            target.mWritten = true;
            ObjectIDList references;
            // References in the stream's dictionary are mapped while it is written and then copied
            // after it.
            status = WriteCopiedObject(streams[i].mStream.GetPtr(), targetID, references);
            if (status == eSuccess && !references.empty())
                status = CopyPendingObjects(references);
        }
        if (status == eSuccess)
            inTargetPage->AddContentStreamReference(targetID);
    }
    if (status != eSuccess)
        TraceMessage("PDFDocumentHandler::WritePDFStreamInputToContentContext, failed to write content stream from "
                     "page input to target page");
    return status;
}

long long PDFDocumentHandler::DecodedContentBudget() const
{
    // Example: a 100 KB source (102,400 bytes) allows 6,553,600 bytes, and a 10 MB source reaches
    // the 256 MB cap. The floor of 1 gives an empty source a 64-byte budget.
    return std::min(kMaxDecodedContent, kDecodedContentPerSourceByte * std::max(mSourceSize, 1LL));
}

bool PDFDocumentHandler::ContentDecodesWithinBudget(const std::vector<ContentStream>& inStreams)
{
    // The budget is shared by all the page's streams: each one's decoded size is subtracted before
    // the next is measured.
    long long budget = DecodedContentBudget();
    for (const ContentStream& stream : inStreams) {
        // The reader decodes from the source's current position, so the stream's data must be
        // sought first.
        mSourceStream->SeekFromStart(stream.mStream->GetStreamContentStart());
        std::unique_ptr<IByteReader> reader(mParser->CreateInputStreamReader(stream.mStream.GetPtr()));
        if (!reader) {
            TraceNote("PDFDocumentHandler::CopyPageContentToTargetPage, content stream %lu cannot be decoded; the "
                      "page's content streams are copied as they are",
                      stream.mSourceID);
            return false;
        }
        // The limiter does not take the reader, which the unique_ptr still owns. It lets one byte
        // past the budget through, so that overflow shows.
        InputLimitedStream limited(reader.get(), budget + 1, false);
        Byte* buffer = CopyBuffer();
        long long decoded = 0;
        while (limited.HasMoreBytes()) {
            size_t got = limited.Read(buffer, kCopyChunkSize);
            if (got == 0)
                break;
            decoded += static_cast<long long>(got);
        }
        // Example: with a budget of 1,000 and a stream that decodes to 1,500 bytes, 1,001 bytes
        // are read. Since 1,001 > 1,000, the page falls back to raw copies.
        if (decoded > budget || reader->HasMoreBytes()) {
            TraceNote("PDFDocumentHandler::CopyPageContentToTargetPage, the page's content decodes to more than "
                      "%lld bytes or stops short; its content streams are copied as they are",
                      DecodedContentBudget());
            return false;
        }
        budget -= decoded;
    }
    return true;
}

OpStatus PDFDocumentHandler::WriteDecodedContent(OutputPage* inTargetPage, const std::vector<ContentStream>& inStreams)
{
    // Content that passes the check is decoded a second time here. Each stream becomes a new
    // object that is not mapped, so a stream shared by several pages is written once per page.
    for (const ContentStream& source : inStreams) {
        mSourceStream->SeekFromStart(source.mStream->GetStreamContentStart());
        std::unique_ptr<IByteReader> reader(mParser->CreateInputStreamReader(source.mStream.GetPtr()));
        OpStatus status = reader ? eSuccess : eFailure;
        if (status == eSuccess) {
            inTargetPage->AddContentStreamReference(mObjectsContext->AllocateAndStartIndirectObject());
            std::unique_ptr<WrittenPDFStream> stream = mObjectsContext->StartStream();
            status = CopyDecodedBytes(reader.get(), stream->GetWriteStream());
            // The stream is ended even after a failed copy so that its object is closed. The
            // failure still fails the page, and the page's step is unwound.
            if (mObjectsContext->EndStream(stream.get()) != eSuccess)
                status = eFailure;
        }
        if (status != eSuccess) {
            TraceMessage("PDFDocumentHandler::WritePDFStreamInputToContentContext, failed to write content stream from "
                         "page input to target page");
            return eFailure;
        }
    }
    return eSuccess;
}

// Object copying

void PDFDocumentHandler::CollectUnmappedReferences(PDFObject* inContainer, ObjectIDList& ioPending)
{
    // Direct containers nest no deeper than the parser allows, so the recursion is bounded.
    if (inContainer->GetType() == PDFObject::ePDFObjectDictionary) {
        DictionaryIterator entries = static_cast<PDFDictionary*>(inContainer)->CreateIterator();
        while (entries.MoveNext())
            CollectUnmappedReferences(entries.GetValue(), ioPending);
    } else if (inContainer->GetType() == PDFObject::ePDFObjectArray) {
        PDFArray* array = static_cast<PDFArray*>(inContainer);
        for (uint32_t i = 0; i < array->GetLength(); ++i) {
            RefCountPtr<PDFObject> element(array->QueryObject(i));
            CollectUnmappedReferences(element.GetPtr(), ioPending);
        }
    } else if (inContainer->GetType() == PDFObject::ePDFObjectIndirectObjectReference) {
        ObjectIDType sourceID = static_cast<PDFIndirectObjectReference*>(inContainer)->GetObjectID();
        // The same id may be pushed more than once. CopyPendingObjects skips any that is already
        // written.
        if (mSourceToTarget.find(sourceID) == mSourceToTarget.end())
            ioPending.push_back(sourceID);
    }
}

ObjectIDType PDFDocumentHandler::MapSourceID(ObjectIDType inSourceID, ObjectIDList* ioPending)
{
    auto found = mSourceToTarget.find(inSourceID);
    if (found != mSourceToTarget.end())
        return found->second.mTargetID;
    TargetObject target;
    // Inside a step, the id comes from the step so that an unwound page or form gives it back.
    // Outside one, it is reserved directly from the registry.
    target.mTargetID = mStep ? mStep->ReserveID() : mObjectsContext->GetInDirectObjectsRegistry().ReserveNewObjectID();
    mSourceToTarget.emplace(inSourceID, target);
    // The recorded ids are the ones that AbandonFailedPage or a failed form later forget.
    if (mStepMapped)
        mStepMapped->push_back(inSourceID);
    // An id is added to the pending list only when it is newly mapped. One that is already mapped
    // returns its target id and adds nothing.
    if (ioPending)
        ioPending->push_back(inSourceID);
    return target.mTargetID;
}

OpStatus PDFDocumentHandler::CopyPendingObjects(const ObjectIDList& inPending)
{
    // A work list instead of recursion: a long chain of references must not exhaust the stack.
    // Popping from the back with each object's references pushed in reverse copies every object
    // right after the one that first referred to it.
    std::vector<ObjectIDType> work(inPending.rbegin(), inPending.rend());
    ObjectIDList references;
    while (!work.empty()) {
        // Example: pending [A, B] gives work [B, A]. A is popped, and its references [C, D] make
        // the work [B, D, C], so the order is A, C, D, B.
        ObjectIDType sourceID = work.back();
        work.pop_back();
        ObjectIDType targetID = MapSourceID(sourceID, nullptr);
        TargetObject& target = mSourceToTarget[sourceID];
        if (target.mWritten)
            continue;
        // The object is marked as written before it is copied, so a cycle such as A to B to A
        // writes each object once.
        target.mWritten = true;
        references.clear();
        OpStatus status = CopyInDirectObject(sourceID, targetID, references);
        // The first object that fails stops the whole list, and the objects after it stay
        // unwritten.
        if (status != eSuccess)
            return status;
        work.insert(work.end(), references.rbegin(), references.rend());
    }
    return eSuccess;
}

OpStatus PDFDocumentHandler::CopyInDirectObject(ObjectIDType inSourceID, ObjectIDType inTargetID,
                                                ObjectIDList& outPending)
{
    if (!mParser->HoldsObject(inSourceID)) {
        // A reference to an object the file does not hold stands for null.
        TraceMessage("PDFDocumentHandler::CopyInDirectObject, object %ld is not in the source file, copied as null",
                     static_cast<long>(inSourceID));
        // Writing null under the reserved id keeps every reference to that id valid in the output.
        mObjectsContext->StartIndirectObject(inTargetID);
        mObjectsContext->WriteNull(eTokenSeparatorEndLine);
        mObjectsContext->EndIndirectObject();
        return eSuccess;
    }
    RefCountPtr<PDFObject> object(mParser->ParseObjectByID(static_cast<uint32_t>(inSourceID)));
    if (!object) {
        TraceMessage("PDFDocumentHandler::CopyInDirectObject, object not found. %ld", static_cast<long>(inSourceID));
        // The file holds the object but it cannot be parsed. Unlike a missing object, this fails.
        return eFailure;
    }
    return WriteCopiedObject(object.GetPtr(), inTargetID, outPending);
}

OpStatus PDFDocumentHandler::WriteCopiedObject(PDFObject* inObject, ObjectIDType inTargetID, ObjectIDList& outPending)
{
    // A stream whose data cannot be found fails before its object is begun.
    if (inObject->GetType() == PDFObject::ePDFObjectStream &&
        CheckedStreamLength(static_cast<PDFStreamInput*>(inObject)) < 0)
        return eFailure;

    mObjectsContext->StartIndirectObject(inTargetID);
    OpStatus status = WriteObjectByType(inObject, eTokenSeparatorEndLine, outPending);
    if (status == eSuccess)
        mObjectsContext->EndIndirectObject();
    return status;
}

OpStatus PDFDocumentHandler::WriteObjectByType(PDFObject* inObject, ETokenSeparator inSeparate,
                                               ObjectIDList& ioPending)
{
    return WriteValue(inObject, inSeparate, eMapReferences, &ioPending);
}

OpStatus PDFDocumentHandler::WriteDictionaryValue(PDFObject* inObject, ObjectIDList& ioPending)
{
    if (inObject->GetType() == PDFObject::ePDFObjectStream) {
        TraceMessage("PDFDocumentHandler::WriteObjectByType, got that wrong sir. ain't gonna write a stream in a "
                     "dictionary. must be a ref. we got exception here");
        return eFailure;
    }
    return WriteValue(inObject, eTokenSeparatorEndLine, eMapReferences, &ioPending);
}

OpStatus PDFDocumentHandler::WriteStreamObject(PDFStreamInput* inStream, ObjectIDList& ioPending)
{
    return WriteStream(inStream, eMapReferences, &ioPending);
}

// References are written with their source ids and generations, not mapped, and nothing is queued
// to be copied, so the caller must account for the objects they name.
OpStatus PDFDocumentHandler::WriteObjectWithSourceIDs(PDFObject* inObject, ETokenSeparator inSeparate)
{
    if (!mParser) {
        TraceMessage("PDFDocumentHandler::WriteObjectWithSourceIDs, no copying context is open");
        return eFailure;
    }
    return WriteValue(inObject, inSeparate, eKeepSourceIDs, nullptr);
}

OpStatus PDFDocumentHandler::WriteValue(PDFObject* inObject, ETokenSeparator inSeparate, EReferenceMode inMode,
                                        ObjectIDList* ioPending)
{
    PDFValueWriter& writer = mObjectsContext->GetValueWriter();
    switch (inObject->GetType()) {
    case PDFObject::ePDFObjectBoolean:
        mObjectsContext->WriteBoolean(static_cast<PDFBoolean*>(inObject)->GetValue(), inSeparate);
        return eSuccess;
    case PDFObject::ePDFObjectLiteralString:
        writer.WriteLiteralStringValue(static_cast<PDFLiteralString*>(inObject)->GetValue(), inSeparate);
        return eSuccess;
    case PDFObject::ePDFObjectHexString:
        writer.WriteHexStringValue(static_cast<PDFHexString*>(inObject)->GetValue(), inSeparate);
        return eSuccess;
    case PDFObject::ePDFObjectNull:
        mObjectsContext->WriteNull(inSeparate);
        return eSuccess;
    case PDFObject::ePDFObjectName:
        writer.WriteNameValue(static_cast<PDFName*>(inObject)->GetValue(), inSeparate);
        return eSuccess;
    case PDFObject::ePDFObjectInteger:
        mObjectsContext->WriteInteger(static_cast<PDFInteger*>(inObject)->GetValue(), inSeparate);
        return eSuccess;
    case PDFObject::ePDFObjectReal:
        // Reals are written in their shortest exact text, not at the writer's fixed precision, and
        // the separator follows.
        writer.WriteText(CopiedRealText(static_cast<PDFReal*>(inObject)->GetValue()));
        writer.WriteSeparator(inSeparate);
        return eSuccess;
    case PDFObject::ePDFObjectSymbol:
        // A symbol is written as a bare keyword with no separator.
        mObjectsContext->WriteKeyword(static_cast<PDFSymbol*>(inObject)->GetValue());
        return eSuccess;
    case PDFObject::ePDFObjectArray: {
        PDFArray* array = static_cast<PDFArray*>(inObject);
        mObjectsContext->StartArray();
        for (uint32_t i = 0; i < array->GetLength(); ++i) {
            RefCountPtr<PDFObject> element(array->QueryObject(i));
            if (element->GetType() == PDFObject::ePDFObjectStream) {
                TraceMessage("PDFDocumentHandler::WriteObjectByType, a stream inside an array cannot be written");
                return eFailure;
            }
            // Elements are separated by spaces, and the array is closed with the separator the
            // caller asked for.
            OpStatus status = WriteValue(element.GetPtr(), eTokenSeparatorSpace, inMode, ioPending);
            if (status != eSuccess)
                return status;
        }
        mObjectsContext->EndArray(inSeparate);
        return eSuccess;
    }
    case PDFObject::ePDFObjectDictionary:
        return WriteDictionary(static_cast<PDFDictionary*>(inObject), inMode, ioPending);
    case PDFObject::ePDFObjectIndirectObjectReference: {
        PDFIndirectObjectReference* reference = static_cast<PDFIndirectObjectReference*>(inObject);
        // Source references keep their generation and always end with a space. Mapped references
        // point at the target id with generation 0.
        if (inMode == eKeepSourceIDs) {
            mObjectsContext->WriteIndirectObjectReference(reference->GetObjectID(),
                                                          reference->GetGenerationNumber(), eTokenSeparatorSpace);
        } else {
            mObjectsContext->WriteIndirectObjectReference(MapSourceID(reference->GetObjectID(), ioPending), 0,
                                                          inSeparate);
        }
        return eSuccess;
    }
    case PDFObject::ePDFObjectStream:
        return WriteStream(static_cast<PDFStreamInput*>(inObject), inMode, ioPending);
    }
    TraceMessage("PDFDocumentHandler::WriteObjectByType, unknown object type %d", inObject->GetType());
    return eFailure;
}

OpStatus PDFDocumentHandler::WriteDictionary(PDFDictionary* inDictionary, EReferenceMode inMode,
                                             ObjectIDList* ioPending, const long long* inLength)
{
    DictionaryContext* dictionary = mObjectsContext->StartDictionary();
    DictionaryIterator entries = inDictionary->CreateIterator();
    while (entries.MoveNext()) {
        // When a length is given, the source's own Length is skipped and written last with the
        // given value. Example: a declared Length of 100 over 80 bytes of data becomes Length 80.
        if (inLength && entries.GetKey()->GetValue() == scLength)
            continue;
        if (dictionary->WriteKey(entries.GetKey()->GetValue()) != eSuccess)
            return eFailure;
        PDFObject* value = entries.GetValue();
        if (value->GetType() == PDFObject::ePDFObjectStream) {
            TraceMessage("PDFDocumentHandler::WriteObjectByType, got that wrong sir. ain't gonna write a stream in a "
                         "dictionary. must be a ref. we got exception here");
            return eFailure;
        }
        OpStatus status = WriteValue(value, eTokenSeparatorEndLine, inMode, ioPending);
        if (status != eSuccess)
            return status;
    }
    if (inLength) {
        if (dictionary->WriteKey(scLength) != eSuccess)
            return eFailure;
        dictionary->WriteIntegerValue(*inLength);
    }
    return mObjectsContext->EndDictionary(dictionary);
}

long long PDFDocumentHandler::CheckedStreamLength(PDFStreamInput* inStream, bool* outAsDeclared)
{
    // A negative length means the stream's data could not be found. outAsDeclared reports whether
    // the declared Length held.
    long long length = mParser->GetStreamDataLength(inStream, outAsDeclared);
    if (length < 0)
        TraceMessage("PDFDocumentHandler::WriteStreamObject, stream does not have length, failing");
    return length;
}

OpStatus PDFDocumentHandler::WriteStream(PDFStreamInput* inStream, EReferenceMode inMode, ObjectIDList* ioPending)
{
    // Length is found before anything is written: reading it moves the source.
    bool asDeclared = false;
    long long length = CheckedStreamLength(inStream, &asDeclared);
    if (length < 0)
        return eFailure;
    RefCountPtr<PDFDictionary> dictionary(inStream->QueryStreamDictionary());
    // A Length that was missing or wrong is written as the count of bytes copied.
    if (WriteDictionary(dictionary.GetPtr(), inMode, ioPending, asDeclared ? nullptr : &length) != eSuccess) {
        TraceMessage("PDFDocumentHandler::WriteStreamObject, failed to write stream dictionary");
        return eFailure;
    }
    // CopySourceBytes seeks to the data's start itself, so the reading done for the dictionary
    // does not matter.
    mObjectsContext->WriteKeyword("stream");
    if (CopySourceBytes(inStream->GetStreamContentStart(), length) != eSuccess)
        return eFailure;
    // The end of line comes before endstream, after exactly length bytes of data, matching the
    // Length that was written.
    mObjectsContext->EndLine();
    mObjectsContext->WriteKeyword("endstream");
    return eSuccess;
}

bool PDFDocumentHandler::NamesUnreadableObject(PDFParser* inParser, PDFDictionary* inDictionary, const char* inKey)
{
    // Only a direct reference to an object the file holds counts. A missing key, a direct value or
    // a reference to an object the file lacks all give false.
    PDFObjectCastPtr<PDFIndirectObjectReference> reference(inDictionary->QueryDirectObject(inKey));
    if (!reference || !inParser->HoldsObject(reference->GetObjectID()))
        return false;
    RefCountPtr<PDFObject> value(inParser->ParseObjectByID(reference->GetObjectID()));
    return !value;
}

// Same test as NamesUnreadableObject, adding a trace line that names the key and the object.
bool PDFDocumentHandler::PageNamesUnreadableObject(PDFParser* inParser, PDFDictionary* inPage, const char* inKey,
                                                   const char* inMethod)
{
    if (!NamesUnreadableObject(inParser, inPage, inKey))
        return false;
    PDFObjectCastPtr<PDFIndirectObjectReference> reference(inPage->QueryDirectObject(inKey));
    TraceMessage("%s, the page's %s names object %ld, which cannot be read", inMethod, inKey,
                 static_cast<long>(reference->GetObjectID()));
    return true;
}

Byte* PDFDocumentHandler::CopyBuffer()
{
    // One 64 KB buffer is allocated on first use and reused by every copy loop. The loops run one
    // after another, so none of them overwrites another's data.
    if (!mCopyBuffer)
        mCopyBuffer.reset(new Byte[kCopyChunkSize]);
    return mCopyBuffer.get();
}

OpStatus PDFDocumentHandler::CopySourceBytes(LongFilePositionType inPosition, long long inLength)
{
    Byte* buffer = CopyBuffer();
    PDFValueWriter& writer = mObjectsContext->GetValueWriter();
    mSourceStream->SeekFromStart(inPosition);
    while (inLength > 0) {
        // Example: 150,000 bytes are copied as 65,536, then 65,536, then 18,928.
        size_t want = inLength < static_cast<long long>(kCopyChunkSize) ? static_cast<size_t>(inLength)
                                                                          : kCopyChunkSize;
        size_t got = mSourceStream->Read(buffer, want);
        if (got == 0) {
            // The data written so far no longer matches the Length written in the dictionary.
            TraceMessage("PDFDocumentHandler::WriteStreamObject, the source ended %lld bytes before the stream's "
                         "data did",
                         inLength);
            return eFailure;
        }
        writer.WriteBytes(buffer, got);
        inLength -= static_cast<long long>(got);
    }
    // The writer's state is checked once, after the loop, so a refused write anywhere in the data
    // fails the stream.
    if (writer.HasFailed()) {
        TraceMessage("PDFDocumentHandler::WriteStreamObject, failed to write the stream's data");
        return eFailure;
    }
    return eSuccess;
}

OpStatus PDFDocumentHandler::CopyDecodedBytes(IByteReader* inSource, IByteWriter* inTarget)
{
    Byte* buffer = CopyBuffer();
    while (inSource->HasMoreBytes()) {
        size_t got = inSource->Read(buffer, kCopyChunkSize);
        // A read of zero bytes while more is pending is a failure; zero bytes with nothing left is
        // the normal end.
        if (got == 0)
            return inSource->HasMoreBytes() ? eFailure : eSuccess;
        // A short write means the output refused bytes, so the copy fails.
        if (inTarget->WriteBytes(buffer, got) != got)
            return eFailure;
    }
    return eSuccess;
}

// Merging a page into a form

OpStatus PDFDocumentHandler::MergePDFPageForXObject(OutputFormXObject* inTargetFormXObject,
                                                    unsigned long inPageIndex)
{
    // An index above UINT32_MAX cannot name a parser page and is treated as a page that cannot be
    // read.
    RefCountPtr<PDFDictionary> page(mParser && inPageIndex <= UINT32_MAX
                                        ? mParser->ParsePage(static_cast<uint32_t>(inPageIndex))
                                        : nullptr);
    if (!page) {
        TraceMessage("PDFDocumentHandler::MergePDFPageForXObject, the page cannot be read");
        return eFailure;
    }
    // The ids mapped are the form's: its failure gives them back (the copying task scheduled for
    // them forgets them).
    StepScope scope(*this, &inTargetFormXObject->GetWritingStep(), nullptr);
    RenameMap renames;
    // Resources are registered first, because their renames must be known before the content is
    // rewritten.
    OpStatus status = RegisterPageResourcesForForm(inTargetFormXObject, page.GetPtr(), renames);
    if (status == eSuccess)
        status = MergePageContentToTargetXObject(inTargetFormXObject, page.GetPtr(), renames);
    return status;
}

OpStatus PDFDocumentHandler::RegisterPageResourcesForForm(OutputFormXObject* inTargetFormXObject,
                                                          PDFDictionary* inSourcePage, RenameMap& ioRenames)
{
    PDFObjectCastPtr<PDFDictionary> resources(mInheritedValues.Query(mParser, inSourcePage, scResources));
    if (!resources)
        return PageNamesUnreadableObject(mParser, inSourcePage, scResources,
                                         "PDFDocumentHandler::RegisterPageResourcesForForm")
                   ? eFailure
                   : eSuccess;

    ResourcesDictionary& formResources = inTargetFormXObject->GetResourcesDictionary();
    PDFObjectCastPtr<PDFArray> procSets(mParser->ResolveDictionaryValue(resources.GetPtr(), scProcSet));
    if (procSets) {
        // Only the names in ProcSet are carried over. Any other kind of entry is skipped.
        for (uint32_t i = 0; i < procSets->GetLength(); ++i) {
            PDFObjectCastPtr<PDFName> name(procSets->QueryObject(i));
            if (name)
                formResources.AddProcSetName(name->GetValue());
        }
    }

    ExtGStateCategoryServices extGStates(&formResources);
    ColorSpaceCategoryServices colorSpaces(&formResources);
    PatternCategoryServices patterns(&formResources);
    ShadingCategoryServices shadings(&formResources);
    XObjectCategoryServices xObjects(&formResources);
    FontCategoryServices fonts(&formResources);
    PropertyCategoryServices properties(&formResources);
    ICategoryServicesCommand* categories[] = {&extGStates, &colorSpaces, &patterns, &shadings,
                                              &xObjects,   &fonts,       &properties};
    // A category that cannot be read would leave its names in the content without resources.
    for (ICategoryServicesCommand* category : categories) {
        const std::string key = category->CategoryKey();
        if (NamesUnreadableObject(mParser, resources.GetPtr(), key.c_str())) {
            PDFObjectCastPtr<PDFIndirectObjectReference> reference(resources->QueryDirectObject(key));
            TraceMessage("PDFDocumentHandler::RegisterPageResourcesForForm, the page's %s resources name object %ld, "
                         "which cannot be read",
                         key.c_str(), static_cast<long>(reference->GetObjectID()));
            return eFailure;
        }
    }
    ObjectIDList objectsToCopy;
    for (ICategoryServicesCommand* category : categories)
        RegisterCategoryResources(inTargetFormXObject, *category, resources.GetPtr(), objectsToCopy, ioRenames);
    // The referenced objects are not written now. A task copies them when the form ends.
    if (!objectsToCopy.empty())
        ScheduleObjectsCopying(inTargetFormXObject, objectsToCopy);
    return eSuccess;
}

void PDFDocumentHandler::RegisterCategoryResources(OutputFormXObject* inTargetFormXObject,
                                                   ICategoryServicesCommand& inCategory, PDFDictionary* inResources,
                                                   ObjectIDList& ioObjectsToCopy, RenameMap& ioRenames)
{
    const std::string key = inCategory.CategoryKey();
    PDFObjectCastPtr<PDFDictionary> entries(mParser->ResolveDictionaryValue(inResources, key));
    if (!entries)
        return;
    DictionaryIterator entry = entries->CreateIterator();
    while (entry.MoveNext()) {
        const std::string& oldName = entry.GetKey()->GetValue();
        PDFObject* value = entry.GetValue();
        std::string newName;
        // A reference is registered by its mapped target id, and a newly mapped id is queued to be
        // copied. A direct value is written later by a ResourceCopierTask under the name the
        // document assigns.
        if (value->GetType() == PDFObject::ePDFObjectIndirectObjectReference) {
            ObjectIDType sourceID = static_cast<PDFIndirectObjectReference*>(value)->GetObjectID();
            newName = inCategory.RegisterObjectID(MapSourceID(sourceID, &ioObjectsToCopy));
        } else {
            std::unique_ptr<ResourceCopierTask> task =
                std::make_unique<ResourceCopierTask>(this, value, inTargetFormXObject);
            ResourceCopierTask* registered = task.get();
            newName = mDocumentContext->AddExtendedResourceMapping(inTargetFormXObject, key, std::move(task));
            // The task learns its name only after the mapping has produced it.
            registered->SetResourceName(newName);
        }
        // One old name can stand in several categories, for example /R1 as both a font and an
        // XObject, so each name keeps a list of (category, new name) pairs.
        ioRenames[oldName].emplace_back(key, newName);
    }
}

OpStatus PDFDocumentHandler::MergePageContentToTargetXObject(OutputFormXObject* inTargetFormXObject,
                                                             PDFDictionary* inSourcePage, const RenameMap& inRenames)
{
    std::vector<ContentStream> streams;
    OpStatus status =
        CollectContentStreams(mParser, inSourcePage, "PDFDocumentHandler::MergePageContentToTargetXObject", streams);
    // Renaming needs the decoded content, which a few kilobytes of a file can inflate to
    // gigabytes: the page's content as a whole is decoded within a budget.
    long long budget = DecodedContentBudget();
    IByteWriter* target = inTargetFormXObject->GetContentStream()->GetWriteStream();
    for (size_t i = 0; status == eSuccess && i < streams.size(); ++i) {
        status = WriteContentWithRenamedResources(target, streams[i].mStream.GetPtr(), inRenames, budget);
        // A line end after each stream keeps the last token of one stream from running into the
        // first token of the next.
        const Byte endLine[2] = {'\r', '\n'};
        if (status == eSuccess && target->WriteBytes(endLine, 2) != 2)
            status = eFailure;
    }
    return status;
}

OpStatus PDFDocumentHandler::WriteContentWithRenamedResources(IByteWriter* inTarget, PDFStreamInput* inSourceStream,
                                                              const RenameMap& inRenames, long long& ioDecodeBudget)
{
    // The reader decodes from the source's current position, so the stream's data must be sought
    // first.
    mSourceStream->SeekFromStart(inSourceStream->GetStreamContentStart());
    std::unique_ptr<IByteReader> reader(mParser->CreateInputStreamReader(inSourceStream));
    if (!reader) {
        TraceMessage("PDFDocumentHandler::WriteContentWithRenamedResources, failed to read a content stream of the "
                     "page");
        return eFailure;
    }
    // One byte more than the budget is let through, so that content beyond it shows.
    InputStreamSkipperStream counted(new InputLimitedStream(reader.release(), ioDecodeBudget + 1, true));
    OpStatus status = eSuccess;
    // Without renames, the decoded bytes are copied unchanged.
    if (!inRenames.empty()) {
        ContentResourceRenamer renamer(inRenames);
        status = renamer.Copy(&counted, inTarget);
    } else {
        status = CopyDecodedBytes(&counted, inTarget);
    }
    // The budget is checked before the copy status, so content that was cut at the limit is
    // reported as over budget and not as a plain copy failure.
    if (counted.TellPosition() > ioDecodeBudget) {
        TraceMessage("PDFDocumentHandler::WriteContentWithRenamedResources, the page's content decodes to more than "
                     "%lld bytes, the most a page of a %lld-byte file may give a form",
                     ioDecodeBudget, static_cast<long long>(mSourceSize));
        return eFailure;
    }
    if (status != eSuccess) {
        TraceMessage("PDFDocumentHandler::WriteContentWithRenamedResources, failed to copy a content stream of the "
                     "page");
        return eFailure;
    }
    ioDecodeBudget -= counted.TellPosition();
    return eSuccess;
}

OpStatus PDFDocumentHandler::WriteValueAndListReferences(OutputFormXObject* inTargetFormXObject, PDFObject* inValue,
                                                         ObjectIDList& outPending)
{
    StepScope scope(*this, &inTargetFormXObject->GetWritingStep(), nullptr);
    // The list is cleared first, so it holds only the references this value newly mapped, for the
    // caller to copy.
    outPending.clear();
    return WriteObjectByType(inValue, eTokenSeparatorEndLine, outPending);
}

OpStatus PDFDocumentHandler::CopyObjectsForForm(OutputFormXObject* inTargetFormXObject, ObjectIDList& ioObjects)
{
    // The scope records each newly mapped id into ioObjects while the copy runs, so the loop works
    // from a copy. Afterwards ioObjects holds the original ids plus every id mapped during the
    // copy.
    const ObjectIDList objects = ioObjects;
    StepScope scope(*this, &inTargetFormXObject->GetWritingStep(), &ioObjects);
    return CopyPendingObjects(objects);
}

void PDFDocumentHandler::ForgetMappings(const ObjectIDList& inSourceIDs)
{
    // Ids that are no longer mapped, or that appear twice, are simply skipped by erase.
    for (ObjectIDType sourceID : inSourceIDs)
        mSourceToTarget.erase(sourceID);
}

void PDFDocumentHandler::ScheduleObjectsCopying(OutputFormXObject* inTargetFormXObject,
                                                const ObjectIDList& inObjectsToCopy)
{
    // The task keeps a pointer to this handler, so the handler must outlive the form's end, when
    // the task runs.
    mDocumentContext->ScheduleFormEndTask(inTargetFormXObject,
                                          std::make_unique<ObjectsCopyingTask>(this, inObjectsToCopy));
}
