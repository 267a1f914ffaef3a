// The split window's road through its slots, offscreen, with the real engine on small files made
// here: the defaults, the settings widgets and their members, both split modes with their
// reports, the overwrite question answered across threads, the failed-file report with reasons,
// the project's exact bytes and the checks when one is loaded, and a close during a job.

#include "app/AppIdentity.h"
#include "app/AppSettings.h"
#include "app/SetModifiedMarker.h"
#include "app/support/AppTestMain.h"
#include "app/support/ExternalReaders.h"
#include "app/support/ScriptedPrompts.h"
#include "app/support/TestPDF.h"
#include "app/support/WindowTestSupport.h"
#include "app/tools/ListPDFFiles.h"
#include "app/tools/OverwriteDecision.h"
#include "app/tools/split/SplitPDFFilesWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>

namespace {

// Reads a whole file through TestPDF::Read, so that a target left alone can be compared with the
// bytes "old" and a saved project can be compared byte for byte.
QByteArray Contents(const QString& path)
{
    return TestPDF::Read(path);
}

// The title of an unmodified window with no project; the tests expect "*" appended once a setting
// changes, and " - " plus the project's base name after a save or load.
const QString kTitle = QStringLiteral("Split PDF Documents");

} // namespace

// Each slot builds its own window and ScriptedPrompts, so a prompt count such as "one warning"
// covers only that slot's actions; init resets the settings before each one.
class SplitPDFFilesWindowTest : public QObject {
    Q_OBJECT

private:
    // Holds every source, output folder and project the slots write, in a temporary tree.
    QTemporaryDir folder;
    // Only ever incremented by Fresh, so each output folder in a run gets a new name: out1, out2,
    // and so on.
    int number = 0;

