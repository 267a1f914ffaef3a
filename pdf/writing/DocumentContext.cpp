/*
 * Drives the writing of a whole PDF document on top of an objects context. Pages and form XObjects
 * become indirect objects as callers finish them; the finalize calls then write fonts, the page
 * tree, the catalog, the info dictionary, the cross-reference section and the closing lines, in
 * that order. Attached extenders are called at each dictionary written here and may add entries or
 * fail the write. Tasks queued for a page, a form or a resources category run when that object is
 * written and are dropped with it. For an incremental update, the old file's root, xref position
 * and ID feed the trailer, and its catalog, info and page tree are written again with old entries
 * copied through a copy session.
 */
#include "pdf/writing/DocumentContext.h"

#include "pdf/copying/CopySession.h"
#include "pdf/io/DiagnosticLog.h"
#include "pdf/io/InputFile.h"
#include "pdf/io/MD5Digest.h"
#include "pdf/io/NumberText.h"
#include "pdf/io/PDFDate.h"
#include "pdf/objects/PDFObjectCastPtr.h"
#include "pdf/objects/PDFObjects.h"
#include "pdf/parsing/PDFPageInput.h"
#include "pdf/parsing/PDFParser.h"
#include "pdf/writing/DictionaryContext.h"
#include "pdf/writing/IDocumentContextExtender.h"
#include "pdf/writing/ObjectsContext.h"
#include "pdf/writing/OutputFormXObject.h"
#include "pdf/writing/OutputPage.h"
#include "pdf/writing/PageContentContext.h"
#include "pdf/writing/PageTreeNode.h"
#include "pdf/writing/VersionUpdate.h"
#include "pdf/writing/WritingStep.h"

#include <cmath>

namespace {

// Key and name texts for the dictionaries below; the value writer adds the leading slash when it
// writes them as names.
const char scType[] = "Type";
const char scCatalog[] = "Catalog";
const char scPages[] = "Pages";
const char scPage[] = "Page";
const char scParent[] = "Parent";
const char scMediaBox[] = "MediaBox";
const char scCropBox[] = "CropBox";
const char scMatrix[] = "Matrix";
const char scBleedBox[] = "BleedBox";
const char scTrimBox[] = "TrimBox";
const char scArtBox[] = "ArtBox";
const char scResources[] = "Resources";
const char scContents[] = "Contents";
const char scXObject[] = "XObject";
const char scSubtype[] = "Subtype";
const char scForm[] = "Form";
const char scFormType[] = "FormType";
const char scBBox[] = "BBox";
const char scProcSet[] = "ProcSet";
const char scCount[] = "Count";
const char scKids[] = "Kids";
const char scTrailer[] = "trailer";
const char scStartXref[] = "startxref";
const char scSize[] = "Size";
const char scPrev[] = "Prev";
const char scRoot[] = "Root";
const char scInfo[] = "Info";
const char scID[] = "ID";
const char scTitle[] = "Title";
const char scAuthor[] = "Author";
const char scSubject[] = "Subject";
const char scKeywords[] = "Keywords";
const char scCreator[] = "Creator";
const char scProducer[] = "Producer";
const char scCreationDate[] = "CreationDate";
const char scModDate[] = "ModDate";
const char scTrapped[] = "Trapped";
const char scTrue[] = "True";
const char scFalse[] = "False";
const char scUnknown[] = "Unknown";
const char scEndOfFile[] = "%%EOF";
const char scVersion[] = "Version";
const char scXRef[] = "XRef";

// "PDF-1.0" to "PDF-1.7" for the codes 10 to 17; 18 also gives 1.7.
const char* const scVersionTexts[] = {"PDF-1.0", "PDF-1.1", "PDF-1.2", "PDF-1.3", "PDF-1.4",
                                      "PDF-1.5", "PDF-1.6", "PDF-1.7", "PDF-1.7"};

// A page without area cannot be shown; readers refuse or guess.
bool HasArea(const PDFRectangle& inBox)
{
    // True only for a box with four finite coordinates and non-zero width and height. An inverted
    // box, with its upper corner below its lower one, still passes, while [0 0 0 792] is refused.
    return std::isfinite(inBox.LowerLeftX) && std::isfinite(inBox.LowerLeftY) && std::isfinite(inBox.UpperRightX) &&
           std::isfinite(inBox.UpperRightY) && inBox.UpperRightX != inBox.LowerLeftX &&
           inBox.UpperRightY != inBox.LowerLeftY;
}

// Feeds the text's bytes with no separator, so texts added one after another run together in the
// digest.
void AddText(MD5Digest& ioDigest, const std::string& inText)
{
    ioDigest.AddBytes(reinterpret_cast<const Byte*>(inText.data()), inText.size());
}

} // namespace

// The image handlers, the PDF document handler and the font repository get this context and the
// objects context here. The page tree is built on the objects context's registry of indirect
// objects.
DocumentContext::DocumentContext(ObjectsContext* inObjectsContext)
    : mObjectsContext(inObjectsContext), mPageTree(inObjectsContext->GetInDirectObjectsRegistry()),
      mClock(&Platform::GetCurrentLocalTime)
{
    mJPEGImageHandler.SetOperationsContexts(this, mObjectsContext);
    mTIFFImageHandler.SetOperationsContexts(this, mObjectsContext);
    mPDFDocumentHandler.SetOperationsContexts(this, mObjectsContext);
    mUsedFontsRepository.SetObjectsContext(mObjectsContext);
}

DocumentContext::~DocumentContext()
{
    // Clearing all per-document state here also tells every open copy session to forget this
    // context before it is gone.
    ResetForNewDocument();
}

void DocumentContext::SetClock(ClockFunction inClock)
{
    // A null clock falls back to the platform's local time, so mClock is never null.
    mClock = inClock ? inClock : &Platform::GetCurrentLocalTime;
}

void DocumentContext::SetKeepFirstDocumentIDPart(bool inKeep, const std::string& inFirstPart)
{
    // When kept, inFirstPart becomes the first element of the trailer ID; the second element is
    // newly generated in either case.
    mKeepFirstDocumentIDPart = inKeep;
    mFirstDocumentIDPart = inFirstPart;
}

OpStatus DocumentContext::WriteVersionHeader(int inPDFVersionCode)
{
    // A code the check refuses writes nothing.
    if (!IsKnownVersionCode(inPDFVersionCode)) {
        TraceMessage("DocumentContext::WriteVersionHeader, unknown PDF version code %d", inPDFVersionCode);
        return eFailure;
    }
    // For an accepted code, code - 10 indexes the table: 14 writes PDF-1.4, and 18 writes PDF-1.7
    // again.
    mObjectsContext->WriteComment(scVersionTexts[inPDFVersionCode - 10]);
    return eSuccess;
}

void DocumentContext::WriteNameEntry(DictionaryContext* inDictionary, const char* inKey, const char* inName)
{
    // Each entry helper writes the value only when its key was accepted, so a refused duplicate
    // key leaves no stray value behind the previous entry.
    if (inDictionary->WriteKey(inKey) == eSuccess)
        mObjectsContext->GetValueWriter().WriteNameValue(inName, eTokenSeparatorEndLine);
}

void DocumentContext::WriteReferenceEntry(DictionaryContext* inDictionary, const char* inKey, ObjectIDType inObjectID)
{
    if (inDictionary->WriteKey(inKey) == eSuccess)
        mObjectsContext->WriteIndirectObjectReference(inObjectID);
}

void DocumentContext::WriteRectangleEntry(DictionaryContext* inDictionary, const char* inKey, const PDFRectangle& inBox)
{
    if (inDictionary->WriteKey(inKey) == eSuccess)
        inDictionary->WriteRectangleValue(inBox.LowerLeftX, inBox.LowerLeftY, inBox.UpperRightX, inBox.UpperRightY);
}

void DocumentContext::WriteLiteralStringEntry(DictionaryContext* inDictionary, const std::string& inKey,
                                              const std::string& inText)
{
    if (inDictionary->WriteKey(inKey) == eSuccess)
        mObjectsContext->GetValueWriter().WriteLiteralStringValue(inText, eTokenSeparatorEndLine);
}

// Pages

PageContentContext* DocumentContext::StartPageContentContext(OutputPage* inPage)
{
    // A page holds at most one content context; a second call returns the one already open rather
    // than starting another stream.
    if (!inPage->GetAssociatedContentContext())
        inPage->SetAssociatedContentContext(std::make_unique<PageContentContext>(this, inPage, mObjectsContext));
    return inPage->GetAssociatedContentContext();
}

