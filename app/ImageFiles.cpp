#include "app/ImageFiles.h"

#include "app/RegularFiles.h"
#include "app/tools/StagedOutput.h"

#include "pdf/io/IByteReader.h"
#include "pdf/io/InputDCTDecodeStream.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char kPngSignature[] = "\x89PNG\r\n\x1A\n";
const int kPngSignatureSize = 8;
// Qt decodes a PNG of 16 bits a sample to 64 bits a pixel, anything else to 32 at most.
const int kLeastBitsPerPixel = 32;
const int kWideBitsPerPixel = 64;
// The PNG format's largest side.
const quint32 kPngLargest = 0x7FFFFFFFu;
// The scans the library's own JPEG decoder takes; real files use about ten.
const int kMaxScans = InputDCTDecodeStream::kMaxProgressiveScans;
// A coefficient block: 8 x 8 samples of two bytes.
const qint64 kBlockSide = 8;
const qint64 kBlockBytes = kBlockSide * kBlockSide * 2;

QString Tr(const char* text)
{
    return QCoreApplication::translate("ImageFiles", text);
}

// The bytes of the decoded image, as QImage lays its lines out (each padded to four bytes);
// beyond the bound, any number above it.
qint64 DecodedBytes(const QSize& size, int bitsPerPixel)
{
    const qint64 lineBytes = (qint64(size.width()) * bitsPerPixel + 31) / 32 * 4;
    if (lineBytes > ImageFiles::kMaxDecodedBytes / size.height())
        return ImageFiles::kMaxDecodedBytes + 1;
    return lineBytes * size.height();
}

// Reads a device forward through a buffer of its own, so that a walk over thousands of segments
// or chunks makes no call into the device for each; longer skips seek.
class Walker {
public:
    Walker(QIODevice& device, qint64 start) : mDevice(device), mStart(start), mSize(device.size())
    {
        mDevice.seek(start);
    }

    qint64 Position() const { return mStart + mAt; }
    qint64 Left() const { return mSize - Position(); }

    bool Byte(uchar& byte)
    {
        if (mAt == mBuffer.size() && !Fill())
            return false;
        byte = static_cast<uchar>(mBuffer.at(mAt++));
        return true;
    }

    // The next `count` bytes, or false when the data ends first.
    bool Bytes(int count, QByteArray& bytes)
    {
        bytes.clear();
        while (bytes.size() < count) {
            if (mAt == mBuffer.size() && !Fill())
                return false;
            const int take = std::min(count - bytes.size(), mBuffer.size() - mAt);
            bytes.append(mBuffer.constData() + mAt, take);
            mAt += take;
        }
        return true;
    }

    bool BigEndian16(int& value)
    {
        QByteArray bytes;
        if (!Bytes(2, bytes))
            return false;
        value = qFromBigEndian<quint16>(bytes.constData());
        return true;
    }

    // Past that many bytes, or to the end of the data when it holds fewer.
    void Skip(qint64 count)
    {
        if (count <= mBuffer.size() - mAt) {
            mAt += static_cast<int>(count);
            return;
        }
        mStart = std::min(Position() + count, mSize);
        mDevice.seek(mStart);
        mBuffer.clear();
        mAt = 0;
    }

    // Moves onto the next byte of that value; false when the data ends first.
    bool FindByte(uchar byte)
    {
        for (;;) {
            const void* found = std::memchr(mBuffer.constData() + mAt, byte, static_cast<size_t>(mBuffer.size() - mAt));
            if (found) {
                mAt = static_cast<int>(static_cast<const char*>(found) - mBuffer.constData());
                return true;
            }
            mAt = mBuffer.size();
            if (!Fill())
                return false;
        }
    }

private:
    bool Fill()
    {
        mStart += mBuffer.size();
        mBuffer = mDevice.read(1 << 16);
        mAt = 0;
        return !mBuffer.isEmpty();
    }

    QIODevice& mDevice;
    qint64 mStart;
    const qint64 mSize;
    QByteArray mBuffer;
    int mAt = 0;
};

enum class Walk { Done, Damaged, PastEnd, TooManyScans };

// What a JPEG decoder meets on its way to the image.
struct JpegFacts {
    ImageFiles::Header header;
    std::vector<int> horizontal; // each component's sampling factors
    std::vector<int> vertical;
    bool severalScans = false;
};

