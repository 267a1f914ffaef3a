/*
 * Base window of the file tools. It keeps the list of PDF files (fileEntries, mirrored into the
 * list widget), adds files from dialogs, folders and drops, loads and saves projects, and runs the
 * job on a ToolThread whose engine reports progress and overwrite questions. Adding files
 * processes events while it runs, so the busy count raised by BusyScope makes the menu actions and
 * the close queue themselves in deferredActions, which run once the count falls back to zero.
 * threadGeneration numbers each thread object, so a signal still queued from a released thread, or
 * an answer given after the release, is dropped.
 */
#include "app/tools/FileToolWindow.h"

#include "app/AppIdentity.h"
#include "app/AppSettings.h"
#include "app/Prompts.h"
#include "app/SetModifiedMarker.h"
#include "app/SharedHelpers.h"
#include "app/TextFiles.h"
#include "app/WindowPlacement.h"
#include "app/tools/FileToolEngine.h"
#include "app/tools/ListPDFFiles.h"
#include "app/tools/PDFQueries.h"
#include "app/tools/ProgressPercent.h"
#include "app/tools/ToolThread.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// A project file holds a list of paths and a few settings; anything larger is not one.
constexpr qint64 kMaxProjectFileBytes = 16 * 1024 * 1024;

} // namespace

// Counts the adds under way, nested ones included. When the last ends with actions waiting, they
// are run from the event loop once the current handler has returned, not from inside the
// destructor.
class FileToolWindow::BusyScope {
public:
    explicit BusyScope(FileToolWindow* window) : window(window) { ++window->busy; }
    ~BusyScope()
    {
        // Example: OnAddFolder holds one scope and AddPDFFiles a second, so busy goes 1, 2, 1, 0,
        // and only the outer end schedules the actions.
        if (--window->busy == 0 && !window->deferredActions.isEmpty())
            QTimer::singleShot(0, window, [w = window]() { w->RunDeferredActions(); });
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    FileToolWindow* window;
};

FileToolWindow::FileToolWindow(const Texts& toolTexts, QWidget* parent)
    : QMainWindow(parent), texts(toolTexts), identity(AppIdentity::Instance())
{
}

FileToolWindow::~FileToolWindow()
{
    ReleaseThread();
}

// Must run once the form's children exist: the list, the add and remove buttons and the
// information label are found by object name and asserted to be there.
void FileToolWindow::SetUpFrame(QProgressBar* progress, QPushButton* start, const QList<QWidget*>& listControls)
{
    widgets.list = findChild<ListPDFFiles*>(QStringLiteral("listPDFFiles"));
    widgets.add = findChild<QPushButton*>(QStringLiteral("buttonAdd"));
    widgets.remove = findChild<QPushButton*>(QStringLiteral("buttonRemove"));
    widgets.documentInfo = findChild<QLabel*>(QStringLiteral("labelDocInfo"));
    Q_ASSERT(widgets.list && widgets.add && widgets.remove && widgets.documentInfo);
    widgets.progress = progress;
    widgets.start = start;
    widgets.listControls = listControls;
    widgets.add->setStyleSheet(QStringLiteral("text-align: left"));
    widgets.remove->setStyleSheet(QStringLiteral("text-align: left"));

    // Each action is given an object name, so it can be found by name as the form's widgets are.
    auto addAction = [](QMenu* menu, const QString& text, const char* name) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        return action;
    };

    addMenu = new QMenu(this);
    connect(addAction(addMenu, tr("File(s)"), "actionAddFiles"), &QAction::triggered, this,
            &FileToolWindow::OnAddFiles);
    connect(addAction(addMenu, tr("Folder"), "actionAddFolder"), &QAction::triggered, this,
            &FileToolWindow::OnAddFolder);
    connect(addAction(addMenu, tr("Folder with Subfolders"), "actionAddFolderWithSubfolders"), &QAction::triggered,
            this, &FileToolWindow::OnAddFolderWithSubfolders);

