// The crop window's road through its slots, offscreen, with the real engine on small files made
// here: the defaults, the unit switch and its conversions, the document information and the
// preview, the job with its reports, the project's exact bytes and what loading one restores,
// and a close during a job.

#include "app/AppIdentity.h"
#include "app/AppSettings.h"
#include "app/SetModifiedMarker.h"
#include "app/support/AppTestMain.h"
#include "app/support/ExternalReaders.h"
#include "app/support/PageRenders.h"
#include "app/support/ScriptedPrompts.h"
#include "app/support/TestPDF.h"
#include "app/support/WindowTestSupport.h"
#include "app/tools/ListPDFFiles.h"
#include "app/tools/OverwriteDecision.h"
#include "app/tools/crop/CropPDFFilesWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTransform>

namespace {

// The window title with nothing appended; the checks add "*" once something changed and " - " plus
// the base name once a project is saved or loaded.
const QString kTitle = QStringLiteral("Crop PDF Documents");
// Object names of the four spin boxes in the order x, y, width, height; SpinValues and the rows of
// cropsThePartAsShown rely on this order, setting crop[i] into kSpins[i].
const char* const kSpins[] = {"spinCropRectOriginX", "spinCropRectOriginY", "spinCropRectWidth", "spinCropRectHeight"};

// Reads the four boxes in kSpins order, so each comparison reads as {x, y, width, height}.
QList<int> SpinValues(QWidget& window)
{
    QList<int> values;
    for (const char* name : kSpins)
        values.append(Find<QSpinBox>(window, name)->value());
    return values;
}

// Returns the maximum all four boxes share when each also has minimum 0, and -1 otherwise, so one
// comparison checks the whole range after a unit switch: 100 for percents, 10000 for points.
int SpinMaximum(QWidget& window)
{
    int maximum = Find<QSpinBox>(window, kSpins[0])->maximum();
    for (const char* name : kSpins)
        if (Find<QSpinBox>(window, name)->maximum() != maximum || Find<QSpinBox>(window, name)->minimum() != 0)
            return -1;
    return maximum;
}

// setCurrentIndex alone does not emit activated, which Qt emits only for a user's choice; emitting
// it by hand takes the path a user's pick would take.
void SwitchUnit(QWidget& window, int index)
{
    auto* combo = Find<QComboBox>(window, "comboPositionMode");
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

QSize PreviewSize(QWidget& window)
{
    // A label without a pixmap returns a null QPixmap of size 0 x 0, which the checks read as "no
    // preview".
    return Find<QLabel>(window, "labelPreview")->pixmap(Qt::ReturnByValue).size();
}

// Pages that readers show otherwise than their 300 x 400 MediaBox from the origin ("plain" is
// the control): the box's lower-left corner, entries of the page and of the page tree.
const struct Probe {
    // The MediaBox's lower-left corner; the box always spans 300 x 400 from it.
    const char* name;
    int x, y;
    // Extra entries written into the page dictionary and into the page tree node. An entry in the
    // tree, such as /Rotate 270, is inherited by the page.
    QByteArray page, tree;
} kProbes[] = {{"plain", 0, 0, "", ""},
               {"Rotate 90", 0, 0, "/Rotate 90", ""},
               {"Rotate 270 inherited", 0, 0, "", "/Rotate 270"},
               {"off the origin", 100, 50, "", ""},
               {"off the origin, Rotate 90", 100, 50, "/Rotate 90", ""}};

// The probe's page, the quarters of its MediaBox in red, green, blue and yellow.
QByteArray QuarterPage(const Probe& probe)
{
    // Fill colours as rg operands: red, green, blue, yellow.
    const char* const colours[] = {"1 0 0", "0 0.6 0", "0 0 1", "1 0.8 0"};
    QString content;
    // Quarter q takes column q % 2 and row q / 2 in user space, y upward. For example, q = 3 fills
    // the 150 x 200 rectangle at x + 150, y + 200: the upper-right quarter, in yellow.
    for (int q = 0; q < 4; ++q)
        content +=
            QString::asprintf("%s rg %d %d 150 200 re f\n", colours[q], probe.x + q % 2 * 150, probe.y + q / 2 * 200);
    // For the off-origin probes the box is [100 50 400 450]. The references 2 0 R and 4 0 R assume
    // the bodies are numbered 1 to 4 in the order they are passed to Assemble.
    const QString page = QString::asprintf("<< /Type /Page /Parent 2 0 R /MediaBox [%d %d %d %d] %s /Contents 4 0 R >>",
                                           probe.x, probe.y, probe.x + 300, probe.y + 400, probe.page.constData());
    return TestPDF::Assemble({"<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [3 0 R] /Count 1 " + probe.tree + " >>", page.toLatin1(),
                              TestPDF::Stream(content.toLatin1())});
}

// The first page's size as pdfinfo gives it, turned where its rotation sets it on its side.
QSize ShownSize(const QString& pdf)
{
    // value(0) gives an empty text when pdfinfo reports no page; no match then follows, and the
    // size becomes 0 x 0.
    const QString page = ExternalReaders::PageBoxes(pdf).value(0);
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("size: ([\\d.]+) x ([\\d.]+)")).match(page);
    const QSize upright(qRound(size.captured(1).toDouble()), qRound(size.captured(2).toDouble()));
    // A page rotated by 90 or 270 shows on its side: the "Rotate 90" probe's 300 x 400 box shows
    // as 400 x 300. The \b stops a longer number that begins with 90 from matching.
    return page.contains(QRegularExpression(QStringLiteral("rot: (90|270)\\b"))) ? upright.transposed() : upright;
}

} // namespace

