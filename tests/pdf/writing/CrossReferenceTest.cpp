/*
 * Checks the cross-reference output of the objects context and its indirect-objects registry, both
 * the classic text table and the cross-reference stream. Most tests write objects through a
 * memory-backed context, record the byte position before each one, and compare the emitted table
 * with rows built by Row. Update tests first load a parsed table through LoadFromParsedFile, using
 * FakeTable as the lookup, and then rewrite or add objects so that only the new section appears.
 * Failure tests check that refused positions, generations or marks are logged, set the context's
 * failed flag, and leave no malformed row behind.
 */
#include "pdf/writing/IndirectObjectsReferenceRegistry.h"
#include "pdf/writing/ObjectsContext.h"

#include "pdf/writing/WriterTestSupport.h"
#include "pdf/support/ZlibData.h"
#include "pdf/support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using testsupport::Inflate;
using testsupport::LogCapture;
using WriterTestSupport::MemoryContext;

namespace {

// A parsed table: listed entries, every other id below the size in use at 1000 * id.
struct FakeTable {
    std::map<ObjectIDType, XrefEntry> listed;
    XrefEntry operator()(ObjectIDType inID) const
    {
        auto it = listed.find(inID);
        if (it != listed.end())
            return it->second;
        XrefEntry entry;
        entry.mType = eXrefEntryExisting;
        entry.mObjectPosition = static_cast<LongFilePositionType>(inID) * 1000;
        return entry;
    }
};

// Builds a parsed-table entry; for stream objects the position field carries the object's index in
// its object stream.
XrefEntry Entry(EXrefEntryType inType, LongFilePositionType inPosition, uint32_t inGeneration)
{
    XrefEntry entry;
    entry.mType = inType;
    entry.mObjectPosition = inPosition;
    entry.mGeneration = inGeneration;
    return entry;
}

// An update of a file whose table has inSize entries, inID listed as inEntry, rewriting inID.
void RewriteLoadedObject(ObjectsContext& inContext, ObjectIDType inSize, ObjectIDType inID, const XrefEntry& inEntry)
{
    FakeTable table;
    table.listed[inID] = inEntry;
    inContext.GetInDirectObjectsRegistry().LoadFromParsedFile(inSize, table);
    inContext.StartUpdatedIndirectObject(inID);
    inContext.EndIndirectObject();
}

void WriteSmallObject(ObjectsContext& inContext, ObjectIDType inID)
{
    inContext.StartIndirectObject(inID);
    inContext.WriteInteger(static_cast<long long>(inID));
    inContext.EndIndirectObject();
}

// Each row is 20 bytes: ten-digit position, space, five-digit generation, space, kind, CRLF; for
// example Row(0, 65535, 'f') gives "0000000000 65535 f\r\n".
std::string Row(LongFilePositionType inFirst, unsigned long inGeneration, char inKind)
{
    char row[32];
    std::snprintf(row, sizeof(row), "%010lld %05lu %c\r\n", inFirst, inGeneration, inKind);
    return row;
}

// A position writer that starts far into a file, to reach the limits of the table rows.
class FarTarget : public IByteWriterWithPosition {
public:
    explicit FarTarget(LongFilePositionType inStart) : mPosition(inStart) {}
    size_t WriteBytes(const Byte*, size_t inSize) override
    {
        mPosition += static_cast<LongFilePositionType>(inSize);
        return inSize;
    }
    LongFilePositionType TellPosition() override { return mPosition; }

private:
    LongFilePositionType mPosition;
};

TEST(CrossReference, NewFileTableIsOneSubsectionWithObjectZeroAsFreeHead)
{
    MemoryContext memory;
    ObjectsContext& context = memory.Context();
    std::map<ObjectIDType, LongFilePositionType> positions;
    // The memory output starts empty, so the first object sits at position 0 and the ids come out
    // as 1 to 5.
    for (int i = 0; i < 5; ++i) {
        LongFilePositionType position = memory.Position();
        ObjectIDType id = context.AllocateAndStartIndirectObject();
        positions[id] = position;
        context.WriteNull();
        context.EndIndirectObject();
    }
    LongFilePositionType xrefPosition = -1;
    ASSERT_EQ(context.WriteXrefTable(xrefPosition), eSuccess);

    // The subsection "0 6" covers the free head, object 0, plus the five written objects; its row
    // marks the end of the free list with generation 65535.
    std::string expected = "xref\r\n0 6\r\n" + Row(0, 65535, 'f');
    for (ObjectIDType id = 1; id <= 5; ++id)
        expected += Row(positions[id], 0, 'n');
    std::string file = memory.Bytes();
    EXPECT_EQ(xrefPosition, static_cast<LongFilePositionType>(file.find("xref")));
    EXPECT_EQ(file.substr(static_cast<size_t>(xrefPosition)), expected);
    EXPECT_EQ(positions[1], 0);
    // Confirms that the recorded position points at the object header itself, not at any separator
    // before it.
    EXPECT_EQ(file.compare(static_cast<size_t>(positions[3]), 8, "3 0 obj\r"), 0);
}

TEST(CrossReference, AnObjectReservedButNeverWrittenFailsTheTable)
{
    LogCapture log;
    MemoryContext memory;
    ObjectsContext& context = memory.Context();
    // Object 1 is written with an empty body at position 0, which is why its row below is Row(0,
    // 0, 'n').
    context.AllocateAndStartIndirectObject();
    context.EndIndirectObject();
    context.GetInDirectObjectsRegistry().ReserveNewObjectID(); // 2, never written
    WriteSmallObject(context, context.GetInDirectObjectsRegistry().ReserveNewObjectID());
    LongFilePositionType xrefPosition = 0;
    // The header "0 4" counts objects 0 to 3, but writing stops at the first unwritten id, so
    // object 3's row never appears even though it was written.
    EXPECT_EQ(context.WriteXrefTable(xrefPosition), eFailure);
    EXPECT_TRUE(log.Contains("ObjectsContext::WriteXrefTable, Unexpected Failure. Object of ID = 2 was not registered as "
                             "written. probably means it was not written"));
    // The rows before it are there; no row for 2 or after it.
    std::string table = memory.Bytes().substr(static_cast<size_t>(xrefPosition));
    EXPECT_EQ(table, "xref\r\n0 4\r\n" + Row(0, 65535, 'f') + Row(0, 0, 'n'));
    EXPECT_TRUE(context.HasFailed());
}

TEST(CrossReference, MarkingAnObjectTwiceOrOutOfRangeFails)
{
    LogCapture log;
    IndirectObjectsReferenceRegistry registry;
    ObjectIDType id = registry.ReserveNewObjectID();
    // A second mark of the same id is refused, and the position from the first mark is kept.
    EXPECT_EQ(registry.MarkObjectAsWritten(id, 15), eSuccess);
    EXPECT_EQ(registry.MarkObjectAsWritten(id, 90), eFailure);
    EXPECT_TRUE(log.Contains("IndirectObjectsReferenceRegistry::MarkObjectAsWritten, Object rewrite failure. The object 1 was "
                             "already marked as written at 15. New position is 90"));
    EXPECT_EQ(registry.GetEntry(id).mPosition, 15);

    // Only one id has been reserved, so 7 was never allocated.
    EXPECT_EQ(registry.MarkObjectAsWritten(7, 10), eFailure);
    EXPECT_TRUE(log.Contains("IndirectObjectsReferenceRegistry::MarkObjectAsWritten, Out of range failure. An Object ID is "
                             "marked as written, which was not allocated before. ID = 7"));
    // Object 0 heads the free list; marking it would put an in-use row first.
    EXPECT_EQ(registry.MarkObjectAsWritten(0, 10), eFailure);
    EXPECT_EQ(registry.MarkObjectAsUpdated(0, 10), eFailure);
    EXPECT_EQ(registry.MarkObjectAsUpdated(9, 10), eFailure);
    EXPECT_TRUE(log.Contains("IndirectObjectsReferenceRegistry::MarkObjectAsUpdated, Out of range failure. An Object ID is "
                             "marked for update,but there's no such object. ID = 9"));
    EXPECT_EQ(registry.GetEntry(0).mKind, eRegistryEntryFree);
    EXPECT_FALSE(registry.GetEntry(0).mIsWritten);
}

// Ten digits is the width of a table row's position field, so 9999999999 is the largest position
// that can be recorded.
TEST(CrossReference, PositionsThatDoNotFitTenDigitsAreRefused)
{
    LogCapture log;
    IndirectObjectsReferenceRegistry registry;
    ObjectIDType last = registry.ReserveNewObjectID();
    ObjectIDType tooFar = registry.ReserveNewObjectID();
    EXPECT_EQ(registry.MarkObjectAsWritten(last, 9999999999LL), eSuccess);
    EXPECT_EQ(registry.MarkObjectAsWritten(tooFar, 10000000000LL), eFailure);
    EXPECT_TRUE(log.Contains("IndirectObjectsReferenceRegistry::MarkObjectAsWritten, Write position out of bounds. Trying to "
                             "write an object at position that cannot be represented in Xref = 10000000000. probably means "
                             "file got too long"));
    // A refused mark leaves the entry unwritten, so a later table write stops at this id.
    EXPECT_FALSE(registry.GetEntry(tooFar).mIsWritten);

    // Through the objects context: the object past the limit makes the table fail, never a long row.
    FarTarget target(9999999990LL);
    ObjectsContext context;
    context.SetOutputStream(&target);
    ObjectIDType fits = context.AllocateAndStartIndirectObject(); // at 9999999990
    context.EndIndirectObject();
    context.AllocateAndStartIndirectObject(); // at 10000000009
    EXPECT_EQ(fits, 1u);
    EXPECT_TRUE(context.HasFailed());
    // The first object's position still fits and stays recorded, even though the context failed on
    // the second.
    EXPECT_EQ(context.GetInDirectObjectsRegistry().GetEntry(1).mPosition, 9999999990LL);
    LongFilePositionType xrefPosition = 0;
    EXPECT_EQ(context.WriteXrefTable(xrefPosition), eFailure);
}

TEST(CrossReference, UpdateWritesOnlyNewAndRewrittenObjectsWithTheirGenerations)
{
    MemoryContext memory;
    ObjectsContext& context = memory.Context();
    IndirectObjectsReferenceRegistry& registry = context.GetInDirectObjectsRegistry();
    FakeTable table;
    // Object 3 keeps generation 2, object 4 is free with generation 1, and object 5 lives in an
    // object stream at index 12.
    table.listed[3] = Entry(eXrefEntryExisting, 3000, 2);
    table.listed[4] = Entry(eXrefEntryDelete, 0, 1);
    table.listed[5] = Entry(eXrefEntryStreamObject, 12, 7);
    // Size 21 covers ids 0 to 20; every id not listed falls back to FakeTable's existing-object
    // default.
    ASSERT_EQ(registry.LoadFromParsedFile(21, std::function<XrefEntry(ObjectIDType)>(table)), eSuccess);
    ASSERT_EQ(registry.GetObjectsCount(), 21u);
    EXPECT_FALSE(registry.GetEntry(4).mIsWritten);
    EXPECT_EQ(registry.GetEntry(4).mKind, eRegistryEntryFree);
    EXPECT_EQ(registry.GetEntry(5).mPosition, 12);
    EXPECT_EQ(registry.GetEntry(5).mGeneration, 0u); // the index inside the object stream is no generation
    // Loaded entries are not part of this section, so they get no rows unless they are rewritten.
    EXPECT_FALSE(registry.GetEntry(5).mInThisSection);

    LongFilePositionType rewritten = memory.Position();
    // Rewriting keeps the loaded generation, so the header reads "3 2 obj" rather than using
    // generation 0.
    context.StartUpdatedIndirectObject(3);
    context.WriteIndirectObjectReference(3);
    context.EndIndirectObject();
    LongFilePositionType first = memory.Position();
    // New ids continue from the loaded size, so they start at 21.
    ObjectIDType id21 = context.AllocateAndStartIndirectObject();
    context.EndIndirectObject();
    LongFilePositionType second = memory.Position();
    ObjectIDType id22 = context.AllocateAndStartIndirectObject();
    context.EndIndirectObject();
    EXPECT_EQ(id21, 21u);
    EXPECT_EQ(id22, 22u);

    LongFilePositionType xrefPosition = 0;
    ASSERT_EQ(context.WriteXrefTable(xrefPosition), eSuccess);
    std::string file = memory.Bytes();
    EXPECT_EQ(file.substr(0, static_cast<size_t>(xrefPosition)),
              "3 2 obj\r\n3 2 R\r\nendobj\r\n21 0 obj\r\nendobj\r\n22 0 obj\r\nendobj\r\n");
    // Rows appear only for object 0, the rewritten 3 and the new 21 and 22, grouped into
    // contiguous subsections; the loaded free object 4 is not chained into the head row.
    EXPECT_EQ(file.substr(static_cast<size_t>(xrefPosition)),
              "xref\r\n0 1\r\n" + Row(0, 65535, 'f') + "3 1\r\n" + Row(rewritten, 2, 'n') + "21 2\r\n" +
                  Row(first, 0, 'n') + Row(second, 0, 'n'));
    EXPECT_FALSE(context.HasFailed());
}

TEST(CrossReference, NewObjectsPassOverTheNumbersTheFileNames)
{
    MemoryContext memory;
    ObjectsContext& context = memory.Context();
    IndirectObjectsReferenceRegistry& registry = context.GetInDirectObjectsRegistry();
    // 3 lies in the table; 20 and 22 past its end, 8000000 far beyond.
    ASSERT_EQ(registry.LoadFromParsedFile(20, FakeTable(), {3, 20, 22, 8000000}), eSuccess);
    EXPECT_EQ(registry.GetObjectsCount(), 20u);
    const ObjectIDType released = registry.ReserveNewObjectID();
    const LongFilePositionType first = memory.Position();
    const ObjectIDType id23 = context.AllocateAndStartIndirectObject();
    context.EndIndirectObject();
    const LongFilePositionType second = memory.Position();
    const ObjectIDType id24 = context.AllocateAndStartIndirectObject();
    context.EndIndirectObject();
    // Released after 23 and 24 exist, so 21 becomes a free row in this section.
    registry.ReleaseObjectID(released);
    EXPECT_EQ(released, 21u);
    EXPECT_EQ(id23, 23u);
    EXPECT_EQ(id24, 24u);
    // The trailer's Size; the numbers passed over get no row.
    EXPECT_EQ(registry.GetObjectsCount(), 25u);
    LongFilePositionType xrefPosition = 0;
    ASSERT_EQ(context.WriteXrefTable(xrefPosition), eSuccess);
    // The head row now points to 21 as the next free object, 21's row points back to 0, and the
    // skipped numbers 20 and 22 get no rows.
    EXPECT_EQ(memory.Bytes().substr(static_cast<size_t>(xrefPosition)),
              "xref\r\n0 1\r\n" + Row(21, 65535, 'f') + "21 1\r\n" + Row(0, 0, 'f') + "23 2\r\n" + Row(first, 0, 'n') +
                  Row(second, 0, 'n'));
}

TEST(CrossReference, RewritingAnObjectTheFileListsAsFreeFailsTheTable)
{
    LogCapture log;
    MemoryContext memory;
    ObjectsContext& context = memory.Context();
    // Object 2 is listed as deleted, so its rewrite is not registered as written and the table
    // stops at it.
    RewriteLoadedObject(context, 4, 2, Entry(eXrefEntryDelete, 0, 1));
    LongFilePositionType xrefPosition = 0;
    EXPECT_EQ(context.WriteXrefTable(xrefPosition), eFailure);
    EXPECT_TRUE(log.Contains("Object of ID = 2 was not registered as written"));
}

TEST(CrossReference, GenerationsAboveTheRowLimitAreRefused)
{
    LogCapture log;
    MemoryContext memory;
    ObjectsContext& context = memory.Context();
    // 70000 does not fit the five-digit generation field, whose largest value is 65535.
    RewriteLoadedObject(context, 3, 1, Entry(eXrefEntryExisting, 1000, 70000));
    EXPECT_TRUE(log.Contains("IndirectObjectsReferenceRegistry::MarkObjectAsUpdated, Generation out of bounds. The object 1 "
                             "has generation 70000, which cannot be represented in Xref"));
    EXPECT_TRUE(context.HasFailed());
    // The refused object stays outside this section, so the table below holds only the free head.
    EXPECT_FALSE(context.GetInDirectObjectsRegistry().GetEntry(1).mInThisSection);
    // The table holds no row with six digits of generation.
    LongFilePositionType xrefPosition = 0;
    // The result is not checked; the test only needs the bytes written after xrefPosition.
    context.WriteXrefTable(xrefPosition);
    EXPECT_EQ(memory.Bytes().substr(static_cast<size_t>(xrefPosition)), "xref\r\n0 1\r\n" + Row(0, 65535, 'f'));
}

TEST(CrossReference, LoadingNeedsAFreshRegistryAndATableOfTwoEntries)
{
    LogCapture log;
    FakeTable table;
    IndirectObjectsReferenceRegistry registry;
    // A size of 1 is accepted, leaving only object 0 in the registry.
    EXPECT_EQ(registry.LoadFromParsedFile(1, table), eSuccess);
    EXPECT_EQ(registry.GetObjectsCount(), 1u);
    registry.ReserveNewObjectID();
    // Loading into a registry that has already handed out an id is refused and leaves the count at
    // 2.
    EXPECT_EQ(registry.LoadFromParsedFile(5, table), eFailure);
    EXPECT_EQ(registry.GetObjectsCount(), 2u);
    registry.Reset();
    EXPECT_EQ(registry.LoadFromParsedFile(5, table), eSuccess);
    EXPECT_EQ(registry.GetObjectsCount(), 5u);
    // After Reset and a load of size 5, the next new id equals the loaded size.
    EXPECT_EQ(registry.ReserveNewObjectID(), 5u);
    EXPECT_EQ(registry.GetEntry(0).mGeneration, 65535u);
}

TEST(CrossReference, CrossReferenceStreamRecordsAreThirteenBytesEach)
{
    MemoryContext memory;
    ObjectsContext& context = memory.Context();
    // Compression is turned off so that the stream body can be compared byte for byte.
    context.SetCompressStreams(false);
    FakeTable table;
    table.listed[2] = Entry(eXrefEntryExisting, 2000, 3);
    // The parsed table gives object 2 generation 3 at position 2000; the update rewrites it at its
    // current output position instead.
    context.GetInDirectObjectsRegistry().LoadFromParsedFile(6, table);
    LongFilePositionType rewritten = memory.Position();
    context.StartUpdatedIndirectObject(2);
    context.EndIndirectObject();
    LongFilePositionType streamPosition = memory.Position();
    ObjectIDType streamID = context.AllocateAndStartIndirectObject();
    ASSERT_EQ(streamID, 6u);
    DictionaryContext* dictionary = context.StartDictionary();
    dictionary->WriteKey("Type");
    // The caller writes /Type and /Size itself; WriteXrefStream adds /Index, /W and /Length and
    // then the records.
    context.GetValueWriter().WriteNameValue("XRef", eTokenSeparatorEndLine);
    dictionary->WriteKey("Size");
    dictionary->WriteIntegerValue(7);
    ASSERT_EQ(context.WriteXrefStream(dictionary), eSuccess);

    std::string records;
    records += std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xFF", 13);
    // Each record follows /W [ 1 8 4 ]: a type byte, an 8-byte big-endian position and a 4-byte
    // generation. Only the low position byte is filled, so this holds only while positions stay
    // below 128.
    records += std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8) + static_cast<char>(rewritten) +
               std::string("\x00\x00\x00\x03", 4);
    records += std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8) + static_cast<char>(streamPosition) +
               std::string("\x00\x00\x00\x00", 4);
    ASSERT_LT(streamPosition, 128);
    // /Index lists object 0, the rewritten object 2 and the stream object 6 itself, so there are
    // three records, and 3 * 13 gives /Length 39.
    std::string expected = "6 0 obj\r\n<<\r\n\t/Type /XRef\r\n\t/Size 7\r\n\t/Index [ 0 1 2 1 6 1 ]\r\n\t/W [ 1 8 4 ]\r\n"
                           "\t/Length 39\r\n>>\r\nstream\r\n" +
                           records + "\r\nendstream\r\nendobj\r\n";
    EXPECT_EQ(memory.Bytes().substr(static_cast<size_t>(streamPosition)), expected);
}