OpStatus DocumentContext::ClosePageContentContext(PageContentContext* inContentContext)
{
    OutputPage* page = inContentContext->GetAssociatedPage();
    // Only the context its own page currently holds can be closed; any other pointer is refused
    // before anything is written.
    if (page->GetAssociatedContentContext() != inContentContext) {
        TraceMessage("DocumentContext::ClosePageContentContext, the content context is not the one open on its page");
        return eFailure;
    }
    // The page releases the context whatever the stream's outcome, so a failed stream still leaves
    // the page free for a new context.
    OpStatus status = inContentContext->FinalizeCurrentStream();
    page->ReleaseAssociatedContentContext(); // deletes the context
    return status;
}

OpStatus DocumentContext::WritePage(OutputPage* inPage, ObjectIDType& outPageObjectID)
{
    // The id stays zero until the page object is started, so a refusal before that reports no id.
    outPageObjectID = 0;
    const PDFRectangle& mediaBox = inPage->GetMediaBox();
    if (!HasArea(mediaBox)) {
        TraceMessage("DocumentContext::WritePage, the page's MediaBox has no area");
        return eFailure;
    }
    // A content stream still open would take the page object into its data.
    if (PageContentContext* contentContext = inPage->GetAssociatedContentContext()) {
        OpStatus status = ClosePageContentContext(contentContext);
        if (status != eSuccess)
            return status;
    }

    // From here on the page is in the page tree. AddPage files the new id under a node and returns
    // the id written as the page's Parent.
    ObjectIDType pageID = mObjectsContext->AllocateAndStartIndirectObject();
    outPageObjectID = pageID;
    DictionaryContext* pageDictionary = mObjectsContext->StartDictionary();
    WriteNameEntry(pageDictionary, scType, scPage);
    WriteReferenceEntry(pageDictionary, scParent, mPageTree.AddPage(pageID));
    WriteRectangleEntry(pageDictionary, scMediaBox, mediaBox);

    const OutputPage::OptionalBox& cropBox = inPage->GetCropBox();
    // In PDF the CropBox defaults to the MediaBox, so it is written only when set and different. A
    // set CropBox equal to the MediaBox writes nothing.
    bool writeCropBox = cropBox.mIsSet && cropBox.mBox != mediaBox;
    if (writeCropBox)
        WriteRectangleEntry(pageDictionary, scCropBox, cropBox.mBox);
    const PDFRectangle& effectiveCropBox = writeCropBox ? cropBox.mBox : mediaBox;
    // Bleed, trim and art boxes default to the crop box in effect (the MediaBox when no CropBox
    // was written), so each is compared with that box and skipped when equal.
    const std::pair<const char*, const OutputPage::OptionalBox*> otherBoxes[] = {
        {scBleedBox, &inPage->GetBleedBox()}, {scTrimBox, &inPage->GetTrimBox()}, {scArtBox, &inPage->GetArtBox()}};
    for (const auto& box : otherBoxes) {
        if (box.second->mIsSet && box.second->mBox != effectiveCropBox)
            WriteRectangleEntry(pageDictionary, box.first, box.second->mBox);
    }

    // A page that fails leaves the page tree, which would otherwise list a page never written whole.
    auto abandon = [&](OpStatus inStatus) {
        mPageTree.RemoveLastPage(pageID);
        mPageEndTasks.erase(inPage);
        return inStatus;
    };
    // The resources dictionary is written inline as the value of Resources, not as an object of
    // its own.
    pageDictionary->WriteKey(scResources);
    OpStatus status = WriteResourcesDictionary(inPage->GetResourcesDictionary());
    if (status != eSuccess) {
        TraceMessage("DocumentContext::WritePage, failed to write resources dictionary");
        return abandon(status);
    }

    const std::vector<ObjectIDType>& contents = inPage->GetContentStreamReferences();
    // One content stream is written as a single reference and several as an array of references;
    // with none, Contents is left out.
    if (contents.size() == 1) {
        WriteReferenceEntry(pageDictionary, scContents, contents.front());
    } else if (contents.size() > 1) {
        pageDictionary->WriteKey(scContents);
        mObjectsContext->StartArray();
        for (ObjectIDType contentID : contents)
            mObjectsContext->WriteIndirectObjectReference(contentID, eTokenSeparatorSpace);
        mObjectsContext->EndArray(eTokenSeparatorEndLine);
    }

    // An extender failure stops the remaining extenders, but the dictionary and the object are
    // still closed. The failing status then skips every end task, and the page leaves the tree.
    for (IDocumentContextExtender* extender : mExtenders) {
        status = extender->PageDictionaryWriting(inPage, pageDictionary, mObjectsContext, this);
        if (status != eSuccess) {
            TraceMessage(
                "DocumentContext::WritePage, unexpected failure. extender declared failure when writing page.");
            break;
        }
    }

    if (mObjectsContext->EndDictionary(pageDictionary) != eSuccess) {
        TraceMessage("DocumentContext::WritePage, unexpected failure. Failed to end dictionary in page write.");
        return abandon(eFailure);
    }
    mObjectsContext->EndIndirectObject();

    // End tasks run after the page object is closed, in the order they were scheduled, and stop at
    // the first failure. The page's list is erased either way, so no task runs twice.
    auto tasks = mPageEndTasks.find(inPage);
    if (tasks != mPageEndTasks.end()) {
        for (std::unique_ptr<IPageEndWritingTask>& task : tasks->second) {
            if (status != eSuccess)
                break;
            status = task->RunTask(inPage, mObjectsContext, this);
        }
        mPageEndTasks.erase(tasks);
    }
    return status == eSuccess ? status : abandon(status);
}

// Forms

std::unique_ptr<OutputFormXObject> DocumentContext::StartFormXObject(const PDFRectangle& inBoundingBox,
                                                                     ObjectIDType inFormObjectID,
                                                                     const double* inMatrix)
{
    // The step records what the form reserves and writes, such as the resources id below, until
    // FinishFormXObject commits it or GiveUpForm unwinds it.
    auto step = std::make_unique<WritingStep>(*mObjectsContext);
    mObjectsContext->StartIndirectObject(inFormObjectID);
    DictionaryContext* formDictionary = mObjectsContext->StartDictionary();
    WriteNameEntry(formDictionary, scType, scXObject);
    WriteNameEntry(formDictionary, scSubtype, scForm);
    if (formDictionary->WriteKey(scFormType) == eSuccess)
        formDictionary->WriteIntegerValue(1);
    WriteRectangleEntry(formDictionary, scBBox, inBoundingBox);
    // A given matrix is written as an array of six numbers read from inMatrix.
    if (inMatrix && formDictionary->WriteKey(scMatrix) == eSuccess) {
        mObjectsContext->StartArray();
        for (int i = 0; i < 6; ++i)
            mObjectsContext->GetValueWriter().WriteRealValue(inMatrix[i], eTokenSeparatorSpace);
        mObjectsContext->EndArray(eTokenSeparatorEndLine);
    }
    // The resources dictionary becomes a separate object: its id is reserved and referenced now,
    // because its contents are known only when the form is finished.
    ObjectIDType resourcesID = step->ReserveID();
    WriteReferenceEntry(formDictionary, scResources, resourcesID);

    for (IDocumentContextExtender* extender : mExtenders) {
        if (extender->FormXObjectDictionaryWriting(inFormObjectID, resourcesID, formDictionary, mObjectsContext,
                                                   this) != eSuccess) {
            TraceMessage(
                "DocumentContext::StartFormXObject, unexpected failure. extender declared failure when writing "
                "form xobject.");
            return nullptr; // the step unwinds
        }
    }
    // The stream is opened on the completed form dictionary. The returned form takes the stream
    // and the step, and content goes into the stream until FinishFormXObject.
    std::unique_ptr<WrittenPDFStream> stream = mObjectsContext->StartStream(formDictionary);
    return std::make_unique<OutputFormXObject>(this, inFormObjectID, resourcesID, std::move(stream), std::move(step));
}

