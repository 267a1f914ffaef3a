#pragma once
// What the layer knows of an image file once it is loaded: how it goes into the document, its
// size in pixels and its resolution, from its headers; only files that pass ImageFiles are
// loaded. A JPEG that every reader decodes (ImageFiles::IsPortableJpeg, which decodes it once)
// goes in as its own bytes; a PNG, and a JPEG that not every reader decodes as the editors show
// it (12 bits a sample, arithmetic coding, stray bytes, damaged data, a file cut short, CMYK
// without Adobe's block ...), go in as the pixels that
// the editors show, decoded when the image is written. A JPEG's resolution comes from the
// document's JPEG handler (which caches it per path); a PNG's from its pHYs chunk. A resolution
// the file does not give, or gives as 0, is 72 dots per inch.

#include "pdf/images/JPEGImageInformation.h"

#include <string>

class JPEGImageHandler;
class QFile;

class JagImageFile {
public:
    enum Kind { eJPEG, eDecoded };

    // Throws JagFailure (JAG_ERR_IMAGE) for a file that ImageFiles refuses, with its reason.
    static JagImageFile Read(const std::string& inPath, JPEGImageHandler& inJPEGHandler);

    Kind kind = eJPEG;
    std::string path;
    unsigned int width = 0;
    unsigned int height = 0;
    double dpiX = 72;
    double dpiY = 72;
    bool gray = false;         // placed in DeviceGray: one component, or a gray PNG colour type
    JPEGImageInformation jpeg; // of a JPEG that goes in as its own bytes

private:
    // The resolution the JPEG's header gives, when the handler reads it.
    static void ReadJPEGResolution(JagImageFile& ioImage, const JPEGImageInformation& inInformation);
    static void ReadPNG(JagImageFile& ioImage, QFile& inFile);
};
