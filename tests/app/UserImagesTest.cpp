// Every image the user gives, driven through every place that decodes one: the watermark job,
// Insert Image, a project that shows it under a dozen names (paths, file URLs, a link), that
// project's PDF and HTML exports, the scan preview and the text recognition. Files whose header
// claims or that inflate to gigabytes, JPEGs whose decoder would hold gigabytes of coefficients
// or make thousands of passes, PNGs whose chunks claim more than the file holds, files that are no
// JPEG or PNG image, a cut file, a folder and a named pipe (never waited on) are refused
// everywhere, naming the file, without the process's peak memory reaching 600 MB in that row (no
// address-space limit hides a decoding); a JPEG, a progressive JPEG, one without its end marker,
// a PNG and a PNG under another name work everywhere, each decoded once by the project however it
// is named. A scan too large
// for text recognition's bound is refused there alone, while an A4 page at 600 dpi is recognised,
// within 1.5 GiB. Rich text pasted into either editor brings its images through the same gate.
// JPEGs of every kind go into the exports as the editor shows them, as poppler and mupdf draw
// them: their own bytes where every reader decodes them alike, else the decoded pixels, else the
// export fails naming them.

#include "app/create/CreateNewPDFWindow.h"
#include "app/create/EditorDocument.h"
#include "app/create/HtmlExport.h"
#include "app/create/PDFPageSettingsDialog.h"
#include "app/create/ResizeImageDialog.h"
#include "app/ocr/ExtractTextFromScanWindow.h"
#include "app/support/AppTestMain.h"
#include "app/support/OversizedImage.h"
#include "app/support/PDFReaders.h"
#include "app/support/RenderedScan.h"
#include "app/support/SpecialFiles.h"
#include "app/support/TestPDF.h"
#include "app/support/WindowTestSupport.h"
#include "app/tools/watermark/WatermarkThread.h"
#include "pdf/support/JPEGTestSupport.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QImageWriter>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

const int kRecognitionTimeout = 60000;
// A row refused everywhere decodes nothing; one that shows is decoded once in each place, and
// text recognition holds at most 1.5 GiB.
const long kPeakMegabytes = 600;
const long kDecodedPeakMegabytes = 1536;
const QStringList kScanLines{QStringLiteral("Checked before decoding")};

