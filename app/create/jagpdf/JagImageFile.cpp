#include "app/create/jagpdf/JagImageFile.h"

#include "app/ImageFiles.h"
#include "app/create/jagpdf/JagFailure.h"
#include "app/create/jagpdf/jagpdf.h"
#include "pdf/images/JPEGImageHandler.h"

#include <QFile>
#include <QtEndian>

#include <cmath>

namespace {

const int scPNGSignatureSize = 8;
const double scDefaultDPI = 72;
const double scCentimetresPerInch = 2.54;
// PNG gives pixels per metre.
const double scMetresPerInch = 0.0254;

// A resolution of 0, negative or not finite (a damaged header) is none.
double DotsPerInch(double inDensity, double inUnitsPerInch)
{
    double dpi = inDensity * inUnitsPerInch;
    return std::isfinite(dpi) && dpi > 0 ? dpi : scDefaultDPI;
}

} // namespace

JagImageFile JagImageFile::Read(const std::string& inPath, JPEGImageHandler& inJPEGHandler)
{
    JagImageFile image;
    image.path = inPath;
    // Only what the editors show is placed: a file whose header claims more pixels than any
    // reader could decode is refused, not embedded for readers to choke on.
    const QString path = QString::fromUtf8(inPath.c_str());
    QFile file;
    ImageFiles::Header header;
    QString reason;
    if (!ImageFiles::Open(file, path, reason) || !ImageFiles::Check(file, path, header, reason))
        throw JagFailure{JAG_ERR_IMAGE, reason.toStdString()};
    image.width = static_cast<unsigned int>(header.size.width());
    image.height = static_cast<unsigned int>(header.size.height());
    if (header.format == ImageFiles::Format::Png) {
        image.kind = eDecoded;
        file.seek(scPNGSignatureSize);
        ReadPNG(image, file);
        return image;
    }
    const std::pair<bool, JPEGImageInformation> information = inJPEGHandler.ReadJPGInformation(inPath);
    if (information.first)
        ReadJPEGResolution(image, information.second);
    image.gray = header.components == 1;
    if (information.first && ImageFiles::IsPortableJpeg(file, header)) {
        image.kind = eJPEG;
        image.jpeg = information.second;
    } else {
        image.kind = eDecoded;
    }
    return image;
}

void JagImageFile::ReadJPEGResolution(JagImageFile& ioImage, const JPEGImageInformation& inInformation)
{
    // The same precedence as the JPEG handler's own sizing: a JFIF block decides, then Exif,
    // then Photoshop's.
    double unitsPerInch = 0; // 0: the file gives no resolution
    double x = 0;
    double y = 0;
    if (inInformation.JFIFInformationExists) {
        x = inInformation.JFIFXDensity, y = inInformation.JFIFYDensity;
        unitsPerInch = inInformation.JFIFUnit == 1 ? 1 : inInformation.JFIFUnit == 2 ? scCentimetresPerInch : 0;
    } else if (inInformation.ExifInformationExists) {
        x = inInformation.ExifXDensity, y = inInformation.ExifYDensity;
        unitsPerInch = inInformation.ExifUnit == 1 ? 0 : inInformation.ExifUnit == 3 ? scCentimetresPerInch : 1;
    } else if (inInformation.PhotoshopInformationExists) {
        x = inInformation.PhotoshopXDensity, y = inInformation.PhotoshopYDensity;
        unitsPerInch = 1;
    }
    ioImage.dpiX = DotsPerInch(x, unitsPerInch);
    ioImage.dpiY = DotsPerInch(y, unitsPerInch);
}

void JagImageFile::ReadPNG(JagImageFile& ioImage, QFile& inFile)
{
    // ImageFiles walked the chunks of this open file already: each lies within it, and IHDR comes
    // first. The sizes are still looked at, in case another program changed the file since.
    for (;;) {
        const QByteArray head = inFile.read(8);
        if (head.size() != 8)
            break;
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4, 4);
        if (type == "IHDR" || type == "pHYs") {
            const QByteArray data = inFile.read(length);
            if (type == "IHDR" && data.size() >= 10) {
                const int colourType = static_cast<unsigned char>(data.at(9));
                ioImage.gray = colourType == 0 || colourType == 4;
            } else if (type == "pHYs" && data.size() >= 9 && data.at(8) == 1) { // unit 1: the metre
                ioImage.dpiX = DotsPerInch(qFromBigEndian<quint32>(data.constData()), scMetresPerInch);
                ioImage.dpiY = DotsPerInch(qFromBigEndian<quint32>(data.constData() + 4), scMetresPerInch);
            }
        } else if (type == "IDAT" || type == "IEND") { // pHYs must come before IDAT
            break;
        } else {
            inFile.seek(inFile.pos() + length);
        }
        inFile.seek(inFile.pos() + 4); // the chunk's CRC
    }
}