OpStatus DocumentContext::FinishFormXObject(OutputFormXObject* inForm)
{
    // A form is finished only once. It is marked before anything is written, so even a failed
    // finish cannot be retried or abandoned afterwards.
    if (inForm->IsFinished()) {
        TraceMessage("DocumentContext::FinishFormXObject, the form %lu is finished already", inForm->GetObjectID());
        return eFailure;
    }
    inForm->MarkFinished();
    // The content stream is ended first, then the reserved resources object is written under its
    // id.
    OpStatus status = mObjectsContext->EndStream(inForm->GetContentStream());
    if (status == eSuccess) {
        mObjectsContext->StartIndirectObject(inForm->GetResourcesDictionaryObjectID());
        status = WriteResourcesDictionary(inForm->GetResourcesDictionary());
        // HasFailed catches failures the objects context recorded, such as a duplicate key refused
        // inside the resources, which the returned status does not show.
        if (status == eSuccess && mObjectsContext->HasFailed()) {
            TraceMessage("DocumentContext::FinishFormXObject, the resources of the form %lu could not be written",
                         inForm->GetObjectID());
            status = eFailure;
        }
        // The resources object is ended only on success; on failure the step is unwound below
        // instead.
        if (status == eSuccess)
            mObjectsContext->EndIndirectObject();
    }

    // Moved out first: a task may finish forms of its own.
    std::vector<std::unique_ptr<IFormEndWritingTask>> due = TakeFormEndTasks(inForm);
    // Tasks run in order and stop at the first failure. Only a form whose stream, resources and
    // every task succeeded is committed.
    for (size_t i = 0; status == eSuccess && i < due.size(); ++i)
        status = due[i]->RunTask(inForm, mObjectsContext, this);
    if (status == eSuccess)
        inForm->GetWritingStep().Commit();
    else
        GiveUpForm(inForm, due);
    return status;
}

void DocumentContext::AbandonFormXObject(OutputFormXObject* inForm)
{
    // A form already finished, whether committed or given up, is left alone, so abandoning it
    // after a finish does nothing.
    if (inForm->IsFinished())
        return;
    inForm->MarkFinished();
    std::vector<std::unique_ptr<IFormEndWritingTask>> due = TakeFormEndTasks(inForm);
    GiveUpForm(inForm, due);
}

// Moves the form's task list out of the map and erases its entry; a form with no tasks yields an
// empty list.
std::vector<std::unique_ptr<IFormEndWritingTask>> DocumentContext::TakeFormEndTasks(OutputFormXObject* inForm)
{
    std::vector<std::unique_ptr<IFormEndWritingTask>> tasks;
    auto found = mFormEndTasks.find(inForm);
    if (found != mFormEndTasks.end()) {
        tasks = std::move(found->second);
        mFormEndTasks.erase(found);
    }
    return tasks;
}

void DocumentContext::GiveUpForm(OutputFormXObject* inForm, std::vector<std::unique_ptr<IFormEndWritingTask>>& ioTasks)
{
    // Every task hears of it, also one that ran: what it mapped or wrote for the form must not
    // serve a later one. Entries its resources never wrote (its stream failed first) go too.
    for (std::unique_ptr<IFormEndWritingTask>& task : ioTasks)
        task->Abandon(this);
    for (int category = 0; category < ResourcesDictionary::eCategoryCount; ++category)
        mResourceWritingTasks.erase(ResourceCategoryKey(&inForm->GetResourcesDictionary(),
                                                        static_cast<ResourcesDictionary::ECategory>(category)));
    // Unwinding the step comes last, after the tasks have been told and the queued resource tasks
    // dropped.
    inForm->GetWritingStep().Unwind();
}

// Resources

OpStatus DocumentContext::WriteResourcesDictionary(ResourcesDictionary& inResources)
{
    // Entries come in this order: ProcSet, one subdictionary per category in category order, then
    // whatever extenders add. The dictionary goes inline wherever the caller wrote its key.
    DictionaryContext* resourcesDictionary = mObjectsContext->StartDictionary();

    const std::set<std::string>& procSets = inResources.GetProcSets();
    // ProcSet names come from a std::set, so each is written once and in sorted order; an empty
    // set writes no ProcSet key.
    if (!procSets.empty() && resourcesDictionary->WriteKey(scProcSet) == eSuccess) {
        mObjectsContext->StartArray();
        for (const std::string& procSet : procSets)
            mObjectsContext->GetValueWriter().WriteNameValue(procSet, eTokenSeparatorSpace);
        mObjectsContext->EndArray(eTokenSeparatorEndLine);
    }

    for (int category = 0; category < ResourcesDictionary::eCategoryCount; ++category) {
        OpStatus status = WriteResourceDictionary(inResources, resourcesDictionary,
                                                  static_cast<ResourcesDictionary::ECategory>(category));
        // A category failure returns at once, before any extender runs.
        if (status != eSuccess)
            return status;
    }

    OpStatus status = eSuccess;
    for (IDocumentContextExtender* extender : mExtenders) {
        status = extender->ResourcesDictionaryWriting(&inResources, resourcesDictionary, mObjectsContext, this);
        if (status != eSuccess) {
            TraceMessage(
                "DocumentContext::WriteResourcesDictionary, unexpected failure. extender declared failure when "
                "writing resources.");
            break;
        }
    }
    // The first failure wins: an extender's failure status is kept, and a failed end turns only a
    // success into failure.
    if (mObjectsContext->EndDictionary(resourcesDictionary) != eSuccess && status == eSuccess)
        status = eFailure;
    return status;
}

OpStatus DocumentContext::WriteResourceDictionary(ResourcesDictionary& inResources,
                                                  DictionaryContext* inResourcesDictionary,
                                                  ResourcesDictionary::ECategory inCategory)
{
    // names maps object ids to the names they are listed under. The category is left out entirely
    // when it has neither names nor queued tasks.
    const ResourcesDictionary::ObjectIDToNameMap& names = inResources.GetCategory(inCategory);
    auto tasks = mResourceWritingTasks.find(ResourceCategoryKey(&inResources, inCategory));
    if (names.empty() && tasks == mResourceWritingTasks.end())
        return eSuccess;

    const char* categoryKey = ResourcesDictionary::CategoryKey(inCategory);
    // A refused category key fails the whole resources write before the subdictionary is started.
    if (inResourcesDictionary->WriteKey(categoryKey) != eSuccess)
        return eFailure;
    DictionaryContext* categoryDictionary = mObjectsContext->StartDictionary();
    // Each mapped resource becomes name followed by an indirect reference; a name already used in
    // this category is skipped along with its value.
    for (const auto& entry : names) {
        if (categoryDictionary->WriteKey(entry.second) == eSuccess)
            mObjectsContext->WriteIndirectObjectReference(entry.first);
    }

    OpStatus status = eSuccess;
    if (tasks != mResourceWritingTasks.end()) {
        // Queued tasks write their own entries after the mapped names. The list is erased even
        // after a failure, so each task runs at most once.
        for (std::unique_ptr<IResourceWritingTask>& task : tasks->second) {
            status = task->RunTask(categoryDictionary, mObjectsContext, this);
            if (status != eSuccess)
                break;
        }
        mResourceWritingTasks.erase(tasks);
        if (status != eSuccess)
            return status;
    }

    // Extenders see the category by its key text and may add entries to its subdictionary before
    // it is closed.
    for (IDocumentContextExtender* extender : mExtenders) {
        status = extender->ResourceCategoryWriting(categoryDictionary, categoryKey, mObjectsContext, this);
        if (status != eSuccess) {
            TraceMessage("DocumentContext::WriteResourceDictionary, unexpected failure. extender declared failure when "
                         "writing a resource dictionary.");
            break;
        }
    }
    if (mObjectsContext->EndDictionary(categoryDictionary) != eSuccess && status == eSuccess)
        status = eFailure;
    return status;
}

std::string DocumentContext::AddExtendedResourceMapping(ResourcesDictionary* inResources,
                                                        const std::string& inCategoryName,
                                                        std::unique_ptr<IResourceWritingTask> inTask)
{
    ResourcesDictionary::ECategory category;
    // An unknown category name queues nothing and returns an empty string.
    if (!ResourcesDictionary::CategoryOfKey(inCategoryName, category)) {
        TraceMessage("DocumentContext::AddExtendedResourceMapping:, unidentified category for registering a resource "
                     "writer %s",
                     inCategoryName.c_str());
        return std::string();
    }
    // The task is queued under this resources dictionary and category. It runs the next time
    // WriteResourceDictionary writes that category, after the mapped entries.
    mResourceWritingTasks[ResourceCategoryKey(inResources, category)].push_back(std::move(inTask));
    return inResources->NewUnmappedName(category);
}

