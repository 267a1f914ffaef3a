// The merge window's road through its slots: adding files, folders and drops, reordering and
// removing, document information and opening, merging with its reports, the remembered
// folders, the "*" marker and the unsaved-changes question, projects with their exact bytes,
// and closing or opening the window while a merge runs. The PDF checks and the merge output are
// stand-ins: a file is a readable PDF when it starts with "%PDF" (or is a fake merge output)
// and does not say ENCRYPTED. Merges that fail on a full disk or a named pipe go through the
// library.

#include "app/AppIdentity.h"
#include "app/AppSettings.h"
#include "app/SetModifiedMarker.h"
#include "app/support/AppTestMain.h"
#include "app/support/FakeMergeOutput.h"
#include "app/support/FileSizeLimit.h"
#include "app/support/SpecialFiles.h"
#include "app/support/RunningProgramFile.h"
#include "app/support/ScriptedPrompts.h"
#include "app/support/TestPDF.h"
#include "app/support/WindowTestSupport.h"
#include "app/tools/ListPDFFiles.h"
#include "app/tools/merge/MergePDFFilesWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QUrl>

#include <optional>

#include <unistd.h>

namespace {

// Nothing of a name that is no file: a named pipe would keep the read waiting.
QByteArray Contents(const QString& path)
{
    // Reads only when the path names a regular file. A missing path, a folder or a pipe all give
    // empty bytes, so the checks below treat them as unreadable with zero pages.
    return QFileInfo(path).isFile() ? TestPDF::Read(path) : QByteArray();
}

// Lets the tests see through the window's overridden hooks. PDF checks look only at a file's
// leading bytes and its markers, opening a URL is recorded rather than done, and merging runs
// through the scripted factory unless `library` is set.
class TestableMergeWindow : public MergePDFFilesWindow {
public:
    // The window keeps a reference to the script, so each test declares its FakeMergeScript before
    // the window, which keeps it alive for the window's whole life.
    explicit TestableMergeWindow(FakeMergeScript& script) : script(script) {}

    FakeMergeScript& script;
    // Merges through the PDF library instead of the script.
    bool library = false;
    // Each URL the window asked to open, in order. The info test reads the first and the last
    // entry.
    QList<QUrl> openedUrls;
    // Folders whose merged documents the check pretends cannot be read.
    QStringList unreadable;
    // Runs once, inside the add loop, at the next file check.
    mutable std::function<void()> duringCheck;

    using FileToolWindow::IsAdding;

protected:
    // Runs a pending `duringCheck` action first, then judges the file. Because UnreadableReason
    // calls back into this method, the action fires at whichever check comes first.
    bool IsReadablePDF(const QString& path) const override
    {
        if (duringCheck) {
            // The action is moved out and the member cleared before it runs. If the action itself
            // causes another check, such as a Load or a close that re-enters the window, it does
            // not run a second time.
            const std::function<void()> action = std::move(duringCheck);
            duringCheck = nullptr;
            action();
        }
        const QByteArray bytes = Contents(path);
        // A file in a folder listed in `unreadable` fails even when it starts with "%PDF". This is
        // how the merged output can be made to fail its read-back check. A name containing
        // "ENCRYPTED" also fails, because Pdf writes the name into the bytes.
        return !unreadable.contains(QFileInfo(path).path()) && (bytes.startsWith("%PDF") || bytes.startsWith("%FAKE")) &&
               !bytes.contains("ENCRYPTED");
    }
    QString UnreadableReason(const QString& path) const override
    {
        // An empty reason means the file is readable. Otherwise "encrypted" is chosen only when
        // the marker is present, and every other failure is "unknown format", including a folder
        // in the `unreadable` list.
        if (IsReadablePDF(path))
            return QString();
        return Contents(path).contains("ENCRYPTED") ? QStringLiteral("encrypted") : QStringLiteral("unknown format");
    }
    // Counts every "PAGE" in the bytes, so Pdf("x", 3) gives 3. A name that contained "PAGE" would
    // add to the count, because Pdf writes the name into the file.
    int PDFPageCount(const QString& path) const override { return Contents(path).count("PAGE"); }
    bool IsEncryptedPDF(const QString& path) const override { return Contents(path).contains("ENCRYPTED"); }
    void OpenUrl(const QUrl& url) override { openedUrls.append(url); }
    // With `library` set, a default-constructed factory is returned instead of the script's.
    MergeOutputFactory OutputFactory() const override { return library ? MergeOutputFactory() : script.Factory(); }
};

// Every lookup goes by Qt object name, so renaming a widget or action in the window's form breaks
// these tests.
QAction* Action(QWidget& window, const char* name)
{
    return Find<QAction>(window, name);
}

ListPDFFiles* List(QWidget& window)
{
    return Find<ListPDFFiles>(window, "listPDFFiles");
}

// The stored paths, not the shown text. The shown text uses native separators and is checked on
// its own where it matters.
QStringList Rows(QWidget& window)
{
    return List(window)->FilePaths();
}

// An empty string means the window has cleared its status message.
QString Status(QMainWindow& window)
{
    return window.statusBar()->currentMessage();
}

void Click(QWidget& window, const char* button)
{
    Find<QPushButton>(window, button)->click();
}

// The folder remembered under a settings key. The tests compare it with
// AppSettings::DocumentsFolder() when nothing has been stored yet.
QString Folder(const char* key)
{
    return AppSettings::Folder(QLatin1String(key));
}

const QString kTitle = QStringLiteral("Merge PDF Documents");
// The label text when no document is current: three headings with no values.
const QString kBlankInfo = QStringLiteral("Number of Pages:\nEncrypted:\nFile Size:");
// Compared character for character with the close question's text, so this must change together
// with the window's string.
const QString kInterruption = QStringLiteral(
    "Exiting now will interrupt the merging process and could lead to a corrupt output file. Are you sure you want "
    "exit?");

} // namespace

// Each test builds its own prompts, script and window, so scripted answers and records never carry
// over. Files live in one temporary folder that is shared for the whole run.
class MergePDFFilesWindowTest : public QObject {
    Q_OBJECT

private:
    // Holds every file the tests write. Tests keep their files apart through separate subfolders
    // or Fresh().
    QTemporaryDir folder;
    // Goes up once per Fresh() call and is never reset. Tests read it right after Fresh() to write
    // into the same numbered folder.
    int fileNumber = 0;