// Each slot builds its own window after its ScriptedPrompts. The prompts' answer lists feed the
// dialogs the window opens, and Of(kind) reads back what was shown, in order.
class CropPDFFilesWindowTest : public QObject {
    Q_OBJECT

private:
    // One temporary folder for the whole run, holding every input, output and project;
    // QTemporaryDir removes it when the test object is destroyed.
    QTemporaryDir folder;
    // Counter for Fresh, so output folders out1, out2, … are never shared, across slots included.
    int number = 0;

    // A file whose pages have the given size.
    QString Pdf(const QString& name, int pages, const QByteArray& mediaBox = "[0 0 595 842]", bool encrypted = false)
    {
        const QString path = folder.filePath(name);
        // Creates subfolders such as "units/" that the name carries.
        QDir().mkpath(QFileInfo(path).path());
        TestPDF::Extras extras;
        QStringList texts;
        for (int i = 0; i < pages; ++i) {
            texts.append(QStringLiteral("P%1").arg(i + 1));
            // Every page gets the same box; the default is A4, 595 x 842 points.
            extras.pages.append("/MediaBox " + mediaBox);
        }
        if (!TestPDF::Write(path, TestPDF::Make(texts, encrypted, extras)))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    QString Fresh()
    {
        // The first call gives out1, the next out2.
        const QString path = folder.filePath(QStringLiteral("out%1").arg(++number));
        QDir().mkpath(path);
        return path;
    }

    static void UseFolder(ScriptedPrompts& prompts, CropPDFFilesWindow& window, const QString& out)
    {
        // The folder dialog opened by Browse takes this queued answer, and the window's output
        // folder follows it.
        prompts.folderAnswers = QStringList{out};
        Find<QPushButton>(window, "buttonBrowse")->click();
    }

    static void Start(CropPDFFilesWindow& window) { Find<QPushButton>(window, "buttonCropFiles")->click(); }

    static void Click(CropPDFFilesWindow& window, int row)
    {
        auto* list = Find<ListPDFFiles>(window, "listPDFFiles");
        // setCurrentRow does not emit itemClicked, so the click is emitted by hand; the document
        // information and the preview follow the click.
        list->setCurrentRow(row);
        emit list->itemClicked(list->item(row));
    }

private slots:
    void initTestCase() { QVERIFY(folder.isValid()); }

    void init()
    {
        // Built before the first QSettings(), so the settings cleared here are the ones the window
        // reads.
        AppIdentity::Instance();
        // Cleared before every slot, so values saved by one slot never become the defaults of the
        // next; sync writes the empty state at once.
        QSettings().clear();
        QSettings().sync();
    }

    void aFreshWindowShowsTheDefaults()
    {
        ScriptedPrompts prompts;
        CropPDFFilesWindow window;
        // The size it is built with; opened, it fits the screen.
        QCOMPARE(window.size(), QSize(1024, 555));
        window.OpenWindow();
        QCOMPARE(window.windowTitle(), kTitle);
        auto* combo = Find<QComboBox>(window, "comboPositionMode");
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("Points"));
        // Index 1, the unit whose spin boxes range 0-100, is the percent unit the switch test
        // converts from.
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(SpinValues(window), (QList<int>{10, 10, 80, 80}));
        QCOMPARE(SpinMaximum(window), 100);
        QVERIFY(!Find<QCheckBox>(window, "checkPageIntervals")->isChecked());
        QCOMPARE(Find<QLineEdit>(window, "editPageIntervals")->text(), QStringLiteral("[1-3],5,[7-9]"));
        QCOMPARE(Find<QLineEdit>(window, "editOutputNames")->text(), QStringLiteral("[FileName]_Cropped"));
        QCOMPARE(Find<QLineEdit>(window, "editOutputFolder")->text(),
                 QDir::toNativeSeparators(AppSettings::DocumentsFolder()));
        QCOMPARE(Find<QLabel>(window, "labelDocInfo")->text(),
                 QStringLiteral("Number of Pages:\nPage Size:\nEncrypted:\nFile Size:"));
        // With no file there is no pixmap, while the label itself keeps its fixed 220 x 220.
        QCOMPARE(PreviewSize(window), QSize(0, 0));
        QCOMPARE(Find<QLabel>(window, "labelPreview")->size(), QSize(220, 220));

        // A slash typed between two letters is refused once and leaves the letters.
        auto* names = Find<QLineEdit>(window, "editOutputNames");
        names->setText(QStringLiteral("a/b"));
        QCOMPARE(names->text(), QStringLiteral("ab"));
        QCOMPARE(prompts.Of(QStringLiteral("warning")).size(), 1);
        // The name differs from its default, so the title gains the modified marker.
        QCOMPARE(window.windowTitle(), kTitle + "*");
    }