std::string DocumentContext::AddExtendedResourceMapping(OutputFormXObject* inForm, const std::string& inCategoryName,
                                                        std::unique_ptr<IResourceWritingTask> inTask)
{
    // A form's tasks go to its own resources dictionary, which FinishFormXObject writes.
    return AddExtendedResourceMapping(&inForm->GetResourcesDictionary(), inCategoryName, std::move(inTask));
}

void DocumentContext::ScheduleFormEndTask(OutputFormXObject* inForm, std::unique_ptr<IFormEndWritingTask> inTask)
{
    // Tasks for one form accumulate in scheduling order and run in that order.
    mFormEndTasks[inForm].push_back(std::move(inTask));
}

void DocumentContext::SchedulePageEndTask(OutputPage* inPage, std::unique_ptr<IPageEndWritingTask> inTask)
{
    // Page tasks work the same way and run in WritePage after the page object is closed.
    mPageEndTasks[inPage].push_back(std::move(inTask));
}

// The end of the document

OpStatus DocumentContext::FinalizeNewDocument(bool inEmbedFonts)
{
    // Each step returns on failure and leaves the rest unwritten. The cross-reference section
    // comes after every object, so it can list them all.
    OpStatus status = mUsedFontsRepository.WriteAllUsedFonts(inEmbedFonts);
    if (status != eSuccess) {
        TraceMessage("DocumentContext::FinalizeNewDocument, failed to write the fonts of the document");
        return status;
    }

    PageTreeNode* top = mPageTree.GetTopNode();
    // WritePageTreeNode reports failure only through status. With no top parent id given, the top
    // node gets no Parent entry.
    WritePageTreeNode(top, status);
    if (status != eSuccess)
        return status;

    ObjectReference root;
    root.mObjectID = top->GetID();
    // The catalog's Pages names the top node of the new page tree.
    status = WriteCatalogObject(root);
    if (status != eSuccess)
        return status;

    status = WriteInfoDictionary();
    if (status != eSuccess)
        return status;

    LongFilePositionType xrefPosition = 0;
    status = WriteXrefTableSection(xrefPosition);
    if (status != eSuccess)
        return status;
    WriteFileEnd(xrefPosition);
    return eSuccess;
}

OpStatus DocumentContext::WriteXrefTableSection(LongFilePositionType& outXrefPosition)
{
    // The table is written first and reports its position for startxref; the trailer follows it
    // directly.
    OpStatus status = mObjectsContext->WriteXrefTable(outXrefPosition);
    if (status != eSuccess)
        return status;
    mObjectsContext->WriteKeyword(scTrailer);
    DictionaryContext* trailerDictionary = mObjectsContext->StartDictionary();
    status = WriteTrailerDictionaryValues(trailerDictionary);
    // The trailer dictionary is ended even when its values failed, so the output stays balanced;
    // either failure fails the section.
    if (mObjectsContext->EndDictionary(trailerDictionary) != eSuccess || status != eSuccess)
        return eFailure;
    return eSuccess;
}

void DocumentContext::WriteFileEnd(LongFilePositionType inXrefPosition)
{
    // Writes startxref, then the xref position on its own line, then %%EOF.
    mObjectsContext->WriteKeyword(scStartXref);
    mObjectsContext->WriteInteger(inXrefPosition, eTokenSeparatorEndLine);
    mObjectsContext->GetValueWriter().WriteText(scEndOfFile);
}

long long DocumentContext::WritePageTreeNode(PageTreeNode* inNode, OpStatus& ioStatus, ObjectIDType inTopParentID)
{
    // Returns the number of pages below the node: a leaf counts its page ids, and an inner node
    // sums its children. A top over leaves of 3 and 2 pages writes Count 5.
    long long count = 0;
    if (inNode->IsLeaf()) {
        count = static_cast<long long>(inNode->GetPageObjectIDs().size());
    } else {
        // Children first, so that each node knows the pages below it.
        for (const std::unique_ptr<PageTreeNode>& child : inNode->GetChildren())
            count += WritePageTreeNode(child.get(), ioStatus);
    }

    mObjectsContext->StartIndirectObject(inNode->GetID());
    DictionaryContext* nodeDictionary = mObjectsContext->StartDictionary();
    WriteNameEntry(nodeDictionary, scType, scPages);
    if (nodeDictionary->WriteKey(scCount) == eSuccess)
        nodeDictionary->WriteIntegerValue(count);
    nodeDictionary->WriteKey(scKids);
    mObjectsContext->StartArray();
    // Kids lists page ids for a leaf and child node ids for an inner node.
    if (inNode->IsLeaf()) {
        for (ObjectIDType pageID : inNode->GetPageObjectIDs())
            mObjectsContext->WriteIndirectObjectReference(pageID, eTokenSeparatorSpace);
    } else {
        for (const std::unique_ptr<PageTreeNode>& child : inNode->GetChildren())
            mObjectsContext->WriteIndirectObjectReference(child->GetID(), eTokenSeparatorSpace);
    }
    mObjectsContext->EndArray(eTokenSeparatorEndLine);
    // Inner nodes name their parent node. The top node names inTopParentID when one is given, as
    // when it joins an old tree under a new top, and otherwise gets no Parent.
    if (inNode->GetParent())
        WriteReferenceEntry(nodeDictionary, scParent, inNode->GetParent()->GetID());
    else if (inTopParentID != 0)
        WriteReferenceEntry(nodeDictionary, scParent, inTopParentID);
    // ioStatus is only ever set to failure, never reset, so one failing node fails the whole tree
    // while every node is still written.
    if (mObjectsContext->EndDictionary(nodeDictionary) != eSuccess)
        ioStatus = eFailure;
    mObjectsContext->EndIndirectObject();
    return count;
}

OpStatus DocumentContext::WriteCatalogObject(const ObjectReference& inPageTreeRoot, PDFDictionary* inKeptEntries,
                                             CopySession* inSession)
{
    // The catalog gets a new id with generation 0, which the trailer's Root then names. In an
    // update this replaces the Root read from the old file.
    ObjectIDType catalogID = mObjectsContext->AllocateAndStartIndirectObject();
    mTrailerValues.mRoot.mObjectID = catalogID;
    mTrailerValues.mRoot.mGenerationNumber = 0;

    DictionaryContext* catalogDictionary = mObjectsContext->StartDictionary();
    WriteNameEntry(catalogDictionary, scType, scCatalog);
    if (catalogDictionary->WriteKey(scPages) == eSuccess)
        mObjectsContext->WriteIndirectObjectReference(inPageTreeRoot.mObjectID, inPageTreeRoot.mGenerationNumber);

    OpStatus status = eSuccess;
    // Extenders add their entries before the kept ones, so where both have a key the extender's is
    // written and the old entry is skipped.
    for (IDocumentContextExtender* extender : mExtenders) {
        status = extender->CatalogWriting(&mPageTree, catalogDictionary, mObjectsContext, this);
        if (status != eSuccess) {
            TraceMessage("DocumentContext::WriteCatalogObject, unexpected failure. extender declared failure when "
                         "writing catalog.");
            break;
        }
    }
    // An updated file keeps its outlines, forms, names, metadata and everything else it had.
    if (status == eSuccess && inKeptEntries)
        status = CopyMissingEntries(catalogDictionary, inKeptEntries, inSession, "DocumentContext::WriteCatalogObject");
    if (mObjectsContext->EndDictionary(catalogDictionary) != eSuccess && status == eSuccess)
        status = eFailure;
    mObjectsContext->EndIndirectObject();
    return status;
}