bool IsFrameMarker(uchar code)
{
    // SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// The next marker's code, as a decoder finds it: bytes that are no marker (stray bytes, or
// entropy-coded data with its stuffed FF 00 and restart markers) are passed over, and so are fill
// bytes and the markers that have no segment.
bool NextMarker(Walker& in, uchar& code)
{
    for (;;) {
        if (!in.FindByte(0xFF) || !in.Byte(code))
            return false;
        do {
            if (!in.Byte(code))
                return false;
        } while (code == 0xFF);
        if (code != 0x00 && code != 0x01 && !(code >= 0xD0 && code <= 0xD8))
            return true;
    }
}

bool ReadFrame(Walker& in, int length, JpegFacts& facts)
{
    QByteArray frame;
    if (length < 8 || !in.Bytes(length - 2, frame))
        return false;
    const uchar* bytes = reinterpret_cast<const uchar*>(frame.constData());
    const int height = qFromBigEndian<quint16>(bytes + 1);
    const int width = qFromBigEndian<quint16>(bytes + 3);
    const int components = bytes[5];
    // A height of 0 would be given later (DNL), which decoders do not support.
    if (width == 0 || height == 0 || components == 0 || length < 8 + 3 * components)
        return false;
    for (int component = 0; component < components; ++component) {
        const int sampling = bytes[6 + 3 * component + 1];
        facts.horizontal.push_back(sampling >> 4);
        facts.vertical.push_back(sampling & 0x0F);
        // A decoder refuses other factors.
        if (facts.horizontal.back() < 1 || facts.horizontal.back() > 4 || facts.vertical.back() < 1 ||
            facts.vertical.back() > 4)
            return false;
    }
    facts.header.precision = bytes[0];
    facts.header.size = QSize(width, height);
    facts.header.components = components;
    return true;
}

// Walks the JPEG from after its start-of-image marker: to its first scan, or to its end when the
// decoder reads several scans (then counting them).
Walk WalkJpeg(Walker& in, JpegFacts& facts)
{
    int scans = 0;
    uchar code = 0;
    while (NextMarker(in, code)) {
        // The end of the image, or a scan before any frame.
        if (code == 0xD9 || (code == 0xDA && facts.header.frameMarker == 0))
            break;
        int length = 0;
        if (!in.BigEndian16(length) || length < 2)
            return Walk::Damaged;
        if (length - 2 > in.Left())
            return Walk::PastEnd;
        if (code == 0xDA) {
            uchar components = 0;
            if (length < 3 || !in.Byte(components))
                return Walk::Damaged;
            if (++scans == 1)
                facts.severalScans = facts.severalScans || components < facts.header.components;
            // One scan holding every component is all the decoder reads.
            if (!facts.severalScans)
                return Walk::Done;
            if (scans > kMaxScans)
                return Walk::TooManyScans;
            in.Skip(length - 3);
        } else if (IsFrameMarker(code) && facts.header.frameMarker == 0) {
            facts.header.frameMarker = code;
            // Progressive frames (SOF2, SOF6, SOF10, SOF14) are read in several scans.
            facts.severalScans = (code & 0x03) == 0x02;
            if (!ReadFrame(in, length, facts))
                return Walk::Damaged;
        } else {
            in.Skip(length - 2);
        }
    }
    return facts.header.frameMarker != 0 ? Walk::Done : Walk::Damaged;
}

// What the decoder of a JPEG in several scans holds besides the image: every coefficient of each
// component, in blocks of 8 x 8, the blocks of a row and the rows each rounded up to the
// component's sampling factor.
qint64 CoefficientBytes(const JpegFacts& facts)
{
    const qint64 widest = *std::max_element(facts.horizontal.begin(), facts.horizontal.end());
    const qint64 tallest = *std::max_element(facts.vertical.begin(), facts.vertical.end());
    qint64 bytes = 0;
    for (size_t component = 0; component < facts.horizontal.size(); ++component) {
        const qint64 h = facts.horizontal[component];
        const qint64 v = facts.vertical[component];
        qint64 across = (facts.header.size.width() * h + widest * kBlockSide - 1) / (widest * kBlockSide);
        qint64 down = (facts.header.size.height() * v + tallest * kBlockSide - 1) / (tallest * kBlockSide);
        across = (across + h - 1) / h * h;
        down = (down + v - 1) / v * v;
        bytes += across * down * kBlockBytes;
    }
    return bytes;
}

// The size in the IHDR chunk, which the PNG format puts first, and the bits a pixel take once
// decoded; then every chunk up to IEND, none of which may run past the end of the file. The walk
// stands after the signature.
Walk WalkPng(Walker& in, ImageFiles::Header& header, int& bitsPerPixel)
{
    QByteArray chunk;
    if (!in.Bytes(8 + 13, chunk) || qFromBigEndian<quint32>(chunk.constData()) != 13 || chunk.mid(4, 4) != "IHDR")
        return Walk::Damaged;
    const quint32 width = qFromBigEndian<quint32>(chunk.constData() + 8);
    const quint32 height = qFromBigEndian<quint32>(chunk.constData() + 12);
    const int sampleBits = static_cast<uchar>(chunk.at(16));
    if (width == 0 || height == 0 || width > kPngLargest || height > kPngLargest)
        return Walk::Damaged;
    bitsPerPixel = sampleBits == 16 ? kWideBitsPerPixel : kLeastBitsPerPixel;
    header.size = QSize(static_cast<int>(width), static_cast<int>(height));
    // A file cut between chunks, or in a checksum, costs its reader nothing more.
    for (in.Skip(4); in.Bytes(8, chunk) && chunk.mid(4, 4) != "IEND";) {
        const quint32 length = qFromBigEndian<quint32>(chunk.constData());
        if (length > in.Left())
            return Walk::PastEnd;
        in.Skip(qint64(length) + 4);
    }
    return Walk::Done;
}

// Bytes for the JPEG decoder, from a device it does not own.
class DeviceReader : public IByteReader {
public:
    explicit DeviceReader(QIODevice& device) : mDevice(device) {}
    size_t Read(Byte* inBuffer, size_t inBufferSize) override
    {
        const qint64 read = mDevice.read(reinterpret_cast<char*>(inBuffer), static_cast<qint64>(inBufferSize));
        mFailed = read <= 0;
        return mFailed ? 0 : static_cast<size_t>(read);
    }
    bool HasMoreBytes() override { return !mFailed && !mDevice.atEnd(); }

private:
    QIODevice& mDevice;
    bool mFailed = false;
};

} // namespace