    // Writes a document with one page per string in pages, creating subfolders as needed; a failed
    // write stops the whole run with qFatal, because every later check would read a file that is
    // not there.
    QString Pdf(const QString& name, const QStringList& pages, bool encrypted = false)
    {
        const QString path = folder.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        if (!TestPDF::Write(path, TestPDF::Make(pages, encrypted)))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Gives each split an empty folder of its own, so a file listing or file count afterwards
    // holds only what that split wrote.
    QString Fresh()
    {
        const QString path = folder.filePath(QStringLiteral("out%1").arg(++number));
        QDir().mkpath(path);
        return path;
    }

    // Chooses the output folder through Browse.
    static void UseFolder(ScriptedPrompts& prompts, SplitPDFFilesWindow& window, const QString& out)
    {
        // The answer is queued before the click, so the folder prompt that Browse opens returns
        // out at once instead of waiting for a user.
        prompts.folderAnswers = QStringList{out};
        Find<QPushButton>(window, "buttonBrowse")->click();
    }

    // The split runs off the calling thread, so callers wait for its report with the QTRY macros
    // rather than reading the folder right after the click.
    static void Start(SplitPDFFilesWindow& window) { Find<QPushButton>(window, "buttonSplitFiles")->click(); }

private slots:
    // Stops early if the temporary folder could not be made, since every slot writes into it.
    void initTestCase() { QVERIFY(folder.isValid()); }

    // Runs before every slot: AppIdentity::Instance() is called before the settings are touched,
    // and clearing and syncing them keeps a folder remembered by an earlier slot from changing a
    // fresh window's defaults.
    void init()
    {
        AppIdentity::Instance();
        QSettings().clear();
        QSettings().sync();
    }

    void aFreshWindowShowsTheDefaultsAndItsWidgetsSetTheMembers()
    {
        ScriptedPrompts prompts;
        SplitPDFFilesWindow window;
        window.OpenWindow();
        QCOMPARE(window.windowTitle(), kTitle);
        // A fresh window starts in consecutive page split mode, one page per part.
        QVERIFY(Find<QRadioButton>(window, "radioPageSplit")->isChecked());
        QVERIFY(!Find<QRadioButton>(window, "radioIntervalSplit")->isChecked());
        QCOMPARE(Find<QSpinBox>(window, "spinPagesPerInterval")->value(), 1);
        // The limit of 1000 matches the range that loading a project enforces for pages per
        // interval.
        QCOMPARE(Find<QSpinBox>(window, "spinPagesPerInterval")->maximum(), 1000);
        QCOMPARE(Find<QLineEdit>(window, "editIntervals")->text(), QStringLiteral("[1-4],5,[6-9]"));
        auto* names = Find<QLineEdit>(window, "editOutputNames");
        QCOMPARE(names->text(), QStringLiteral("[FileName](Page[IntervalIndex])"));
        QCOMPARE(Find<QLineEdit>(window, "editOutputFolder")->text(), QDir::toNativeSeparators(AppSettings::DocumentsFolder()));
        // With no file selected, the label shows only its captions with empty values.
        QCOMPARE(Find<QLabel>(window, "labelDocInfo")->text(), QStringLiteral("Number of Pages:\nEncrypted:\nFile Size:"));

        // Each widget marks the window; both modes stay editable.
        Find<QRadioButton>(window, "radioIntervalSplit")->click();
        // The two mode buttons are exclusive: choosing interval split clears page split.
        QVERIFY(!Find<QRadioButton>(window, "radioPageSplit")->isChecked());
        QCOMPARE(window.windowTitle(), kTitle + "*");
        QVERIFY(Find<QSpinBox>(window, "spinPagesPerInterval")->isEnabled());

        // A forbidden character is refused with a warning and taken out.
        SetModifiedMarker(&window, false);
        // The modified marker was cleared just before, so the title check that follows shows the
        // refused edit still marks the window as changed.
        names->setText(QStringLiteral("a:b"));
        // The colon is taken out and the rest kept in order, so "a:b" becomes "ab".
        QCOMPARE(names->text(), QStringLiteral("ab"));
        QCOMPARE(prompts.Of(QStringLiteral("warning")).size(), 1);
        QCOMPARE(prompts.Of(QStringLiteral("warning"))[0].text,
                 QStringLiteral("Please note that you cannot use the following symbols in your file name template: "
                                "\\ / : * ? \" < > |"));
        QCOMPARE(window.windowTitle(), kTitle + "*");

        // The token menu inserts at the cursor.
        names->setCursorPosition(1);
        // With the cursor at 1, between "a" and "b", the token goes in the middle: "a" +
        // "[IntervalIndex]" + "b".
        Find<QAction>(window, "actionIntervalIndex")->trigger();
        QCOMPARE(names->text(), QStringLiteral("a[IntervalIndex]b"));
        Find<QPushButton>(window, "buttonAddToken")->click();
        // The token actions belong to the menu that the button pops up; the menu is hidden
        // afterwards so it does not stay open for the rest of the test.
        auto* menu = qobject_cast<QMenu*>(Find<QAction>(window, "actionFileName")->parent());
        QVERIFY(menu && menu->isVisible());
        menu->hide();

        // Browse remembers the folder and shows it.
        const QString out = Fresh();
        UseFolder(prompts, window, out);
        QCOMPARE(Find<QLineEdit>(window, "editOutputFolder")->text(), QDir::toNativeSeparators(out));
        // The setting stores the path as chosen, while the field shows it with native separators.
        QCOMPARE(AppSettings::Folder(QLatin1String(SettingsKey::SplitPDFOutputFolder)), out);
        QCOMPARE(prompts.Of(QStringLiteral("existingFolder")).last().title, QStringLiteral("Select folder"));

        // New asks whether to keep the unsaved changes; answering No discards them without a save
        // prompt.
        prompts.questionAnswers = {QMessageBox::No}; // the changes discarded
        Find<QAction>(window, "actionNew")->trigger();
        QCOMPARE(window.windowTitle(), kTitle);
        // New restores the default names but keeps the folder chosen through Browse, because that
        // folder is remembered in the settings.
        QCOMPARE(names->text(), QStringLiteral("[FileName](Page[IntervalIndex])"));
        QCOMPARE(Find<QLineEdit>(window, "editOutputFolder")->text(), QDir::toNativeSeparators(out));
    }

    void bothModesSplitAndReport()
    {
        ScriptedPrompts prompts;
        SplitPDFFilesWindow window;
        window.OpenWindow();
        // With an empty list the click only warns, and no job starts.
        Start(window);
        QCOMPARE(prompts.Of(QStringLiteral("warning")).last().text, QStringLiteral("There are no files to split."));

        const QString report = Pdf(QStringLiteral("modes/report.pdf"), {"One", "Two", "Three"});
        const QString other = Pdf(QStringLiteral("modes/other.pdf"), {"Solo"});
        // Emitting the list's signal directly stands in for a drag and drop of both files.
        emit Find<ListPDFFiles>(window, "listPDFFiles")->FilesDropped({report, other});
        const QString out = Fresh();
        UseFolder(prompts, window, out);
        QSignalSpy progress(Find<QProgressBar>(window, "progressSplit"), &QProgressBar::valueChanged);

        // Consecutive pages, one per part: every file.
        Start(window);
        // Right after the click the job is running: the button is disabled and the status bar
        // shows the wait message until the job's report arrives.
        QVERIFY(window.IsWorking());
        QVERIFY(!Find<QPushButton>(window, "buttonSplitFiles")->isEnabled());
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Splitting documents. Please wait..."));
        // The success message is the first information prompt; it appears only once the thread has
        // finished, so the checks after it see every output.
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("information")).size(), 1, AppTest::kEventTimeoutMs);
        QCOMPARE(prompts.Of(QStringLiteral("information"))[0].text, QStringLiteral("Documents split successfully."));
        // The default template, one page per part: three files from report and one from other,
        // listed in name order.
        QCOMPARE(Files(out), (QStringList{"other(Page1).pdf", "report(Page1).pdf", "report(Page2).pdf",
                                          "report(Page3).pdf"}));
        QCOMPARE(ExternalReaders::PageText(out + "/report(Page2).pdf", 1), QStringLiteral("Two"));
        QVERIFY(Find<QPushButton>(window, "buttonSplitFiles")->isEnabled());
        QCOMPARE(window.statusBar()->currentMessage(), QString());
        // The bar's last value is 0, so it is reset after the job and not left at its final
        // percentage.
        QCOMPARE(progress.last().first().toInt(), 0);