    removeMenu = new QMenu(this);
    connect(addAction(removeMenu, tr("Selected"), "actionRemoveSelected"), &QAction::triggered, this,
            &FileToolWindow::OnRemoveSelected);
    connect(addAction(removeMenu, tr("All"), "actionRemoveAll"), &QAction::triggered, this,
            &FileToolWindow::OnRemoveAll);

    contextMenu = new QMenu(this);
    connect(addAction(contextMenu, tr("Open"), "actionOpen"), &QAction::triggered, this, &FileToolWindow::OnOpen);
    contextMenu->addSeparator();
    connect(addAction(contextMenu, tr("Remove"), "actionRemove"), &QAction::triggered, this,
            &FileToolWindow::OnRemoveSelected);

    widgets.list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widgets.list, &QWidget::customContextMenuRequested, this, &FileToolWindow::ShowContextMenu);
    connect(widgets.list, &ListPDFFiles::FilesDropped, this, &FileToolWindow::OnAddDragAndDropFiles);
    // The information follows the current row, whether the mouse or the keyboard moved it.
    connect(widgets.list, &QListWidget::currentRowChanged, this, &FileToolWindow::OnCurrentRowChanged);
}

// ---- The thread and the job ----

void FileToolWindow::OpenWindow()
{
    // A running job keeps its thread object: its end is still reported against its own output.
    if (!working) {
        // A window opened while no job runs gets a fresh thread object, and the old one is stopped
        // and deleted.
        ReleaseThread();
        JobThread();
    }
    ShowPlaced(this);
    raise();
    activateWindow();
}

// Creates the thread object on first use and ties its finished signal to the generation current at
// that moment.
ToolThread* FileToolWindow::JobThread()
{
    if (!thread) {
        thread = CreateThread();
        const quint64 generation = threadGeneration;
        // finished() is emitted on the worker thread, so this arrives queued.
        connect(thread, &QThread::finished, this, [this, generation]() { OnThreadFinished(generation); });
    }
    return thread;
}

// The generation is raised and engine cleared before the wait. An overwrite question still open
// then stores nothing, and a late finished signal is ignored. StopAndWait returns only when the
// worker has ended, so the delete does not destroy a running thread.
void FileToolWindow::ReleaseThread()
{
    if (!thread)
        return;
    ++threadGeneration; // whatever the old object still has queued is dropped
    ToolThread* old = thread;
    thread = nullptr;
    engine = nullptr;
    old->StopAndWait();
    delete old;
}

void FileToolWindow::StartJob()
{
    ToolThread* job = JobThread();
    // A stop left from an earlier job would otherwise end this one at once.
    job->ClearStop();
    // working is set before start, so OnThreadFinished accepts the end of this run.
    working = true;
    UpdateStartButton();
    statusBar()->showMessage(texts.runningStatus);
    job->start(QThread::InheritPriority);
}

void FileToolWindow::OnThreadFinished(quint64 generation)
{
    // Generation and working both matter: after ConfirmExitWhileWorking releases the thread,
    // working is false, and any finish still queued is dropped.
    if (generation != threadGeneration || !working)
        return;
    // Whether to interrupt a job that has ended is no question any more: it closes, and the
    // report follows once it has (ConfirmExitWhileWorking), not over it.
    if (exitQuestion.IsOpen()) {
        // ConfirmExitWhileWorking reads this flag when its question returns and finishes the job
        // itself.
        jobEndedDuringExitQuestion = true;
        exitQuestion.Close();
        return;
    }
    FinishJob();
}

void FileToolWindow::FinishJob()
{
    working = false;
    UpdateStartButton();
    // While files are being added, the status bar shows the adding text, which stays.
    if (!listControlsDisabled)
        statusBar()->clearMessage();
    widgets.progress->setValue(0);
    ReportFinishedJob();
}

