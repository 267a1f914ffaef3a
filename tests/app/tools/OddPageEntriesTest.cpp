// Pages with entries that other readers read past: Kids entries that are no page (every one of
// them, too), a Contents array holding an item that is no stream or one the table misplaces, a
// closing token where a page's value or key belongs, a hexadecimal string holding other bytes,
// references to objects the file lacks, which an update's objects must not come to be, and page
// trees, cross-reference entries and streams that readers read past. Judged by qpdf (its rewrite
// of the source too), pdfinfo, mutool, pdftotext and pdftoppm.

#include "app/support/AppTestMain.h"
#include "app/support/ExternalReaders.h"
#include "app/support/PDFReaders.h"
#include "app/support/PageRenders.h"
#include "app/support/TestPDF.h"
#include "app/FontCatalog.h"
#include "app/tools/crop/PDFCropper.h"
#include "app/tools/merge/PDFMerger.h"
#include "app/tools/split/PDFSplitter.h"
#include "app/tools/watermark/PDFWatermarker.h"

#include "pdf/io/InputFile.h"
#include "pdf/objects/PDFObjectCastPtr.h"
#include "pdf/objects/PDFObjects.h"
#include "pdf/parsing/PDFParser.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

const QByteArray kResources = "/Resources << /Font << /F1 3 0 R >> >>";

// Two pages showing "One" and "Two" (objects 4 and 6, their content 5 and 7, the font 3, object 8
// a null unless given), `between` standing between them in Kids; page 1 given whole unless `page1`
// is empty.
QList<QByteArray> TwoPageBodies(const QByteArray& between, const QByteArray& page1 = QByteArray(),
                                const QByteArray& object8 = "null")
{
    return {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R " + between + " 6 0 R] /Count 2 >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            page1.isEmpty() ? "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + kResources + " /Contents 5 0 R >>"
                            : page1,
            TestPDF::Stream("BT /F1 24 Tf 72 700 Td (One) Tj ET"),
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + kResources + " /Contents 7 0 R >>",
            TestPDF::Stream("BT /F1 24 Tf 72 700 Td (Two) Tj ET"), object8};
}

QByteArray TwoPages(const QByteArray& between, const QByteArray& page1 = QByteArray(),
                    const QByteArray& object8 = "null")
{
    return TestPDF::Assemble(TwoPageBodies(between, page1, object8));
}

// The eight bodies as a file whose objects 2 and 8 lie in an object stream (object 9), listed by a
// cross-reference stream (object 10, holding `xrefEntries` too) that also places an object 11 in
// object 3, which is no stream.
QByteArray WithObjectStream(const QList<QByteArray>& bodies, const QByteArray& xrefEntries = QByteArray())
{
    const QByteArray header = "2 0 8 " + QByteArray::number(bodies[1].size() + 1) + " ";
    QByteArray pdf("%PDF-1.5\n"), rows(6, '\0'); // W [1 4 1]; object 0 is free
    auto row = [&rows](int type, int field, char index) {
        rows += char(type);
        for (int shift = 24; shift >= 0; shift -= 8)
            rows += char(field >> shift);
        rows += index;
    };
    for (int id = 1; id <= 10; ++id) {
        if (id == 2 || id == 8) {
            row(2, 9, id == 8);
            continue;
        }
        row(1, pdf.size(), 0);
        if (id == 10)
            row(2, 3, 0);
        const QByteArray body =
            id == 9    ? TestPDF::Stream(header + bodies[1] + " " + bodies[7],
                                         " /Type /ObjStm /N 2 /First " + QByteArray::number(header.size()))
            : id == 10 ? TestPDF::Stream(rows, " /Type /XRef /W [1 4 1] /Size 12 /Root 1 0 R" + xrefEntries)
                       : bodies[id - 1];
        pdf += QByteArray::number(id) + " 0 obj\n" + body + "\nendobj\n";
    }
    return pdf + "startxref\n" + QByteArray::number(pdf.lastIndexOf("10 0 obj")) + "\n%%EOF\n";
}

// Page 2 naming object 9 among its annotations, with two pages' bodies around it: page 1's content
// declares a Length that runs over page 2 to the end of page 2's content, or (`unlisted`) an
// object the table does not list follows it, a stream whose data holds "(" and no end keyword
// after its Length. Readers read page 2 from the offset the table gives.
QByteArray NamedInsideOtherData(bool unlisted)
{
    QList<QByteArray> bodies = TwoPageBodies(QByteArray());
    bodies[5] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + kResources + " /Contents 7 0 R /Annots [9 0 R] >>";
    const QByteArray content = "BT /F1 24 Tf 72 700 Td (One) Tj ET";
    if (unlisted) {
        bodies[4] = TestPDF::Stream(content) + "\nendobj\n20 0 obj\n<< /Length 2 >>\nstream\n(ab ";
        return TestPDF::Assemble(bodies);
    }
    bodies[4] = "<< /Length 0000000 >>\nstream\n" + content;
    QByteArray pdf = TestPDF::Assemble(bodies);
    const int data = pdf.indexOf("stream\n", pdf.indexOf("5 0 obj")) + 7;
    const int end = pdf.indexOf("\nendstream", pdf.indexOf("7 0 obj"));
    return pdf.replace(pdf.indexOf("0000000"), 7, QByteArray::number(end - data).rightJustified(7, '0'));
}