        // Page intervals: the first file only, after saying so.
        Find<QRadioButton>(window, "radioIntervalSplit")->click();
        Find<QLineEdit>(window, "editIntervals")->setText(QStringLiteral("[2-3],1"));
        Find<QLineEdit>(window, "editOutputNames")->setText(QStringLiteral("[FileName]_[IntervalStart]-[IntervalEnd]"));
        Start(window);
        // Interval mode with two listed files first shows this note; then only report is split,
        // with "[2-3],1" giving two files.
        QCOMPARE(prompts.Of(QStringLiteral("information")).last().text,
                 QStringLiteral("You can only split a single document using page intervals. Note that only the first "
                                "document will be split."));
        // Three information prompts in all: the first job's success, the note, and this job's
        // success. Six files: the four from before plus report_2-3 and report_1-1.
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("information")).size(), 3, AppTest::kEventTimeoutMs);
        QVERIFY(Files(out).contains(QStringLiteral("report_2-3.pdf")));
        QVERIFY(Files(out).contains(QStringLiteral("report_1-1.pdf")));
        QCOMPARE(Files(out).size(), 6);
    }

    // Page intervals that name no page are refused before the job, quoted; items that name
    // nothing beside valid ones are named in the report.
    void pageIntervalsThatNameNothing()
    {
        // The typed text is quoted exactly as typed, so an empty field shows as "" and ",," stays
        // ",,".
        const QString refusal = QStringLiteral("The page intervals \"%1\" name no page. Please give page numbers or "
                                               "ranges separated by commas, such as [1-4],5,[6-9].");
        // For "2,x,,[y-z]" only 2 names a page; the empty item between the commas is listed as ""
        // among the skipped ones, and one file is written.
        const QString skipped = QStringLiteral("Documents split successfully.\n\nThese items of the page intervals "
                                               "name no page and were skipped: \"x\", \"\", \"[y-z]\"");
        // kind is the kind of prompt the case expects, and written is how many files its output
        // folder should hold afterwards.
        const struct {
            QString intervals, kind, text;
            int written;
        } cases[] = {{"abc", "warning", refusal.arg("abc"), 0},     {"", "warning", refusal.arg(""), 0},
                     {",,", "warning", refusal.arg(",,"), 0},       {"[x-y]", "warning", refusal.arg("[x-y]"), 0},
                     {"2,x,,[y-z]", "information", skipped, 1}};
        const QString source = Pdf(QStringLiteral("none/doc.pdf"), {"A", "B"});
        // Each case gets a fresh window, prompts and folder, so exactly one prompt of the expected
        // kind must appear.
        for (const auto& c : cases) {
            ScriptedPrompts prompts;
            SplitPDFFilesWindow window;
            window.OpenWindow();
            emit Find<ListPDFFiles>(window, "listPDFFiles")->FilesDropped({source});
            const QString out = Fresh();
            UseFolder(prompts, window, out);
            Find<QRadioButton>(window, "radioIntervalSplit")->click();
            Find<QLineEdit>(window, "editIntervals")->setText(c.intervals);
            Start(window);
            QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(c.kind).size(), 1, AppTest::kEventTimeoutMs);
            QCOMPARE(prompts.Of(c.kind)[0].text, c.text);
            QCOMPARE(Files(out).size(), c.written);
        }
    }

    // The engine asks from its thread; the window shows the question and hands the answer back.
    void theOverwriteQuestionIsAnsweredAcrossThreads()
    {
        ScriptedPrompts prompts;
        SplitPDFFilesWindow window;
        window.OpenWindow();
        const QString source = Pdf(QStringLiteral("answers/doc.pdf"), {"A", "B", "C", "D", "E"});
        emit Find<ListPDFFiles>(window, "listPDFFiles")->FilesDropped({source});
        const QString out = Fresh();
        UseFolder(prompts, window, out);
        // Every default output name already exists, so each part asks unless an earlier "to all"
        // answer covers it.
        for (int page = 1; page <= 5; ++page)
            QVERIFY(TestPDF::Write(out + QStringLiteral("/doc(Page%1).pdf").arg(page), "old"));

        // Answers are used in order: No keeps Page1, Yes replaces Page2, and NoToAll on Page3 also
        // keeps Page4 and Page5 without asking, which makes three questions.
        prompts.overwriteAnswers = {OverwriteDecision::No, OverwriteDecision::Yes, OverwriteDecision::NoToAll};
        Start(window);
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("information")).size(), 1, AppTest::kEventTimeoutMs);
        const QList<ScriptedPrompts::Record> asked = prompts.Of(QStringLiteral("overwrite"));
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked[0].text, out + "/doc(Page1).pdf");
        // The question is asked from the job's thread but shown with the window as its parent.
        QCOMPARE(asked[0].parent.data(), static_cast<QWidget*>(&window));
        QCOMPARE(Contents(out + "/doc(Page1).pdf"), QByteArray("old"));
        QCOMPARE(ExternalReaders::PageText(out + "/doc(Page2).pdf", 1), QStringLiteral("B"));
        for (int page = 3; page <= 5; ++page)
            QCOMPARE(Contents(out + QStringLiteral("/doc(Page%1).pdf").arg(page)), QByteArray("old"));

        // The next job asks again; Yes to All replaces the rest without a question.
        prompts.overwriteAnswers = {OverwriteDecision::YesToAll};
        // The NoToAll from the previous job does not carry over: this job asks about Page1 again.
        Start(window);
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("information")).size(), 2, AppTest::kEventTimeoutMs);
        // Four questions in total: the three from the first job plus one here, since YesToAll on
        // the first target covers all five.
        QCOMPARE(prompts.Of(QStringLiteral("overwrite")).size(), 4);
        for (int page = 1; page <= 5; ++page)
            QCOMPARE(ExternalReaders::PageText(out + QStringLiteral("/doc(Page%1).pdf").arg(page), 1),
                     QString(QChar('A' + page - 1)));
        QCOMPARE(Files(out).size(), 5);
    }

    // A source that failed is named with its reason; an output that would replace an input is
    // refused before any question.
    void failedSourcesAreReportedWithTheirReasons()
    {
        ScriptedPrompts prompts;
        SplitPDFFilesWindow window;
        window.OpenWindow();
        const QString good = Pdf(QStringLiteral("report/good.pdf"), {"G"});
        const QString locked = Pdf(QStringLiteral("report/locked.pdf"), {"L"}, true);
        // An encrypted file cannot be added, but a project can still list it.
        const QString project = folder.filePath(QStringLiteral("report/list.spf"));
        // The project lists files, one per line, up to EndOfList, followed by mode, pages per
        // interval, intervals, names and folder. Here every page goes to its own part, named only
        // by [FileName], in the sources' own folder, so good.pdf's output would be good.pdf
        // itself.
        QVERIFY(TestPDF::Write(project, (locked + "\n" + good + "\nEndOfList\n1\n1\n[1-4],5,[6-9]\n[FileName]\n" +
                                         QFileInfo(good).path())
                                            .toUtf8()));
        prompts.fileNameAnswers = QStringList{project};
        Find<QAction>(window, "actionLoad")->trigger();
        Start(window);
        // A single warning after the job names both sources in list order, each with its reason in
        // parentheses.
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("warning")).size(), 1, AppTest::kEventTimeoutMs);
        QCOMPARE(prompts.Of(QStringLiteral("warning"))[0].text,
                 QStringLiteral("The following PDF documents could not be split:\n\n") + locked +
                     " (the document is encrypted)\n" + good + " (the output " + good +
                     " would replace a document of this job)\n");
        // The refusal comes before any overwrite question, and good.pdf keeps its page.
        QVERIFY(prompts.Of(QStringLiteral("overwrite")).isEmpty());
        QCOMPARE(ExternalReaders::PageText(good, 1), QStringLiteral("G"));

        // A file refused while adding says why.
        emit Find<ListPDFFiles>(window, "listPDFFiles")->FilesDropped({Pdf(QStringLiteral("report/more.pdf"), {"M"}, true)});
        // A drop that is refused reports the file with its reason at the end of the warning.
        QVERIFY(prompts.Of(QStringLiteral("warning")).last().text.endsWith(QStringLiteral("more.pdf (the document is encrypted)\n")));
    }

    void projectsHoldTheSettingsAndLoadingChecksThem()
    {
        ScriptedPrompts prompts;
        SplitPDFFilesWindow window;
        window.OpenWindow();
        // A non-ASCII file name checks that the saved list, written as UTF-8, loads back to the
        // same path.
        const QString a = Pdf(QStringLiteral("project/Ünïcødé a.pdf"), {"A"});
        const QString b = Pdf(QStringLiteral("project/b.pdf"), {"B"});
        emit Find<ListPDFFiles>(window, "listPDFFiles")->FilesDropped({a, b});
        Find<QRadioButton>(window, "radioIntervalSplit")->click();
        // Pages per interval is saved even in interval mode; 12 must survive the round trip.
        Find<QSpinBox>(window, "spinPagesPerInterval")->setValue(12);
        // The item "x" names no page but is saved as typed; saving does not check the intervals.
        Find<QLineEdit>(window, "editIntervals")->setText(QStringLiteral("[1-2],x"));
        Find<QLineEdit>(window, "editOutputNames")->setText(QStringLiteral("[FileName]-[IntervalEnd]"));
        const QString out = Fresh();
        UseFolder(prompts, window, out);

        const QString bare = folder.filePath(QStringLiteral("project/settings"));
        prompts.fileNameAnswers = QStringList{bare};
        Find<QAction>(window, "actionSave")->trigger();
        // The name chosen had no extension, so the saved file is that name with ".spf" appended.
        const QString project = bare + ".spf";
        QCOMPARE(prompts.Of(QStringLiteral("saveFileName")).last().filter, QStringLiteral("Split PDF Project (*.spf)"));
        // Interval mode is saved as 2, and nothing follows the folder line, not even a newline.
        QCOMPARE(Contents(project),
                 (a + "\n" + b + "\nEndOfList\n2\n12\n[1-2],x\n[FileName]-[IntervalEnd]\n" + out).toUtf8());
        // After the save the title shows the project's base name and no modified marker.
        QCOMPARE(window.windowTitle(), kTitle + " - settings");

        Find<QAction>(window, "actionNew")->trigger();
        prompts.fileNameAnswers = QStringList{project};
        Find<QAction>(window, "actionLoad")->trigger();
        // Loading restores the project's title along with each widget.
        QCOMPARE(window.windowTitle(), kTitle + " - settings");
        QCOMPARE(Find<ListPDFFiles>(window, "listPDFFiles")->FilePaths(), (QStringList{a, b}));
        QVERIFY(Find<QRadioButton>(window, "radioIntervalSplit")->isChecked());
        QVERIFY(!Find<QRadioButton>(window, "radioPageSplit")->isChecked());
        QCOMPARE(Find<QSpinBox>(window, "spinPagesPerInterval")->value(), 12);
        QCOMPARE(Find<QLineEdit>(window, "editIntervals")->text(), QStringLiteral("[1-2],x"));
        QCOMPARE(Find<QLineEdit>(window, "editOutputNames")->text(), QStringLiteral("[FileName]-[IntervalEnd]"));
        QCOMPARE(Find<QLineEdit>(window, "editOutputFolder")->text(), QDir::toNativeSeparators(out));
        // Saved again unchanged, the bytes are the same.
        Find<QAction>(window, "actionSave")->trigger();
        // The second save writes the same bytes, so loading and saving again is lossless.
        QCOMPARE(Contents(project), (a + "\n" + b + "\nEndOfList\n2\n12\n[1-2],x\n[FileName]-[IntervalEnd]\n" + out).toUtf8());
        // None of the loads or saves above raised a warning.
        QVERIFY(prompts.Of(QStringLiteral("warning")).isEmpty());

        // Values that cannot be used keep their defaults, with a warning; a file without its
        // list's end is no project and changes nothing.
        const QString odd = folder.filePath(QStringLiteral("project/odd.spf"));
        // Mode 5, pages 0, intervals 7 and names "a:b", with an empty folder line after them.
        QVERIFY(TestPDF::Write(odd, (a + "\nEndOfList\n5\n0\n7\na:b\n").toUtf8()));
        prompts.fileNameAnswers = QStringList{odd};
        Find<QAction>(window, "actionLoad")->trigger();
        // All three problems are collected into one warning instead of three prompts.
        QCOMPARE(prompts.Of(QStringLiteral("warning")).size(), 1);
        QCOMPARE(prompts.Of(QStringLiteral("warning"))[0].text,
                 QStringLiteral("Some settings of the project could not be used:\n\n"
                                "The split mode \"5\" is unknown; consecutive page split is used.\n"
                                "Pages per interval must be a number from 1 to 1000, not \"0\"; 1 is used.\n"
                                "The output names held characters that a file name cannot hold; they were removed."));
        QVERIFY(Find<QRadioButton>(window, "radioPageSplit")->isChecked());
        QCOMPARE(Find<QSpinBox>(window, "spinPagesPerInterval")->value(), 1);
        // "7" is a valid interval list and is taken as it stands.
        QCOMPARE(Find<QLineEdit>(window, "editIntervals")->text(), QStringLiteral("7"));
        QCOMPARE(Find<QLineEdit>(window, "editOutputNames")->text(), QStringLiteral("ab"));
        // An empty folder line leaves the remembered folder.
        QCOMPARE(Find<QLineEdit>(window, "editOutputFolder")->text(), QDir::toNativeSeparators(out));
        QCOMPARE(window.windowTitle(), kTitle + " - odd");

        // A list with no EndOfList is refused as a whole: the title and the file list from the
        // previous load stay.
        const QString cut = folder.filePath(QStringLiteral("project/cut.spf"));
        QVERIFY(TestPDF::Write(cut, (a + "\n" + b + "\n").toUtf8()));
        prompts.fileNameAnswers = QStringList{cut};
        Find<QAction>(window, "actionLoad")->trigger();
        QCOMPARE(prompts.Of(QStringLiteral("warning")).last().text, QStringLiteral("Could not load file."));
        QCOMPARE(window.windowTitle(), kTitle + " - odd");
        QCOMPARE(Find<ListPDFFiles>(window, "listPDFFiles")->FilePaths(), QStringList{a});
        // Nor is one whose output names or folder hold a control character (the system would cut
        // a name at a NUL).
        for (const QString& output : {QStringLiteral("a") + QChar(0) + "b\n/f", QStringLiteral("ab\n/f\t")}) {
            // The list is empty, mode 1, one page, intervals "1"; the first case has a NUL in the
            // names, the second a tab after the folder.
            QVERIFY(TestPDF::Write(cut, (QStringLiteral("EndOfList\n1\n1\n1\n") + output).toUtf8()));
            prompts.fileNameAnswers = QStringList{cut};
            // Records are cleared so that the single warning counted belongs to this load.
            prompts.records.clear();
            Find<QAction>(window, "actionLoad")->trigger();
            QCOMPARE(prompts.Of(QStringLiteral("warning")).size(), 1);
            QCOMPARE(prompts.Of(QStringLiteral("warning"))[0].text, QStringLiteral("Could not load file."));
            // The list still shows the earlier load, so nothing of the refused project was
            // applied.
            QCOMPARE(Find<ListPDFFiles>(window, "listPDFFiles")->FilePaths(), QStringList{a});
        }
    }

    // Closing while the job waits for an answer: the job stops, the thread is waited for, nothing
    // is reported and no partial output is left.
    void closingDuringAJobStopsIt()
    {
        // Its hook runs while an overwrite question is open, before the question gets its answer.
        HookedPrompts prompts;
        SplitPDFFilesWindow window;
        window.OpenWindow();
        const QString source = Pdf(QStringLiteral("closing/doc.pdf"), {"A", "B", "C"});
        emit Find<ListPDFFiles>(window, "listPDFFiles")->FilesDropped({source});
        const QString out = Fresh();
        UseFolder(prompts, window, out);
        // With the marker cleared, closing asks only about stopping the job, not about saving the
        // project.
        SetModifiedMarker(&window, false);
        // Page1 is written first; the job then stops at the question about this existing Page2.
        QVERIFY(TestPDF::Write(out + "/doc(Page2).pdf", "old"));

        bool closed = false;
        // Inside the hook the job is still running; Yes to the exit question lets close return
        // true.
        prompts.beforeOverwriteAnswer = [&]() {
            QVERIFY(window.IsWorking());
            prompts.questionAnswers = {QMessageBox::Yes};
            closed = window.close();
        };
        Start(window);
        QTRY_VERIFY_WITH_TIMEOUT(closed, AppTest::kEventTimeoutMs);
        QCOMPARE(prompts.Of(QStringLiteral("question")).last().text,
                 QStringLiteral("Exiting now will interrupt the splitting process and could lead to corrupt output "
                                "files. Are you sure you want exit?"));
        // By the time close has returned true the job is no longer working, so the thread has
        // ended.
        QVERIFY(!window.IsWorking());
        // The short wait gives a late queued report time to arrive before checking that none did.
        QTest::qWait(100);
        QVERIFY(prompts.Of(QStringLiteral("information")).isEmpty());
        // Page1 stays, Page2 keeps "old" because the open question counts as No, and Page3 is
        // never begun.
        QCOMPARE(Files(out), (QStringList{"doc(Page1).pdf", "doc(Page2).pdf"}));
        QCOMPARE(Contents(out + "/doc(Page2).pdf"), QByteArray("old"));

        // Opened again, it splits with a fresh thread.
        prompts.beforeOverwriteAnswer = nullptr;
        // Reopening the same window starts a new job, and YesToAll now replaces the old Page2,
        // which gives three files.
        window.OpenWindow();
        emit Find<ListPDFFiles>(window, "listPDFFiles")->FilesDropped({source});
        prompts.overwriteAnswers = {OverwriteDecision::YesToAll};
        Start(window);
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("information")).size(), 1, AppTest::kEventTimeoutMs);
        QCOMPARE(Files(out).size(), 3);
    }
};

// Builds the test program's main for this class; the moc include is needed because Q_OBJECT is
// declared in a .cpp file.
VELLORAN_APP_TEST_MAIN(SplitPDFFilesWindowTest)
#include "SplitPDFFilesWindowTest.moc"