void FileToolWindow::UpdateProgress(int progress)
{
    widgets.progress->setValue(progress);
}

void FileToolWindow::ConnectEngine(FileToolEngine* jobEngine)
{
    // Kept so that ShowOverwriteDialog can store the user's answer in this engine.
    engine = jobEngine;
    ConnectJobSignal(jobEngine, &FileToolEngine::UpdateProgress, [this](int progress) { UpdateProgress(progress); });
    ConnectJobSignal(jobEngine, &FileToolEngine::ShowOverwriteDialog,
                     [this](const QString& filePath) { ShowOverwriteDialog(filePath); });
}

// Runs on the window's thread while the worker waits in ClearTarget for the stored answer.
void FileToolWindow::ShowOverwriteDialog(QString filePath)
{
    if (!engine)
        return;
    const quint64 generation = threadGeneration;
    const int answer = Prompts().AskOverwrite(this, filePath);
    // The question runs an event loop: meanwhile the window may have let the job go.
    if (generation == threadGeneration && engine)
        engine->overwriteDecision.Store(answer);
}

void FileToolWindow::ReportFailedSources(const QList<FailedFile>& failed, const QString& successText,
                                         const QString& header, const QString& note)
{
    // The list of failed files ends with a line end already.
    if (failed.isEmpty())
        Prompts().Information(this, QString(),
                              note.isEmpty() ? successText : successText + QStringLiteral("\n\n") + note);
    else
        Prompts().Warning(this, QString(),
                          FailedFilesText(header, failed) + (note.isEmpty() ? QString() : QLatin1Char('\n') + note));
}