    // Same unit: nothing. Otherwise every value is converted against the current file's first
    // page (A4 for an empty list, the first file when no row is current), held within the new
    // range, and the preview follows.
    void theUnitSwitchConvertsAgainstTheReferencePage()
    {
        ScriptedPrompts prompts;
        CropPDFFilesWindow window;
        window.OpenWindow();
        // Choosing the unit already shown converts nothing and leaves the title unmarked.
        SwitchUnit(window, 1);
        QCOMPARE(window.windowTitle(), kTitle);

        SwitchUnit(window, 0);
        // Against A4, since the list is empty: 10% of 595 = 59.5 gives 60, 10% of 842 = 84.2 gives
        // 84, 80% of 595 = 476, and 80% of 842 = 673.6 gives 674.
        QCOMPARE(SpinValues(window), (QList<int>{60, 84, 476, 674}));
        QCOMPARE(SpinMaximum(window), 10000);
        QCOMPARE(window.windowTitle(), kTitle + "*");
        SwitchUnit(window, 1);
        // Back again: 60/595 = 10.08 gives 10, 84/842 = 9.98 gives 10, 476/595 = 80, and 674/842 =
        // 80.05 gives 80, the values started with.
        QCOMPARE(SpinValues(window), (QList<int>{10, 10, 80, 80}));
        QCOMPARE(SpinMaximum(window), 100);

        const QString wide = Pdf(QStringLiteral("units/wide.pdf"), 1, "[0 0 842 595]");
        const QString tall = Pdf(QStringLiteral("units/tall.pdf"), 1);
        emit Find<ListPDFFiles>(window, "listPDFFiles")->FilesDropped({wide, tall});
        // Dropping makes no row current, so the first file, the landscape one, is the reference.
        QCOMPARE(Find<ListPDFFiles>(window, "listPDFFiles")->currentRow(), -1);
        SwitchUnit(window, 0);
        // Against 842 x 595 the axes swap compared with A4: 84, 60, 674, 476.
        QCOMPARE(SpinValues(window), (QList<int>{84, 60, 674, 476}));
        // Points beyond the page become more than 100 percent, which the spin box holds at 100.
        Find<QSpinBox>(window, "spinCropRectWidth")->setValue(2000);
        // Row 1 is A4 portrait, so it becomes the reference; its preview is 200 high and 595 × 200
        // / 842 = 141.3, giving 141 wide.
        Click(window, 1);
        QCOMPARE(PreviewSize(window), QSize(141, 200));
        SwitchUnit(window, 1);
        // Against A4: 84/595 gives 14, 60/842 gives 7, 2000/595 is about 336 and is held at 100,
        // and 476/842 = 56.5 gives 57.
        QCOMPARE(SpinValues(window), (QList<int>{14, 7, 100, 57}));
    }

