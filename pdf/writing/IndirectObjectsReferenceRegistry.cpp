/*
 * Keeps one cross-reference row per object id for a PDF being written. mEntries holds the rows in
 * id order, with row 0 as the free-list head, and ids listed in mNamed are stepped over when
 * reserving, so they get no row. IndexOf maps an id to its row by subtracting the passed-over ids
 * below it, and every getter and marker goes through it. LoadFromParsedFile must run on a freshly
 * reset registry before any id is reserved, so that loaded rows line up with their ids. The mark
 * and release calls flag rows as part of this section, and GetSectionRuns and GetNextFreeInSection
 * read those flags to lay the section out.
 */
#include "pdf/writing/IndirectObjectsReferenceRegistry.h"

#include "pdf/io/DiagnosticLog.h"

#include <algorithm>

namespace {

// A table row has ten digits for the position; a file that grew past them cannot be indexed.
bool IsRowPosition(const char* inCaller, LongFilePositionType inPosition)
{
    if (inPosition >= 0 && inPosition <= IndirectObjectsReferenceRegistry::kMaxRowPosition)
        return true;
    TraceMessage("%s, Write position out of bounds. Trying to write an object at position that cannot be represented in Xref "
                 "= %lld. probably means file got too long",
                 inCaller, inPosition);
    return false;
}

} // namespace

IndirectObjectsReferenceRegistry::IndirectObjectsReferenceRegistry()
{
    Reset();
}

void IndirectObjectsReferenceRegistry::Reset()
{
    mEntries.clear();
    mNamed.clear();
    mNamedPassed = 0;
    RegistryEntry head;
    head.mKind = eRegistryEntryFree;
    // The head row is free and carries kMaxRowGeneration, the largest generation a row can hold,
    // as PDF expects of object 0.
    head.mGeneration = kMaxRowGeneration;
    mEntries.push_back(head);
}

ObjectIDType IndirectObjectsReferenceRegistry::ReserveNewObjectID()
{
    ObjectIDType id = GetObjectsCount();
    // Named ids equal to the candidate are consumed in order, so a run of consecutive named ids is
    // skipped at once. For example, with mNamed {5,6} a candidate of 5 becomes 7 and mNamedPassed
    // grows by 2. The row pushed below stands for the returned id only.
    while (mNamedPassed < mNamed.size() && mNamed[mNamedPassed] == id) {
        ++mNamedPassed;
        ++id;
    }
    mEntries.push_back(RegistryEntry());
    return id;
}

bool IndirectObjectsReferenceRegistry::IndexOf(ObjectIDType inObjectID, size_t& outIndex) const
{
    size_t passed = 0;
    // Ids below the first named id map straight to their index. Otherwise lower_bound over the
    // passed ids, with the id clamped to uint32, both detects a passed-over id and counts those
    // below it. With passed {5,6}, id 5 returns false and id 7 gives index 7-2 = 5.
    if (mNamedPassed > 0 && inObjectID >= mNamed.front()) {
        auto named = std::lower_bound(mNamed.begin(), mNamed.begin() + static_cast<std::ptrdiff_t>(mNamedPassed),
                                      static_cast<uint32_t>(std::min<ObjectIDType>(inObjectID, UINT32_MAX)));
        if (named != mNamed.begin() + static_cast<std::ptrdiff_t>(mNamedPassed) && *named == inObjectID)
            return false;
        passed = static_cast<size_t>(named - mNamed.begin());
    }
    outIndex = static_cast<size_t>(inObjectID) - passed;
    // Ids past the last reserved row also return false.
    return outIndex < mEntries.size();
}

const RegistryEntry& IndirectObjectsReferenceRegistry::GetEntry(ObjectIDType inObjectID) const
{
    // Passed-over and unknown ids read as a free row outside this section, so callers that scan
    // ids skip them.
    static const RegistryEntry scPassedOver = [] {
        RegistryEntry entry;
        entry.mInThisSection = false;
        entry.mKind = eRegistryEntryFree;
        return entry;
    }();
    size_t index = 0;
    return IndexOf(inObjectID, index) ? mEntries[index] : scPassedOver;
}