QString FileToolWindow::CheckOutputNames(QLineEdit* field, const QString& text)
{
    // The cleaned text goes into the field, and the user is told which symbols are not allowed,
    // listed one by one with spaces between them.
    const QString cleaned = SanitizeFileName(text);
    if (cleaned != text) {
        QString characters;
        for (const char* c = kForbiddenFileNameCharacters; *c; ++c)
            characters += (characters.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char(*c);
        Prompts().Warning(this, QString(),
                          tr("Please note that you cannot use the following symbols in your file name template: ") +
                              characters);
        // Blocked so that setting the text does not emit the field's signals and run this check a
        // second time.
        const QSignalBlocker quiet(field);
        field->setText(cleaned);
    }
    // The project is marked changed even when the text was already clean.
    SetModifiedMarker(this, true);
    return cleaned;
}

QString FileToolWindow::ChooseOutputFolder(const char* settingsKey, const QString& current)
{
    // A cancelled dialog returns an empty string, and the settings are left as they were.
    QString folder = Prompts().ExistingFolder(this, tr("Select folder"), current);
    if (folder.isEmpty())
        return QString();
    // The setting gets the folder as the dialog gave it; only the returned value has its
    // backslashes turned into '/'.
    AppSettings::SetFolder(QLatin1String(settingsKey), folder);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    SetModifiedMarker(this, true);
    return folder;
}

void FileToolWindow::BrowseOutputFolder(const char* settingsKey, QString& folder, QLineEdit* field)
{
    const QString chosen = ChooseOutputFolder(settingsKey, folder);
    if (chosen.isEmpty())
        return;
    // The stored folder keeps '/' separators, while the field shows the platform's own.
    folder = chosen;
    field->setText(QDir::toNativeSeparators(chosen));
}

// A sanitized name from a project is still used, and the loss is noted among the problems shown
// after loading.
QString FileToolWindow::ProjectOutputNames(const QString& line, QStringList& problems) const
{
    const QString names = SanitizeFileName(line);
    if (names != line)
        problems << tr("The output names held characters that a file name cannot hold; they were removed.");
    return names;
}

void FileToolWindow::WarnAboutProjectProblems(const QStringList& problems)
{
    if (!problems.isEmpty())
        Prompts().Warning(this, QString(),
                          tr("Some settings of the project could not be used:\n\n") + problems.join(QLatin1Char('\n')));
}

void FileToolWindow::UpdateStartButton()
{
    // Start is allowed only when no job runs and no add is under way.
    widgets.start->setEnabled(!working && !listControlsDisabled);
}

// ---- Adding files ----

void FileToolWindow::DisableListControls(const QString& statusText)
{
    // UpdateStartButton and FinishJob read this flag.
    listControlsDisabled = true;
    widgets.list->setEnabled(false);
    widgets.add->setEnabled(false);
    widgets.remove->setEnabled(false);
    for (QWidget* control : qAsConst(widgets.listControls))
        control->setEnabled(false);
    UpdateStartButton();
    statusBar()->showMessage(statusText);
}

void FileToolWindow::EnableListControls()
{
    listControlsDisabled = false;
    widgets.list->setEnabled(true);
    widgets.add->setEnabled(true);
    widgets.remove->setEnabled(true);
    for (QWidget* control : qAsConst(widgets.listControls))
        control->setEnabled(true);
    UpdateStartButton();
    // The adding message replaced the running message, so the running message comes back while a
    // job is still under way.
    if (working)
        statusBar()->showMessage(texts.runningStatus);
    else
        statusBar()->clearMessage();
}

// Duplicates are found by exact path text, so two spellings of one file are both listed.
// Unreadable PDFs are collected with their reason and shown once FinishAdding runs. With quiet
// set, the caller disables and restores the controls around the whole run.
void FileToolWindow::AddPDFFiles(const QStringList& paths, bool quiet)
{
    BusyScope scope(this);
    if (!quiet)
        DisableListControls(texts.addingStatus);
    const int total = paths.size();
    for (int i = 0; i < total; ++i) {
        const QString& path = paths.at(i);
        const bool listed = std::any_of(fileEntries.cbegin(), fileEntries.cend(),
                                        [&path](const FileEntry& entry) { return entry.path == path; });
        if (listed)
            continue;
        // The text after the last "."; a path without one is its own extension.
        const QString extension = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
        if (extension != QLatin1String("pdf"))
            continue;
        const QString reason = UnreadableReason(path);
        if (reason.isEmpty())
            fileEntries.append(MakeFileEntry(path));
        else
            unloadableFiles.append({path, reason});
        // The bar moves only for files that pass the checks, so it can jump past skipped paths.
        widgets.progress->setValue(ProgressPercent(i + 1, total));
        // Events are handled while the loop runs. A menu action or a close can arrive here, which
        // is why they defer on busy.
        QCoreApplication::processEvents();
    }
    if (!quiet)
        FinishAdding();
}

// The list widget is rebuilt once, after all paths, and then unreadable files are reported.
void FileToolWindow::FinishAdding()
{
    UpdateFileList();
    FilesAdded();
    widgets.progress->setValue(0);
    EnableListControls();
    ShowUnloadableFilesMessage();
}

void FileToolWindow::AddPDFFilesFromFolder(const QString& folder, bool withSubfolders)
{
    QSet<QString> visited;
    ScanFolder(folder, withSubfolders, visited);
}

void FileToolWindow::ScanFolder(const QString& folder, bool withSubfolders, QSet<QString>& visited)
{
    if (folder.isEmpty())
        return;
    QString path = folder;
    // The '/' form and trailing slash let subfolder names be joined directly below.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // Subfolders are listed without links, but a bind mount can still lead back up the tree:
    // a folder met a second time is not scanned again, so the walk always ends.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);

    QDir dir(path);
    // Hidden files count; links to files do not.
    dir.setFilter(QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    dir.setSorting(QDir::Size | QDir::Reversed); // smallest first
    QStringList files;
    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo& entry : entries)
        files.append(entry.filePath());
    // With subfolders, the whole walk is one quiet add, which OnAddFolderWithSubfolders brackets
    // with DisableListControls and FinishAdding.
    AddPDFFiles(files, withSubfolders);

    if (!withSubfolders)
        return;
    // Each subfolder recurses, so depth follows the depth of the tree; the visited set ends any
    // loop.
    const QStringList subfolders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : subfolders)
        ScanFolder(path + name, true, visited);
}