    void theDocumentInformationAndThePreviewFollowTheRow()
    {
        ScriptedPrompts prompts;
        CropPDFFilesWindow window;
        window.OpenWindow();
        const QString a4 = Pdf(QStringLiteral("info/a4.pdf"), 3);
        const QString wide = Pdf(QStringLiteral("info/wide.pdf"), 1, "[0 0 842 595]");
        emit Find<ListPDFFiles>(window, "listPDFFiles")->FilesDropped({a4, wide});
        Click(window, 0);
        // The label gives whole kilobytes, cut down by integer division.
        const QString kilobytes = QString::number(QFileInfo(a4).size() / 1024);
        QCOMPARE(Find<QLabel>(window, "labelDocInfo")->text(),
                 "Number of Pages: 3\nPage Size: 595 x 842\nEncrypted: NO\nFile Size: " + kilobytes + " KB");
        QCOMPARE(PreviewSize(window), QSize(141, 200));
        // The dotted rectangle lies at 14,20 with 113 x 160 pixels on the white page.
        QImage image = Find<QLabel>(window, "labelPreview")->pixmap(Qt::ReturnByValue).toImage();
        bool dotted = false;
        for (int x = 15; x < 126 && !dotted; ++x)
            dotted = qGray(image.pixel(x, 100)) < 128;
        QVERIFY(dotted);
        // Pixel 7,100 lies left of the rectangle's left edge at 14, and 70,10 lies above its top
        // edge at 20; both show the white page.
        QCOMPARE(qGray(image.pixel(7, 100)), 255);
        QCOMPARE(qGray(image.pixel(70, 10)), 255);

        Click(window, 1);
        // The landscape page fits the 200-pixel width: 595 × 200 / 842 gives 141 high.
        QCOMPARE(PreviewSize(window), QSize(200, 141));
        // A value change redraws at once.
        Find<QSpinBox>(window, "spinCropRectOriginX")->setValue(60);
        image = Find<QLabel>(window, "labelPreview")->pixmap(Qt::ReturnByValue).toImage();
        // At 60 percent the rectangle starts at 120 of the 200 pixels, right of column 100.
        QCOMPARE(qGray(image.pixel(100, 70)), 255);

        prompts.questionAnswers = {QMessageBox::No}; // the changes discarded
        // New asks about the unsaved changes; answering No discards them and empties the list, the
        // information and the preview.
        Find<QAction>(window, "actionNew")->trigger();
        QCOMPARE(PreviewSize(window), QSize(0, 0));
        QCOMPARE(Find<QLabel>(window, "labelDocInfo")->text(),
                 QStringLiteral("Number of Pages:\nPage Size:\nEncrypted:\nFile Size:"));
    }