OpStatus DocumentContext::WriteInfoDictionary(PDFDictionary* inKeptEntries, CopySession* inSession)
{
    const DocumentInfo& info = mTrailerValues.mInfoDictionary;
    // No info object is written when the record is empty and there are no kept entries. mInfo then
    // keeps the id it had, and Info appears in the trailer only if that id is not 0.
    if (info.IsEmpty() && (!inKeptEntries || inKeptEntries->GetSize() == 0))
        return eSuccess;

    ObjectIDType infoID = mObjectsContext->AllocateAndStartIndirectObject();
    mTrailerValues.mInfo.mObjectID = infoID;
    mTrailerValues.mInfo.mGenerationNumber = 0;

    DictionaryContext* infoDictionary = mObjectsContext->StartDictionary();
    const std::pair<const char*, const std::string*> texts[] = {
        {scTitle, &info.Title},       {scAuthor, &info.Author},   {scSubject, &info.Subject},
        {scKeywords, &info.Keywords}, {scCreator, &info.Creator}, {scProducer, &info.Producer}};
    // Texts are written only when non-empty, dates only when set, and Trapped only when it is true
    // or false.
    for (const auto& text : texts) {
        if (!text.second->empty())
            WriteLiteralStringEntry(infoDictionary, text.first, *text.second);
    }
    if (!info.CreationDate.IsNull())
        WriteLiteralStringEntry(infoDictionary, scCreationDate, info.CreationDate.FormatAsPDFString());
    if (!info.ModDate.IsNull())
        WriteLiteralStringEntry(infoDictionary, scModDate, info.ModDate.FormatAsPDFString());
    if (info.Trapped != EInfoTrappedUnknown)
        WriteNameEntry(infoDictionary, scTrapped, info.Trapped == EInfoTrappedTrue ? scTrue : scFalse);
    for (const auto& entry : info.AdditionalInfoEntries)
        WriteLiteralStringEntry(infoDictionary, entry.first, entry.second);

    // The record's own entries (ModDate above all) win over the old ones.
    OpStatus status = eSuccess;
    if (inKeptEntries)
        status = CopyMissingEntries(infoDictionary, inKeptEntries, inSession, "DocumentContext::WriteInfoDictionary");
    // A failed end gives eFailure even after a copy failure.
    if (mObjectsContext->EndDictionary(infoDictionary) != eSuccess)
        status = eFailure;
    mObjectsContext->EndIndirectObject();
    return status;
}

OpStatus DocumentContext::WriteTrailerDictionaryValues(DictionaryContext* inTrailerDictionary)
{
    // Readers resolve no object numbered beyond what a PDF file may hold (our parser neither): a
    // file that numbers one is refused rather than written unreadable.
    const ObjectIDType size = mObjectsContext->GetInDirectObjectsRegistry().GetObjectsCount();
    // A count equal to kMaxSize still passes. One more is refused before Size or any other key is
    // written.
    if (size > XrefTable::kMaxSize) {
        TraceMessage("DocumentContext::WriteTrailerDictionaryValues, the document would number %lld objects, more than "
                     "the %u a PDF file may hold",
                     static_cast<long long>(size), XrefTable::kMaxSize);
        return eFailure;
    }
    if (inTrailerDictionary->WriteKey(scSize) == eSuccess)
        inTrailerDictionary->WriteIntegerValue(static_cast<long long>(size));
    // Prev is written only when non-zero, as in an update, where it holds the old file's xref
    // position.
    if (mTrailerValues.mPrev != 0 && inTrailerDictionary->WriteKey(scPrev) == eSuccess)
        inTrailerDictionary->WriteIntegerValue(mTrailerValues.mPrev);

    // Root must have been set by WriteCatalogObject or LoadStateFromModifiedFile. Otherwise the
    // trailer fails after Size, and Prev if any, were already written.
    if (mTrailerValues.mRoot.mObjectID == 0) {
        TraceMessage(
            "DocumentContext::WriteTrailerDictionaryValues, Unexpected Failure. Didn't find catalog object while "
            "writing trailer");
        return eFailure;
    }
    if (inTrailerDictionary->WriteKey(scRoot) == eSuccess)
        mObjectsContext->WriteIndirectObjectReference(mTrailerValues.mRoot.mObjectID,
                                                      mTrailerValues.mRoot.mGenerationNumber);
    if (mTrailerValues.mInfo.mObjectID != 0 && inTrailerDictionary->WriteKey(scInfo) == eSuccess)
        mObjectsContext->WriteIndirectObjectReference(mTrailerValues.mInfo.mObjectID,
                                                      mTrailerValues.mInfo.mGenerationNumber);

    // The ID is an array of two hex strings: the kept first part when one is set, else the new
    // digest, followed by the new digest. A new file therefore repeats the same value twice.
    if (inTrailerDictionary->WriteKey(scID) == eSuccess) {
        std::string newID = GenerateMD5IDForFile();
        PDFValueWriter& writer = mObjectsContext->GetValueWriter();
        mObjectsContext->StartArray();
        writer.WriteHexStringValue(mKeepFirstDocumentIDPart ? mFirstDocumentIDPart : newID, eTokenSeparatorSpace);
        writer.WriteHexStringValue(newID, eTokenSeparatorSpace);
        mObjectsContext->EndArray(eTokenSeparatorEndLine);
    }
    return eSuccess;
}

std::string DocumentContext::GenerateMD5IDForFile()
{
    // The digest mixes the current time, output path, output position, info texts and dates, so
    // two writes differ whenever any of these do.
    MD5Digest digest;
    PDFDate now;
    Platform::LocalTime time;
    // If the clock fails, the date stays unset and its formatted text goes into the digest
    // instead.
    if (mClock(time))
        now.SetToLocalTime(time);
    AddText(digest, now.FormatAsPDFString());
    AddText(digest, mOutputFilePath);
    IByteWriterWithPosition* output = mObjectsContext->GetOutputStream();
    // With no output stream, 0 takes the place of the position.
    AddText(digest, std::to_string(output ? output->TellPosition() : 0));

    const DocumentInfo& info = mTrailerValues.mInfoDictionary;
    for (const std::string* text :
         {&info.Title, &info.Author, &info.Subject, &info.Keywords, &info.Creator, &info.Producer})
        AddText(digest, *text);
    AddText(digest, info.CreationDate.FormatAsPDFString());
    AddText(digest, info.ModDate.FormatAsPDFString());
    AddText(digest,
            info.Trapped == EInfoTrappedTrue ? scTrue : (info.Trapped == EInfoTrappedFalse ? scFalse : scUnknown));
    // Only the values of additional entries go into the digest, not their keys.
    for (const auto& entry : info.AdditionalInfoEntries)
        AddText(digest, entry.second);
    return digest.HexDigest();
}

// Incremental update

OpStatus DocumentContext::LoadStateFromModifiedFile(PDFParser* inModifiedFileParser)
{
    // A trailer and its Root reference are required. On success, Root, Prev and the ID's first
    // part come from the old file, and ModDate is set to now.
    PDFDictionary* trailer = inModifiedFileParser->GetTrailer();
    if (!trailer) {
        TraceMessage("DocumentContext::LoadStateFromModifiedFile, the file has no trailer dictionary");
        return eFailure;
    }
    PDFObjectCastPtr<PDFIndirectObjectReference> root(trailer->QueryDirectObject(scRoot));
    if (!root) {
        TraceMessage("DocumentContext::LoadStateFromModifiedFile, the trailer has no Root reference");
        return eFailure;
    }
    // The catalog keeps the generation its reference names.
    mTrailerValues.mRoot.mObjectID = root->GetObjectID();
    mTrailerValues.mRoot.mGenerationNumber = root->GetGenerationNumber();
    // Prev links the new section to the old cross-reference section at the position the parser
    // reports.
    mTrailerValues.mPrev = inModifiedFileParser->GetXrefPosition();

    Platform::LocalTime now;
    // A failing clock leaves ModDate as it was.
    if (mClock(now))
        mTrailerValues.mInfoDictionary.ModDate.SetToLocalTime(now);

    // The first part of the ID names the document for good; without one the update gets a new ID
    // of its own rather than an empty first part.
    SetKeepFirstDocumentIDPart(false);
    PDFObjectCastPtr<PDFArray> id(trailer->QueryDirectObject(scID));
    // Only a two-element ID is used. Its first element is kept as hex text, and any other type
    // leaves nothing kept.
    if (id && id->GetLength() == 2) {
        RefCountPtr<PDFObject> first(id->QueryObject(0));
        if (first->GetType() == PDFObject::ePDFObjectHexString) {
            SetKeepFirstDocumentIDPart(true, static_cast<PDFHexString*>(first.GetPtr())->GetValue());
        } else if (first->GetType() == PDFObject::ePDFObjectLiteralString) {
            // A literal string's bytes become two upper-case hex digits each, high nibble first:
            // bytes 0x1F and 0xA0 give "1FA0".
            static const char scDigits[] = "0123456789ABCDEF";
            std::string hex;
            for (unsigned char byte : static_cast<PDFLiteralString*>(first.GetPtr())->GetValue()) {
                hex.push_back(scDigits[byte >> 4]);
                hex.push_back(scDigits[byte & 0x0F]);
            }
            SetKeepFirstDocumentIDPart(true, hex);
        }
    }
    return eSuccess;
}