void FileToolWindow::OnAddFiles()
{
    const QString start = AppSettings::Folder(QLatin1String(SettingsKey::AddPDFDocumentsLocation));
    const QStringList paths =
        Prompts().OpenFileNames(this, tr("Select PDF Documents"), start, tr("PDF Documents (*.pdf)"));
    if (paths.isEmpty())
        return;
    BusyScope scope(this);
    // The next file dialog starts in the folder of the first chosen file.
    AppSettings::SetFolder(QLatin1String(SettingsKey::AddPDFDocumentsLocation), AppSettings::FolderOfFile(paths.first()));
    AddPDFFiles(paths, false);
    SetModifiedMarker(this, true);
}

QString FileToolWindow::ChooseFolderToAdd()
{
    const QString key = QLatin1String(SettingsKey::AddFolderPDFDocumentsLocation);
    const QString folder = Prompts().ExistingFolder(this, tr("Select folder"), AppSettings::Folder(key));
    // A cancel returns an empty path and leaves the stored folder as it was.
    if (!folder.isEmpty())
        AppSettings::SetFolder(key, folder);
    return folder;
}

void FileToolWindow::OnAddFolder()
{
    const QString folder = ChooseFolderToAdd();
    if (folder.isEmpty())
        return;
    BusyScope scope(this);
    // Not quiet, so this single folder disables the controls and finishes the add itself.
    AddPDFFilesFromFolder(folder, false);
    SetModifiedMarker(this, true);
}

void FileToolWindow::OnAddFolderWithSubfolders()
{
    const QString folder = ChooseFolderToAdd();
    if (folder.isEmpty())
        return;
    BusyScope scope(this);
    DisableListControls(tr("Updating PDF file list. Please wait..."));
    AddPDFFilesFromFolder(folder, true);
    FinishAdding();
    SetModifiedMarker(this, true);
}

void FileToolWindow::OnAddDragAndDropFiles(QStringList listFilePaths)
{
    BusyScope scope(this);
    AddPDFFiles(listFilePaths, false);
    SetModifiedMarker(this, true);
}

// Returns false when no add is under way, and the caller then acts at once.
bool FileToolWindow::DeferWhileAdding(std::function<void()> action)
{
    if (busy == 0)
        return false;
    deferredActions.append(std::move(action));
    return true;
}

void FileToolWindow::RunDeferredActions()
{
    if (busy > 0)
        return; // another add began first; its end runs them
    // Copied and cleared before running, so an action that defers again goes into a fresh list and
    // is not lost in this loop.
    const QList<std::function<void()>> actions = deferredActions;
    deferredActions.clear();
    for (const std::function<void()>& action : actions)
        action();
}

// ---- The list ----

void FileToolWindow::UpdateFileList()
{
    ClearFileListWidget();
    for (const FileEntry& entry : qAsConst(fileEntries))
        widgets.list->AppendFile(entry.path);
}

void FileToolWindow::ClearFileListWidget()
{
    widgets.list->clear(); // deletes the items
}

QStringList FileToolWindow::FilePaths() const
{
    QStringList paths;
    for (const FileEntry& entry : fileEntries)
        paths.append(entry.path);
    return paths;
}

FileEntry FileToolWindow::MakeFileEntry(const QString& path) const
{
    FileEntry entry;
    entry.path = path;
    return entry;
}

void FileToolWindow::ShowUnloadableFilesMessage()
{
    if (unloadableFiles.isEmpty())
        return;
    const QString text = FailedFilesText(
        tr("The following PDF documents are either encrypted or have an unknown format and could not be loaded:\n\n"),
        unloadableFiles);
    unloadableFiles.clear();
    Prompts().Warning(this, QString(), text);
}