QByteArray Encoded(const QImage& image, const char* format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The bytes "folder" and "pipe" make a folder or a named pipe of that name instead of a file.
bool MakeImage(const QString& path, const QByteArray& bytes)
{
    if (bytes == "folder")
        return QDir().mkpath(path);
    if (bytes == "pipe")
        return MakeNamedPipe(path);
    return WriteFile(path, bytes);
}

QStringList Texts(const ScriptedPrompts& prompts, const QString& kind)
{
    QStringList texts;
    for (const ScriptedPrompts::Record& record : prompts.Of(kind))
        texts.append(record.text);
    return texts;
}

// Prompts that accept the program's dialogs as they open and note the image size dialog's start.
struct AcceptingPrompts : ScriptedPrompts {
    QList<QSize> startSizes;
    AcceptingPrompts()
    {
        dialogHandler = [this](QDialog& dialog) -> int {
            if (auto* resize = qobject_cast<ResizeImageDialog*>(&dialog)) {
                startSizes.append(QSize(resize->width, resize->height));
                return resize->ShowSize() ? QDialog::Accepted : QDialog::Rejected;
            }
            if (auto* page = qobject_cast<PDFPageSettingsDialog*>(&dialog))
                page->ShowSettings();
            return QDialog::Accepted;
        };
    }
};

// The messages of the window's PDF export to `pdf`, then of its HTML export to `html`.
QStringList ExportMessages(QWidget& window, ScriptedPrompts& prompts, const QString& pdf, const QString& html)
{
    QStringList messages;
    for (const QString& target : {pdf, html}) {
        prompts.records.clear();
        prompts.fileNameAnswers << target;
        Find<QPushButton>(window, target == pdf ? "buttonExportPDF" : "buttonExportHTML")->click();
        messages << Texts(prompts, QStringLiteral("information")) << Texts(prompts, QStringLiteral("warning"));
    }
    return messages;
}

// What the document shows for an image name.
QImage Shown(QTextEdit& editor, const QString& name)
{
    return qvariant_cast<QPixmap>(editor.document()->resource(QTextDocument::ImageResource, QUrl(name)))
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

QImage Missing()
{
    return EditorDocument::MissingImage().convertToFormat(QImage::Format_ARGB32);
}

// A dozen names of one file: its path, spelled in other ways, relative to the working folder, as
// file URLs and through a symbolic link beside it. The path comes first.
QStringList NamesOf(const QString& image)
{
    const QFileInfo file(image);
    const QString folder = file.path();
    const QString link = folder + QStringLiteral("/link-") + file.fileName();
    QFile::remove(link);
    QFile::link(image, link);
    const QString relative = QDir::current().relativeFilePath(image);
    const QString up =
        folder + QStringLiteral("/../") + QFileInfo(folder).fileName() + QLatin1Char('/') + file.fileName();
    return {image, QUrl::fromLocalFile(image).toString(), folder + QStringLiteral("/./") + file.fileName(),
            folder + QStringLiteral("//") + file.fileName(), up, relative, QStringLiteral("./") + relative,
            QUrl::fromLocalFile(up).toString(), link, QUrl::fromLocalFile(link).toString(),
            folder + QStringLiteral("/./link-") + file.fileName(), QDir::current().relativeFilePath(link)};
}

QByteArray Project(const QStringList& names, const QSize& size)
{
    QString html = QStringLiteral("<html><body>");
    for (const QString& name : names)
        html += QStringLiteral("<p><img src=\"%1\" width=\"%2\" height=\"%3\" /></p>")
                    .arg(name.toHtmlEscaped(), QString::number(size.width()), QString::number(size.height()));
    return (html + QStringLiteral("</body></html>")).toUtf8();
}

// The segment that begins with the first of these markers.
QByteArray Segment(const QByteArray& jpeg, const char* marker)
{
    const int where = jpeg.indexOf(marker);
    return jpeg.mid(where, 2 + (uchar(jpeg[where + 2]) << 8 | uchar(jpeg[where + 3])));
}

// The image as an arithmetic-coded baseline JPEG (SOF9), which libjpeg decodes and not every
// reader does.
QByteArray ArithmeticJpeg(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct compress{};
    jpeg_error_mgr errors{};
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compress, &out, &size);
    compress.image_width = JDIMENSION(rgb.width());
    compress.image_height = JDIMENSION(rgb.height());
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compress);
    compress.arith_code = TRUE;
    jpeg_start_compress(&compress, TRUE);
    for (int row = 0; row < rgb.height(); ++row) {
        JSAMPROW line = const_cast<JSAMPROW>(rgb.constScanLine(row));
        jpeg_write_scanlines(&compress, &line, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    const QByteArray jpeg(reinterpret_cast<const char*>(out), int(size));
    std::free(out);
    return jpeg;
}

// What a checker prints on its error output as it reads a file, line by line, after its exit
// status when that is not 0; empty when it reads the file without a complaint.
QStringList Complaints(const QString& program, const QStringList& arguments)
{
    QProcess checker;
    checker.start(program, arguments);
    if (!checker.waitForFinished(AppTest::kEventTimeoutMs))
        return {program + QStringLiteral(" did not end")};
    QStringList complaints =
        QString::fromLocal8Bit(checker.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (checker.exitCode() != 0)
        complaints.prepend(QStringLiteral("exit %1").arg(checker.exitCode()));
    return complaints;
}

// What mutool says as it draws every page of the file (a PDF, or an HTML page with its pictures).
// Debian's mutool notes once that it was built without colour management, which says nothing of
// the file.
QString MutoolComplaint(const QString& path)
{
    QStringList complaints = Complaints(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"),
                                                                   QStringLiteral("-o"), path + QStringLiteral("-%d.png"),
                                                                   path});
    complaints.removeAll(QStringLiteral("warning: ICC support is not available"));
    return complaints.join(QLatin1Char('\n'));
}

} // namespace

class UserImagesTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QByteArray greyPng; // 30000 x 30000 pixels

private slots:
    void initTestCase()
    {
        greyPng = OversizedImage::ZeroPng(30000, 30000, true);
        // The PNG that the SVG below names, beside it.
        QVERIFY(WriteFile(folder.filePath(QStringLiteral("bomb.png")), greyPng));
    }

    void everyEntryPoint_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal"); // after "the image <path> "; empty: the image works
        QTest::addColumn<QString>("scanRefusal"); // text recognition's own, of an image the others show

        RenderedScan::Page page;
        page.lines = kScanLines;
        page.widthPixels = 900;
        const QImage scan = RenderedScan::Render(page);
        const QString tooLarge = QStringLiteral("is too large: %1 x %2 pixels take more than 1 GiB of memory once decoded");
        const QString foreign = QStringLiteral("is not a JPEG or PNG image");
        QTest::newRow("baseline JPEG") << "scan?1#2.jpg" << Encoded(scan, "JPEG") << QString() << QString();
        QTest::newRow("RGB PNG") << "scan.png" << Encoded(scan, "PNG") << QString() << QString();
        QTest::newRow("PNG named .bmp") << "png.bmp" << Encoded(scan, "PNG") << QString() << QString();
        QTest::newRow("progressive JPEG") << "progressive-scan.jpg" << Encoded(scan, "JPEG", true) << QString()
                                          << QString();
        QTest::newRow("JPEG without its end marker") << "cut-end.jpg" << Encoded(scan, "JPEG").chopped(2) << QString()
                                                     << QString();
        for (bool progressive : {false, true}) {
            const QString path = folder.filePath(QStringLiteral("claim.jpg"));
            QVERIFY(OversizedImage::WriteJpeg(path, progressive));
            QFile claim(path);
            QVERIFY(claim.open(QIODevice::ReadOnly));
            QTest::newRow(progressive ? "progressive JPEG claiming 65500 px" : "JPEG claiming 65500 px")
                << (progressive ? "progressive.jpg" : "baseline.jpg") << claim.readAll() << tooLarge.arg(65500).arg(65500)
                << QString();
        }
        QTest::newRow("PNG of 20000 x 20000") << "large.png" << OversizedImage::ZeroPng(20000, 20000, false)
                                              << tooLarge.arg(20000).arg(20000) << QString();
        QTest::newRow("grey PNG of 30000 x 30000") << "grey.png" << greyPng
                                                   << tooLarge.arg(30000).arg(30000) << QString();
        QTest::newRow("icon holding a PNG of 30000 x 30000")
            << "icon.ico" << OversizedImage::IconHolding(greyPng) << foreign << QString();
        QTest::newRow("SVG inflating to 1 GiB") << "blank.svgz" << OversizedImage::BlankSvgz(qint64(1) << 30) << foreign
                                                << QString();
        QTest::newRow("SVG naming a PNG of 30000 x 30000")
            << "names.svg"
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"16\" height=\"16\"><image width=\"16\" height=\"16\" xlink:href=\"bomb.png\"/></svg>")
            << foreign << QString();
        QImage small(16, 16, QImage::Format_RGB32);
        small.fill(Qt::darkGreen);
        QTest::newRow("BMP") << "small.bmp" << Encoded(small, "BMP") << foreign << QString();
        // A TGA header gives no size that Qt reads without decoding.
        QByteArray tga("\0\0\x02\0\0\0\0\0\0\0\0\0\x10\0\x10\0\x18\0", 18);
        tga += QByteArray(16 * 16 * 3, '\x80');
        QTest::newRow("TGA") << "small.tga" << tga << foreign << QString();
        QTest::newRow("JPEG cut after 30 bytes")
            << "cut.jpg" << Encoded(scan, "JPEG").left(30)
            << QStringLiteral("cannot be read: a part of it runs past the end of the file") << QString();
        QTest::newRow("folder named .png") << "folder.png" << QByteArray("folder")
                                           << QStringLiteral("cannot be read: it is a folder, not a file") << QString();
        QTest::newRow("named pipe named .png")
            << "pipe.png" << QByteArray("pipe") << QStringLiteral("cannot be read: it is a named pipe, not a file")
            << QString();

        // 2 MB whose decoder would hold 2 GiB of coefficients besides 1 GiB of pixels.
        const QString scans = QStringLiteral("is too large: %1 x %2 pixels in several scans take more than 1 GiB of "
                                             "memory to decode");
        QTest::newRow("progressive CMYK JPEG of 16384 x 16384")
            << "cmyk.jpg" << OversizedImage::ProgressiveJpeg(16384, 16384, 4) << scans.arg(16384).arg(16384)
            << QString();
        // 200 KB whose decoder would pass over the whole image 4,500 times.
        const QString passes = QStringLiteral("takes too long to decode: it holds more than 500 scans");
        QTest::newRow("JPEG of 4,500 scans") << "passes.jpg" << OversizedImage::ProgressiveJpeg(4096, 4096, 1, 4499)
                                             << passes << QString();
        // A text chunk after the image data whose length claims 2 GB, in a file that ends there.
        QByteArray lying = Encoded(QImage(24, 16, QImage::Format_RGB32), "PNG");
        lying.chop(12); // IEND
        lying += OversizedImage::BigEndian32(2000000000) + QByteArray("tEXtComment", 11);
        const QString pastEnd = QStringLiteral("cannot be read: a part of it runs past the end of the file");
        QTest::newRow("PNG chunk claiming 2 GB") << "lying.png" << lying << pastEnd << QString();
        // Shown everywhere, but too large for text recognition.
        QTest::newRow("grey PNG of 6400 x 6400")
            << "wide.png" << OversizedImage::ZeroPng(6400, 6400, true) << QString()
            << QStringLiteral("is too large for text recognition: 6400 x 6400 pixels take more than 1.5 GiB of "
                              "memory to recognise");
        page.widthPixels = 4960;
        page.heightPixels = 7016;
        QTest::newRow("A4 page at 600 dpi")
            << "a4.png" << Encoded(RenderedScan::Render(page).convertToFormat(QImage::Format_Grayscale8), "PNG")
            << QString() << QString();
    }

    void everyEntryPoint()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        QFETCH(QString, scanRefusal);
        if (scanRefusal.isEmpty())
            scanRefusal = refusal;
        QVERIFY(OversizedImage::ResetPeakMemory());
        const QString image = folder.filePath(fileName);
        QVERIFY(MakeImage(image, bytes));
        const bool works = refusal.isEmpty();
        const QString reason = QStringLiteral("the image %1 %2").arg(image, refusal);
        const QSize size = works ? QImage(image).size() : QSize(16, 16);

        // The watermark job.
        {
            const QTemporaryDir output;
            WatermarkThread thread;
            thread.files = QStringList{folder.filePath(QStringLiteral("page.pdf"))};
            QVERIFY(TestPDF::Write(thread.files.first(), TestPDF::Make({QStringLiteral("Page")})));
            thread.mode = ImageWatermark;
            thread.imagePath = image;
            thread.outputFolder = output.path();
            thread.outputNames = QStringLiteral("[FileName]");
            thread.start();
            QVERIFY(thread.wait(AppTest::kEventTimeoutMs));
            QCOMPARE(Files(thread.outputFolder).size(), works ? 1 : 0);
            QCOMPARE(thread.GetFailures().size(), works ? 0 : 1);
            if (!works)
                QCOMPARE(thread.GetFailures().first().reason, reason);
        }

        // Insert Image.
        {
            AcceptingPrompts prompts;
            CreateNewPDFWindow window;
            window.show();
            prompts.fileNameAnswers << image;
            Find<QPushButton>(window, "buttonInsertImage")->click();
            QCOMPARE(prompts.startSizes, works ? QList<QSize>{size} : QList<QSize>());
            QCOMPARE(Texts(prompts, QStringLiteral("warning")),
                     works ? QStringList() : QStringList{QStringLiteral("Could not insert the image: %1.").arg(reason)});
            if (works) {
                // Kept in the store as JPEG or PNG whatever its name, so it shows.
                const QString stored = Find<QTextEdit>(window, "editNewPDF")->toHtml();
                QVERIFY2(!stored.contains(QLatin1String(".bmp")), qPrintable(stored));
            }
        }

        // A project that shows the image under a dozen names, and its PDF and HTML exports: the
        // file is decoded once, refused once, placed once.
        {
            AcceptingPrompts prompts;
            CreateNewPDFWindow window;
            window.show();
            const QString project = folder.filePath(QStringLiteral("shows.cnp"));
            const QStringList names = NamesOf(image);
            QVERIFY(WriteFile(project, Project(names, size)));
            prompts.fileNameAnswers << project;
            Find<QAction>(window, "actionLoad")->trigger();
            QCOMPARE(Texts(prompts, QStringLiteral("warning")),
                     works ? QStringList()
                           : QStringList{QStringLiteral("Some images of the project cannot be shown:\n") + reason});
            window.grab(); // painted as a user sees it
            auto& editor = *Find<QTextEdit>(window, "editNewPDF");
            QSet<qint64> pixmaps;
            for (const QString& name : names) {
                const QPixmap shown =
                    qvariant_cast<QPixmap>(editor.document()->resource(QTextDocument::ImageResource, QUrl(name)));
                pixmaps.insert(shown.cacheKey());
                QCOMPARE(shown.size(), works ? size : Missing().size());
            }
            QCOMPARE(pixmaps.size(), 1);
            if (!works)
                QCOMPARE(Shown(editor, image), Missing());

            const QTemporaryDir output;
            const QString pdf = output.filePath(QStringLiteral("shows.pdf"));
            const QString html = output.filePath(QStringLiteral("shows.html"));
            const QString exported = works ? QStringLiteral("File exported successfully.")
                                           : QStringLiteral("Could not export file.\n") + reason;
            QCOMPARE(ExportMessages(window, prompts, pdf, html), (QStringList{exported, exported}));
            QCOMPARE(QFile::exists(pdf), works);
            QCOMPARE(QFile::exists(html), works);
            if (works) {
                QCOMPARE(TestPDF::Read(pdf).count("/Subtype /Image"), 1);
                QCOMPARE(Files(HtmlExport::ImagesFolderOf(html)).size(), 1);
            }
        }

        // The scan preview and the recognition.
        {
            ScriptedPrompts prompts;
            ExtractTextFromScanWindow window;
            window.OpenWindow();
            prompts.fileNameAnswers << image;
            Find<QPushButton>(window, "buttonSelectScan")->click();
            QCOMPARE(Find<QLabel>(window.Preview(), "labelImagePreview")->pixmap(Qt::ReturnByValue).isNull(), !works);
            Find<QPushButton>(window, "buttonExtractText")->click();
            QTRY_VERIFY_WITH_TIMEOUT(!window.IsExtracting(), kRecognitionTimeout);
            if (scanRefusal.isEmpty()) {
                QCOMPARE(Texts(prompts, QStringLiteral("information")), QStringList{"Text extracted successfully."});
                QCOMPARE(RenderedScan::TextLines(Find<QTextEdit>(window, "editText")->toPlainText()), kScanLines);
            } else {
                const QString refused = QStringLiteral("Could not read the scanned document: the image %1 %2.")
                                            .arg(image, scanRefusal);
                QCOMPARE(Texts(prompts, QStringLiteral("warning")), QStringList{refused});
                QCOMPARE(window.statusBar()->currentMessage(), refused);
            }
        }

        QVERIFY2(OversizedImage::PeakMegabytes() < (works ? kDecodedPeakMegabytes : kPeakMegabytes),
                 qPrintable(QStringLiteral("peak memory %1 MB").arg(OversizedImage::PeakMegabytes())));
    }

    // JPEGs of every kind through both exports of a project that shows them: the JPEG's own bytes
    // where every reader decodes them, the pixels the editor shows where it shows them otherwise,
    // and a failed export with the editor's reason where it shows a missing image. mutool draws
    // every page written without a complaint, and djpeg decodes every JPEG written without one.
    void jpegKindsInExports_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("placed"); // "bytes", "pixels" or "refused"
        QImage picture(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 4, y * 5, 128));
        const QByteArray jpeg = Encoded(picture, "JPEG");
        const int frame = jpeg.indexOf("\xFF\xC0");
        const int scan = jpeg.indexOf("\xFF\xDA");
        const QByteArray frameHeader = Segment(jpeg, "\xFF\xC0");
        const QByteArray progressive = Encoded(picture, "JPEG", true);
        QTest::newRow("baseline") << jpeg << "bytes";
        QTest::newRow("progressive") << progressive << "bytes";
        QTest::newRow("arithmetic-coded") << ArithmeticJpeg(picture) << "pixels";
        QTest::newRow("stray bytes before its frame header") << QByteArray(jpeg).insert(frame, "\xAB\xCD") << "pixels";
        QTest::newRow("cut in its scan") << jpeg.left((scan + jpeg.size()) / 2) << "pixels";
        QTest::newRow("without its end marker") << jpeg.chopped(2) << "pixels";
        QTest::newRow("a second scan after its only one") << jpeg.chopped(2) + jpeg.mid(scan) << "refused";
        QTest::newRow("progressive cut between two scans")
            << progressive.left(progressive.indexOf("\xFF\xDA", progressive.indexOf("\xFF\xDA") + 2)) << "pixels";
        QTest::newRow("progressive without its end marker") << progressive.chopped(2) << "pixels";
        QByteArray twelveBits = jpeg;
        twelveBits[frame + 4] = 12;
        QTest::newRow("12 bits a sample") << twelveBits << "refused";
        QByteArray lossless = jpeg;
        lossless[frame + 1] = char(0xC3);
        QTest::newRow("lossless") << lossless << "refused";
        QTest::newRow("two frame headers") << QByteArray(jpeg).insert(frame, frameHeader) << "refused";
        QTest::newRow("cut after its frame header") << jpeg.left(frame + frameHeader.size()) << "refused";
        // Light grey as the editor shows it (Adobe's inverted CMYK); black to PDF readers without
        // Adobe's block.
        JPEGTestSupport::JPEGRecipe cmyk;
        cmyk.mWidth = 64, cmyk.mHeight = 48, cmyk.mComponents = 4, cmyk.mJFIF = false;
        cmyk.mBlocks.fill({255, 255, 255, 230});
        for (bool adobe : {false, true}) {
            cmyk.mAdobe = adobe;
            QTest::newRow(adobe ? "CMYK with Adobe's block" : "CMYK without Adobe's block")
                << QByteArray::fromStdString(JPEGTestSupport::MakeJPEG(cmyk)) << (adobe ? "bytes" : "pixels");
        }
    }

    void jpegKindsInExports()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, placed);
        const QTemporaryDir output;
        const QString image = output.filePath(QStringLiteral("kind.jpg"));
        QVERIFY(WriteFile(image, bytes));
        const QString project = output.filePath(QStringLiteral("kind.cnp"));
        QVERIFY(WriteFile(project, Project({image}, QSize(64, 48))));
        AcceptingPrompts prompts;
        CreateNewPDFWindow window;
        prompts.fileNameAnswers << project;
        Find<QAction>(window, "actionLoad")->trigger();
        const QStringList shown = Texts(prompts, QStringLiteral("warning"));
        QCOMPARE(shown.size(), placed == QLatin1String("refused") ? 1 : 0);
        const QString reason = shown.value(0).section(QLatin1Char('\n'), 1);

        const QString pdf = output.filePath(QStringLiteral("kind.pdf"));
        const QString html = output.filePath(QStringLiteral("kind.html"));
        const bool refused = placed == QLatin1String("refused");
        const QString exported = refused ? QStringLiteral("Could not export file.\n") + reason
                                         : QStringLiteral("File exported successfully.");
        QCOMPARE(ExportMessages(window, prompts, pdf, html), (QStringList{exported, exported}));
        for (const QString& target : {pdf, html}) {
            QCOMPARE(QFile::exists(target), !refused);
            const QString complaint = refused ? QString() : MutoolComplaint(target);
            QVERIFY2(complaint.isEmpty(), qPrintable(target + QStringLiteral(": ") + complaint));
        }
        if (refused)
            return;
        // poppler and mupdf draw it as the editor shows it (above any cut; at 96 dpi its pixels
        // are the page's, from 50 points in).
        const QColor editor = QImage(image).pixelColor(16, 12);
        const QString page = output.filePath(QStringLiteral("page"));
        PDFReaders::Run("pdftoppm", {"-r", "96", "-singlefile", "-png", pdf, page});
        PDFReaders::Run("mutool", {"draw", "-q", "-r", "96", "-o", page + "-mu.png", pdf});
        for (const QString& render : {page + ".png", page + "-mu.png"}) {
            const QColor drawn = QImage(render).pixelColor(66 + 16, 66 + 12);
            QVERIFY2(std::abs(drawn.red() - editor.red()) + std::abs(drawn.green() - editor.green()) +
                             std::abs(drawn.blue() - editor.blue()) <= 24, qPrintable(render + " " + drawn.name()));
        }
        const QByteArray written = TestPDF::Read(pdf);
        const QString copies = HtmlExport::ImagesFolderOf(html);
        // Every JPEG written decodes whole: the PDF's, as pdfimages takes them out, and those beside
        // the page.
        const QStringList extracting = Complaints(
            QStringLiteral("pdfimages"), {QStringLiteral("-j"), pdf, output.filePath(QStringLiteral("dct"))});
        QVERIFY2(extracting.isEmpty(), qPrintable(extracting.join(QLatin1Char(' '))));
        QStringList jpegs;
        for (const QString& name : QDir(output.path()).entryList({QStringLiteral("dct*.jpg")}))
            jpegs << output.filePath(name);
        for (const QString& name : QDir(copies).entryList({QStringLiteral("*.jpg")}))
            jpegs << copies + QLatin1Char('/') + name;
        QCOMPARE(jpegs.size(), placed == QLatin1String("bytes") ? 2 : 0);
        for (const QString& jpeg : jpegs) {
            const QStringList complaints =
                Complaints(QStringLiteral("djpeg"), {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), jpeg});
            QVERIFY2(complaints.isEmpty(), qPrintable(jpeg + QStringLiteral(": ") + complaints.join(QLatin1Char(' '))));
        }
        if (placed == QLatin1String("bytes")) {
            QVERIFY(written.contains(bytes) && written.contains("/DCTDecode"));
            QCOMPARE(Files(copies), QStringList{"kind.jpg"});
            QCOMPARE(TestPDF::Read(copies + QStringLiteral("/kind.jpg")), bytes);
        } else {
            QVERIFY(written.contains("/Subtype /Image") && !written.contains("/DCTDecode"));
            QCOMPARE(Files(copies), QStringList{"kind.png"});
            QCOMPARE(QImage(copies + QStringLiteral("/kind.png")).convertToFormat(QImage::Format_RGB32),
                     QImage(image).convertToFormat(QImage::Format_RGB32));
        }
    }

    // Both editors show pasted images through the gate: a PNG carried in a "data:" URL shows, one
    // that is no JPEG or PNG and one at a web address show as missing, and a style sheet still
    // applies beside one that is a named pipe.
    void pastedRichText()
    {
        QVERIFY(OversizedImage::ResetPeakMemory());
        QImage small(12, 8, QImage::Format_RGB32);
        small.fill(Qt::darkBlue);
        const QString dataUrl =
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(Encoded(small, "PNG").toBase64());
        const QString icon = QUrl::fromLocalFile(folder.filePath(QStringLiteral("pasted.ico"))).toString();
        QVERIFY(WriteFile(QUrl(icon).toLocalFile(), OversizedImage::IconHolding(greyPng)));
        const QString style = folder.filePath(QStringLiteral("pasted.css"));
        QVERIFY(WriteFile(style, ".strong { font-weight: bold }"));
        const QString pipe = folder.filePath(QStringLiteral("pipe.css")); // never waited on
        QVERIFY(MakeNamedPipe(pipe));
        const QString web = QStringLiteral("http://example.invalid/picture.png");
        const QString html = QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"/>"
                                            "<link rel=\"stylesheet\" type=\"text/css\" href=\"%5\"/>"
                                            "<p class=\"strong\">Pasted<img src=\"%2\"/><img src=\"%3\"/>"
                                            "<img src=\"%4\"/></p>")
                                 .arg(QUrl::fromLocalFile(style).toString(), dataUrl, icon, web, pipe);
        CreateNewPDFWindow create;
        ExtractTextFromScanWindow extract;
        for (QTextEdit* editor : {Find<QTextEdit>(create, "editNewPDF"), Find<QTextEdit>(extract, "editText")}) {
            auto* mime = new QMimeData;
            mime->setHtml(html);
            QApplication::clipboard()->setMimeData(mime);
            editor->paste();
            QCOMPARE(Shown(*editor, dataUrl).size(), small.size());
            QCOMPARE(Shown(*editor, icon), Missing());
            QCOMPARE(Shown(*editor, web), Missing());
            QTextCursor cursor(editor->document());
            cursor.movePosition(QTextCursor::NextCharacter);
            QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
        }
        // No page is written with an image that shows as missing (the "data:" URL before it stays
        // as it is).
        ScriptedPrompts prompts;
        const QTemporaryDir output;
        prompts.fileNameAnswers << output.filePath(QStringLiteral("pasted.html"));
        Find<QPushButton>(create, "buttonExportHTML")->click();
        QCOMPARE(Texts(prompts, QStringLiteral("warning")),
                 QStringList{QStringLiteral("Could not export file.\nthe image %1 is not a JPEG or PNG image")
                                 .arg(QUrl(icon).toLocalFile())});
        QCOMPARE(Files(output.path()), QStringList());
        QVERIFY(OversizedImage::PeakMegabytes() < kPeakMegabytes);
    }
};

VELLORAN_APP_TEST_MAIN(UserImagesTest)
#include "UserImagesTest.moc"