namespace {

// The old catalog, or null after one log line.
PDFDictionary* ParseOriginalCatalog(PDFParser* inParser)
{
    PDFDictionary* trailer = inParser->GetTrailer();
    // A missing trailer is treated like a missing Root.
    PDFObjectCastPtr<PDFIndirectObjectReference> root(trailer ? trailer->QueryDirectObject(scRoot) : nullptr);
    if (!root) {
        TraceMessage("DocumentContext::GetOriginalDocumentPageTreeRoot, failed to read catalog reference in trailer");
        return nullptr;
    }
    PDFObjectCastPtr<PDFDictionary> catalog(inParser->ParseObjectByID(root->GetObjectID()));
    if (!catalog) {
        TraceMessage("DocumentContext::GetOriginalDocumentPageTreeRoot, failed to read catalog");
        return nullptr;
    }
    // Detach hands the parsed catalog out of the cast pointer; the callers here wrap it in a
    // RefCountPtr.
    return catalog.Detach();
}

// The version the old file declares: its header's, or its catalog's Version when that is higher.
int OriginalVersionCode(PDFParser* inParser, PDFDictionary* inCatalog)
{
    // The header's 1.4 is 1.399..., so the product is rounded a hair up before it is cut.
    double level = inParser->GetPDFLevel();
    if (inCatalog) {
        PDFObjectCastPtr<PDFName> version(inParser->ResolveDictionaryValue(inCatalog, scVersion));
        double catalogLevel = 0;
        if (version && NumberText::ParseDouble(version->GetValue(), catalogLevel) && catalogLevel > level)
            level = catalogLevel;
    }
    // A level that is not positive, not a number or above 100 gives 0, which any positive target
    // exceeds.
    if (!(level > 0) || level > 100)
        return 0;
    // A header of 1.4 gives 14. A header of 1.4 with a catalog Version of 1.7 gives 17.
    return static_cast<int>(level * 10 + 1e-9);
}

} // namespace

ObjectReference DocumentContext::GetOriginalDocumentPageTreeRoot(PDFParser* inModifiedFileParser)
{
    // The id stays 0 when the catalog or its Pages reference cannot be read; callers test
    // mObjectID for 0.
    ObjectReference pagesRoot;
    RefCountPtr<PDFDictionary> catalog(ParseOriginalCatalog(inModifiedFileParser));
    if (!catalog)
        return pagesRoot;
    PDFObjectCastPtr<PDFIndirectObjectReference> pages(catalog->QueryDirectObject(scPages));
    if (!pages) {
        TraceMessage("PDFParser::GetOriginalDocumentPageTreeRoot, failed to read pages reference in catalog");
        return pagesRoot;
    }
    pagesRoot.mObjectID = pages->GetObjectID();
    pagesRoot.mGenerationNumber = pages->GetGenerationNumber();
    return pagesRoot;
}

ObjectIDType DocumentContext::WriteCombinedPageTree(PDFParser* inModifiedFileParser, CopySession* inSession)
{
    ObjectReference oldRoot = GetOriginalDocumentPageTreeRoot(inModifiedFileParser);
    PDFObjectCastPtr<PDFDictionary> oldRootNode(
        oldRoot.mObjectID != 0 ? inModifiedFileParser->ParseObjectByID(oldRoot.mObjectID) : nullptr);
    if (!oldRootNode) {
        TraceMessage("DocumentContext::WriteCombinedPageTree, cannot read the page tree of the modified file");
        return 0;
    }
    // A null session here is the one FinalizeModifiedDocument failed to create.
    if (!inSession) {
        TraceMessage("DocumentContext::WriteCombinedPageTree, Unable to copy original page tree. this probably means "
                     "that the original file is protected - and is therefore unsupported for such activity as adding "
                     "pages");
        return 0;
    }

    // The new top id is reserved first, so the added tree's top node can name it as Parent while
    // it is written.
    ObjectIDType newTopID = mObjectsContext->GetInDirectObjectsRegistry().ReserveNewObjectID();
    OpStatus status = eSuccess;
    PageTreeNode* addedTop = mPageTree.GetTopNode();
    // The added pages' tree is written whole, with its top node under the new top.
    long long addedCount = WritePageTreeNode(addedTop, status, newTopID);
    if (status != eSuccess)
        return 0;

    // The pages the old tree holds, as its reader found them: a Count that claims more (damaged, or
    // as large as a number goes) would make the new count wrong or overflow the sum.
    long long oldCount = static_cast<long long>(inModifiedFileParser->GetPageCount());

    // The old top node again, under its own id, with the new top node as its parent.
    mObjectsContext->StartUpdatedIndirectObject(oldRoot.mObjectID);
    DictionaryContext* oldNodeDictionary = mObjectsContext->StartDictionary();
    DictionaryIterator entries = oldRootNode->CreateIterator();
    // Copies each entry of the old top node except Parent, stopping at the first failure; Parent
    // is then written to point at the new top.
    while (status == eSuccess && entries.MoveNext()) {
        if (entries.GetKey()->GetValue() == scParent)
            continue;
        if (oldNodeDictionary->WriteKey(entries.GetKey()->GetValue()) != eSuccess ||
            inSession->CopyParsedValue(entries.GetValue()) != eSuccess)
            status = eFailure;
    }
    WriteReferenceEntry(oldNodeDictionary, scParent, newTopID);
    if (mObjectsContext->EndDictionary(oldNodeDictionary) != eSuccess)
        status = eFailure;
    mObjectsContext->EndIndirectObject();
    if (status != eSuccess) {
        TraceMessage("DocumentContext::WriteCombinedPageTree, failed to write the old page tree's top node again");
        return 0;
    }

    // The new top holds two kids, the old tree first and the added tree after it, so the old pages
    // keep their place before the new ones. 10 old pages and 3 added give Count 13.
    mObjectsContext->StartIndirectObject(newTopID);
    DictionaryContext* topDictionary = mObjectsContext->StartDictionary();
    WriteNameEntry(topDictionary, scType, scPages);
    if (topDictionary->WriteKey(scCount) == eSuccess)
        topDictionary->WriteIntegerValue(oldCount + addedCount);
    if (topDictionary->WriteKey(scKids) == eSuccess) {
        mObjectsContext->StartArray();
        mObjectsContext->WriteIndirectObjectReference(oldRoot.mObjectID, oldRoot.mGenerationNumber,
                                                      eTokenSeparatorSpace);
        mObjectsContext->WriteIndirectObjectReference(addedTop->GetID(), eTokenSeparatorSpace);
        mObjectsContext->EndArray(eTokenSeparatorEndLine);
    }
    if (mObjectsContext->EndDictionary(topDictionary) != eSuccess)
        status = eFailure;
    mObjectsContext->EndIndirectObject();
    return status == eSuccess ? newTopID : 0;
}

OpStatus DocumentContext::CopyMissingEntries(DictionaryContext* inDictionary, PDFDictionary* inSource,
                                             CopySession* inSession, const char* inCaller)
{
    // Writes each key of the old dictionary that is not already present and copies its value
    // through the session. A null session is refused only when some entry actually needs copying.
    DictionaryIterator entries = inSource->CreateIterator();
    while (entries.MoveNext()) {
        const std::string& key = entries.GetKey()->GetValue();
        if (inDictionary->HasKey(key))
            continue;
        if (!inSession) {
            TraceMessage("%s, no copying context to keep the entry %s of the modified file",
                         inCaller, TraceExcerpt(key).c_str());
            return eFailure;
        }
        if (inDictionary->WriteKey(key) != eSuccess || inSession->CopyParsedValue(entries.GetValue()) != eSuccess) {
            TraceMessage("%s, failed to keep the entry %s of the modified file", inCaller, TraceExcerpt(key).c_str());
            return eFailure;
        }
    }
    return eSuccess;
}

OpStatus DocumentContext::WriteXrefStreamSection(LongFilePositionType& outXrefPosition)
{
    IByteWriterWithPosition* output = mObjectsContext->GetOutputStream();
    // The position is taken before the object starts, since startxref must point at the stream
    // object itself.
    outXrefPosition = output ? output->TellPosition() : 0;
    // The stream object is reserved before Size is written, so that it lists itself.
    mObjectsContext->AllocateAndStartIndirectObject();
    DictionaryContext* xrefDictionary = mObjectsContext->StartDictionary();
    WriteNameEntry(xrefDictionary, scType, scXRef);
    // On failure the dictionary and the object are still ended. On success WriteXrefStream
    // completes the object from the open dictionary.
    if (WriteTrailerDictionaryValues(xrefDictionary) != eSuccess) {
        mObjectsContext->EndDictionary(xrefDictionary);
        mObjectsContext->EndIndirectObject();
        return eFailure;
    }
    return mObjectsContext->WriteXrefStream(xrefDictionary);
}