OpStatus IndirectObjectsReferenceRegistry::MarkObjectAsWritten(ObjectIDType inObjectID, LongFilePositionType inPosition)
{
    // Object 0 is the head of the free list and never written.
    size_t index = 0;
    if (inObjectID == 0 || !IndexOf(inObjectID, index)) {
        TraceMessage("IndirectObjectsReferenceRegistry::MarkObjectAsWritten, Out of range failure. An Object ID is marked as "
                     "written, which was not allocated before. ID = %ld",
                     static_cast<long>(inObjectID));
        return eFailure;
    }
    RegistryEntry& entry = mEntries[index];
    // A row is written only once, and a rewrite keeps the first position. ReleaseObjectID clears
    // the flag so the id can be written again.
    if (entry.mIsWritten) {
        TraceMessage("IndirectObjectsReferenceRegistry::MarkObjectAsWritten, Object rewrite failure. The object %ld was already "
                     "marked as written at %lld. New position is %lld",
                     static_cast<long>(inObjectID), entry.mPosition, inPosition);
        return eFailure;
    }
    if (!IsRowPosition("IndirectObjectsReferenceRegistry::MarkObjectAsWritten", inPosition))
        return eFailure;
    entry.mInThisSection = true;
    entry.mPosition = inPosition;
    entry.mIsWritten = true;
    return eSuccess;
}

// Unlike MarkObjectAsWritten, the row may already hold a position, such as one loaded from a
// parsed file. The new position replaces it, the row becomes in use, and mIsWritten is left as it
// is.
OpStatus IndirectObjectsReferenceRegistry::MarkObjectAsUpdated(ObjectIDType inObjectID, LongFilePositionType inPosition)
{
    size_t index = 0;
    if (inObjectID == 0 || !IndexOf(inObjectID, index)) {
        TraceMessage("IndirectObjectsReferenceRegistry::MarkObjectAsUpdated, Out of range failure. An Object ID is marked for "
                     "update,but there's no such object. ID = %ld",
                     static_cast<long>(inObjectID));
        return eFailure;
    }
    if (!IsRowPosition("IndirectObjectsReferenceRegistry::MarkObjectAsUpdated", inPosition))
        return eFailure;
    RegistryEntry& entry = mEntries[index];
    // Loaded rows keep the generation read from the parsed table, which may be larger than a row
    // can hold.
    if (entry.mGeneration > kMaxRowGeneration) {
        TraceMessage("IndirectObjectsReferenceRegistry::MarkObjectAsUpdated, Generation out of bounds. The object %ld has "
                     "generation %lu, which cannot be represented in Xref",
                     static_cast<long>(inObjectID), entry.mGeneration);
        return eFailure;
    }
    entry.mInThisSection = true;
    entry.mPosition = inPosition;
    entry.mKind = eRegistryEntryInUse;
    return eSuccess;
}

void IndirectObjectsReferenceRegistry::ReleaseObjectID(ObjectIDType inObjectID)
{
    size_t index = 0;
    if (inObjectID == 0 || !IndexOf(inObjectID, index))
        return;
    // Unknown ids are ignored. The row stays in the section as a free entry at position 0 and
    // keeps its generation.
    RegistryEntry& entry = mEntries[index];
    entry.mIsWritten = false;
    entry.mInThisSection = true;
    entry.mPosition = 0;
    entry.mKind = eRegistryEntryFree;
}

void IndirectObjectsReferenceRegistry::RestoreEntry(ObjectIDType inObjectID, const RegistryEntry& inEntry)
{
    size_t index = 0;
    // Id 0 and passed-over ids are left alone, so the free-list head can't be replaced.
    if (inObjectID != 0 && IndexOf(inObjectID, index))
        mEntries[index] = inEntry;
}

