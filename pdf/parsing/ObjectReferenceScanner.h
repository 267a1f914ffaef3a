#pragma once
// The object numbers that a parsed file names in indirect references ("12 0 R") wherever they
// stand: in the objects of its body (listed by its table or not), in its trailers and
// cross-reference streams, and in the objects that its object streams hold. An incremental
// update gives its new objects numbers that none of them names: a reference to an object the
// file lacks would otherwise come to name one of them (a Kids entry a page, a font a form).
// References are read with the parser's own token reader and reference rule. The file is read
// once, in segments that begin at every object its table lists, at every cross-reference section
// and at its start, each read from a fresh lexer state: an unclosed string, a comment or binary
// data hides nothing beyond the object it stands in. A stream's data is passed over where its
// Length is written in its dictionary and the end keyword follows it; other data is read as
// tokens, so a false reference in it only costs a number. Each object stream is decoded once and
// read the same way, in segments at its objects, sharing the data the parser keeps. The scan
// moves the parser's source.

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