OpStatus DocumentContext::FinalizeModifiedDocument(PDFParser* inModifiedFileParser, int inPDFVersionCode,
                                                   bool inEmbedFonts)
{
    OpStatus status = mUsedFontsRepository.WriteAllUsedFonts(inEmbedFonts);
    if (status != eSuccess) {
        TraceMessage("DocumentContext::FinalizeModifiedDocument, failed to write the fonts of the update");
        return status;
    }

    // Values of the old file are copied with their own ids; the session is opened on first need.
    std::unique_ptr<CopySession> session;
    bool sessionTried = false;
    // The session is created at most once. If creation fails it stays null, and later callers get
    // null with no new attempt.
    auto copySession = [&]() -> CopySession* {
        if (!sessionTried) {
            sessionTried = true;
            session = CreateCopySessionForParser(inModifiedFileParser);
        }
        return session.get();
    };

    RefCountPtr<PDFDictionary> oldCatalog(ParseOriginalCatalog(inModifiedFileParser));
    ObjectReference root = GetOriginalDocumentPageTreeRoot(inModifiedFileParser);
    bool catalogNeeded = false;
    // Added pages need the old page tree, because the combined tree's new top replaces it as the
    // catalog's Pages; the catalog must then be written again.
    if (!mPageTree.IsEmpty()) {
        if (root.mObjectID == 0) {
            TraceMessage("DocumentContext::FinalizeModifiedDocument, the page tree of the modified file cannot be "
                         "found, the added pages cannot join it");
            return eFailure;
        }
        ObjectIDType combined = WriteCombinedPageTree(inModifiedFileParser, copySession());
        if (combined == 0)
            return eFailure;
        root.mObjectID = combined;
        root.mGenerationNumber = 0;
        catalogNeeded = true;
    }

    // 18 stands for 1.7, as in the header of a new file; a version is never lowered.
    int targetVersion = inPDFVersionCode > 17 ? 17 : inPDFVersionCode;
    bool versionRises = OriginalVersionCode(inModifiedFileParser, oldCatalog.GetPtr()) < targetVersion;
    // Extenders are asked only when nothing else already requires a new catalog.
    if (!catalogNeeded && !versionRises) {
        for (IDocumentContextExtender* extender : mExtenders) {
            if (extender->CatalogRewriteWanted(inModifiedFileParser)) {
                catalogNeeded = true;
                break;
            }
        }
    }
    if (catalogNeeded || versionRises) {
        // A catalog without the old page tree would drop every page of the file.
        if (!oldCatalog || root.mObjectID == 0) {
            TraceMessage("DocumentContext::FinalizeModifiedDocument, the catalog or page tree of the modified file "
                         "cannot be read, its catalog cannot be written again");
            return eFailure;
        }
        // The version rise is done by a temporary extender attached only for this catalog write.
        // It is detached again whether the write succeeded or not.
        std::unique_ptr<VersionUpdate> versionUpdate;
        if (versionRises) {
            versionUpdate = std::make_unique<VersionUpdate>(targetVersion);
            AttachExtender(versionUpdate.get());
        }
        // Old catalog entries that were not written anew are copied, so the Pages just written is
        // kept and the old Pages is skipped.
        status = WriteCatalogObject(root, oldCatalog.GetPtr(), copySession());
        if (versionUpdate)
            DetachExtender(versionUpdate.get());
        if (status != eSuccess)
            return status;
    }

    PDFDictionary* trailer = inModifiedFileParser->GetTrailer();
    PDFObjectCastPtr<PDFDictionary> oldInfo(trailer ? inModifiedFileParser->ResolveDictionaryValue(trailer, scInfo)
                                                    : nullptr);
    // The session is requested only when the old info has entries to copy.
    status = WriteInfoDictionary(oldInfo.GetPtr(),
                                 oldInfo && oldInfo->GetSize() > 0 ? copySession() : nullptr);
    if (status != eSuccess)
        return status;
    session.reset();

    PDFObjectCastPtr<PDFName> trailerType(trailer ? trailer->QueryDirectObject(scType) : nullptr);
    LongFilePositionType xrefPosition = 0;
    // A file whose trailer has Type XRef ended in a cross-reference stream, so the update writes
    // one too; otherwise it writes a classic table and trailer.
    if (trailerType && trailerType->GetValue() == scXRef) {
        // The closing lines follow a cross-reference stream even when it failed.
        status = WriteXrefStreamSection(xrefPosition);
    } else {
        status = WriteXrefTableSection(xrefPosition);
        if (status != eSuccess)
            return status;
    }
    WriteFileEnd(xrefPosition);
    return status;
}

// Copying

AppendPagesResult DocumentContext::AppendPDFPagesFromPDF(const std::string& inSourcePath,
                                                         const PageSelection& inPageSelection,
                                                         const std::vector<ObjectIDType>& inExtraObjectIDs)
{
    return mPDFDocumentHandler.AppendPDFPagesFromPDF(inSourcePath, inPageSelection, inExtraObjectIDs);
}

std::unique_ptr<CopySession> DocumentContext::CreateCopySessionForFile(const std::string& inSourcePath)
{
    std::unique_ptr<CopySession> session = std::make_unique<CopySession>();
    // A session that fails to start is dropped and null is returned.
    if (session->Start(inSourcePath, this, mObjectsContext, nullptr) != eSuccess)
        return nullptr;
    return session;
}

std::unique_ptr<CopySession> DocumentContext::CreateCopySessionForParser(PDFParser* inSourceParser)
{
    std::unique_ptr<CopySession> session = std::make_unique<CopySession>();
    if (session->Start(inSourceParser, this, mObjectsContext) != eSuccess)
        return nullptr;
    return session;
}

void DocumentContext::AttachExtender(IDocumentContextExtender* inExtender)
{
    // An extender also reaches the image and document handlers and every open copy session, so
    // dictionaries they write call it too. DetachExtender undoes each of these.
    mExtenders.insert(inExtender);
    mJPEGImageHandler.AddDocumentContextExtender(inExtender);
    mTIFFImageHandler.AddDocumentContextExtender(inExtender);
    mPDFDocumentHandler.AddDocumentContextExtender(inExtender);
    for (CopySession* session : mCopySessions)
        session->AddDocumentContextExtender(inExtender);
}

void DocumentContext::DetachExtender(IDocumentContextExtender* inExtender)
{
    mExtenders.erase(inExtender);
    mJPEGImageHandler.RemoveDocumentContextExtender(inExtender);
    mTIFFImageHandler.RemoveDocumentContextExtender(inExtender);
    mPDFDocumentHandler.RemoveDocumentContextExtender(inExtender);
    for (CopySession* session : mCopySessions)
        session->RemoveDocumentContextExtender(inExtender);
}

// Images

DocumentContext::ImageInformation& DocumentContext::CachedImage(const std::string& inImagePath, int inImageIndex)
{
    // Looking up a key creates its entry on first use, so every probed or measured image gets a
    // cache entry.
    return mImagesInformation[ImageKey(inImagePath, inImageIndex)];
}

DocumentContext::EImageKind DocumentContext::ImageKindOf(const std::string& inImagePath, int inImageIndex)
{
    ImageInformation& cached = CachedImage(inImagePath, inImageIndex);
    // A stored Unknown does not end the lookup, so a file of no known kind is opened and probed
    // again on each call.
    if (cached.mKind != eImageKindUnknown)
        return cached.mKind;

    InputFile file;
    if (file.OpenFile(inImagePath) != eSuccess)
        return eImageKindUnknown;
    Byte head[4] = {0, 0, 0, 0};
    // Past the read buffer: four bytes decide, and each page of a long TIFF file is probed.
    size_t count = file.GetInputStream()->GetSourceStream()->Read(head, sizeof(head));
    file.CloseFile();

    EImageKind kind = eImageKindUnknown;
    // PDF needs all four bytes to match, while JPEG checks only the first two, so a file of two or
    // three bytes can still count as JPEG. TIFF must match one of two four-byte patterns.
    if (count == 4 && head[0] == '%' && head[1] == 'P' && head[2] == 'D' && head[3] == 'F')
        kind = eImageKindPDF;
    else if (count >= 2 && head[0] == 0xFF && head[1] == 0xD8)
        kind = eImageKindJPEG;
    else if (count == 4 &&
             ((head[0] == 0x4D && head[1] == 0x4D && head[2] == 0x00 && (head[3] == 0x2A || head[3] == 0x2B)) ||
              (head[0] == 0x49 && head[1] == 0x49 && (head[2] == 0x2A || head[2] == 0x2B) && head[3] == 0x00)))
        kind = eImageKindTIFF;
    cached.mKind = kind;
    return kind;
}