OpStatus IndirectObjectsReferenceRegistry::LoadFromParsedFile(ObjectIDType inXrefSize, const XrefEntryAccessor& inEntryAt,
                                                              std::vector<uint32_t> inNamed)
{
    // Only ids past the table are ever handed out.
    inNamed.erase(inNamed.begin(), std::lower_bound(inNamed.begin(), inNamed.end(),
                                                    static_cast<uint32_t>(std::min<ObjectIDType>(
                                                        std::max<ObjectIDType>(inXrefSize, 1), UINT32_MAX))));
    // For example, inXrefSize 10 with named {3,12,15} keeps {12,15}. A table of at most one row
    // holds nothing beyond the head, so with no named ids left the call changes nothing, even on a
    // used registry.
    if (inXrefSize < 2 && inNamed.empty())
        return eSuccess;
    // Loaded entries are indexed by their ids: anything reserved before would shift them.
    if (mEntries.size() != 1) {
        TraceMessage("IndirectObjectsReferenceRegistry::LoadFromParsedFile, the registry already holds %ld objects, cannot load "
                     "an existing file's table",
                     static_cast<long>(mEntries.size()));
        return eFailure;
    }
    mEntries.reserve(inXrefSize);
    for (ObjectIDType id = 1; id < inXrefSize; ++id) {
        XrefEntry source = inEntryAt(id);
        RegistryEntry entry;
        // Loaded rows stay outside this section until they are marked or released.
        entry.mInThisSection = false;
        switch (source.mType) {
        case eXrefEntryDelete:
            entry.mIsWritten = false;
            entry.mKind = eRegistryEntryFree;
            entry.mPosition = 0;
            entry.mGeneration = source.mGeneration;
            break;
        case eXrefEntryStreamObject:
            // The generation field of such an entry is the index inside the object stream.
            entry.mIsWritten = true;
            entry.mKind = eRegistryEntryInUse;
            entry.mPosition = source.mObjectPosition;
            entry.mGeneration = 0;
            break;
        case eXrefEntryExisting:
        // Undefined rows are taken as in use at their recorded position.
        case eXrefEntryUndefined:
            entry.mIsWritten = true;
            entry.mKind = eRegistryEntryInUse;
            entry.mPosition = source.mObjectPosition;
            entry.mGeneration = source.mGeneration;
            break;
        }
        mEntries.push_back(entry);
    }
    // mNamedPassed is still 0 here, since reserving always adds a row and the size check above
    // allowed only the head.
    mNamed = std::move(inNamed);
    return eSuccess;
}

unsigned long IndirectObjectsReferenceRegistry::GetGeneration(ObjectIDType inObjectID) const
{
    size_t index = 0;
    // Passed-over and unknown ids report generation 0.
    return IndexOf(inObjectID, index) ? mEntries[index].mGeneration : 0;
}

std::vector<IndirectObjectsReferenceRegistry::SectionRun> IndirectObjectsReferenceRegistry::GetSectionRuns() const
{
    // Ids passed over are outside every section: they end a run.
    std::vector<SectionRun> runs;
    size_t named = 0;
    ObjectIDType id = 0;
    // id walks alongside index and first jumps over each passed id. With passed {3}, index 3
    // stands for id 4, so in-section ids 2 and 4 give the runs (2,1) and (4,1), not one run.
    for (size_t index = 0; index < mEntries.size(); ++index, ++id) {
        for (; named < mNamedPassed && mNamed[named] == id; ++named)
            ++id;
        if (!mEntries[index].mInThisSection)
            continue;
        if (!runs.empty() && runs.back().first + runs.back().second == id)
            ++runs.back().second;
        else
            runs.push_back(SectionRun(id, 1));
    }
    return runs;
}

ObjectIDType IndirectObjectsReferenceRegistry::GetNextFreeInSection(ObjectIDType inObjectID) const
{
    // GetEntry resolves passed-over ids to a row outside the section, so they are never returned.
    // The result is 0 when no later free row exists, since id 0 can't otherwise be a result.
    for (ObjectIDType id = inObjectID + 1; id < GetObjectsCount(); ++id) {
        const RegistryEntry& entry = GetEntry(id);
        if (entry.mInThisSection && entry.mKind == eRegistryEntryFree)
            return id;
    }
    return 0;
}