// Objects 9 to 11 are nulls, Kids names 12, and object 11's table entry points at the "2" of "12".
QByteArray NumberCutByAnOffset()
{
    const QByteArray pdf = TestPDF::Assemble(TwoPageBodies("12 0 R") << "null" << "null" << "null");
    const QByteArray row = " 00000 n ";
    return QByteArray(pdf).replace(QByteArray::number(pdf.indexOf("11 0 obj")).rightJustified(10, '0') + row,
                                   QByteArray::number(pdf.indexOf("12 0 R") + 1).rightJustified(10, '0') + row);
}

// Runs the tool on the file into a new folder; `written` gets the file it wrote (split: the first
// part).
QList<FailedFile> RunTool(const QString& tool, const QString& path, const QString& folder, QString* written = nullptr)
{
    QDir().mkpath(folder);
    const QString name = QFileInfo(path).completeBaseName();
    QString target = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    QList<FailedFile> failed;
    if (tool == QLatin1String("merge")) {
        failed = PDFMerger().Merge({path}, target).failedFiles;
    } else if (tool == QLatin1String("split")) {
        target = folder + QLatin1Char('/') + name + QStringLiteral("-1.pdf");
        failed = PDFSplitter().SplitByPagesPerInterval({path}, 1, folder, QStringLiteral("[FileName]-[IntervalIndex]"));
    } else if (tool == QLatin1String("crop")) {
        failed = PDFCropper().CropDocuments({path}, 1, 10, 10, 80, 80, folder, QStringLiteral("[FileName]"));
    } else {
        // "watermark in percent": at the bottom left, 50 % of the page's width from its left edge.
        const bool percent = tool.endsWith(QLatin1String("percent"));
        const FontCatalog fonts(QStringList{QStringLiteral("/usr/share/fonts/truetype/dejavu")});
        PDFWatermarker watermarker;
        watermarker.SetFontCatalog(&fonts);
        failed = watermarker.AddTextWatermark({path}, QStringLiteral("Stamp"), QStringLiteral("DejaVuSans"), 20,
                                              0xFF0000, percent ? 2 : 4, percent ? 1 : 0, percent ? 50 : 0, 0, folder,
                                              QStringLiteral("[FileName]"));
    }
    if (written)
        *written = target;
    return failed;
}

// A source written into a folder of its own, and what the tool made of it.
struct ToolRun {
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    QString written;
    QList<FailedFile> failed;

    // False when the source cannot be written.
    bool Run(const QString& tool, const QByteArray& source)
    {
        if (!TestPDF::Write(path, source))
            return false;
        failed = RunTool(tool, path, dir.filePath(QStringLiteral("out")), &written);
        return true;
    }
};

// Pages 4 and 6 showing "One" and "Two" under node 8, which gives them its box and rotation and
// holds `stray` where a key belongs.
QByteArray StrayInNode(const QByteArray& stray)
{
    const QByteArray page = "<< /Type /Page /Parent 8 0 R " + kResources + " /Contents ";
    return TestPDF::Assemble(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [8 0 R] /Count 2 >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", page + "5 0 R >>",
         TestPDF::Stream("BT /F1 24 Tf 40 150 Td (One) Tj ET"), page + "7 0 R >>",
         TestPDF::Stream("BT /F1 24 Tf 40 150 Td (Two) Tj ET"),
         "<< /Type /Pages /Parent 2 0 R " + stray +
             " /Kids [4 0 R 6 0 R] /Count 2 /MediaBox [0 0 300 300] /Rotate 90 >>"});
}

// Page 1's content goes on in object 8, "More" after "stream", a NUL and a line end.
QByteArray NulAfterStream(bool flate)
{
    const QByteArray more = "BT /F1 24 Tf 72 600 Td (More) Tj ET";
    const QByteArray data = flate ? qCompress(more).mid(4) : more;
    return TwoPages(QByteArray(),
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + kResources +
                        " /Contents [5 0 R 8 0 R] >>",
                    "<< /Length " + QByteArray::number(data.size()) + (flate ? " /Filter /FlateDecode" : "") +
                        " >>\nstream" + QByteArray("\0\r\n", 3) + data + "\nendstream");
}

// Page 1's content, object 5, is listed a second time in the table, at a "5 0 obj" showing "Other".
QByteArray ContentListedTwice()
{
    const QByteArray other = TestPDF::Stream("BT /F1 24 Tf 72 700 Td (Other) Tj ET");
    const QByteArray pdf = TwoPages(QByteArray(), QByteArray(), "null\nendobj\n5 0 obj\n" + other);
    const int second = pdf.indexOf("5 0 obj", pdf.indexOf("8 0 obj"));
    return QByteArray(pdf).replace("trailer\n", "5 1\n" + QByteArray::number(second).rightJustified(10, '0') +
                                                    " 00000 n \ntrailer\n");
}

// Page 1 (object 4) is listed free before its entry in use, in the one section.
QByteArray FreeThenInUse()
{
    return TwoPages(QByteArray()).replace("\nxref\n", "\nxref\n4 1\n0000000000 00000 f \n");
}