namespace ImageFiles {

bool Check(QIODevice& device, const QString& name, Header& header, QString& reason, Outcome* outcome)
{
    const QString shown = QDir::toNativeSeparators(name);
    auto refuse = [&](Outcome why, const QString& text) {
        reason = text;
        if (outcome)
            *outcome = why;
        return false;
    };
    if (!device.isOpen() || !device.seek(0))
        return refuse(Outcome::Unreadable, Tr("the image %1 cannot be read: %2").arg(shown, device.errorString()));
    const QByteArray start = device.read(kPngSignatureSize);
    int bitsPerPixel = kLeastBitsPerPixel;
    qint64 decoderBytes = 0; // what the decoder holds besides the image
    Walk walk = Walk::Done;
    header = Header();
    if (start.startsWith("\xFF\xD8\xFF")) {
        Walker in(device, 2);
        JpegFacts facts;
        walk = WalkJpeg(in, facts);
        header = facts.header;
        if (walk == Walk::Done && facts.severalScans)
            decoderBytes = CoefficientBytes(facts);
    } else if (start == QByteArray(kPngSignature, kPngSignatureSize)) {
        header.format = Format::Png;
        Walker in(device, kPngSignatureSize);
        walk = WalkPng(in, header, bitsPerPixel);
    } else {
        return refuse(Outcome::NotJpegOrPng, Tr("the image %1 is not a JPEG or PNG image").arg(shown));
    }
    if (walk == Walk::Damaged)
        return refuse(Outcome::Unreadable, Tr("the image %1 cannot be read: its header is damaged").arg(shown));
    if (walk == Walk::PastEnd)
        return refuse(Outcome::Unreadable,
                      Tr("the image %1 cannot be read: a part of it runs past the end of the file").arg(shown));
    if (walk == Walk::TooManyScans)
        return refuse(Outcome::TooLarge, Tr("the image %1 takes too long to decode: it holds more than %2 scans")
                                             .arg(shown)
                                             .arg(kMaxScans));
    const qint64 imageBytes = DecodedBytes(header.size, bitsPerPixel);
    if (imageBytes > kMaxDecodedBytes || decoderBytes > kMaxDecodedBytes - imageBytes)
        return refuse(Outcome::TooLarge,
                      (imageBytes > kMaxDecodedBytes
                           ? Tr("the image %1 is too large: %2 x %3 pixels take more than 1 GiB of memory once decoded")
                           : Tr("the image %1 is too large: %2 x %3 pixels in several scans take more than 1 GiB of "
                                "memory to decode"))
                          .arg(shown)
                          .arg(header.size.width())
                          .arg(header.size.height()));
    if (outcome)
        *outcome = Outcome::Read;
    return true;
}

bool Open(QFile& file, const QString& path, QString& reason, Outcome* outcome)
{
    QString error;
    if (RegularFiles::Open(file, path, QIODevice::ReadOnly, error))
        return true;
    reason = Tr("the image %1 cannot be read: %2").arg(QDir::toNativeSeparators(path), error);
    if (outcome)
        *outcome = Outcome::Unreadable;
    return false;
}

bool Check(const QString& path, Header& header, QString& reason, Outcome* outcome)
{
    QFile file;
    return Open(file, path, reason, outcome) && Check(file, path, header, reason, outcome);
}

QSize HeaderSize(const QString& path)
{
    Header header;
    QString reason;
    return Check(path, header, reason) ? header.size : QSize();
}

QImage Read(QIODevice& device, const QString& name, QString& reason, Outcome* outcome)
{
    Header header;
    return Check(device, name, header, reason, outcome) ? Decode(device, name, header, reason, outcome) : QImage();
}

QImage Decode(QIODevice& device, const QString& name, const Header& header, QString& reason, Outcome* outcome)
{
    device.seek(0);
    QImageReader reader(&device, header.format == Format::Jpeg ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) {
        reason = Tr("the image %1 cannot be read: %2").arg(QDir::toNativeSeparators(name), reader.errorString());
        if (outcome)
            *outcome = Outcome::Unreadable;
    }
    return image;
}

QImage Read(const QString& path, QString& reason, Outcome* outcome)
{
    QFile file;
    return Open(file, path, reason, outcome) ? Read(file, path, reason, outcome) : QImage();
}

QImage OnWhite(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

bool IsPortableJpeg(QIODevice& device, const Header& header)
{
    // SOF0, SOF1 and SOF2: arithmetic coding, lossless and hierarchical frames are not read by all.
    if (header.format != Format::Jpeg || header.frameMarker < 0xC0 || header.frameMarker > 0xC2 ||
        header.precision != 8 || (header.components != 1 && header.components != 3 && header.components != 4) ||
        !device.seek(0))
        return false;
    InputDCTDecodeStream decoder(new DeviceReader(device));
    decoder.InitializeDecodingState(); // one that fails gives no rows
    // Every sample of every row: a decoder that gives up ends the rows early. Then on through the
    // end-of-image marker: readers lose rows of a file cut short of it, even one cut only there,
    // and refuse a second scan where a baseline image has one.
    qint64 left = qint64(header.size.width()) * header.size.height() * header.components;
    std::vector<Byte> rows(1 << 16);
    for (size_t read = 1; left > 0 && read > 0; left -= static_cast<qint64>(read))
        read = decoder.Read(rows.data(), rows.size());
    // Four components without Adobe's block are taken by PDF readers as plain CMYK, by the
    // editors (and browsers) as Adobe's inverted CMYK: light in one, dark in the other.
    return left == 0 && decoder.ReadToEnd() == eSuccess && !decoder.HasWarnings() &&
           (header.components != 4 || decoder.HasAdobeMarker());
}

bool Write(const QImage& image, const QString& path, const char* format, int quality, QString& reason)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format, quality)) {
        reason = Tr("%1 cannot be written: the image cannot be encoded as %2")
                     .arg(QDir::toNativeSeparators(path), QLatin1String(format));
        return false;
    }
    return StagedOutput::Write(path, bytes, reason);
}

} // namespace ImageFiles