void FileToolWindow::OnRemoveSelected()
{
    if (widgets.list->currentRow() < 0)
        return;
    // The question has no parent window.
    const QMessageBox::StandardButton answer =
        Prompts().Question(nullptr, QString(), tr("Are you sure you want to remove the selected file?"),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // The row is read after the question, which runs an event loop of its own.
    const int row = widgets.list->currentRow();
    // The row is checked against fileEntries because UpdateFileList keeps the widget rows in the
    // order of the entries.
    if (answer == QMessageBox::No || row < 0 || row >= fileEntries.size())
        return;
    fileEntries.removeAt(row);
    UpdateFileList();
    ResetDocumentInfo();
    SetModifiedMarker(this, true);
}

void FileToolWindow::OnRemoveAll()
{
    if (fileEntries.isEmpty())
        return;
    const QMessageBox::StandardButton answer =
        Prompts().Question(nullptr, QString(), tr("Are you sure you want to remove all the files in the list?"),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::No)
        return;
    // Only after a Yes is the list emptied, the widget rebuilt and the information label reset.
    fileEntries.clear();
    UpdateFileList();
    ResetDocumentInfo();
    SetModifiedMarker(this, true);
}

void FileToolWindow::OnOpen()
{
    const int row = widgets.list->currentRow();
    if (row < 0)
        return;
    // The path is read from the widget row, and the system's default handler opens it.
    OpenUrl(QUrl::fromLocalFile(widgets.list->FilePath(row)));
}

void FileToolWindow::ShowContextMenu(const QPoint& point)
{
    // A right click on empty space shows no menu.
    QListWidgetItem* item = widgets.list->itemAt(point);
    if (!item)
        return;
    // The row under the pointer shows its information before the menu opens, as a click would.
    on_listPDFFiles_itemClicked(item);
    contextMenu->popup(widgets.list->viewport()->mapToGlobal(point));
}

void FileToolWindow::on_buttonAdd_clicked()
{
    addMenu->popup(widgets.add->mapToGlobal(QPoint(0, widgets.add->height())));
}

void FileToolWindow::on_buttonRemove_clicked()
{
    removeMenu->popup(widgets.remove->mapToGlobal(QPoint(0, widgets.remove->height())));
}

void FileToolWindow::on_listPDFFiles_itemClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString path = ListPDFFiles::FilePath(item);
    // The press that made this row current has shown it already; a click on the current row
    // reads the file afresh.
    const bool shownOnPress = !pressedPath.isEmpty() && path == pressedPath;
    pressedPath.clear();
    if (!shownOnPress)
        ShowDocumentInfo(path);
}

void FileToolWindow::OnCurrentRowChanged(int row)
{
    if (row < 0) {
        ResetDocumentInfo();
        return;
    }
    const QString path = widgets.list->FilePath(row);
    // A change made by the keyboard leaves pressedPath empty, so the next click on the row reads
    // the file again.
    pressedPath = QGuiApplication::mouseButtons() != Qt::NoButton ? path : QString();
    ShowDocumentInfo(path);
}

QString FileToolWindow::DocumentInfoText(const QString& path, const QSize& pageSize) const
{
    QString text = tr("Number of Pages: %1").arg(PDFPageCount(path));
    if (pageSize.isValid())
        text += tr("\nPage Size: %1 x %2").arg(pageSize.width()).arg(pageSize.height());
    // Whole kilobytes, rounded down: a 1,500-byte file shows 1 KB.
    const qint64 kilobytes = QFileInfo(path).size() / 1024;
    return text +
           tr("\nEncrypted: %1\nFile Size: %2 KB").arg(IsEncryptedPDF(path) ? tr("YES") : tr("NO")).arg(kilobytes);
}

void FileToolWindow::ShowDocumentInfo(const QString& path)
{
    widgets.documentInfo->setText(DocumentInfoText(path));
}