// The table lists page 1 (object 4); the stream its XRefStm names, object 9, lists another object
// 4 that shows page 2's content.
QByteArray TableThenItsStream()
{
    const QByteArray other = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + kResources + " /Contents 7 0 R >>";
    QList<QByteArray> bodies = TwoPageBodies(QByteArray(), QByteArray(), "null\nendobj\n4 0 obj\n" + other);
    bodies << TestPDF::Stream(QByteArray(10, '\0'), " /Type /XRef /W [1 4 0] /Index [4 1 9 1] /Size 10");
    QByteArray pdf = TestPDF::Assemble(bodies, " /XRefStm 0000000000");
    const int stream = pdf.indexOf("9 0 obj");
    QByteArray rows;
    for (int offset : {pdf.indexOf("4 0 obj", pdf.indexOf("8 0 obj")), stream}) {
        rows += '\1';
        for (int shift = 24; shift >= 0; shift -= 8)
            rows += char(offset >> shift);
    }
    pdf.replace(pdf.indexOf("stream\n", stream) + 7, rows.size(), rows);
    return pdf.replace("/XRefStm 0000000000", "/XRefStm " + QByteArray::number(stream).rightJustified(10, '0'));
}

// Page 2 (object 6) names node 8 as its Parent, whose rotation it would take; node 8 cannot be
// read: at a wrong offset, or holding [/X] where a key belongs. Page 2 has its own MediaBox
// unless `box` is false.
QByteArray UnderUnreadableNode(bool misplaced, bool box = true)
{
    const QByteArray page2 = "<< /Type /Page /Parent 8 0 R " + QByteArray(box ? "/MediaBox [0 0 612 792] " : "") +
                             kResources + " /Contents 7 0 R >>";
    QList<QByteArray> bodies = TwoPageBodies(QByteArray(), QByteArray(),
                                             misplaced ? "<< /Type /Pages /Kids [6 0 R] /Count 1 /Rotate 90 >>"
                                                       : "<< /Type /Pages [/X] /Kids [6 0 R] /Count 1 /Rotate 90 >>");
    bodies[5] = page2;
    const QByteArray pdf = TestPDF::Assemble(bodies);
    return misplaced ? TestPDF::WithEntryOf(pdf, 8, 3) : pdf;
}

// Page 1 written as a stream: "stream", a NUL and Flate data after its own dictionary.
QByteArray PageStreamWithNul()
{
    const QByteArray data = qCompress("page data").mid(4);
    return TwoPages(QByteArray(), "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + kResources +
                                      " /Contents 5 0 R /Length " + QByteArray::number(data.size()) +
                                      " /Filter /FlateDecode >>\nstream" + QByteArray("\0\n", 2) + data +
                                      "\nendstream");
}

// Page 1 of the file as poppler and mupdf draw it.
QList<QImage> Drawn(const QString& pdf, const QString& folder)
{
    const QImage poppler = PageRenders::Render(pdf, folder).value(0);
    const QString mupdf = folder + QStringLiteral("/mupdf.png");
    ExternalReaders::Run(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-o"),
                                                    mupdf, pdf, QStringLiteral("1")});
    return {poppler, QImage(mupdf)};
}

} // namespace

class OddPageEntriesTest : public QObject {
    Q_OBJECT

private slots:
    void kidsThatAreNoPagesArePassedOver_data()
    {
        QTest::addColumn<QByteArray>("between");
        QTest::newRow("a string") << QByteArray("(x)");
        QTest::newRow("a number") << QByteArray("7");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("a reference to null") << QByteArray("8 0 R");
    }

    void kidsThatAreNoPagesArePassedOver()
    {
        QFETCH(QByteArray, between);
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.pdf"));
        QVERIFY(TestPDF::Write(path, TwoPages(between)));
        QString merged;
        QVERIFY(RunTool(QStringLiteral("merge"), path, dir.filePath(QStringLiteral("out")), &merged).isEmpty());
        QString report;
        QVERIFY2(ExternalReaders::QpdfAccepts(merged, &report), qPrintable(report));
        QCOMPARE(ExternalReaders::PageTexts(merged), QStringList({QStringLiteral("One"), QStringLiteral("Two")}));
    }

