#pragma once
// The object numbers that a parsed file names in indirect references ("12 0 R"): in the objects
// its table lists, in its trailers and cross-reference streams, and in the objects that its
// object streams hold. An incremental update gives its new objects numbers that none of them
// names: a reference to an object the file lacks would otherwise come to name one of them (a
// Kids entry a page, a font a form). References are read with the parser's token reader and
// reference rule (numbers beyond 32 bits, which the parser takes for none, name their low 32
// bits, as mupdf reads them). The file is read once, in segments that begin at every object the
// table lists, at every trailer and cross-reference stream and at the first byte, each from a
// fresh lexer state: an unclosed string, a comment or binary data hides nothing in the objects
// after it. A stream's data is passed over where its dictionary writes its Length and the end
// keyword follows that many bytes, never past the next segment; other data is read as tokens,
// where a false reference only costs a number. What follows an object's "endobj", up to the next
// segment, is no object a reader reads and is passed over. Each object stream is decoded once and
// read the same way, in segments at its objects, with the data the parser keeps. The scan moves
// the parser's source.

#include "pdf/parsing/XrefTable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class PDFParser;

class ObjectReferenceScanner {
public:
    // Object streams are decoded up to this many bytes altogether.
    static constexpr size_t kMaxDecodedBytes = 256 * 1024 * 1024;

    // Into outNumbers, ascending and each once, the numbers from inFrom up to XrefTable::kMaxSize
    // (exclusive) that the file names; numbers beyond are none a new object may take. False when
    // the object streams decode to more than kMaxDecodedBytes, after a trace-log line: what they
    // name beyond is unknown.
    static bool NamedObjectNumbers(PDFParser& inParser, uint32_t inFrom, std::vector<uint32_t>& outNumbers);
};