    // Takes a path relative to `folder` and creates any missing parent folders. A failed or short
    // write stops the whole run with qFatal, rather than letting a test go on with a broken file.
    QString Make(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // A stand-in PDF file with its pages, padded to the size.
    QString Pdf(const QString& name, int pages = 1, int size = 0)
    {
        // For example, Pdf("a.pdf", 2, 100) writes "%PDF-1.4 a.pdf\n", then "PAGE\n" twice, which
        // is 25 bytes, then 75 spaces, so the file is exactly 100 bytes. A size smaller than the
        // content leaves it unpadded.
        QByteArray bytes = "%PDF-1.4 " + name.toUtf8() + '\n' + QByteArray("PAGE\n").repeated(pages);
        if (bytes.size() < size)
            bytes += QByteArray(size - bytes.size(), ' ');
        return Make(name, bytes);
    }

    // A folder of its own for one test.
    QString Fresh(const QString& name)
    {
        // For example, with `fileNumber` at 2, Fresh("scan") creates and returns `folder/scan3`.
        // The caller's next Pdf("scan3/…") lands inside it.
        const QString path = folder.filePath(name + QString::number(++fileNumber));
        QDir().mkpath(path);
        return path;
    }

    // Save and Load dialogs open here when no project folder has been remembered. The Save test
    // deletes it first to show that it gets created.
    QString ProjectsFolder() const { return AppSettings::DocumentsFolder() + QStringLiteral("/Velloran/Merge PDF Projects"); }

    // Drops the files on the list and clears the marker, as after a save.
    void Fill(TestableMergeWindow& window, const QStringList& paths)
    {
        // The signal is handled before emit returns, so the rows are already in place on the next
        // line. Clearing the marker afterwards lets each test's later "*" checks reflect only its
        // own steps.
        emit List(window)->FilesDropped(paths);
        SetModifiedMarker(&window, false);
    }

private slots:
    void initTestCase() { QVERIFY(folder.isValid()); }

    // AppIdentity is set up before the settings are cleared and synced. With no remembered folders
    // left over from an earlier test, every first dialog is expected to open in the documents
    // folder.
    void init()
    {
        AppIdentity::Instance();
        QSettings().clear();
        QSettings().sync();
    }

    // ---- Adding ----

    void addingFilesKeepsReadablePDFsOnceAndReportsTheRest()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();
        QCOMPARE(window.windowTitle(), kTitle);

        const QString upper = Pdf(QStringLiteral("add/A.PDF"));
        const QString lower = Pdf(QStringLiteral("add/b.pdf"));
        const QString text = Make(QStringLiteral("add/notes.txt"), "%PDF");
        const QString twice = Make(QStringLiteral("add/report.pdf.txt"), "%PDF");
        const QString noDot = Make(QStringLiteral("add/nodot"), "%PDF");
        const QString locked = Make(QStringLiteral("add/locked.pdf"), "%PDF ENCRYPTED");
        const QString damaged = Make(QStringLiteral("add/damaged.pdf"), "garbage");
        const QString addFolder = QFileInfo(upper).path();

        // What the window looks like while the loop runs.
        QString status;
        QList<bool> enabled;
        // The captured state comes from inside the add loop, at the first file check. That is why
        // the test can compare it with what the window shows once the loop is over.
        window.duringCheck = [&]() {
            status = Status(window);
            for (const char* name : {"buttonAdd", "buttonRemove", "buttonMoveUp", "buttonMoveDown", "buttonMergeFiles"})
                enabled.append(Find<QPushButton>(window, name)->isEnabled());
            enabled.append(List(window)->isEnabled());
        };
        QSignalSpy progress(Find<QProgressBar>(window, "progressMerge"), &QProgressBar::valueChanged);

        // Eight chosen paths. Only names ending in ".pdf", in either case, are checked. The .txt
        // file, the double extension and the name without a dot are skipped even though they start
        // with "%PDF".
        prompts.openFileNamesAnswers = {{upper, lower, text, twice, noDot, locked, lower, damaged}};
        Action(window, "actionAddFiles")->trigger();

        QCOMPARE(Rows(window), (QStringList{upper, lower}));
        QCOMPARE(List(window)->item(0)->text(), QDir::toNativeSeparators(upper));
        QVERIFY(!List(window)->item(0)->icon().isNull());
        QCOMPARE(status, QStringLiteral("Updating PDF file list. Please wait..."));
        // Five buttons and then the list, all disabled while the loop runs. All of them are
        // enabled again afterwards.
        QCOMPARE(enabled, (QList<bool>{false, false, false, false, false, false}));
        QCOMPARE(Status(window), QString());
        for (const char* name : {"buttonAdd", "buttonRemove", "buttonMoveUp", "buttonMoveDown", "buttonMergeFiles"})
            QVERIFY2(Find<QPushButton>(window, name)->isEnabled(), name);
        QVERIFY(List(window)->isEnabled());
        // A step for each PDF path checked (not for the skipped ones), then back to 0.
        QList<int> steps;
        for (const QList<QVariant>& value : progress)
            steps.append(value.first().toInt());
        // Progress is the position in the chosen list times 100 divided by 8, rounded down. A.PDF
        // (1) gives 12 and b.pdf (2) gives 25. The three skipped names give nothing, locked.pdf
        // (6) gives 75, the repeated b.pdf (7) gives nothing, damaged.pdf (8) gives 100, and then
        // the bar resets to 0.
        QCOMPARE(steps, (QList<int>{12, 25, 75, 100, 0}));

        const QList<ScriptedPrompts::Record> dialogs = prompts.Of(QStringLiteral("openFileNames"));
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0].title, QStringLiteral("Select PDF Documents"));
        QCOMPARE(dialogs[0].text, AppSettings::DocumentsFolder());
        QCOMPARE(dialogs[0].filter, QStringLiteral("PDF Documents (*.pdf)"));
        // The folder of the chosen files is remembered, and the next Add Files dialog opens there.
        QCOMPARE(Folder(SettingsKey::AddPDFDocumentsLocation), addFolder);

        const QList<ScriptedPrompts::Record> warnings = prompts.Of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings[0].title, QString());
        // A single warning with no title. It names each failure in the order chosen, with the
        // reason from UnreadableReason in brackets.
        QCOMPARE(warnings[0].text, QStringLiteral("The following PDF documents are either encrypted or have an unknown "
                                                  "format and could not be loaded:\n\n") +
                                       locked + " (encrypted)\n" + damaged + " (unknown format)\n");
        QCOMPARE(window.windowTitle(), kTitle + "*");

        // Again: the file already listed is skipped, the dialog starts in the remembered folder.
        const QString third = Pdf(QStringLiteral("add/c.pdf"));
        // b.pdf is already listed, so only c.pdf is added, and no new warning appears.
        prompts.openFileNamesAnswers = {{lower, third}};
        Action(window, "actionAddFiles")->trigger();
        QCOMPARE(Rows(window), (QStringList{upper, lower, third}));
        QCOMPARE(prompts.Of(QStringLiteral("openFileNames"))[1].text, addFolder);
        QCOMPARE(prompts.Of(QStringLiteral("warning")).size(), 1);

        // Only files that cannot be loaded: the list stays, the marker comes all the same.
        prompts.questionAnswers = {QMessageBox::No};
        // The question is about the unsaved list. No throws the list away without saving and
        // removes the marker.
        Action(window, "actionNew")->trigger();
        QCOMPARE(window.windowTitle(), kTitle);
        prompts.openFileNamesAnswers = {{locked}};
        Action(window, "actionAddFiles")->trigger();
        QVERIFY(Rows(window).isEmpty());
        QCOMPARE(prompts.Of(QStringLiteral("warning")).size(), 2);
        // Even though no row was added, the warning is shown and the window is marked.
        QCOMPARE(window.windowTitle(), kTitle + "*");

        // A cancelled dialog changes nothing.
        prompts.questionAnswers = {QMessageBox::No};
        Action(window, "actionNew")->trigger();
        // The scripted answers were all used up earlier, so the dialog comes back empty, just as
        // if it had been cancelled.
        Action(window, "actionAddFiles")->trigger();
        QCOMPARE(window.windowTitle(), kTitle);
        QCOMPARE(Folder(SettingsKey::AddPDFDocumentsLocation), addFolder);
    }

    void addingAFolderTakesItsOwnFilesSmallestFirst()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();
        const QString dir = Fresh(QStringLiteral("scan"));
        // Sizes 3000, 100 and 500 bytes. The expected order, small, hidden, big, follows size and
        // not name, and the hidden file counts as well.
        const QString big = Pdf(QStringLiteral("scan%1/big.pdf").arg(fileNumber), 1, 3000);
        const QString small = Pdf(QStringLiteral("scan%1/small.pdf").arg(fileNumber), 1, 100);
        const QString hidden = Pdf(QStringLiteral("scan%1/.hidden.pdf").arg(fileNumber), 1, 500);
        Make(QStringLiteral("scan%1/other.txt").arg(fileNumber), "%PDF");
        Pdf(QStringLiteral("scan%1/sub/inner.pdf").arg(fileNumber));
        // A link to small.pdf inside the folder. It must not add small.pdf a second time, and it
        // must not show up as a row of its own.
        QVERIFY(QFile::link(small, dir + QStringLiteral("/link.pdf")));

        prompts.folderAnswers = QStringList{dir};
        Action(window, "actionAddFolder")->trigger();
        // Only the folder's own PDFs are taken. other.txt is skipped despite its "%PDF" start, and
        // sub/inner.pdf is skipped because this action does not go into subfolders.
        QCOMPARE(Rows(window), (QStringList{small, hidden, big}));
        const QList<ScriptedPrompts::Record> dialogs = prompts.Of(QStringLiteral("existingFolder"));
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0].title, QStringLiteral("Select folder"));
        QCOMPARE(dialogs[0].text, AppSettings::DocumentsFolder());
        // Adding a folder remembers its folder under its own key, separate from the Add Files key.
        QCOMPARE(Folder(SettingsKey::AddFolderPDFDocumentsLocation), dir);
        QCOMPARE(window.windowTitle(), kTitle + "*");
        QVERIFY(prompts.Of(QStringLiteral("warning")).isEmpty());
    }

    void addingAFolderWithSubfoldersWalksTheTreeOnce()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();
        const QString tree = Fresh(QStringLiteral("tree"));
        const QString prefix = QStringLiteral("tree%1/").arg(fileNumber);
        // At 5000 bytes this is the largest file, yet it is expected first. Within the tree, the
        // order is not one size sort across all the subfolders.
        const QString top = Pdf(prefix + QStringLiteral("top.pdf"), 1, 5000);
        const QString one = Pdf(prefix + QStringLiteral("one/b.pdf"));
        const QString two = Pdf(prefix + QStringLiteral("two/c.pdf"));
        const QString deeper = Pdf(prefix + QStringLiteral("two/deeper/d.pdf"));
        const QString locked = Make(prefix + QStringLiteral("two/locked.pdf"), "%PDF ENCRYPTED");
        // A link back up the tree must not send the walk round in circles.
        QVERIFY(QFile::link(tree, tree + QStringLiteral("/one/loop")));

        prompts.folderAnswers = QStringList{tree};
        Action(window, "actionAddFolderWithSubfolders")->trigger();
        const QStringList rows = Rows(window);
        // top, one/b, two/c and two/deeper/d. locked.pdf goes into the warning instead. Walking
        // through the loop link must not add any of them twice.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.first(), top);
        QVERIFY(rows.contains(one));
        QVERIFY(rows.indexOf(two) < rows.indexOf(deeper));
        QCOMPARE(prompts.Of(QStringLiteral("warning")).size(), 1);
        QVERIFY(prompts.Of(QStringLiteral("warning"))[0].text.endsWith("\n\n" + locked + " (encrypted)\n"));
        QCOMPARE(Folder(SettingsKey::AddFolderPDFDocumentsLocation), tree);
        QCOMPARE(window.windowTitle(), kTitle + "*");
        QCOMPARE(Status(window), QString());
        QVERIFY(Find<QPushButton>(window, "buttonMergeFiles")->isEnabled());
    }

    void droppedFilesAreAddedLikeChosenOnes()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();
        const QString a = Pdf(QStringLiteral("drop/a.pdf"));
        const QString locked = Make(QStringLiteral("drop/locked.pdf"), "%PDF ENCRYPTED");
        // The repeated path is added once. The locked file gets a warning just as it would when
        // chosen in a dialog.
        emit List(window)->FilesDropped({a, locked, a});
        QCOMPARE(Rows(window), QStringList{a});
        QCOMPARE(prompts.Of(QStringLiteral("warning")).size(), 1);
        QCOMPARE(window.windowTitle(), kTitle + "*");
    }

    // ---- The list ----

    void movingFilesReordersTheListAndMarksTheWindow()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();
        const QString a = Pdf(QStringLiteral("move/a.pdf"));
        const QString b = Pdf(QStringLiteral("move/b.pdf"));
        const QString c = Pdf(QStringLiteral("move/c.pdf"));
        Fill(window, {a, b, c});
        ListPDFFiles* list = List(window);

        list->setCurrentRow(0);
        // Row 0 cannot move up, yet the window is still marked as changed.
        Click(window, "buttonMoveUp");
        QCOMPARE(Rows(window), (QStringList{a, b, c}));
        QCOMPARE(window.windowTitle(), kTitle + "*"); // also when nothing moved

        SetModifiedMarker(&window, false);
        Click(window, "buttonMoveDown");
        // The current row follows the moved item, so the same item can be moved again straight
        // away.
        QCOMPARE(Rows(window), (QStringList{b, a, c}));
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(list->item(1)->text(), QDir::toNativeSeparators(a));
        QCOMPARE(window.windowTitle(), kTitle + "*");
        Click(window, "buttonMoveDown");
        Click(window, "buttonMoveDown"); // at the last row: stays
        QCOMPARE(Rows(window), (QStringList{b, c, a}));
        QCOMPARE(list->currentRow(), 2);
        Click(window, "buttonMoveUp");
        QCOMPARE(Rows(window), (QStringList{b, a, c}));

        // Without a current item neither button does anything.
        SetModifiedMarker(&window, false);
        // With no current row, both buttons leave the list and the marker untouched.
        list->setCurrentItem(nullptr);
        QCOMPARE(list->currentRow(), -1);
        Click(window, "buttonMoveDown");
        Click(window, "buttonMoveUp");
        QCOMPARE(Rows(window), (QStringList{b, a, c}));
        QCOMPARE(window.windowTitle(), kTitle);

        // The saved project holds the new order.
        const QString project = folder.filePath(QStringLiteral("move/order.mpf"));
        prompts.fileNameAnswers = QStringList{project};
        Action(window, "actionSave_As")->trigger();
        // A project file is each path in list order followed by "\n", encoded as UTF-8.
        QCOMPARE(Contents(project), (b + "\n" + a + "\n" + c + "\n").toUtf8());
    }

    void removingAsksFirstAndNoKeepsTheList()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();
        const QString a = Pdf(QStringLiteral("remove/a.pdf"));
        const QString b = Pdf(QStringLiteral("remove/b.pdf"));
        const QString c = Pdf(QStringLiteral("remove/c.pdf"));
        Fill(window, {a, b, c});
        ListPDFFiles* list = List(window);
        auto* info = Find<QLabel>(window, "labelDocInfo");

        list->setCurrentItem(nullptr);
        // With no current item, Remove returns before asking anything.
        Action(window, "actionRemoveSelected")->trigger();
        QVERIFY(prompts.Of(QStringLiteral("question")).isEmpty());

        list->setCurrentRow(1);
        prompts.questionAnswers = {QMessageBox::No};
        Action(window, "actionRemoveSelected")->trigger();
        QCOMPARE(Rows(window), (QStringList{a, b, c}));
        QCOMPARE(window.windowTitle(), kTitle);
        const ScriptedPrompts::Record question = prompts.Of(QStringLiteral("question")).first();
        QCOMPARE(question.text, QStringLiteral("Are you sure you want to remove the selected file?"));
        QCOMPARE(question.title, QString());
        // This question has no parent window and defaults to Yes, unlike the unsaved-changes
        // question, which is parented to the window.
        QVERIFY(!question.hadParent);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.defaultButton, QMessageBox::Yes);

        info->setText(QStringLiteral("something"));
        prompts.questionAnswers = {QMessageBox::Yes};
        Action(window, "actionRemoveSelected")->trigger();
        QCOMPARE(Rows(window), (QStringList{a, c}));
        // After a removal no document is current, so the information label goes back to its blank
        // headings.
        QCOMPARE(info->text(), kBlankInfo);
        QCOMPARE(window.windowTitle(), kTitle + "*");

        // The context menu's Remove does the same.
        list->setCurrentRow(0);
        prompts.questionAnswers = {QMessageBox::Yes};
        Action(window, "actionRemove")->trigger();
        QCOMPARE(Rows(window), QStringList{c});

        SetModifiedMarker(&window, false);
        prompts.questionAnswers = {QMessageBox::No};
        Action(window, "actionRemoveAll")->trigger();
        QCOMPARE(Rows(window), QStringList{c});
        QCOMPARE(prompts.Of(QStringLiteral("question")).last().text,
                 QStringLiteral("Are you sure you want to remove all the files in the list?"));
        prompts.questionAnswers = {QMessageBox::Yes};
        Action(window, "actionRemoveAll")->trigger();
        QVERIFY(Rows(window).isEmpty());
        QCOMPARE(window.windowTitle(), kTitle + "*");
        const int asked = prompts.Of(QStringLiteral("question")).size();
        // With the list already empty, Remove All asks nothing, so the number of questions stays
        // the same.
        Action(window, "actionRemoveAll")->trigger();
        QCOMPARE(prompts.Of(QStringLiteral("question")).size(), asked);
    }

    void aClickedFileShowsItsInformationAndOpensThroughItsFileUrl()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();
        // The space, '#' and 'ü' in the name check both the label and the opened URL.
        // QUrl::fromLocalFile escapes '#', so toLocalFile gives back the exact path instead of
        // cutting it off at a fragment.
        const QString path = Pdf(QStringLiteral("info/a #1 ü.pdf"), 3, 5000);
        Fill(window, {path});
        ListPDFFiles* list = List(window);
        auto* info = Find<QLabel>(window, "labelDocInfo");
        QCOMPARE(info->text(), kBlankInfo);

        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
        // 5000 bytes divided by 1024 is 4.88, shown as "4 KB" because the division is rounded
        // down.
        QCOMPARE(info->text(), QStringLiteral("Number of Pages: 3\nEncrypted: NO\nFile Size: 4 KB"));

        // The keyboard moves the information with the current row.
        const QString second = Pdf(QStringLiteral("info/second.pdf"), 2, 1000);
        emit list->FilesDropped({second});
        list->setFocus();
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentRow(), 1);
        // 1000 bytes is under one KB, so it is shown as "0 KB".
        QCOMPARE(info->text(), QStringLiteral("Number of Pages: 2\nEncrypted: NO\nFile Size: 0 KB"));
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(info->text(), QStringLiteral("Number of Pages: 3\nEncrypted: NO\nFile Size: 4 KB"));

        // The context menu shows the information too and pops up over the item.
        list->setCurrentRow(-1);
        QCOMPARE(info->text(), kBlankInfo);
        // The menu is asked for at the first item's centre. The same item becomes the one shown in
        // the label before the menu pops up.
        emit list->customContextMenuRequested(list->visualItemRect(list->item(0)).center());
        QCOMPARE(info->text(), QStringLiteral("Number of Pages: 3\nEncrypted: NO\nFile Size: 4 KB"));
        // The menu is found through the parent of its Open action, which assumes the action
        // belongs to that menu.
        auto* menu = qobject_cast<QMenu*>(Action(window, "actionOpen")->parent());
        QVERIFY(menu && menu->isVisible());
        menu->hide();
        // Away from any item: no menu.
        emit list->customContextMenuRequested(QPoint(5, list->viewport()->height() - 5));
        QVERIFY(!menu->isVisible());

        list->setCurrentRow(0);
        Action(window, "actionOpen")->trigger();
        QCOMPARE(window.openedUrls, QList<QUrl>{QUrl::fromLocalFile(path)});
        QCOMPARE(window.openedUrls[0].toLocalFile(), path);

        Action(window, "actionOnline_Help")->trigger();
        QCOMPARE(window.openedUrls.last(), QUrl(AppIdentity::WebSite() + QStringLiteral("/support-merge.php")));

        // A file that is gone: 0 KB.
        QVERIFY(QFile::remove(path));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
        // The deleted file still has its row. Its information shows 0 pages and 0 KB, and no
        // dialog is raised.
        QCOMPARE(info->text(), QStringLiteral("Number of Pages: 0\nEncrypted: NO\nFile Size: 0 KB"));
        // No dialog of any kind appeared during the whole test, including the clicks, the keys and
        // the menu.
        QVERIFY(prompts.records.isEmpty());
    }

    // ---- Merging ----

    void aMergeWritesTheListInOrderAndReportsSuccess()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();
        const QString a = Pdf(QStringLiteral("merge/a.pdf"));
        const QString b = Pdf(QStringLiteral("merge/b.pdf"));
        Fill(window, {b, a});
        const QString outFolder = Fresh(QStringLiteral("out"));
        const QString output = outFolder + QStringLiteral("/merged.pdf");
        auto* button = Find<QPushButton>(window, "buttonMergeFiles");
        QSignalSpy progress(Find<QProgressBar>(window, "progressMerge"), &QProgressBar::valueChanged);

        prompts.fileNameAnswers = QStringList{output};
        // The merge runs in the background, so on the very next line the window is still busy and
        // only the merge button is disabled.
        button->click();
        QVERIFY(window.IsWorking());
        QVERIFY(!button->isEnabled());
        QVERIFY(Find<QPushButton>(window, "buttonAdd")->isEnabled()); // the rest stays usable
        QCOMPARE(Status(window), QStringLiteral("Merging documents. Please wait..."));
        const ScriptedPrompts::Record dialog = prompts.Of(QStringLiteral("saveFileName")).first();
        QCOMPARE(dialog.title, QStringLiteral("Save PDF"));
        QCOMPARE(dialog.text, AppSettings::DocumentsFolder());
        QCOMPARE(dialog.filter, QStringLiteral("PDF Document (*.pdf)"));
        QCOMPARE(Folder(SettingsKey::MergePDFOutputFolder), outFolder);

        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("information")).size(), 1, AppTest::kEventTimeoutMs);
        const ScriptedPrompts::Record report = prompts.Of(QStringLiteral("information")).first();
        QCOMPARE(report.title, QString());
        QCOMPARE(report.text, QStringLiteral("Documents merged successfully."));
        // The script's output wraps the inputs' bytes in list order, b then a, between "%FAKE\n"
        // and "%END\n".
        QCOMPARE(Contents(output), "%FAKE\n" + Contents(b) + Contents(a) + "%END\n");
        QVERIFY(!window.IsWorking());
        QVERIFY(button->isEnabled());
        QCOMPARE(Status(window), QString());
        QList<int> steps;
        for (const QList<QVariant>& value : progress)
            steps.append(value.first().toInt());
        // Two inputs give 50 after the first and 100 after the second, and then the bar resets to
        // 0.
        QCOMPARE(steps, (QList<int>{50, 100, 0}));
        QVERIFY(prompts.Of(QStringLiteral("warning")).isEmpty());

        // The next merge starts in the remembered folder and replaces the old output, once the
        // window (not the dialog) has asked.
        QVERIFY(!dialog.saveOptions.confirmOverwrite);
        QVERIFY(prompts.Of(QStringLiteral("question")).isEmpty());
        prompts.fileNameAnswers = QStringList{output};
        prompts.questionAnswers = {QMessageBox::Yes};
        // Moving a up to the top puts a before b, so the second merge writes the inputs in the new
        // order.
        List(window)->setCurrentRow(1);
        Click(window, "buttonMoveUp");
        button->click();
        QCOMPARE(prompts.Of(QStringLiteral("saveFileName"))[1].text, outFolder);
        const ScriptedPrompts::Record question = prompts.Of(QStringLiteral("question")).first();
        QCOMPARE(question.text, output + QStringLiteral(" already exists.\nDo you want to replace it?"));
        // The window asks about replacing the existing output itself, with No as the default,
        // after the save dialog has been told not to ask.
        QCOMPARE(question.defaultButton, QMessageBox::No);
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("information")).size(), 2, AppTest::kEventTimeoutMs);
        QCOMPARE(Contents(output), "%FAKE\n" + Contents(a) + Contents(b) + "%END\n");

        // A name typed without an extension gets ".pdf"; one with an extension keeps it.
        prompts.fileNameAnswers = QStringList{outFolder + "/bare", outFolder + "/b.BIN"};
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("information")).size(), 3, AppTest::kEventTimeoutMs);
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("information")).size(), 4, AppTest::kEventTimeoutMs);
        QCOMPARE(prompts.Of(QStringLiteral("saveFileName")).last().saveOptions.defaultSuffix, QStringLiteral("pdf"));
        // "bare" became "bare.pdf" through the dialog's default suffix, while "b.BIN" kept its own
        // extension.
        QCOMPARE(Files(outFolder), (QStringList{"b.BIN", "bare.pdf", "merged.pdf"}));
    }

    void aMergeNamesTheInputsItCouldNotAdd()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();
        const QString a = Pdf(QStringLiteral("partial/a.pdf"));
        const QString broken = Pdf(QStringLiteral("partial/BROKEN.pdf"));
        // The fake merge cannot read BROKEN.pdf. It is the first row, and it is named in the
        // warning, while a.pdf alone makes up the output.
        Fill(window, {broken, a});
        const QString output = Fresh(QStringLiteral("out")) + QStringLiteral("/partial.pdf");
        prompts.fileNameAnswers = QStringList{output};
        Click(window, "buttonMergeFiles");
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("warning")).size(), 1, AppTest::kEventTimeoutMs);
        QCOMPARE(prompts.Of(QStringLiteral("warning"))[0].text,
                 QStringLiteral("The documents were merged, but the following PDF documents could not be added:\n\n") +
                     broken + " (cannot read BROKEN)\n");
        // A partial merge reports only the warning and shows no success message.
        QVERIFY(prompts.Of(QStringLiteral("information")).isEmpty());
        QCOMPARE(Contents(output), "%FAKE\n" + Contents(a) + "%END\n");
    }

    // A merge that fails says why, and leaves the output path as it was: nothing where nothing
    // was, and a file the user agreed to replace unchanged.
    void aFailedMergeIsReportedAndLeavesNoOutput_data()
    {
        QTest::addColumn<bool>("failEnd");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<bool>("allBroken");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("why");
        // Each of the three failures runs twice: once into an empty folder and once over a file
        // the user agrees to replace.
        for (bool existing : {false, true}) {
            const QByteArray suffix = existing ? " over an existing file" : "";
            QTest::newRow("end fails" + suffix) << true << false << false << existing << "\n\nend failed";
            QTest::newRow("first page unreadable" + suffix)
                << false << true << false << existing << "\n\nthe merged document cannot be read back";
            // With `allBroken` set, the only input is BROKEN.pdf, and "%1" in the text is filled
            // in with its path.
            QTest::newRow("no input added" + suffix)
                << false << false << true << existing
                << "\n\nnone of the documents could be added\n\nThe following PDF documents could not be added:\n\n%1 "
                   "(cannot read BROKEN)\n";
        }
    }

    void aFailedMergeIsReportedAndLeavesNoOutput()
    {
        QFETCH(bool, failEnd);
        QFETCH(bool, unreadable);
        QFETCH(bool, allBroken);
        QFETCH(bool, existing);
        QFETCH(QString, why);
        ScriptedPrompts prompts;
        FakeMergeScript script;
        script.failEnd = failEnd;
        TestableMergeWindow window(script);
        window.OpenWindow();
        const QString input = Pdf(allBroken ? QStringLiteral("failed/BROKEN.pdf") : QStringLiteral("failed/a.pdf"));
        Fill(window, {input});
        const QString outFolder = Fresh(QStringLiteral("out"));
        const QString output = outFolder + QStringLiteral("/failed.pdf");
        if (existing) {
            // Make wants a path relative to `folder`. For example, with `folder` at "/tmp/t" and
            // the output at "/tmp/t/out5/failed.pdf", this gives "out5/failed.pdf".
            Make(output.mid(folder.path().size() + 1), "the user's own file");
            // Yes answers the window's replace question, which is asked only because the file
            // exists.
            prompts.questionAnswers = {QMessageBox::Yes};
        }
        if (unreadable)
            window.unreadable.append(outFolder);
        prompts.fileNameAnswers = QStringList{output};
        Click(window, "buttonMergeFiles");
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("warning")).size(), 1, AppTest::kEventTimeoutMs);
        QCOMPARE(prompts.Of(QStringLiteral("warning"))[0].text,
                 QStringLiteral("Could not merge documents.") + (allBroken ? why.arg(input) : why));
        QCOMPARE(prompts.Of(QStringLiteral("warning"))[0].title, QString());
        QCOMPARE(QFile::exists(output), existing);
        if (existing)
            QCOMPARE(Contents(output), QByteArray("the user's own file"));
        // Hidden files are counted too, so no temporary file may be left behind in the output
        // folder. Only the user's own file may remain.
        QCOMPARE(QDir(outFolder).entryList(QDir::Files | QDir::Hidden).size(), existing ? 1 : 0);
        QVERIFY(QFile::exists(input));
        QVERIFY(Find<QPushButton>(window, "buttonMergeFiles")->isEnabled());
    }

    // Through the library: a disk with no room names the output and the system's reason, not the
    // documents read, and a source that is no file is named with what it is.
    void aMergeNamesTheFileThatFailedAndWhy_data()
    {
        QTest::addColumn<int>("pages");     // of the document merged
        QTest::addColumn<int>("sizeLimit"); // bytes a file may take while the job runs; -1: none
        QTest::addColumn<bool>("pipe");     // a named pipe is listed before the document
        QTest::addColumn<QString>("why");   // with the paths of [output] and [pipe]
        const QString full = QStringLiteral("Could not merge documents.\n\n[output] cannot be written: File too large");
        // A limit of 0 bytes, so no write to the output can succeed.
        QTest::newRow("disk wholly full") << 1 << 0 << false << full;
        // Pages beyond the library's buffer: the refusal comes while the document is added.
        QTest::newRow("a little room") << 3000 << 2000 << false << full;
        QTest::newRow("named pipe among the sources")
            << 1 << -1 << true
            << "The documents were merged, but the following PDF documents could not be added:\n\n[pipe] (it is a "
               "named pipe, not a file)\n";
    }

    void aMergeNamesTheFileThatFailedAndWhy()
    {
        QFETCH(int, pages);
        QFETCH(int, sizeLimit);
        QFETCH(bool, pipe);
        QFETCH(QString, why);
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.library = true;
        window.OpenWindow();
        const QString dir = Fresh(QStringLiteral("library"));
        QStringList texts;
        for (int page = 1; page <= pages; ++page)
            texts << QStringLiteral("Page %1").arg(page);
        const QString input = dir + QStringLiteral("/input.pdf");
        QVERIFY(TestPDF::Write(input, TestPDF::Make(texts)));
        const QString fifo = dir + QStringLiteral("/pipe.pdf");
        QVERIFY(MakeNamedPipe(fifo));
        // Loaded as a project: adding the pipe would read it.
        const QString project = dir + QStringLiteral("/list.mpf");
        // The pipe's line comes first when present. Loading a project lists paths without checking
        // them, so the pipe is never opened while it is added.
        QVERIFY(TestPDF::Write(project, ((pipe ? fifo + "\n" : QString()) + input + "\n").toUtf8()));
        const QString output = dir + QStringLiteral("/merged.pdf");
        prompts.fileNameAnswers = QStringList{project, output};
        Action(window, "actionLoad")->trigger();
        {
            // The limit is held only inside this block. It is lifted before the checks below and
            // before the rest of the run writes files.
            std::optional<FileSizeLimit> full;
            if (sizeLimit >= 0) {
                full.emplace(static_cast<rlim_t>(sizeLimit));
                QVERIFY(full->IsSet());
            }
            Click(window, "buttonMergeFiles");
            QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("warning")).size(), 1, AppTest::kEventTimeoutMs);
        }
        QCOMPARE(prompts.Of(QStringLiteral("warning"))[0].text,
                 why.replace(QLatin1String("[output]"), output).replace(QLatin1String("[pipe]"), fifo));
        // With the pipe case the merge still succeeds with input.pdf, so the output exists. Both
        // disk-full cases leave nothing behind.
        QCOMPARE(QFile::exists(output), pipe);
    }

    void aMergeThatCannotStartSaysWhy()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();

        // With an empty list, the warning is the only prompt of any kind. No save dialog appears.
        Click(window, "buttonMergeFiles");
        QCOMPARE(prompts.records.size(), 1);
        QCOMPARE(prompts.records[0].kind, QStringLiteral("warning"));
        QCOMPARE(prompts.records[0].text, QStringLiteral("There are no files to merge."));

        Fill(window, {Pdf(QStringLiteral("nostart/a.pdf"))});
        // No scripted file name is left, so the save dialog returns nothing, and the remembered
        // output folder is still the default.
        Click(window, "buttonMergeFiles"); // the save dialog is cancelled
        QCOMPARE(prompts.Of(QStringLiteral("saveFileName")).size(), 1);
        QCOMPARE(Folder(SettingsKey::MergePDFOutputFolder), AppSettings::DocumentsFolder());
        QVERIFY(!window.IsWorking());

        // A target that cannot be opened for writing: the folder is remembered all the same.
        const QString missingFolder = folder.filePath(QStringLiteral("nostart/no such folder"));
        prompts.fileNameAnswers = QStringList{missingFolder + QStringLiteral("/out.pdf")};
        Click(window, "buttonMergeFiles");
        const ScriptedPrompts::Record warning = prompts.Of(QStringLiteral("warning")).last();
        QCOMPARE(warning.title, QStringLiteral("Export failed"));
        QCOMPARE(warning.text, missingFolder + QStringLiteral("/out.pdf cannot be written: No such file or directory"));
        // Even though the write failed, the folder of the chosen path is remembered.
        QCOMPARE(Folder(SettingsKey::MergePDFOutputFolder), missingFolder);
        QVERIFY(!window.IsWorking());
        // No merge call reached the script, so the failure was found before any job started.
        QVERIFY(script.Calls().isEmpty());

        // A named pipe in the output's place is refused, never opened.
        const QString pipe = Fresh(QStringLiteral("nostart/pipe")) + QStringLiteral("/out.pdf");
        QVERIFY(MakeNamedPipe(pipe));
        prompts.fileNameAnswers = QStringList{pipe};
        // The pipe exists at that path, so the replace question comes first. Yes lets the window
        // go on to refuse the pipe.
        prompts.questionAnswers = {QMessageBox::Yes};
        Click(window, "buttonMergeFiles");
        QCOMPARE(prompts.Of(QStringLiteral("warning")).last().text,
                 pipe + QStringLiteral(" cannot be written: it is a named pipe, not a file"));
        QVERIFY(!window.IsWorking());

        // Only a file that a running program holds is "opened in another application": here the
        // file of a program that runs.
        const QString busy = Fresh(QStringLiteral("busy")) + QStringLiteral("/busy.pdf");
        const RunningProgramFile program(busy);
        if (!program.Unavailable().isEmpty())
            QSKIP(qPrintable(program.Unavailable()));
        prompts.fileNameAnswers = QStringList{busy};
        prompts.questionAnswers = {QMessageBox::Yes};
        Click(window, "buttonMergeFiles");
        QCOMPARE(prompts.Of(QStringLiteral("warning")).last().text,
                 QStringLiteral("The file you are trying to overwrite is opened in another application."));
        QCOMPARE(prompts.Of(QStringLiteral("warning")).last().title, QStringLiteral("Export failed"));
        QVERIFY(!window.IsWorking());
        QVERIFY(script.Calls().isEmpty());
    }

    void anOutputThatIsOneOfTheInputsIsRefused_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("same path") << "same";
        QTest::newRow("another spelling") << "spelling";
        QTest::newRow("hard link") << "hard";
        QTest::newRow("symbolic link") << "symbolic";
    }

    void anOutputThatIsOneOfTheInputsIsRefused()
    {
        QFETCH(QString, spelling);
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();
        const QString dir = Fresh(QStringLiteral("self"));
        const QString other = Pdf(QStringLiteral("self%1/other.pdf").arg(fileNumber));
        const QString input = Pdf(QStringLiteral("self%1/input.pdf").arg(fileNumber), 2);
        const QByteArray before = Contents(input);
        QString output = input;
        if (spelling == QLatin1String("spelling"))
            output = dir + QStringLiteral("/./sub/../input.pdf");
        if (spelling == QLatin1String("hard")) {
            output = dir + QStringLiteral("/hard.pdf");
            // A hard link gives the same file a second name in the same folder. ::link returns 0
            // on success.
            QCOMPARE(::link(QFile::encodeName(input).constData(), QFile::encodeName(output).constData()), 0);
        }
        if (spelling == QLatin1String("symbolic")) {
            output = dir + QStringLiteral("/symbolic.pdf");
            QVERIFY(QFile::link(input, output));
        }
        // sub is created before the merge, so the "sub/.." spelling can resolve against a folder
        // that really exists.
        QDir().mkpath(dir + QStringLiteral("/sub"));
        Fill(window, {other, input});

        prompts.fileNameAnswers = QStringList{output};
        Click(window, "buttonMergeFiles");
        QCOMPARE(prompts.Of(QStringLiteral("warning")).size(), 1);
        QCOMPARE(prompts.Of(QStringLiteral("warning"))[0].text,
                 QStringLiteral("The merged document cannot replace one of the documents to merge. Please choose "
                                "another file."));
        // Refused before anyone is asked whether to replace it: neither the dialog nor the window asks.
        QVERIFY(!prompts.Of(QStringLiteral("saveFileName"))[0].saveOptions.confirmOverwrite);
        QVERIFY(prompts.Of(QStringLiteral("question")).isEmpty());
        QVERIFY(!window.IsWorking());
        // Gives any wrongly queued job time to reach the script before the checks that it never
        // ran.
        QTest::qWait(50);
        QVERIFY(script.Calls().isEmpty());
        QVERIFY(prompts.Of(QStringLiteral("information")).isEmpty());
        QCOMPARE(Contents(input), before);
        // The output's name is left in place, whether it is the input itself, the hard link or the
        // symbolic link.
        QVERIFY(QFileInfo::exists(output));
    }

    // ---- Projects ----

    void projectsSaveAndLoadTheListAsUTF8Lines()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();
        const QString a = Pdf(QStringLiteral("project/Ünïcødé €.pdf"));
        const QString b = Pdf(QStringLiteral("project/b.pdf"));
        emit List(window)->FilesDropped({a, b});
        QCOMPARE(window.windowTitle(), kTitle + "*");

        // Save without a project is Save As; cancelling it saves nothing and keeps the marker.
        QDir(ProjectsFolder()).removeRecursively();
        Action(window, "actionSave")->trigger();
        const ScriptedPrompts::Record dialog = prompts.Of(QStringLiteral("saveFileName")).first();
        QCOMPARE(dialog.title, QStringLiteral("Save Project"));
        QCOMPARE(dialog.text, ProjectsFolder());
        QCOMPARE(dialog.filter, QStringLiteral("Merge PDF Project (*.mpf)"));
        QVERIFY(QFileInfo(ProjectsFolder()).isDir());
        QCOMPARE(window.windowTitle(), kTitle + "*");

        const QString project = folder.filePath(QStringLiteral("project/list one.mpf"));
        prompts.fileNameAnswers = QStringList{project};
        Action(window, "actionSave_As")->trigger();
        QCOMPARE(Contents(project), (a + "\n" + b + "\n").toUtf8());
        // The title shows the project's file name without its extension.
        QCOMPARE(window.windowTitle(), kTitle + " - list one");
        QCOMPARE(prompts.Of(QStringLiteral("saveFileName")).last().saveOptions.defaultSuffix, QStringLiteral("mpf"));

        // A name without an extension gets the project's, so that Load lists it.
        const QString bare = folder.filePath(QStringLiteral("project/proj1"));
        prompts.fileNameAnswers = QStringList{bare};
        Action(window, "actionSave_As")->trigger();
        QVERIFY(!QFile::exists(bare));
        QCOMPARE(Contents(bare + ".mpf"), (a + "\n" + b + "\n").toUtf8());
        QCOMPARE(window.windowTitle(), kTitle + " - proj1");
        // The project is saved under "list one" again so that it becomes the current project. The
        // plain Save below then writes there.
        prompts.fileNameAnswers = QStringList{project};
        Action(window, "actionSave_As")->trigger();

        // Save writes to the project's path without a dialog.
        List(window)->setCurrentRow(1);
        Click(window, "buttonMoveUp");
        QCOMPARE(window.windowTitle(), kTitle + " - list one*");
        Action(window, "actionSave")->trigger();
        // Four save dialogs in all: the cancelled Save, list one, proj1, and list one again. The
        // plain Save added none.
        QCOMPARE(prompts.Of(QStringLiteral("saveFileName")).size(), 4);
        QCOMPARE(Contents(project), (b + "\n" + a + "\n").toUtf8());
        QCOMPARE(window.windowTitle(), kTitle + " - list one");

        // New asks first; No discards the changes.
        emit List(window)->FilesDropped({Pdf(QStringLiteral("project/c.pdf"))});
        prompts.questionAnswers = {QMessageBox::No};
        Action(window, "actionNew")->trigger();
        QVERIFY(Rows(window).isEmpty());
        QCOMPARE(window.windowTitle(), kTitle);
        QCOMPARE(prompts.Of(QStringLiteral("question")).size(), 1);

        prompts.fileNameAnswers = QStringList{project};
        Action(window, "actionLoad")->trigger();
        const ScriptedPrompts::Record load = prompts.Of(QStringLiteral("openFileName")).first();
        QCOMPARE(load.title, QStringLiteral("Load Project"));
        QCOMPARE(load.text, ProjectsFolder());
        QCOMPARE(load.filter, QStringLiteral("Merge PDF Project (*.mpf)"));
        QCOMPARE(Rows(window), (QStringList{b, a}));
        QCOMPARE(List(window)->item(1)->text(), QDir::toNativeSeparators(a));
        QCOMPARE(window.windowTitle(), kTitle + " - list one");

        // Lines as written elsewhere: a byte-order mark, CR LF, an empty line, no final line end.
        // Loaded paths are taken as they are, whether or not the files exist.
        const QString foreign = Make(QStringLiteral("project/foreign.mpf"),
                                     "\xEF\xBB\xBF" "x.pdf\r\n\r\n/gone/y z.pdf");
        prompts.fileNameAnswers = QStringList{foreign};
        Action(window, "actionLoad")->trigger();
        QCOMPARE(Rows(window), (QStringList{"x.pdf", "/gone/y z.pdf"}));
        QCOMPARE(window.windowTitle(), kTitle + " - foreign");
        QVERIFY(prompts.Of(QStringLiteral("warning")).isEmpty());
    }

    void aProjectThatCannotBeReadLeavesTheWindowAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        // An empty reason means the warning is only "Could not load file." with no path after it.
        QTest::addColumn<QString>("reason"); // after the project's path; empty: none is given
        QTest::newRow("missing") << "missing" << " cannot be read: No such file or directory";
        QTest::newRow("folder") << "folder" << " cannot be read: it is a folder, not a file";
        QTest::newRow("named pipe") << "pipe" << " cannot be read: it is a named pipe, not a file";
        QTest::newRow("not UTF-8") << "binary" << "";
        QTest::newRow("control character") << "control" << "";
    }

    void aProjectThatCannotBeReadLeavesTheWindowAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();
        const QString a = Pdf(QStringLiteral("badproject/a.pdf"));
        emit List(window)->FilesDropped({a});

        QString path = folder.filePath(QStringLiteral("badproject/missing.mpf"));
        if (kind == QLatin1String("folder"))
            path = Fresh(QStringLiteral("badproject/folder.mpf"));
        if (kind == QLatin1String("binary"))
            path = Make(QStringLiteral("badproject/binary.mpf"), QByteArray("a.pdf\n\xFF\xFE\x00\x01", 10));
        if (kind == QLatin1String("control"))
            path = Make(QStringLiteral("badproject/control.mpf"), "a.pdf\nb\x01.pdf\n");
        if (kind == QLatin1String("pipe")) {
            path = Fresh(QStringLiteral("badproject/pipe")) + QStringLiteral("/pipe.mpf");
            QVERIFY(MakeNamedPipe(path));
        }
        prompts.fileNameAnswers = QStringList{path};
        // A failed Load must leave the dropped list and its marker exactly as they were, so the No
        // answer is never used here.
        prompts.questionAnswers = {QMessageBox::No}; // discarded only once a project is read
        Action(window, "actionLoad")->trigger();
        QCOMPARE(prompts.Of(QStringLiteral("warning")).size(), 1);
        QCOMPARE(prompts.Of(QStringLiteral("warning"))[0].text,
                 QStringLiteral("Could not load file.") + (reason.isEmpty() ? QString() : "\n" + path + reason));
        QCOMPARE(Rows(window), QStringList{a});
        QCOMPARE(window.windowTitle(), kTitle + "*");
    }

    void aFailedSaveSaysSoAndKeepsTheOldProject()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();
        emit List(window)->FilesDropped({Pdf(QStringLiteral("badsave/a.pdf"))});

        const QString missing = folder.filePath(QStringLiteral("badsave/no such folder/p.mpf"));
        prompts.fileNameAnswers = QStringList{missing};
        Action(window, "actionSave_As")->trigger();
        QCOMPARE(prompts.Of(QStringLiteral("warning")).size(), 1);
        QCOMPARE(prompts.Of(QStringLiteral("warning"))[0].text,
                 "Could not save file.\n" + missing + " cannot be written: No such file or directory");
        QCOMPARE(window.windowTitle(), kTitle + "*");

        // A folder that may not be written: the old project stays whole. (The superuser may
        // write anywhere, so there this cannot fail.)
        if (::geteuid() == 0)
            QSKIP("running as the superuser, who may write into a read-only folder");
        const QString dir = Fresh(QStringLiteral("readonly"));
        const QString project = dir + QStringLiteral("/old.mpf");
        Make(project.mid(folder.path().size() + 1), "old.pdf\n");
        // Read and search only, so a new file cannot be created in the folder and the old project
        // cannot be replaced.
        QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        prompts.fileNameAnswers = QStringList{project};
        Action(window, "actionSave_As")->trigger();
        // Permissions are given back before the checks, so a failing check cannot leave a folder
        // that the temporary directory is unable to remove.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(prompts.Of(QStringLiteral("warning")).size(), 2);
        // The old project's bytes are unchanged after the failed save.
        QCOMPARE(Contents(project), QByteArray("old.pdf\n"));
    }

    // ---- Closing ----

    void closingWithUnsavedChangesAsksFirst()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();
        const QString a = Pdf(QStringLiteral("unsaved/a.pdf"));
        emit List(window)->FilesDropped({a});

        prompts.questionAnswers = {QMessageBox::Cancel};
        // close() returns false when the close is refused. The window, its list and its marker all
        // stay.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(Rows(window), QStringList{a});
        QCOMPARE(window.windowTitle(), kTitle + "*");
        const ScriptedPrompts::Record question = prompts.Of(QStringLiteral("question")).first();
        QCOMPARE(question.text, QStringLiteral("You have unsaved changes. Do you want to save your settings?"));
        QCOMPARE(question.title, QString());
        QCOMPARE(question.parent.data(), &window);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // This question has the window as its parent, three buttons and no default button.
        QCOMPARE(question.defaultButton, QMessageBox::NoButton);

        prompts.questionAnswers = {QMessageBox::No};
        QVERIFY(Action(window, "actionExit")->isEnabled());
        Action(window, "actionExit")->trigger();
        QVERIFY(!window.isVisible());
        // Closing with No empties the list and drops the marker, so the window opens fresh the
        // next time.
        QVERIFY(Rows(window).isEmpty());
        QCOMPARE(window.windowTitle(), kTitle);

        // Yes saves (through Save As here) and closes.
        window.OpenWindow();
        QVERIFY(Rows(window).isEmpty());
        emit List(window)->FilesDropped({a});
        const QString project = folder.filePath(QStringLiteral("unsaved/kept.mpf"));
        prompts.questionAnswers = {QMessageBox::Yes};
        prompts.fileNameAnswers = QStringList{project};
        // No project has been saved yet, so Yes goes through Save As and uses the scripted project
        // name before the window closes.
        QVERIFY(window.close());
        QCOMPARE(Contents(project), (a + "\n").toUtf8());
        QVERIFY(!window.isVisible());
        QCOMPARE(window.windowTitle(), kTitle);
    }

    void closingDuringAMergeStopsItWithoutAReport()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        // 3000 rows at 2 ms each is at least 6 seconds of appending, well past the point where the
        // test closes the window.
        script.appendDelayMs = 2;
        TestableMergeWindow window(script);
        window.OpenWindow();
        // A long list from a project, so the job is still running when the window closes.
        QByteArray lines;
        for (int i = 0; i < 3000; ++i)
            lines += "/nowhere/" + QByteArray::number(i) + ".pdf\n";
        // These paths do not exist, but loading a project does not check them, so all 3000 become
        // rows.
        const QString project = Make(QStringLiteral("closing/long.mpf"), lines);
        prompts.fileNameAnswers = QStringList{project};
        Action(window, "actionLoad")->trigger();
        QCOMPARE(Rows(window).size(), 3000);

        const QString output = Fresh(QStringLiteral("out")) + QStringLiteral("/interrupted.pdf");
        prompts.fileNameAnswers = QStringList{output};
        Click(window, "buttonMergeFiles");
        // Waits until the job has actually appended something, so the close really interrupts a
        // merge that is running.
        QTRY_VERIFY_WITH_TIMEOUT(script.appends.load() > 0, AppTest::kEventTimeoutMs);

        // No: the job goes on and the window stays.
        prompts.questionAnswers = {QMessageBox::No};
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QVERIFY(window.IsWorking());
        const ScriptedPrompts::Record question = prompts.Of(QStringLiteral("question")).first();
        QCOMPARE(question.text, kInterruption);
        QVERIFY(!question.hadParent);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.defaultButton, QMessageBox::Yes);

        // Yes: the close returns once the job has stopped.
        prompts.questionAnswers = {QMessageBox::Yes};
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
        QVERIFY(!window.IsWorking());
        // Fewer than 3000 appends means the job stopped early. Its last call is "close", and the
        // partial output file is gone.
        QVERIFY(script.appends.load() < 3000);
        QVERIFY(script.Calls().endsWith(QStringLiteral("close")));
        QVERIFY(!QFile::exists(output));
        QVERIFY(Rows(window).isEmpty());
        QVERIFY(Find<QPushButton>(window, "buttonMergeFiles")->isEnabled());
        QCOMPARE(Status(window), QString());
        QCOMPARE(Find<QProgressBar>(window, "progressMerge")->value(), 0);
        // Whatever the stopped job had queued is dropped: no report, no progress.
        QTest::qWait(100);
        QCOMPARE(Find<QProgressBar>(window, "progressMerge")->value(), 0);
        QVERIFY(prompts.Of(QStringLiteral("information")).isEmpty());
        QVERIFY(prompts.Of(QStringLiteral("warning")).isEmpty());

        // Opened again, the window merges with a fresh thread.
        script.appendDelayMs = 0;
        window.OpenWindow();
        Fill(window, {Pdf(QStringLiteral("closing/a.pdf"))});
        prompts.fileNameAnswers = QStringList{output};
        Click(window, "buttonMergeFiles");
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("information")).size(), 1, AppTest::kEventTimeoutMs);
    }

    void aMergeThatEndsWhileTheCloseQuestionIsOpenClosesItAndReports()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();
        Fill(window, {Pdf(QStringLiteral("ending/a.pdf"))});
        // The gate holds the job inside the script until it is opened again, so the merge cannot
        // end before the test allows it.
        script.CloseGate();
        prompts.fileNameAnswers = QStringList{Fresh(QStringLiteral("out")) + QStringLiteral("/ended.pdf")};
        Click(window, "buttonMergeFiles");
        QTRY_VERIFY_WITH_TIMEOUT(script.waitingAtGate.load(), AppTest::kEventTimeoutMs);
        // The merge ends while the user still looks at the question.
        prompts.whileQuestionOpen = [&]() {
            script.OpenGate();
            QTRY_VERIFY_WITH_TIMEOUT(prompts.openQuestionClosed, AppTest::kEventTimeoutMs);
        };
        // The question was closed from outside and not answered, so close() returns false and the
        // window stays open with the job finished.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible() && !window.IsWorking());
        // The save dialog, the question, then (not over it) the report.
        QCOMPARE(prompts.records.size(), 3);
        QVERIFY(prompts.records[1].closedFromOutside);
        QCOMPARE(prompts.records[2].text, QStringLiteral("Documents merged successfully."));
    }

    void destroyingTheWindowDuringAMergeStopsTheJob()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        script.appendDelayMs = 2;
        // Created on the heap so that the test can delete the window while the merge is running.
        auto* window = new TestableMergeWindow(script);
        window->OpenWindow();
        const QString input = Pdf(QStringLiteral("destroy/a.pdf"));
        QStringList inputs;
        // A project can list the same file 3000 times, since loading it does not drop repeats the
        // way adding files does. At 2 ms an append, the job is still running when the window is
        // deleted.
        for (int i = 0; i < 3000; ++i)
            inputs.append(input);
        QByteArray lines = (inputs.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        prompts.fileNameAnswers = QStringList{Make(QStringLiteral("destroy/long.mpf"), lines)};
        Action(*window, "actionLoad")->trigger();
        const QString output = Fresh(QStringLiteral("out")) + QStringLiteral("/destroyed.pdf");
        prompts.fileNameAnswers = QStringList{output};
        Click(*window, "buttonMergeFiles");
        QTRY_VERIFY_WITH_TIMEOUT(script.appends.load() > 0, AppTest::kEventTimeoutMs);
        delete window;
        // Deleting the window stops the job, so fewer than 3000 appends happened and no output is
        // left behind.
        QVERIFY(script.appends.load() < 3000);
        QVERIFY(!QFile::exists(output));
        QTest::qWait(50);
        // Waits a little, so that any report the stopped job had queued would have shown up.
        QVERIFY(prompts.Of(QStringLiteral("information")).isEmpty());
    }

    void openingTheWindowDuringAMergeKeepsTheJob()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();
        const QString a = Pdf(QStringLiteral("reopen/a.pdf"));
        const QString b = Pdf(QStringLiteral("reopen/b.pdf"));
        Fill(window, {a, b});
        const QString output = Fresh(QStringLiteral("out")) + QStringLiteral("/kept.pdf");
        script.CloseGate();
        prompts.fileNameAnswers = QStringList{output};
        Click(window, "buttonMergeFiles");
        QTRY_VERIFY_WITH_TIMEOUT(script.waitingAtGate.load(), AppTest::kEventTimeoutMs);

        // Opening the window again while it is working keeps the running job and does not reset
        // it.
        window.OpenWindow();
        QVERIFY(window.IsWorking());
        QVERIFY(window.isVisible());
        // The list may change meanwhile; the job merges what it was given.
        prompts.questionAnswers = {QMessageBox::No};
        // Clearing the list with New does not touch the running job. It still writes a and b once
        // the gate opens.
        Action(window, "actionNew")->trigger();
        script.OpenGate();
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("information")).size(), 1, AppTest::kEventTimeoutMs);
        QCOMPARE(Contents(output), "%FAKE\n" + Contents(a) + Contents(b) + "%END\n");
    }

    void projectActionsAndClosingWaitForTheAddLoop()
    {
        ScriptedPrompts prompts;
        FakeMergeScript script;
        TestableMergeWindow window(script);
        window.OpenWindow();
        const QString x = Pdf(QStringLiteral("loop/x.pdf"));
        const QString a = Pdf(QStringLiteral("loop/a.pdf"));
        const QString b = Pdf(QStringLiteral("loop/b.pdf"));
        const QString c = Pdf(QStringLiteral("loop/c.pdf"));
        const QString project = Make(QStringLiteral("loop/x.mpf"), (x + "\n").toUtf8());

        // A Load pressed while the files are checked comes after the loop, not inside it.
        window.duringCheck = [&]() {
            prompts.fileNameAnswers = QStringList{project};
            prompts.questionAnswers = {QMessageBox::No};
            Action(window, "actionLoad")->trigger();
        };
        emit List(window)->FilesDropped({a, b, c});
        QCOMPARE(Rows(window), (QStringList{a, b, c}));
        // Right after the drop, the Load dialog has not yet appeared.
        QVERIFY(prompts.Of(QStringLiteral("openFileName")).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(prompts.Of(QStringLiteral("openFileName")).size(), 1, AppTest::kEventTimeoutMs);
        // The Load's unsaved-changes question was answered No, so x alone replaces a, b and c.
        QCOMPARE(Rows(window), QStringList{x});
        QCOMPARE(window.windowTitle(), kTitle + " - x");

        // So does a close.
        window.duringCheck = [&]() { window.close(); };
        emit List(window)->FilesDropped({a});
        QVERIFY(window.isVisible());
        QCOMPARE(Rows(window), (QStringList{x, a}));
        // This answer is set only after the drop has returned, which works only because the
        // close's question is asked later.
        prompts.questionAnswers = {QMessageBox::No};
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), AppTest::kEventTimeoutMs);
        QCOMPARE(prompts.Of(QStringLiteral("question")).size(), 2); // the Load's, then the close's
        QVERIFY(Rows(window).isEmpty());
        // The add loop has finished, and the close that was put off has emptied the list.
        QVERIFY(!window.IsAdding());
    }
};

// The test class declares Q_OBJECT inside this .cpp file, so the moc output included below is
// required for it to build.
VELLORAN_APP_TEST_MAIN(MergePDFFilesWindowTest)
#include "MergePDFFilesWindowTest.moc"