    void numbersTheFileNamesStayItsOwn_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("named"); // a number the file names without an object under it; 0: none
        // Each names the number after the table's last, which an update would give its first
        // object, unless said otherwise.
        QTest::newRow("Kids") << TwoPages("9 0 R") << 9;
        QTest::newRow("a font") << TwoPages("", "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources "
                                                "<< /Font << /F1 3 0 R /F2 9 0 R >> >> /Contents 5 0 R >>")
                                << 9;
        // The object stream's data ends with the reference.
        QTest::newRow("Kids in an object stream") << WithObjectStream(TwoPageBodies("12 0 R", "", "12 0 R")) << 12;
        QTest::newRow("a cross-reference stream's dictionary") << WithObjectStream(TwoPageBodies(""), " /Info 12 0 R")
                                                               << 12;
        // Object 9's Length is object 8, object 10's is wrong, object 11 has no end.
        QList<QByteArray> hidden = TwoPageBodies("", "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " +
                                                         kResources + " /Contents 5 0 R % 40 0 R\n/T (41 0 R \\) (0 0 R)) "
                                                                      "/H <42 0 R> >>",
                                                 "6");
        hidden << "<< /Length 8 0 R >>\nstream\n43 0 R\nendstream" << "<< /Length 2 >>\nstream\n44 0 R\nendstream"
               << "<< /Length 99 >>\nstream\n> 1";
        QTest::newRow("in a comment, strings and stream data") << TestPDF::Assemble(hidden) << 0;
        QTest::newRow("a sign before the number") << TwoPages("+9 0 R") << 9;
        QTest::newRow("a sign before the generation")
            << TwoPages("", "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + kResources +
                                " /Contents 5 0 R /Annots [9 +0 R] >>")
            << 9;
        QTest::newRow("spaces before R") << TwoPages("9 0" + QByteArray(200000, ' ') + "R") << 9;
        QTest::newRow("a comment before R") << TwoPages("9 0 % 8 0 R\nR") << 9;
        QTest::newRow("leading zeros") << TwoPages(QByteArray(100000, '0') + "9 0 R") << 9;
        // mupdf reads the low 32 bits, qpdf a number it cannot hold.
        QTest::newRow("a number beyond 32 bits") << TwoPages("4294967305 0 R") << 9;
        QTest::newRow("inside another stream's Length") << NamedInsideOtherData(false) << 9;
        QTest::newRow("after an unlisted stream without end") << NamedInsideOtherData(true) << 9;
        QTest::newRow("after an unclosed string")
            << TestPDF::WithUpdate(TwoPages("", "", "(unclosed"), 2,
                                   "<< /Type /Pages /Kids [4 0 R 9 0 R 6 0 R] /Count 2 >>")
            << 9;
        QTest::newRow("a number cut by an offset") << NumberCutByAnOffset() << 12;
        QTest::newRow("a trailer after an unclosed string")
            << TestPDF::Assemble(TwoPageBodies("", "", "(unclosed"), " /Info 9 0 R") << 9;
        QTest::newRow("an older trailer")
            << TestPDF::WithUpdate(TestPDF::Assemble(TwoPageBodies(""), " /X 9 0 R"), 8, "null") << 9;
        QTest::newRow("far beyond the table") << TwoPages("8000000 0 R") << 8000000;
        QTest::newRow("the most but one a file may number") << TwoPages("8388606 0 R") << 8388606;
        QTest::newRow("the most a file may number") << TwoPages("8388607 0 R") << 8388607;
        // mutool reads the reference as null.
        QTest::newRow("beyond what a file may number") << TwoPages("8388608 0 R") << 8388608;
    }

    // An update gives its objects no number the file names: cropped and watermarked, the named
    // number still names nothing, the pages stay two for our parser, pdfinfo and qpdf, and the
    // update's Size counts only what the file holds.
    void numbersTheFileNamesStayItsOwn()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, named);
        for (const QString& tool : {QStringLiteral("crop"), QStringLiteral("watermark")}) {
            ToolRun run;
            QVERIFY(run.Run(tool, source));
            const QString& written = run.written;
            QVERIFY2(run.failed.isEmpty(), qPrintable(FailedFilesText(QString(), run.failed)));
            QVERIFY(TestPDF::LastNumberAfter(TestPDF::Read(written), "/Size").toInt() < 40);
            InputFile file;
            PDFParser parser;
            QVERIFY(file.OpenFile(written.toStdString()) == eSuccess &&
                    parser.ParseDocument(file.GetInputStream()) == eSuccess);
            QCOMPARE(parser.GetPageCount(), 2u);
            QCOMPARE(ExternalReaders::PageCount(written), 2);
            QCOMPARE(ExternalReaders::Run(QStringLiteral("qpdf"), {"--warning-exit-0", "--show-npages", written}).trimmed(),
                     QByteArray("2"));
            if (named != 0)
                QCOMPARE(ExternalReaders::Run(QStringLiteral("qpdf"),
                                              {"--warning-exit-0", "--show-object=" + QString::number(named), written})
                             .trimmed(),
                         QByteArray("null"));
        }
    }

    void aDocumentWithoutPagesFails_data()
    {
        QTest::addColumn<QString>("tool"); // "merge beside": after a good file
        QTest::addColumn<QByteArray>("kid");
        const QByteArray number = "7";
        const QByteArray content = TestPDF::Stream("BT /F1 24 Tf 72 700 Td (None) Tj ET");
        QTest::newRow("merge beside a good file, a number") << "merge beside" << number;
        QTest::newRow("merge, a content stream") << "merge" << content;
        QTest::newRow("split, a number") << "split" << number;
        QTest::newRow("watermark, a content stream") << "watermark" << content;
        QTest::newRow("crop, a number") << "crop" << number;
    }

    // Every Kids entry is passed over: every tool fails the document as one without pages.
    void aDocumentWithoutPagesFails()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, kid);
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.pdf"));
        QVERIFY(TestPDF::Write(path, TestPDF::Assemble({"<< /Type /Catalog /Pages 2 0 R >>",
                                                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", kid})));
        const QString out = dir.filePath(QStringLiteral("out"));
        const QString reason = QStringLiteral("the document has no pages");
        if (tool == QLatin1String("merge beside")) {
            const QString good = dir.filePath(QStringLiteral("good.pdf"));
            const QString merged = dir.filePath(QStringLiteral("merged.pdf"));
            QVERIFY(TestPDF::Write(good, TestPDF::Make({"Good"})));
            const MergeResult result = PDFMerger().Merge({good, path}, merged);
            QVERIFY(result.written);
            QCOMPARE(FailedPaths(result.failedFiles), QStringList{path});
            QCOMPARE(result.failedFiles[0].reason, reason);
            QString report;
            QVERIFY2(ExternalReaders::QpdfAccepts(merged, &report), qPrintable(report));
            QCOMPARE(ExternalReaders::PageTexts(merged), QStringList{QStringLiteral("Good")});
            return;
        }
        const QList<FailedFile> failed = RunTool(tool, path, out);
        QCOMPARE(FailedPaths(failed), QStringList{path});
        QCOMPARE(failed[0].reason, reason);
        QVERIFY(QDir(out).isEmpty());
    }

    void hexStringsReadBackAsTheyAreWritten_data()
    {
        QTest::addColumn<QByteArray>("hex"); // object 8, which page 1's resources name
        QTest::addColumn<QByteArray>("digits");
        static const char cutFont[] = "<\0< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >";
        QTest::newRow("a font object cut by a NUL") << QByteArray(cutFont, sizeof cutFont - 1)
                                                    << QByteArray("00000e0F000000b000e0000e10Ba0eF00000e00e00ca");
        QTest::newRow("delimiters and a comment") << QByteArray("<41 (42) [43] /44 {45} %46\n47>")
                                                  << QByteArray("4104200430044045004647");
        QTest::newRow("bytes beyond ASCII, odd digits")
            << QByteArray("<\xFF" "4\x80" "1\xE9" "4>") << QByteArray("040104");
    }

    // Every byte that is no hexadecimal digit (white space aside) reads as 0, as readers read it:
    // what merge writes, our parser reads back as the same string, and merge takes again.
    void hexStringsReadBackAsTheyAreWritten()
    {
        QFETCH(QByteArray, hex);
        QFETCH(QByteArray, digits);
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.pdf"));
        QVERIFY(TestPDF::Write(path, TwoPages(QByteArray(),
                                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << "
                                              "/Font << /F1 3 0 R >> /Properties << /P1 8 0 R >> >> /Contents 5 0 R >>",
                                              hex)));
        QString merged;
        QVERIFY(RunTool(QStringLiteral("merge"), path, dir.filePath(QStringLiteral("out")), &merged).isEmpty());
        QString report;
        QVERIFY2(ExternalReaders::QpdfAccepts(merged, &report), qPrintable(report));
        QVERIFY(TestPDF::Read(merged).contains("<" + digits + ">"));
        InputFile file;
        PDFParser parser;
        QVERIFY(file.OpenFile(merged.toStdString()) == eSuccess && parser.ParseDocument(file.GetInputStream()) == eSuccess);
        RefCountPtr<PDFDictionary> page(parser.ParsePage(0));
        QVERIFY(page);
        PDFObjectCastPtr<PDFDictionary> resources(parser.ResolveDictionaryValue(page.GetPtr(), "Resources"));
        QVERIFY(resources);
        PDFObjectCastPtr<PDFDictionary> properties(parser.ResolveDictionaryValue(resources.GetPtr(), "Properties"));
        QVERIFY(properties);
        PDFObjectCastPtr<PDFHexString> read(parser.ResolveDictionaryValue(properties.GetPtr(), "P1"));
        QVERIFY(read);
        QCOMPARE(QByteArray::fromStdString(read->GetValue()), digits);
        QString again;
        QVERIFY(RunTool(QStringLiteral("merge"), merged, dir.filePath(QStringLiteral("again")), &again).isEmpty());
        QCOMPARE(ExternalReaders::PageTexts(again), QStringList({QStringLiteral("One"), QStringLiteral("Two")}));
    }

    void anIndexedPaletteDrawsAsInTheSource_data()
    {
        QTest::addColumn<QString>("tool");
        for (const char* tool : {"merge", "split", "crop", "watermark"})
            QTest::newRow(tool) << tool;
    }

    // The palette's second colour stands among bytes that readers read as 0: blue, not green.
    void anIndexedPaletteDrawsAsInTheSource()
    {
        QFETCH(QString, tool);
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.pdf"));
        QVERIFY(TestPDF::Write(
            path, TestPDF::Assemble(
                      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /XObject << /Im 5 0 R >> "
                       ">> /Contents 4 0 R >>",
                       TestPDF::Stream("q 200 0 0 100 0 0 cm /Im Do Q"),
                       TestPDF::Stream(QByteArray("\0\1", 2),
                                       " /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                                       "/ColorSpace [/Indexed /DeviceRGB 1 <FF00zz00 00FFxy00>]")})));
        QString written;
        QVERIFY(RunTool(tool, path, dir.filePath(QStringLiteral("out")), &written).isEmpty());
        // Both halves of the image, near the top (a stamp lies in the middle), in both readers.
        const QList<QImage> source = Drawn(path, dir.filePath(QStringLiteral("source")));
        const QList<QImage> copy = Drawn(written, dir.filePath(QStringLiteral("copy")));
        auto at = [](const QImage& image, double x) { return image.pixel(int(x * image.width()), image.height() / 5); };
        for (int reader = 0; reader < 2; ++reader)
            for (double x : {0.2, 0.8})
                QCOMPARE(at(copy[reader], x), at(source[reader], x));
        QCOMPARE(at(source[1], 0.8), QColor(Qt::blue).rgb());
    }

    void toolsReadPagesAsReadersDo_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("source");
        // Of the pages written, "|" between them; empty: not asked. After "=" they are also those of
        // qpdf's rewrite of the source.
        QTest::addColumn<QString>("texts");
        QTest::addColumn<QString>("shown");  // how pdfinfo -box's lines of page 1 begin; empty: not asked
        QTest::addColumn<QString>("reason"); // of the failure; empty: none
        const QByteArray page = " /Parent 2 0 R /MediaBox [0 0 612 792] " + kResources + " /Contents 5 0 R";
        const QByteArray stray = StrayInNode("5 (x) [1 2] null foo R 7 0 R");
        const QByteArray countOne = TwoPages(QByteArray()).replace("/Count 2", "/Count 1");
        const QByteArray streamPage = TwoPages(QByteArray(), TestPDF::Stream("", " /Type /Page" + page));
        const QByteArray twice = ContentListedTwice();
        const char* turned = "size: 300 x 300 pts;rot: 90;";
        const QString copied = QStringLiteral("page 1 could not be copied: ");
        const QString refusedNode = QStringLiteral("failure to parse key for a dictionary. token = <<");
        const struct {
            const char* tool;
            const char* name;
            QByteArray source;
            const char* texts;
            const char* shown;
            QString reason;
        } rows[] = {
            {"merge", "stray tokens in a node", stray, "One|Two", turned, {}},
            {"merge", "Count 1 over 2 kids", countOne, "One", "", {}},
            {"merge", "a page written as a stream", streamPage, "One|Two", "", {}},
            {"merge", "content listed twice", twice, "One|Two", "", {}},
            {"merge", "NUL after stream", NulAfterStream(false), "One\n\nMore|Two", "", {}},
            {"merge", "NUL after stream, filtered", NulAfterStream(true), "Two", "",
             copied + "object 8 is a stream whose data readers do not find at one place after \"stream\""},
            // The node is listed as a page that fails, whichever node its pages name as Parent.
            {"merge", "a dictionary in a node", StrayInNode("<</A 1>>"), "", "", copied + refusedNode},
            {"merge", "a dictionary in a node, pages naming the root",
             StrayInNode("<</A 1>>").replace("/Parent 8 0 R", "/Parent 2 0 R"), "", "", copied + refusedNode},
            {"merge", "/Type /Page /Type /Pages", TwoPages(QByteArray(), "<< /Type /Page /Type /Pages" + page + " >>"),
             "Two", "", copied + "object 4, listed as a page, is no page"},
            {"merge", "listed free, then in use", FreeThenInUse(), "=One|Two", "", {}},
            {"merge", "listed by the table and its stream", TableThenItsStream(), "=One|Two", "", {}},
            {"merge", "under a misplaced node", UnderUnreadableNode(true), "=One|Two", "", {}},
            {"merge", "under a node holding [/X]", UnderUnreadableNode(false), "=One|Two", "", {}},
            {"merge", "no MediaBox under a node holding [/X]", UnderUnreadableNode(false, false), "One", "",
             "page 2 could not be copied: the page takes its MediaBox from the page tree node 8, which cannot be "
             "read"},
            {"merge", "a page stream with a NUL after stream", PageStreamWithNul(), "One|Two", "", {}},
            {"split", "stray tokens in a node", stray, "One", turned, {}},
            {"split", "Count 1 over 2 kids", countOne, "One", "", {}},
            {"split", "a page written as a stream", streamPage, "One", "", {}},
            {"split", "content listed twice", twice, "One", "", {}},
            {"split", "NUL after stream", NulAfterStream(false), "One\n\nMore", "", {}},
            {"crop", "stray tokens in a node", stray, "One|Two", "size: 240 x 240 pts;rot: 90;", {}},
            {"crop", "Count 1 over 2 kids", countOne, "One", "", {}},
            {"crop", "a page written as a stream", streamPage, "One|Two", "", {}},
            {"crop", "content listed twice", twice, "One|Two", "", {}},
            {"crop", "under a misplaced node", UnderUnreadableNode(true), "One|Two", "", {}},
            {"crop", "a page stream with a NUL after stream", PageStreamWithNul(), "One|Two", "", {}},
            // Turned, the stamp is read on a line of its own.
            {"watermark", "stray tokens in a node", stray, "One\nStamp|Two\nStamp", turned, {}},
            {"watermark", "Count 1 over 2 kids", countOne, "One\n\nStamp", "", {}},
            {"watermark", "a page written as a stream", streamPage, "One\n\nStamp|Two\n\nStamp", "", {}},
            {"watermark", "content listed twice", twice, "One\n\nStamp|Two\n\nStamp", "", {}},
            {"watermark", "NUL after stream, filtered", NulAfterStream(true), "One\n\nMore\n\nStamp|Two\n\nStamp",
             "", {}},
            {"watermark", "under a node holding [/X]", UnderUnreadableNode(false), "One\n\nStamp|Two\n\nStamp", "", {}},
            {"watermark", "no MediaBox under a misplaced node", UnderUnreadableNode(true, false), "", "",
             "page 2 could not be watermarked: the page takes its MediaBox from the page tree node 8, which cannot "
             "be read"},
        };
        for (const auto& row : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(row.tool), QLatin1String(row.name))))
                << QString(QLatin1String(row.tool)) << row.source << QString(QLatin1String(row.texts))
                << QString(QLatin1String(row.shown)) << row.reason;
    }

    // What a tool writes shows the pages as other readers show the source, or fails a page with
    // its reason where they disagree.
    void toolsReadPagesAsReadersDo()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, source);
        QFETCH(QString, texts);
        QFETCH(QString, shown);
        QFETCH(QString, reason);
        ToolRun run;
        QVERIFY(run.Run(tool, source));
        const QString& written = run.written;
        QCOMPARE(FailedPaths(run.failed), reason.isEmpty() ? QStringList() : QStringList{run.path});
        if (!reason.isEmpty())
            QCOMPARE(run.failed[0].reason, reason);
        if (texts.startsWith(QLatin1Char('='))) {
            texts.remove(0, 1);
            const QString rewrite = run.dir.filePath(QStringLiteral("qpdf.pdf"));
            ExternalReaders::Run(QStringLiteral("qpdf"), {QStringLiteral("--warning-exit-0"), run.path, rewrite});
            QCOMPARE(ExternalReaders::PageTexts(rewrite), texts.split(QLatin1Char('|')));
        }
        if (!texts.isEmpty())
            QCOMPARE(ExternalReaders::PageTexts(written), texts.split(QLatin1Char('|')));
        const QString boxes = shown.isEmpty() ? shown : ExternalReaders::PageBoxes(written).value(0);
        QVERIFY2(boxes.startsWith(shown), qPrintable(boxes));
    }

    void onlyContentStreamsAreMarked_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("damaged"); // the source's table is wrong: qpdf warns of it
        auto withContents = [](const QByteArray& contents) {
            return TwoPages(QByteArray(), "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + kResources +
                                              " /Contents " + contents + " >>");
        };
        // The font dictionary stands where a content stream belongs.
        QTest::newRow("[stream dictionary]") << withContents("[5 0 R 3 0 R]") << true << false;
        QTest::newRow("[dictionary stream]") << withContents("[3 0 R 5 0 R]") << true << false;
        // Contents that is a dictionary itself: the page is left as it is, and the file listed.
        QTest::newRow("a dictionary") << withContents("3 0 R") << false << false;
        // A stream that is not where the table says (readers rebuild the table and find it): the
        // update keeps the reference as it stands.
        QTest::newRow("a stream not at its offset")
            << TestPDF::WithEntryOf(withContents("5 0 R"), 5, 3) << true << true;
        QTest::newRow("[stream not at its offset]")
            << TestPDF::WithEntryOf(withContents("[5 0 R]"), 5, 3) << true << true;
    }

    void onlyContentStreamsAreMarked()
    {
        QFETCH(QByteArray, source);
        QFETCH(bool, marked);
        QFETCH(bool, damaged);
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.pdf"));
        QVERIFY(TestPDF::Write(path, source));
        QString target;
        const QList<FailedFile> failed =
            RunTool(QStringLiteral("watermark"), path, dir.filePath(QStringLiteral("out")), &target);
        QCOMPARE(FailedPaths(failed), marked ? QStringList() : QStringList{path});
        if (damaged) {
            const QByteArray update = TestPDF::Read(target).mid(source.size());
            QVERIFY2(update.contains(" 5 0 R "), update.constData());
        } else if (marked) {
            QString report;
            QVERIFY2(ExternalReaders::QpdfAccepts(target, &report), qPrintable(report));
        } else {
            QCOMPARE(failed[0].reason, QStringLiteral("page 1 could not be watermarked: error copying page content, "
                                                      "expected either array or stream, getting Dictionary"));
        }
        const QStringList texts = ExternalReaders::PageTexts(target);
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0], marked ? QStringLiteral("One\n\nStamp") : QString());
        QCOMPARE(texts[1], QStringLiteral("Two\n\nStamp"));
    }

    void aClosingTokenWhereAValueBelongsIsNull_data()
    {
        QTest::addColumn<QByteArray>("page1");
        QTest::addColumn<QString>("tool");
        const QByteArray rest = "/Parent 2 0 R /MediaBox [0 0 612 792] " + kResources + " /Contents 5 0 R >>";
        const QByteArray after = "<< /Type /Page /Foo ] " + rest;
        QTest::newRow("after Type, merge") << after << "merge";
        QTest::newRow("before Type, merge") << "<< /Foo ] /Type /Page " + rest << "merge";
        QTest::newRow("after Type, watermark") << after << "watermark";
        QTest::newRow("after Type, crop") << after << "crop";
    }

    void aClosingTokenWhereAValueBelongsIsNull()
    {
        QFETCH(QByteArray, page1);
        QFETCH(QString, tool);
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.pdf"));
        QVERIFY(TestPDF::Write(path, TwoPages(QByteArray(), page1)));
        QString written;
        QVERIFY(RunTool(tool, path, dir.filePath(QStringLiteral("out")), &written).isEmpty());
        QString report;
        QVERIFY2(ExternalReaders::QpdfAccepts(written, &report), qPrintable(report));
        if (tool == QLatin1String("merge")) {
            QCOMPARE(ExternalReaders::PageTexts(written), QStringList({QStringLiteral("One"), QStringLiteral("Two")}));
            return;
        }
        // The page written again holds a null in its place, and the file opens in every tool.
        const QByteArray update = TestPDF::Read(written).mid(TestPDF::Read(path).size());
        QVERIFY2(update.contains("/Foo null"), update.constData());
        for (const char* next : {"merge", "split", "watermark", "crop"}) {
            const QList<FailedFile> failed =
                RunTool(QLatin1String(next), written, dir.filePath(QStringLiteral("again-") + next));
            QVERIFY2(failed.isEmpty(), next);
        }
    }

    void oneBadPageCostsOnlyItself_data()
    {
        QTest::addColumn<QByteArray>("page1");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("reason"); // empty: page 1 is read
        const QByteArray rest = "/Parent 2 0 R /MediaBox [0 0 612 792] " + kResources + " /Contents 5 0 R >>";
        const QString unclosed = QStringLiteral("failure to parse array, didn't find end of array or failure to "
                                                "parse array member object. token =");
        QTest::newRow("/A 1 ] /B 2 before Type") << "<< /A 1 ] /B 2 /Type /Page " + rest << "merge" << QString();
        QTest::newRow("/A 1 ] /B 2 after Type") << "<< /Type /Page /A 1 ] /B 2 " + rest << "merge" << QString();
        QTest::newRow("/A ] ] /B 1") << "<< /A ] ] /B 1 /Type /Page " + rest << "merge" << QString();
        QTest::newRow("/Foo << /A 1 ] >>") << "<< /Foo << /A 1 ] >> /Type /Page " + rest << "merge" << QString();
        QTest::newRow("/A [1 2 >> >> before Type")
            << "<< /A [1 2 >> >> /Type /Page " + rest << "merge" << "page 1 could not be copied: " + unclosed;
        QTest::newRow("/A [1 2 >> >> after Type")
            << "<< /Type /Page /A [1 2 >> >> " + rest << "merge" << "page 1 could not be copied: " + unclosed;
        QTest::newRow("/A [1 2 >> >> before Type, watermark")
            << "<< /A [1 2 >> >> /Type /Page " + rest << "watermark" << "page 1 could not be watermarked: " + unclosed;
        // Percents are of page 2, the first page that reads, not of A4.
        QTest::newRow("/A [1 2 >> >> before Type, watermark in percent")
            << "<< /A [1 2 >> >> /Type /Page " + rest << "watermark in percent"
            << "page 1 could not be watermarked: " + unclosed;
        QTest::newRow("/A [1 2 >> >> before Type, crop")
            << "<< /A [1 2 >> >> /Type /Page " + rest << "crop" << "page 1 could not be cropped: " + unclosed;
    }

    // A page the parser cannot read fails alone, with its reason; the others are written.
    void oneBadPageCostsOnlyItself()
    {
        QFETCH(QByteArray, page1);
        QFETCH(QString, tool);
        QFETCH(QString, reason);
        ToolRun run;
        QVERIFY(run.Run(tool, TwoPages(QByteArray(), page1)));
        const QString& written = run.written;
        QCOMPARE(FailedPaths(run.failed), reason.isEmpty() ? QStringList() : QStringList{run.path});
        if (!reason.isEmpty())
            QCOMPARE(run.failed[0].reason, reason);
        const QStringList texts = ExternalReaders::PageTexts(written);
        if (tool == QLatin1String("crop")) {
            // 10/10/80/80 percent of page 2's 612 x 792.
            QVERIFY(ExternalReaders::PageBoxes(written).value(1).contains("MediaBox: 61.00 79.00 551.00 713.00"));
            return;
        }
        if (tool != QLatin1String("merge")) {
            // The update keeps page 1 as the source has it.
            QCOMPARE(texts.size(), 2);
            QCOMPARE(texts[1], QStringLiteral("Two\n\nStamp"));
            if (tool.endsWith(QLatin1String("percent"))) {
                // 50 percent of page 2's 612 points, not of A4's 595.
                const QList<PDFReaders::Word> words = PDFReaders::Words(written);
                QCOMPARE(words.value(words.size() - 1).text, QStringLiteral("Stamp"));
                QVERIFY2(qAbs(words.last().xMin - 306) < 3, qPrintable(QString::number(words.last().xMin)));
            }
            return;
        }
        QString report;
        QVERIFY2(ExternalReaders::QpdfAccepts(written, &report), qPrintable(report));
        QCOMPARE(texts, reason.isEmpty() ? QStringList({QStringLiteral("One"), QStringLiteral("Two")})
                                         : QStringList{QStringLiteral("Two")});
    }
};

VELLORAN_APP_TEST_MAIN(OddPageEntriesTest)
#include "OddPageEntriesTest.moc"
