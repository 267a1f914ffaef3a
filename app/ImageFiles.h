#pragma once
// The user's images as every part of the program reads them: JPEG or PNG files only, known by
// their first bytes, never by a name's extension or by asking Qt's image plugins (which would
// pick a reader by content among whatever plugins are installed: an icon holding a huge PNG, a
// compressed SVG inflated whole just to learn its size). What decoding costs must fit the bound
// before anything is decoded: a few kilobytes whose header claims 65,500 x 65,500 pixels would
// otherwise be decoded in full, 17 GB of memory. The bound is the one the library keeps for a
// decoded TIFF page, 1 GiB, counted in the pixel format Qt decodes to and at least four bytes a
// pixel, the form in which images are painted and shown; a JPEG in several scans (progressive, or
// one component a scan) also makes the decoder hold every coefficient of the image, two bytes a
// sample of each component at its own sampling, and that counts as well. A JPEG of more scans than
// the library's own decoder takes is refused too: each scan is a pass over the whole image.
// The size comes from that format's own header (the JPEG frame header, the PNG IHDR chunk); the
// JPEG is walked segment by segment as a decoder walks it, entropy-coded data skipped by looking
// for the next marker, up to its first scan or, when it has several, to its end; the PNG chunk by
// chunk to IEND. A segment or chunk that claims more bytes than the file holds is damage: a
// decoder would allocate what it claims. Decoding names the format, so no other reader takes
// over. A reason names the image, as part of a sentence ("the image ... is not a JPEG or PNG
// image"). Writing encodes the whole file first and hands it to StagedOutput, the one writer of
// outputs. Any thread.

#include <QImage>
#include <QSize>
#include <QString>

class QFile;
class QIODevice;

namespace ImageFiles {

constexpr qint64 kMaxDecodedBytes = qint64(1) << 30;

enum class Format { Jpeg, Png };
// TooLarge: decoding would cost more than the bounds allow, in memory or in scans.
enum class Outcome { Read, Unreadable, NotJpegOrPng, TooLarge };

struct Header {
    Format format = Format::Jpeg;
    QSize size;
    // Of a JPEG: the marker of its frame header (0xC0 to 0xCF), its sample precision in bits and
    // its number of components.
    int frameMarker = 0;
    int precision = 0;
    int components = 0;
};

// Opens the image file at `path` for reading: only a regular file (or a link to one) is opened
// (RegularFiles), so a named pipe, folder or device is refused with the reason, never waited on.
bool Open(QFile& file, const QString& path, QString& reason, Outcome* outcome = nullptr);

// Whether the image may be decoded: a JPEG or PNG whose decoding fits the bounds. Reads the
// headers, from the device's start; `name` is how the reason names the image.
bool Check(QIODevice& device, const QString& name, Header& header, QString& reason, Outcome* outcome = nullptr);
bool Check(const QString& path, Header& header, QString& reason, Outcome* outcome = nullptr);

// The pixel size of an image that passes Check; invalid for any other.
QSize HeaderSize(const QString& path);

// The decoded image, or a null image with the reason (and the outcome, when asked for).
QImage Read(QIODevice& device, const QString& name, QString& reason, Outcome* outcome = nullptr);
QImage Read(const QString& path, QString& reason, Outcome* outcome = nullptr);
// The same for a device that passed Check, with the header Check gave.
QImage Decode(QIODevice& device, const QString& name, const Header& header, QString& reason,
              Outcome* outcome = nullptr);

// The image as it shows on a white page: what is transparent in it is white. Null when memory
// for the copy cannot be had.
QImage OnWhite(const QImage& image);

// Whether every reader decodes the JPEG's own bytes as the editors show them, so that they may be
// passed on as they are: an 8-bit Huffman baseline, extended or progressive JPEG of 1, 3 or 4
// components (the header Check gave for the device; 4 only under Adobe's colour block) that
// decodes whole, to its end-of-image marker, without the decoder meeting any damage on the way.
// Decodes the whole image, from the device's start. False for anything else.
bool IsPortableJpeg(QIODevice& device, const Header& header);

// Writes the image as the file at `path`, in the format given (Qt's name, as "PNG" or "JPG") at
// the quality given (-1: the format's default); a file there is replaced only by a complete one.
// False with `reason`, naming the file and why (WriteFailureReason, or an image that cannot be
// encoded).
bool Write(const QImage& image, const QString& path, const char* format, int quality, QString& reason);

} // namespace ImageFiles
