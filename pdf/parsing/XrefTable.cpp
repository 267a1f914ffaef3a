/*
 * Stores cross-reference entries by object id in pages of kPageSize entries, allocating a page
 * only when an id in it is written, so sparse ids stay cheap. Get reads without allocating and
 * gives a shared undefined entry for ids on no page. Slot, Set and ListInSection allocate and
 * raise mSize to one past the highest id written. FillUndefinedFrom merges an older table beneath
 * this one.
 */
#include "pdf/parsing/XrefTable.h"

void XrefTable::Reset()
{
    mPages.clear();
    mSize = 0;
}

void XrefTable::EnsureSize(uint32_t inSize)
{
    if (inSize > mSize)
        mSize = inSize;
}

const XrefEntry& XrefTable::Get(uint32_t inObjectID) const
{
    static const XrefEntry sUndefined;
    uint32_t page = inObjectID >> kPageBits;
    if (page >= mPages.size() || !mPages[page])
        return sUndefined;
    return mPages[page][inObjectID & (kPageSize - 1)];
}

XrefEntry* XrefTable::Slot(uint32_t inObjectID)
{
    // Ids at or above kMaxSize get no slot: Set drops them and ListInSection reports them as
    // listed.
    if (inObjectID >= kMaxSize)
        return nullptr;
    uint32_t page = inObjectID >> kPageBits;
    if (page >= mPages.size())
        mPages.resize(page + 1);
    if (!mPages[page])
        mPages[page].reset(new XrefEntry[kPageSize]);
    EnsureSize(inObjectID + 1);
    return &mPages[page][inObjectID & (kPageSize - 1)];
}

void XrefTable::Set(uint32_t inObjectID, const XrefEntry& inEntry)
{
    if (XrefEntry* slot = Slot(inObjectID))
        *slot = inEntry;
}

bool XrefTable::ListInSection(uint32_t inObjectID, const XrefEntry& inEntry)
{
    XrefEntry* slot = Slot(inObjectID);
    if (!slot)
        return true;
    // Readers take an id's first entry in use, so a free one does not hide it: hybrid files mark
    // the objects of their object streams free in the table.
    const EXrefEntryType listed = slot->mType;
    // An entry in use stays, and so does a free one when the new entry is free too; a free entry
    // gives way to one in use.
    if (listed != eXrefEntryUndefined && (listed != eXrefEntryDelete || inEntry.mType == eXrefEntryDelete))
        return false;
    *slot = inEntry;
    return true;
}

void XrefTable::FillUndefinedFrom(const XrefTable& inOlder)
{
    for (size_t page = 0; page < inOlder.mPages.size(); ++page) {
        if (!inOlder.mPages[page])
            continue;
        for (uint32_t i = 0; i < kPageSize; ++i) {
            const XrefEntry& older = inOlder.mPages[page][i];
            if (older.mType == eXrefEntryUndefined)
                continue;
            uint32_t id = static_cast<uint32_t>(page << kPageBits) + i;
            // This table's own entries win; only ids it left undefined take the older entry.
            if (Get(id).mType == eXrefEntryUndefined)
                Set(id, older);
        }
    }
    // mSize takes the older table's size even when its highest ids were undefined.
    EnsureSize(inOlder.mSize);
}
