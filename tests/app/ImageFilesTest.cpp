// The image gate's header reader on headers made here: a JPEG's frame header found past other
// segments, stray bytes, fill bytes and markers without a segment, as a decoder finds it; the
// bound at exactly 1 GiB, counted at 8 bytes a pixel for a PNG of 16 bits a sample, and with the
// coefficients of a JPEG read in several scans at each component's sampling; the scans counted
// through their entropy-coded data; damaged headers, segments and chunks that run past the end,
// and other formats refused. The images themselves go through every reader in UserImagesTest, and
// their writes through the windows' tests.

#include "app/ImageFiles.h"
#include "app/support/AppTestMain.h"
#include "app/support/OversizedImage.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

namespace {

using Outcome = ImageFiles::Outcome;

// A frame header of one component for each sampling byte (horizontal factor x 16 + vertical).
QByteArray Frame(int width, int height, char marker = '\xC0', const QByteArray& sampling = "\x11")
{
    QByteArray frame("\xFF", 1);
    frame += marker;
    frame += QByteArray(1, '\0') + char(8 + 3 * sampling.size()) + char(8);
    for (int value : {height, width}) {
        frame += char(value >> 8);
        frame += char(value);
    }
    frame += char(sampling.size());
    for (int component = 0; component < sampling.size(); ++component)
        frame += QByteArray(1, char(component + 1)) + sampling[component] + char(0);
    return frame;
}

// A scan of that many components, then entropy-coded data with a stuffed FF and a restart marker.
QByteArray Scan(int components)
{
    QByteArray scan("\xFF\xDA", 2);
    scan += QByteArray(1, '\0') + char(6 + 2 * components) + char(components);
    for (int component = 0; component < components; ++component)
        scan += QByteArray(1, char(component + 1)) + char(0);
    return scan + QByteArray("\x00\x3F\x00\x12\xFF\x00\x34\xFF\xD0\x56", 10);
}

QByteArray Jpeg(const QByteArray& segments)
{
    return QByteArray("\xFF\xD8", 2) + segments;
}

QByteArray Png(quint32 width, quint32 height, int sampleBits, const QByteArray& firstChunk = "IHDR")
{
    QByteArray header = OversizedImage::BigEndian32(width) + OversizedImage::BigEndian32(height);
    header += char(sampleBits);
    header += QByteArray("\x06\x00\x00\x00", 4); // RGBA
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + OversizedImage::PngChunk(firstChunk, header);
}

} // namespace