std::pair<double, double> DocumentContext::MeasureImage(const std::string& inImagePath, int inImageIndex)
{
    {
        const ImageInformation& cached = CachedImage(inImagePath, inImageIndex);
        // Non-negative width and height mark a measured entry. Any earlier result, even 0 by 0, is
        // returned without reading the file.
        if (cached.mWidth >= 0 && cached.mHeight >= 0)
            return std::make_pair(cached.mWidth, cached.mHeight);
    }

    std::pair<double, double> size(0, 0);
    // A negative index is refused, but its 0 by 0 result is still cached.
    if (inImageIndex < 0) {
        TraceMessage("DocumentContext::MeasureImage, image index %d of %s is not valid", inImageIndex,
                     inImagePath.c_str());
    } else {
        switch (ImageKindOf(inImagePath, inImageIndex)) {
        case eImageKindPDF:
            size = MeasurePDFPage(inImagePath, inImageIndex);
            break;
        case eImageKindJPEG: {
            std::pair<bool, JPEGImageInformation> information = mJPEGImageHandler.ReadJPGInformation(inImagePath);
            if (information.first)
                size = JPEGImageHandler::DisplaySizeInPoints(information.second);
            break;
        }
        case eImageKindTIFF: {
            TIFFImageDimensions dimensions =
                mTIFFImageHandler.ReadImageDimensions(inImagePath, static_cast<unsigned int>(inImageIndex));
            if (dimensions.mWidth >= 0 && dimensions.mHeight >= 0)
                size = std::make_pair(dimensions.mWidth, dimensions.mHeight);
            break;
        }
        case eImageKindUnknown:
            break;
        }
    }
    // Cached even when nothing could be read, so that the file is not read again.
    ImageInformation& cached = CachedImage(inImagePath, inImageIndex);
    cached.mWidth = size.first;
    cached.mHeight = size.second;
    return size;
}

std::pair<double, double> DocumentContext::MeasurePDFPage(const std::string& inImagePath, int inImageIndex)
{
    InputFile file;
    if (file.OpenFile(inImagePath) != eSuccess)
        return std::make_pair(0.0, 0.0);
    PDFParser parser;
    if (parser.ParseDocument(file.GetInputStream()) != eSuccess ||
        static_cast<unsigned int>(inImageIndex) >= parser.GetPageCount()) {
        TraceMessage("DocumentContext::MeasureImage, page %d of %s cannot be read", inImageIndex, inImagePath.c_str());
        return std::make_pair(0.0, 0.0);
    }
    PDFPageInput page(&parser, parser.ParsePage(static_cast<uint32_t>(inImageIndex)));
    PDFRectangle box = page.GetMediaBox();
    // The size is the MediaBox width and height, so an inverted box gives negative values.
    return std::make_pair(box.UpperRightX - box.LowerLeftX, box.UpperRightY - box.LowerLeftY);
}

OpStatus DocumentContext::WriteImageFileAsFormXObject(const std::string& inImagePath, int inImageIndex,
                                                      ObjectIDType inFormObjectID)
{
    if (inImageIndex < 0) {
        TraceMessage("DocumentContext::WriteImageFileAsFormXObject, image index %d of %s is not valid", inImageIndex,
                     inImagePath.c_str());
        return eFailure;
    }
    switch (ImageKindOf(inImagePath, inImageIndex)) {
    case eImageKindJPEG:
        // Each handler writes the form under the given id, and a false result becomes eFailure.
        return mJPEGImageHandler.CreateFormXObjectFromJPGFile(inImagePath, inFormObjectID) ? eSuccess : eFailure;
    case eImageKindTIFF: {
        TIFFImageOptions options;
        options.mPageIndex = static_cast<unsigned int>(inImageIndex);
        return mTIFFImageHandler.CreateFormXObjectFromTIFFFile(inImagePath, inFormObjectID, options) ? eSuccess
                                                                                                     : eFailure;
    }
    case eImageKindPDF:
        return WritePDFPageAsFormXObject(inImagePath, inImageIndex, inFormObjectID);
    case eImageKindUnknown:
        break;
    }
    TraceMessage("DocumentContext::WriteImageFileAsFormXObject, %s is not an image file of a known kind",
                 inImagePath.c_str());
    return eFailure;
}

OpStatus DocumentContext::WritePDFPageAsFormXObject(const std::string& inImagePath, int inImageIndex,
                                                    ObjectIDType inFormObjectID)
{
    std::unique_ptr<CopySession> session = CreateCopySessionForFile(inImagePath);
    if (!session)
        return eFailure;
    PDFParser* parser = session->GetSourceParser();
    // Checked before the form is begun, so that nothing is left half written.
    if (static_cast<unsigned int>(inImageIndex) >= parser->GetPageCount()) {
        TraceMessage("PDFDocumentHandler::MergePDFPageToFormXObject, request object index %ld is larger than maximum "
                     "page for input document = %ld",
                     static_cast<long>(inImageIndex), static_cast<long>(parser->GetPageCount()) - 1);
        return eFailure;
    }
    PDFPageInput page(parser, parser->ParsePage(static_cast<uint32_t>(inImageIndex)));
    // The form's bounding box is the source page's MediaBox.
    std::unique_ptr<OutputFormXObject> form = StartFormXObject(page.GetMediaBox(), inFormObjectID);
    if (!form)
        return eFailure;
    OpStatus status = session->MergePDFPageToFormXObject(form.get(), static_cast<unsigned long>(inImageIndex));
    if (status != eSuccess) {
        TraceMessage("PDFDocumentHandler::MergePDFPageToFormXObject, failed to merge page %ld",
                     static_cast<long>(inImageIndex));
        // Nothing of a page merged in part is kept: the form, unfinished, is given up as it goes.
        return status;
    }
    return FinishFormXObject(form.get());
}

void DocumentContext::ForgetImageForm(const std::string& inImagePath, int inImageIndex, ObjectIDType inFormObjectID)
{
    auto found = mImageFormIDs.find(ImageKey(inImagePath, inImageIndex));
    // Only a mapping to this very form id is forgotten; a different id mapped to the same key is
    // kept.
    if (found == mImageFormIDs.end() || found->second != inFormObjectID)
        return;
    mImageFormIDs.erase(found);
    IndirectObjectsReferenceRegistry& registry = mObjectsContext->GetInDirectObjectsRegistry();
    // The id goes back to the registry only if its object was never written; a written form stays
    // in the file and only loses its mapping.
    if (inFormObjectID < registry.GetObjectsCount() && !registry.GetEntry(inFormObjectID).mIsWritten)
        registry.ReleaseObjectID(inFormObjectID);
}

ObjectIDType DocumentContext::ImageFormIDFor(const std::string& inImagePath, int inImageIndex, bool& outIsNew)
{
    ImageKey key(inImagePath, inImageIndex);
    auto found = mImageFormIDs.find(key);
    // outIsNew tells the caller the form must still be written; a repeated path and index reuse
    // the id reserved the first time.
    outIsNew = found == mImageFormIDs.end();
    if (!outIsNew)
        return found->second;
    ObjectIDType formID = mObjectsContext->GetInDirectObjectsRegistry().ReserveNewObjectID();
    mImageFormIDs.emplace(key, formID);
    return formID;
}

void DocumentContext::ResetForNewDocument()
{
    mTrailerValues.Reset();
    mPageTree.Clear();
    mJPEGImageHandler.Reset();
    mTIFFImageHandler.Reset();
    mPDFDocumentHandler.ClearDocumentContextExtenders();
    mUsedFontsRepository.Reset();
    mExtenders.clear();
    // Copy sessions are told to forget this context before the list is cleared, so none calls back
    // into it later.
    for (CopySession* session : mCopySessions)
        session->ForgetDocumentContext();
    mCopySessions.clear();
    mOutputFilePath.clear();
    mKeepFirstDocumentIDPart = false;
    mFirstDocumentIDPart.clear();
    mFormEndTasks.clear();
    mPageEndTasks.clear();
    mResourceWritingTasks.clear();
    // Form ids belong to one document; the sizes and kinds of image files serve them all.
    mImageFormIDs.clear();
}