void FileToolWindow::ResetDocumentInfo()
{
    widgets.documentInfo->setText(texts.blankDocumentInfo);
}

// ---- Defaults and projects ----

void FileToolWindow::ResetSettings()
{
    // Returns the window to an empty, unnamed, unmodified state, and the tool's own settings are
    // reset as well.
    projectPath.clear();
    fileEntries.clear();
    unloadableFiles.clear();
    ClearFileListWidget();
    setWindowTitle(texts.title);
    ResetDocumentInfo();
    widgets.progress->setValue(0);
    ResetToolSettings();
    SetModifiedMarker(this, false);
}

QString FileToolWindow::GetProjectsFolder() const
{
    // The folder is made on first use, so the project dialogs always start in it.
    const QString path =
        AppSettings::DocumentsFolder() + QStringLiteral("/Velloran/") + texts.projectsFolderName + QStringLiteral(" PDF Projects");
    if (!QDir().exists(path))
        QDir().mkpath(path);
    return path;
}

bool FileToolWindow::HoldsControlCharacter(const QString& line)
{
    // Tab counts too, and so does DEL (0x7f).
    return std::any_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// One line with a control character rejects the whole project. Empty lines are skipped, and
// entries are appended to what the caller passed.
bool FileToolWindow::EntriesFromProjectLines(const QStringList& lines, QList<FileEntry>& entries) const
{
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        if (HoldsControlCharacter(line))
            return false;
        entries.append(EntryFromProjectLine(line));
    }
    return true;
}

QString FileToolWindow::ProjectTitle() const
{
    return texts.title + QStringLiteral(" - ") + QFileInfo(projectPath).baseName();
}

bool FileToolWindow::MayDiscardChanges()
{
    return MayDiscardUnsavedChanges(this, [this]() { return SaveProject(); });
}

void FileToolWindow::on_actionNew_triggered()
{
    // While an add runs, the action queues itself and runs once the add ends.
    if (DeferWhileAdding([this]() { on_actionNew_triggered(); }))
        return;
    if (MayDiscardChanges())
        ResetSettings();
}