class ImageFilesTest : public QObject {
    Q_OBJECT

private slots:
    void headers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QSize>("size");
        const int read = int(Outcome::Read);
        const int damaged = int(Outcome::Unreadable);
        const int tooLarge = int(Outcome::TooLarge);
        QTest::newRow("JPEG frame past stray, fill and lone markers")
            << Jpeg(QByteArray("\xFF\xE0\x00\x04\xAB\xCDstray\xFF\xFF\x00\xFF\xD0", 16) + Frame(640, 480)) << read
            << QSize(640, 480);
        QTest::newRow("JPEG of 16384 x 16384") << Jpeg(Frame(16384, 16384)) << read << QSize(16384, 16384);
        QTest::newRow("JPEG of 16384 x 16385") << Jpeg(Frame(16384, 16385)) << tooLarge << QSize(16384, 16385);
        // Several scans: 2 bytes a sample besides 4 a pixel decoded, each component at its sampling.
        QTest::newRow("progressive JPEG of 16384 x 16384") << Jpeg(Frame(16384, 16384, '\xC2')) << tooLarge
                                                           << QSize(16384, 16384);
        const QByteArray subsampled("\x22\x11\x11", 3);
        const QByteArray full("\x11\x11\x11", 3);
        QTest::newRow("progressive 4:2:0 JPEG, 7 bytes a pixel")
            << Jpeg(Frame(10944, 10944, '\xC2', subsampled) + Scan(1)) << read << QSize(10944, 10944);
        QTest::newRow("progressive 4:4:4 JPEG, 10 bytes a pixel")
            << Jpeg(Frame(10944, 10944, '\xC2', full) + Scan(1)) << tooLarge << QSize(10944, 10944);
        QTest::newRow("baseline JPEG, one scan of 3 components") << Jpeg(Frame(10944, 10944, '\xC0', full) + Scan(3))
                                                                 << read << QSize(10944, 10944);
        QTest::newRow("baseline JPEG, one component a scan") << Jpeg(Frame(10944, 10944, '\xC0', full) + Scan(1))
                                                             << tooLarge << QSize(10944, 10944);
        QTest::newRow("JPEG of 500 scans") << Jpeg(Frame(64, 64, '\xC2') + Scan(1).repeated(500)) << read
                                           << QSize(64, 64);
        QTest::newRow("JPEG of 501 scans") << Jpeg(Frame(64, 64, '\xC2') + Scan(1).repeated(501)) << tooLarge
                                           << QSize(64, 64);
        QTest::newRow("JPEG segment past the end") << Jpeg(Frame(64, 64) + QByteArray("\xFF\xFE\x00\x20" "abc", 7))
                                                   << damaged << QSize(64, 64);
        QTest::newRow("JPEG sampling factor 5") << Jpeg(Frame(64, 64, '\xC0', "\x51")) << damaged << QSize();
        QTest::newRow("JPEG frame header too short") << Jpeg(QByteArray("\xFF\xC0\x00\x07\x08\x00\x40\x00\x40", 9))
                                                     << damaged << QSize();
        QTest::newRow("JPEG cut in a segment's length") << Jpeg(Frame(64, 64) + QByteArray("\xFF\xE0\x00", 3))
                                                        << damaged << QSize(64, 64);
        QTest::newRow("JPEG ending in a fill byte") << Jpeg(Frame(64, 64) + QByteArray("\xFF", 1)) << read
                                                    << QSize(64, 64);
        QTest::newRow("JPEG scan header of no length") << Jpeg(Frame(64, 64) + QByteArray("\xFF\xDA\x00\x02", 4))
                                                       << damaged << QSize(64, 64);
        QTest::newRow("JPEG scan before any frame") << Jpeg(QByteArray("\xFF\xDA\x00\x02", 4) + Frame(8, 8)) << damaged
                                                    << QSize();
        QTest::newRow("JPEG frame of height 0") << Jpeg(Frame(640, 0)) << damaged << QSize();
        QTest::newRow("JPEG segment length below 2") << Jpeg(QByteArray("\xFF\xE1\x00\x01", 4) + Frame(8, 8)) << damaged
                                                     << QSize();
        QTest::newRow("PNG of 8 bits a sample") << Png(11586, 11586, 8) << read << QSize(11586, 11586);
        QTest::newRow("PNG of 16 bits a sample") << Png(11586, 11586, 16) << tooLarge << QSize(11586, 11586);
        QTest::newRow("PNG of no width") << Png(0, 10, 8) << damaged << QSize();
        QTest::newRow("PNG without IHDR first") << Png(10, 10, 8, "gAMA") << damaged << QSize();
        QTest::newRow("PNG chunk past the end")
            << Png(24, 16, 8) + OversizedImage::BigEndian32(2000000000) + QByteArray("tEXtabc") << damaged
            << QSize(24, 16);
        QTest::newRow("PNG cut between chunks") << Png(24, 16, 8) + QByteArray("\x00\x00", 2) << read << QSize(24, 16);
        QTest::newRow("GIF") << QByteArray("GIF89a\x10\x00\x10\x00", 10) << int(Outcome::NotJpegOrPng) << QSize();
    }

    void headers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, outcome);
        QFETCH(QSize, size);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        ImageFiles::Header header;
        QString reason;
        Outcome found = Outcome::Read;
        QCOMPARE(ImageFiles::Check(buffer, QStringLiteral("made"), header, reason, &found), outcome == int(Outcome::Read));
        QCOMPARE(int(found), outcome);
        if (size.isValid())
            QCOMPARE(header.size, size);
    }

    // The writer names an image it cannot encode, and writes nothing.
    void anImageThatCannotBeEncodedIsNamed()
    {
        QTemporaryDir folder;
        QString reason;
        QVERIFY(!ImageFiles::Write(QImage(), folder.filePath(QStringLiteral("a.png")), "PNG", -1, reason));
        QCOMPARE(reason, folder.filePath(QStringLiteral("a.png cannot be written: the image cannot be encoded as PNG")));
        QVERIFY(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
};

VELLORAN_APP_TEST_MAIN(ImageFilesTest)
#include "ImageFilesTest.moc"