TEST(CrossReference, CompressedCrossReferenceStreamInflatesToTheRecords)
{
    MemoryContext memory;
    ObjectsContext& context = memory.Context();
    // Ids 1 to 300 are written, and the stream object becomes id 301, so /Index covers 0 to 301 as
    // one run of 302 records.
    for (int i = 0; i < 300; ++i)
        WriteSmallObject(context, context.GetInDirectObjectsRegistry().ReserveNewObjectID());
    context.AllocateAndStartIndirectObject();
    DictionaryContext* dictionary = context.StartDictionary();
    ASSERT_EQ(context.WriteXrefStream(dictionary), eSuccess);

    std::string file = memory.Bytes();
    size_t start = file.find("stream\r\n") + 8;
    size_t end = file.rfind("\r\nendstream");
    EXPECT_NE(file.find("\t/Index [ 0 302 ]\r\n\t/W [ 1 8 4 ]\r\n\t/Filter /FlateDecode\r\n\t/Length "), std::string::npos);
    std::string records;
    // The inflated body must be exactly 302 * 13 bytes.
    ASSERT_TRUE(Inflate(file.substr(start, end - start), 302 * 13, records));
    const IndirectObjectsReferenceRegistry& registry = context.GetInDirectObjectsRegistry();
    // Id 301 is included because the stream object is registered at its start position before the
    // records are built.
    for (ObjectIDType id = 1; id < 302; ++id) {
        const unsigned char* record = reinterpret_cast<const unsigned char*>(records.data()) + id * 13;
        ASSERT_EQ(record[0], 1);
        long long position = 0;
        for (int i = 1; i <= 8; ++i)
            position = (position << 8) | record[i];
        EXPECT_EQ(position, registry.GetEntry(id).mPosition);
    }
}

} // namespace
