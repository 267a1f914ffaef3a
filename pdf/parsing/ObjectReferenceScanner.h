#pragma once
// The highest object number that a parsed file names in an indirect reference ("12 0 R"), wherever
// it stands: in the objects of its body (listed by its table or not), in its trailers, and in the
// objects that its object streams hold. An incremental update numbers its new objects past it: a
// reference to an object the file lacks would otherwise come to name one of them (a Kids entry a
// page, a font a form). The bytes are read as tokens, not parsed, and each once: comments and
// strings hold no reference, and the data of a stream is passed over by its Length, or up to
// "endstream" where that is wrong, as the parser reads it. Each object stream the table lists is
// decoded once. The scan moves the parser's source; objects it cannot read are passed over.

#include "pdf/parsing/XrefTable.h"

#include <cstddef>
#include <cstdint>

class PDFParser;

class ObjectReferenceScanner {
public:
    // Larger numbers are not counted. No PDF file may number an object beyond 8,388,607 (the
    // limit the format sets), so no reader resolves such a reference: mupdf stops there, and so
    // does our parser's table. Counting one would move the update's numbers, and the Size that
    // readers allocate by, past anything a file may hold.
    static constexpr uint32_t kMaxCountedNumber = XrefTable::kMaxSize - 1;
    // Object streams are decoded up to this many bytes altogether; what lies beyond is not read.
    static constexpr size_t kMaxDecodedBytes = 256 * 1024 * 1024;

    // 0 when the file names no object.
    static uint32_t HighestNamedObjectNumber(PDFParser& inParser);
};