bool FileToolWindow::ReadProjectLines(const QString& path, QStringList& lines, QString& reason) const
{
    // Projects are UTF-8; bytes that are not are no project of ours.
    QString text;
    if (!TextFiles::ReadUtf8(path, kMaxProjectFileBytes, text, reason))
        return false;
    // The lines as a line reader gives them: without their "\n" or "\r\n", and no empty line
    // after a final line end.
    lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

void FileToolWindow::on_actionLoad_triggered()
{
    if (DeferWhileAdding([this]() { on_actionLoad_triggered(); }))
        return;
    // Asked before the file is chosen, as the user expects; nothing is discarded until a project
    // has been read, so a file dialog cancelled after the question keeps the list as it is.
    if (!MayDiscardChanges())
        return;
    const QString path = Prompts().OpenFileName(this, tr("Load Project"), GetProjectsFolder(), texts.projectFilter);
    if (path.isEmpty())
        return;
    QStringList lines;
    QString reason;
    // ApplyProject runs only on lines that were read, and a failure leaves the title and project
    // path unchanged.
    if (!ReadProjectLines(path, lines, reason) || !ApplyProject(lines)) {
        Prompts().Warning(this, QString(), WithReason(tr("Could not load file."), reason));
        return;
    }
    // The widget is rebuilt only once the project applied.
    UpdateFileList();
    projectPath = path;
    setWindowTitle(ProjectTitle());
}

void FileToolWindow::on_actionSave_triggered()
{
    if (DeferWhileAdding([this]() { on_actionSave_triggered(); }))
        return;
    SaveProject();
}

void FileToolWindow::on_actionSave_As_triggered()
{
    if (DeferWhileAdding([this]() { on_actionSave_As_triggered(); }))
        return;
    SaveProjectAs();
}

bool FileToolWindow::SaveProject()
{
    // False also when the Save As dialog is cancelled, so MayDiscardChanges can treat a cancelled
    // save as keeping the changes.
    return projectPath.isEmpty() ? SaveProjectAs() : SaveProjectTo(projectPath);
}

bool FileToolWindow::SaveProjectAs()
{
    SaveFileOptions options;
    options.defaultSuffix = texts.projectExtension;
    const QString path =
        SaveFileNameWithSuffix(this, tr("Save Project"), GetProjectsFolder(), texts.projectFilter, options);
    return !path.isEmpty() && SaveProjectTo(path);
}

bool FileToolWindow::SaveProjectTo(const QString& path)
{
    // Written beside the old project and put in its place only when complete, so a failed save
    // leaves the old one as it was.
    QString reason;
    if (!TextFiles::WriteUtf8(path, ProjectText(), reason)) {
        Prompts().Warning(this, QString(), WithReason(tr("Could not save file."), reason));
        return false;
    }
    // The path and title change only after a write that succeeded.
    projectPath = path;
    setWindowTitle(ProjectTitle());
    return true;
}

void FileToolWindow::on_actionExit_triggered()
{
    close();
}

void FileToolWindow::on_actionOnline_Help_triggered()
{
    OpenUrl(QUrl(AppIdentity::WebSite() + texts.helpPage));
}

// ---- Closing ----

bool FileToolWindow::ConfirmExitWhileWorking(QCloseEvent* event)
{
    if (!working)
        return true;
    // Cleared first, since only OnThreadFinished sets it while the question is open.
    jobEndedDuringExitQuestion = false;
    const QMessageBox::StandardButton answer = Prompts().Question(
        nullptr, QString(), texts.interruption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, &exitQuestion);
    if (jobEndedDuringExitQuestion) {
        // Nothing is left to interrupt: the window stays and reports the job.
        jobEndedDuringExitQuestion = false;
        event->ignore();
        FinishJob();
        return false;
    }
    if (answer != QMessageBox::Yes) {
        event->ignore();
        return false;
    }
    // The worker is stopped and waited for before the window may close.
    ReleaseThread();
    working = false;
    UpdateStartButton();
    statusBar()->clearMessage();
    widgets.progress->setValue(0);
    return true;
}

void FileToolWindow::closeEvent(QCloseEvent* event)
{
    // A close while files are being added is retried once the add ends; closeDeferred keeps one
    // retry at most in the queue.
    if (busy > 0) {
        // The add loop is still walking the list; the close comes when it is done.
        event->ignore();
        if (!closeDeferred) {
            closeDeferred = true;
            DeferWhileAdding([this]() {
                closeDeferred = false;
                close();
            });
        }
        return;
    }
    // Unsaved changes are asked about before a running job.
    if (!MayDiscardChanges()) {
        event->ignore();
        return;
    }
    if (!ConfirmExitWhileWorking(event))
        return;
    // Also drops the idle thread object and empties the window, so the next OpenWindow starts
    // blank with a fresh thread.
    ReleaseThread();
    working = false;
    ResetSettings();
    event->accept();
}

// ---- The outside world ----

bool FileToolWindow::IsReadablePDF(const QString& path) const
{
    // This function and the three after it each pass straight to one PDF query function.
    return IsPDFReadable(path);
}

QString FileToolWindow::UnreadableReason(const QString& path) const
{
    return PDFUnreadableReason(path);
}

int FileToolWindow::PDFPageCount(const QString& path) const
{
    return GetPDFPageCount(path);
}

bool FileToolWindow::IsEncryptedPDF(const QString& path) const
{
    return IsPDFEncrypted(path);
}

void FileToolWindow::OpenUrl(const QUrl& url)
{
    // The result of openUrl is not checked.
    QDesktopServices::openUrl(url);
}

#include "moc_FileToolWindow.cpp"
