#pragma once

#include "pdf/objects/PDFByteStringObject.h"

// The hexadecimal digits as they stood in the file, every other byte removed (as readers drop
// them); not turned into bytes.
class PDFHexString : public PDFByteStringObject<PDFObject::ePDFObjectHexString> {
public:
    using PDFByteStringObject::PDFByteStringObject;
};