    void theJobCropsAndReports()
    {
        ScriptedPrompts prompts;
        CropPDFFilesWindow window;
        window.OpenWindow();
        Start(window);
        // With an empty list the job never starts: a warning, and the button stays enabled.
        QCOMPARE(prompts.Of(QStringLiteral("warning")).last().text, QStringLiteral("There are no files to crop."));
        QVERIFY(Find<QPushButton>(window, "buttonCropFiles")->isEnabled());

        const QString first = Pdf(QStringLiteral("job/first.pdf"), 4);
        const QString second = Pdf(QStringLiteral("job/second.pdf"), 1, "[0 0 612 792]");
        const QString third = Pdf(QStringLiteral("job/third.pdf"), 1);
        emit Find<ListPDFFiles>(window, "listPDFFiles")->FilesDropped({first, second, third});
        const QString out = Fresh();
        UseFolder(prompts, window, out);
        Start(window);
        // IsWorking is already true when the click returns, while the button stays disabled and
        // the status bar shows the message until the job ends.
        QVERIFY(window.IsWorking());
        QVERIFY(!Find<QPushButton>(window, "buttonCropFiles")->isEnabled());
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Cropping documents. Please wait..."));
        // The QTRY loop runs the event loop until the success report appears or kEventTimeoutMs
        // runs out.
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("information")).size(), 1, AppTest::kEventTimeoutMs);
        QCOMPARE(prompts.Of(QStringLiteral("information"))[0].text, QStringLiteral("Documents cropped successfully."));
        QCOMPARE(Files(out), (QStringList{"first_Cropped.pdf", "second_Cropped.pdf", "third_Cropped.pdf"}));
        // Percents of each file's own first page.
        QVERIFY(ExternalReaders::PageBoxes(out + "/second_Cropped.pdf")[0].contains(
            QStringLiteral("MediaBox: 61.00 79.00 551.00 713.00")));
        QVERIFY(Find<QPushButton>(window, "buttonCropFiles")->isEnabled());
        // When the job ends the button comes back and the status message is cleared.
        QCOMPARE(window.statusBar()->currentMessage(), QString());

        // Page intervals: the first file only, after saying so.
        Find<QCheckBox>(window, "checkPageIntervals")->click();
        Find<QLineEdit>(window, "editPageIntervals")->setText(QStringLiteral("2"));
        Find<QLineEdit>(window, "editOutputNames")->setText(QStringLiteral("[FileName]_Page"));
        Start(window);
        QCOMPARE(prompts.Of(QStringLiteral("information")).last().text,
                 QStringLiteral("You can only crop a single document using page intervals. Note that only the first "
                                "document will be cropped."));
        // Three information prompts by now: the first job's success, the note on intervals and
        // this job's success.
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("information")).size(), 3, AppTest::kEventTimeoutMs);
        QCOMPARE(Files(out).size(), 4);
        const QStringList boxes = ExternalReaders::PageBoxes(out + "/first_Page.pdf");
        // Page 2 of the A4 file takes the default box, while page 1 keeps the source's boxes
        // exactly.
        QVERIFY(boxes[1].contains(QStringLiteral("MediaBox: 60.00 84.00 536.00 758.00")));
        QCOMPARE(boxes[0], ExternalReaders::PageBoxes(first)[0]);

        // A source that failed is named with its reason.
        Find<QCheckBox>(window, "checkPageIntervals")->click();
        QVERIFY(QFile::remove(second));
        Start(window);
        // Two warnings in all: the empty list at the start and this report. The report names the
        // path, then its reason in parentheses.
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("warning")).size(), 2, AppTest::kEventTimeoutMs);
        const QString report = prompts.Of(QStringLiteral("warning")).last().text;
        QVERIFY2(report.startsWith("The following PDF documents could not be cropped:\n\n" + second + " ("),
                 qPrintable(report));
    }

    // The rectangle frames the page as pdftoppm shows it: the output shows that part of the
    // source, in its size and with its colours in place; the window's page size and preview are
    // the page as pdfinfo shows it. A second crop of an output cuts all four sides again.
    void cropsThePartAsShown_data()
    {
        QTest::addColumn<QByteArray>("source");
        // Each inner list is x, y, width, height in percent, applied to the previous round's
        // output.
        QTest::addColumn<QList<QList<int>>>("crops"); // percents, each of the last one's output
        QTest::addColumn<QRectF>("part");             // of the source as shown, y downward
        for (const Probe& probe : kProbes) {
            QTest::addRow("%s, lower-left quarter", probe.name)
                << QuarterPage(probe) << QList<QList<int>>{{0, 0, 50, 50}} << QRectF(0, 0.5, 0.5, 0.5);
            QTest::addRow("%s, right half", probe.name)
                << QuarterPage(probe) << QList<QList<int>>{{50, 0, 50, 100}} << QRectF(0.5, 0, 0.5, 1);
        }
        for (const Probe& probe : {kProbes[0], kProbes[4]})
            QTest::addRow("%s, 10/10/80/80 twice", probe.name) << QuarterPage(probe)
                << QList<QList<int>>{{10, 10, 80, 80}, {10, 10, 80, 80}} << QRectF(0.18, 0.18, 0.64, 0.64);
    }
    void cropsThePartAsShown()
    {
        QFETCH(QByteArray, source);
        QFETCH(QList<QList<int>>, crops);
        QFETCH(QRectF, part);
        // The file to crop; each round replaces it with the previous round's output.
        QString current = Fresh() + QStringLiteral("/probe.pdf");
        QVERIFY(TestPDF::Write(current, source));
        // The source as shown, the reference for both size and colours.
        const QImage shownSource = PageRenders::Render(current, Fresh()).value(0);
        for (const QList<int>& crop : crops) {
            ScriptedPrompts prompts;
            // A new window each round, so every crop starts from the defaults with the new file
            // alone in the list.
            CropPDFFilesWindow window;
            window.OpenWindow();
            emit Find<ListPDFFiles>(window, "listPDFFiles")->FilesDropped({current});
            Click(window, 0);
            const QSize shown = ShownSize(current);
            const QString info = Find<QLabel>(window, "labelDocInfo")->text();
            // The window must report the shown size, e.g. 400 x 300 for the "Rotate 90" probe, not
            // the box's 300 x 400.
            QVERIFY2(info.contains(QStringLiteral("Page Size: %1 x %2\n").arg(shown.width()).arg(shown.height())),
                     qPrintable(info));
            const QSizeF preview = PreviewSize(window);
            // The preview's proportions may differ from the shown page's by 3%, enough for
            // whole-pixel rounding such as 141 for 141.3.
            QVERIFY(qAbs(preview.width() / preview.height() * shown.height() / shown.width() - 1) <= 0.03);
            for (int i = 0; i < 4; ++i)
                Find<QSpinBox>(window, kSpins[i])->setValue(crop[i]);
            const QString out = Fresh();
            UseFolder(prompts, window, out);
            Start(window);
            QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("information")).size(), 1, AppTest::kEventTimeoutMs);
            // The next input, e.g. probe_Cropped.pdf, then probe_Cropped_Cropped.pdf.
            current = out + "/" + QFileInfo(current).completeBaseName() + "_Cropped.pdf";
        }
        const QImage cropped = PageRenders::Render(current, Fresh()).value(0);
        // The part in the source render's pixels; for a render of 300 x 400 the right half would
        // be QRect(150, 0, 150, 400).
        const QRect expected = QTransform::fromScale(shownSource.width(), shownSource.height()).mapRect(part).toRect();
        // One pixel either way is allowed for rounding.
        QVERIFY2(qAbs(cropped.width() - expected.width()) <= 1 && qAbs(cropped.height() - expected.height()) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(cropped.width()).arg(cropped.height())));
        // Each sixteenth of the output in the colours of that sixteenth of the part.
        const auto cells = [](const QImage& image) {
            // Averaging into 4 x 4 cells compares where each colour lies without depending on
            // exact edges; the check passes when Changed gives a null result.
            return image.scaled(4, 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        };
        QVERIFY(PageRenders::Changed(cells(shownSource.copy(expected)), cells(cropped)).isNull());
    }

    void projectsHoldTheSettingsAndTheSavedPageSizes()
    {
        ScriptedPrompts prompts;
        CropPDFFilesWindow window;
        window.OpenWindow();

        // An empty list begins with its end.
        const QString empty = folder.filePath(QStringLiteral("empty.cpf"));
        prompts.fileNameAnswers = QStringList{empty};
        Find<QAction>(window, "actionSave")->trigger();
        // Line order: the file lines, then EndOfList, unit, x, y, width, height, the intervals box
        // as 0 or 1, intervals, names and folder, with no newline after the folder.
        QCOMPARE(TestPDF::Read(empty), ("EndOfList\n1\n10\n10\n80\n80\n0\n[1-3],5,[7-9]\n[FileName]_Cropped\n" +
                                        AppSettings::DocumentsFolder())
                                           .toUtf8());
        QCOMPARE(prompts.Of(QStringLiteral("saveFileName")).last().filter, QStringLiteral("Crop PDF Project (*.cpf)"));

        // A name with non-ASCII letters, and one holding '|', the field separator of the project's
        // file lines.
        const QString a = Pdf(QStringLiteral("project/Ünï a.pdf"), 1);
        const QString b = Pdf(QStringLiteral("project/b|c.pdf"), 2, "[0 0 842 595]");
        emit Find<ListPDFFiles>(window, "listPDFFiles")->FilesDropped({a, b});
        // To points against the first file, A4, since no row is current: 60, 84, 476, 674, then y
        // becomes 5.
        SwitchUnit(window, 0);
        Find<QSpinBox>(window, "spinCropRectOriginY")->setValue(5);
        Find<QCheckBox>(window, "checkPageIntervals")->click();
        Find<QLineEdit>(window, "editPageIntervals")->setText(QStringLiteral("[2-3],x"));
        const QString out = Fresh();
        UseFolder(prompts, window, out);
        const QString project = folder.filePath(QStringLiteral("project/settings.cpf"));
        prompts.fileNameAnswers = QStringList{project};
        Find<QAction>(window, "actionSave_As")->trigger();
        // Each file line is path|width|height of its first page, with the two sizes as the line's
        // last fields; loading gives back b's path with its '|' intact.
        const QByteArray bytes =
            (a + "|595|842\n" + b + "|842|595\nEndOfList\n0\n60\n5\n476\n674\n1\n[2-3],x\n[FileName]_Cropped\n" + out)
                .toUtf8();
        QCOMPARE(TestPDF::Read(project), bytes);
        // Save As names the title after the project's base name.
        QCOMPARE(window.windowTitle(), kTitle + " - settings");

        // Loading takes the saved sizes without opening the files again.
        QVERIFY(QFile::remove(a));
        QVERIFY(QFile::remove(b));
        // The project was just saved, so New asks nothing.
        Find<QAction>(window, "actionNew")->trigger();
        prompts.fileNameAnswers = QStringList{project};
        Find<QAction>(window, "actionLoad")->trigger();
        QCOMPARE(window.windowTitle(), kTitle + " - settings");
        QCOMPARE(Find<ListPDFFiles>(window, "listPDFFiles")->FilePaths(), (QStringList{a, b}));
        QCOMPARE(Find<QComboBox>(window, "comboPositionMode")->currentIndex(), 0);
        QCOMPARE(SpinValues(window), (QList<int>{60, 5, 476, 674}));
        QCOMPARE(SpinMaximum(window), 10000);
        QVERIFY(Find<QCheckBox>(window, "checkPageIntervals")->isChecked());
        QCOMPARE(Find<QLineEdit>(window, "editPageIntervals")->text(), QStringLiteral("[2-3],x"));
        QCOMPARE(Find<QLineEdit>(window, "editOutputFolder")->text(), QDir::toNativeSeparators(out));
        Click(window, 1);
        // The file is gone, so pages and file size read 0, while the page size is the one the
        // project held.
        QCOMPARE(Find<QLabel>(window, "labelDocInfo")->text(),
                 QStringLiteral("Number of Pages: 0\nPage Size: 842 x 595\nEncrypted: NO\nFile Size: 0 KB"));
        QCOMPARE(PreviewSize(window), QSize(200, 141));
        Find<QAction>(window, "actionSave")->trigger();
        // Saving again writes the same bytes: the sizes in the list are written back without
        // opening the files.
        QCOMPARE(TestPDF::Read(project), bytes);
        QVERIFY(prompts.Of(QStringLiteral("warning")).isEmpty());

        // Lines short of fields, a size of 0 (the preview takes A4), values beyond the range and
        // an unknown unit: nothing is read that a line lacks.
        const QString odd = folder.filePath(QStringLiteral("project/odd.cpf"));
        // The lines are: a file line with no sizes, one of size 0 x 0, then unit 1, x 500, y -3,
        // width "wide", height 50, the box as 7, an empty intervals line and names "n?", with no
        // folder line.
        QVERIFY(TestPDF::Write(odd, "/x/plain.pdf\n/x/zero.pdf|0|0\nEndOfList\n1\n500\n-3\nwide\n50\n7\n\nn?\n"));
        prompts.fileNameAnswers = QStringList{odd};
        Find<QAction>(window, "actionLoad")->trigger();
        QCOMPARE(Find<ListPDFFiles>(window, "listPDFFiles")->FilePaths(),
                 (QStringList{"/x/plain.pdf", "/x/zero.pdf"}));
        // 500 is held at 100, -3 at 0, and "wide" reads as 0.
        QCOMPARE(SpinValues(window), (QList<int>{100, 0, 0, 50}));
        QVERIFY(Find<QCheckBox>(window, "checkPageIntervals")->isChecked());
        QCOMPARE(Find<QLineEdit>(window, "editOutputNames")->text(), QStringLiteral("n"));
        // One warning in all for this load.
        QCOMPARE(prompts.Of(QStringLiteral("warning")).size(), 1);
        Click(window, 1);
        QCOMPARE(PreviewSize(window), QSize(141, 200));
        SwitchUnit(window, 0);
        // Row 1 is current, and its 0 x 0 is taken as A4: 100% of 595 is 595 and 50% of 842 is
        // 421.
        QCOMPARE(SpinValues(window), (QList<int>{595, 0, 0, 421}));

        const QString unknown = folder.filePath(QStringLiteral("project/unknown.cpf"));
        QVERIFY(TestPDF::Write(unknown, "EndOfList\n9\n1\n2\n3\n4\n0\n1\nname\n/f"));
        prompts.fileNameAnswers = QStringList{unknown};
        prompts.questionAnswers = {QMessageBox::No}; // the unit switched above
        Find<QAction>(window, "actionLoad")->trigger();
        QCOMPARE(prompts.Of(QStringLiteral("warning")).last().text,
                 QStringLiteral("Some settings of the project could not be used:\n\nThe unit \"9\" is unknown; "
                                "percents are used."));
        QCOMPARE(Find<QComboBox>(window, "comboPositionMode")->currentIndex(), 1);
        // The four values are not taken either: the spin boxes show the defaults, not 1, 2, 3, 4.
        QCOMPARE(SpinValues(window), (QList<int>{10, 10, 80, 80}));

        const QString cut = folder.filePath(QStringLiteral("project/cut.cpf"));
        // The file ends after the x value, so the load is refused as a whole.
        QVERIFY(TestPDF::Write(cut, "/x/a.pdf|1|2\nEndOfList\n1\n10\n"));
        prompts.fileNameAnswers = QStringList{cut};
        Find<QAction>(window, "actionLoad")->trigger();
        QCOMPARE(prompts.Of(QStringLiteral("warning")).last().text, QStringLiteral("Could not load file."));
        // A refused load leaves the title of the last project loaded, unknown.cpf.
        QCOMPARE(window.windowTitle(), kTitle + " - unknown");

        // Nor is one whose output names or folder hold a control character (the system would cut
        // a name at a NUL).
        for (const QString& output : {QStringLiteral("a") + QChar(0) + "b\n/f", QStringLiteral("ab\n/f\t")}) {
            QVERIFY(TestPDF::Write(cut, ("EndOfList\n1\n10\n10\n80\n80\n0\n1\n" + output).toUtf8()));
            prompts.fileNameAnswers = QStringList{cut};
            // Cleared each round, so the count holds this load alone.
            prompts.records.clear();
            Find<QAction>(window, "actionLoad")->trigger();
            QCOMPARE(prompts.Of(QStringLiteral("warning")).size(), 1);
            QCOMPARE(prompts.Of(QStringLiteral("warning"))[0].text, QStringLiteral("Could not load file."));
            QCOMPARE(window.windowTitle(), kTitle + " - unknown");
        }
    }

    // Closing while the job waits for an answer: the job stops, nothing is reported, the
    // existing target is kept and no partial output is left; opened again, it crops anew.
    void closingDuringAJobStopsIt()
    {
        // HookedPrompts adds a callback that runs before the overwrite answer, while the job waits
        // for it.
        HookedPrompts prompts;
        CropPDFFilesWindow window;
        window.OpenWindow();
        const QString source = Pdf(QStringLiteral("closing/doc.pdf"), 3);
        emit Find<ListPDFFiles>(window, "listPDFFiles")->FilesDropped({source});
        const QString out = Fresh();
        UseFolder(prompts, window, out);
        // Cleared so the close asks only whether to interrupt the job, not about unsaved settings.
        SetModifiedMarker(&window, false);
        // An existing target makes the job ask about overwriting, which is where the hook closes
        // the window.
        QVERIFY(TestPDF::Write(out + "/doc_Cropped.pdf", "old"));

        bool closed = false;
        prompts.beforeOverwriteAnswer = [&]() {
            QVERIFY(window.IsWorking());
            prompts.questionAnswers = {QMessageBox::Yes};
            // QWidget::close returns true once the window accepted the close.
            closed = window.close();
        };
        Start(window);
        QTRY_VERIFY_WITH_TIMEOUT(closed, AppTest::kEventTimeoutMs);
        QVERIFY(prompts.Of(QStringLiteral("question")).last().text.contains(QStringLiteral("interrupt the cropping")));
        QVERIFY(!window.IsWorking());
        // Gives a late report time to appear before checking there is none.
        QTest::qWait(100);
        QVERIFY(prompts.Of(QStringLiteral("information")).isEmpty());
        QCOMPARE(Files(out), QStringList{"doc_Cropped.pdf"});
        // The old target is untouched, and no partial file is beside it.
        QCOMPARE(TestPDF::Read(out + "/doc_Cropped.pdf"), QByteArray("old"));

        prompts.beforeOverwriteAnswer = nullptr;
        // Opened again after the close, with the list filled anew by the drop.
        window.OpenWindow();
        emit Find<ListPDFFiles>(window, "listPDFFiles")->FilesDropped({source});
        prompts.overwriteAnswers = {OverwriteDecision::Yes};
        Start(window);
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("information")).size(), 1, AppTest::kEventTimeoutMs);
        // The output begins with the source's bytes; the crop is written after them.
        QVERIFY(TestPDF::Read(out + "/doc_Cropped.pdf").startsWith(TestPDF::Read(source)));
    }
};

VELLORAN_APP_TEST_MAIN(CropPDFFilesWindowTest)
#include "CropPDFFilesWindowTest.moc"
