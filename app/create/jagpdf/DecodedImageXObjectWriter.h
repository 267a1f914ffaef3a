#pragma once
// Writes an image file as an image XObject of the pixels that the editors show: decoded through
// ImageFiles, transparency flattened onto white (what the page under it shows), 8 bits per
// component, DeviceGray or DeviceRGB, Flate-compressed when the objects context compresses
// streams. For PNG files, and for JPEG files whose own bytes not every reader decodes.

#include "pdf/objects/ObjectIDType.h"
#include "pdf/writing/ImageXObject.h"

#include <string>

class ObjectsContext;

class DecodedImageXObjectWriter {
public:
    // Writes the image under inImageObjectID. Throws JagFailure (JAG_ERR_IMAGE, naming the file)
    // before writing anything when the file cannot be decoded or its size is no longer inWidth x
    // inHeight (the size it was laid out with); JAG_ERR_IO when the stream could not be written;
    // std::bad_alloc when the pixels cannot be held.
    static ImageXObject Write(ObjectsContext& inObjectsContext, const std::string& inPath,
                              ObjectIDType inImageObjectID, unsigned int inWidth, unsigned int inHeight,
                              bool inGray);
};
