/*
 * Routes every modal prompt through one IPrompts object: Prompts returns the one SetPrompts
 * installed, else a static QtPrompts that opens the real Qt dialogs, each placed over its window
 * before it shows. SaveFileNameWithSuffix passes the chosen name through WithDefaultSuffix after
 * the dialog returns. TestOpenTarget tries an output file before an export and warns through the
 * same prompts when it cannot be written.
 */
#include "app/Prompts.h"

#include "app/MessageDialog.h"
#include "app/WindowPlacement.h"
#include "app/tools/FailedFile.h"
#include "app/tools/OverwriteDialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QScopeGuard>

namespace {

IPrompts* sInstalled = nullptr;

// A message box sizes itself only as it is shown: it is placed then, before it appears.
class PlacedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // Placing the box after the base handler has run lets it lay itself out first, so PlaceWindow
    // works with the box's final size.
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        PlaceWindow(this);
    }
};

} // namespace

IPrompts& Prompts()
{
    static QtPrompts realDialogs;
    return sInstalled ? *sInstalled : realDialogs;
}

void SetPrompts(IPrompts* prompts)
{
    sInstalled = prompts;
}

QString WithDefaultSuffix(const QString& path, const QString& suffix)
{
    // A path that already has any suffix is kept as it is. With "pdf", "notes" becomes
    // "notes.pdf", and "notes." also becomes "notes.pdf", with no second dot.
    if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + (path.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + suffix;
}

QString SaveFileNameWithSuffix(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                               const SaveFileOptions& options)
{
    return WithDefaultSuffix(Prompts().SaveFileName(parent, caption, folder, filter, options), options.defaultSuffix);
}

QStringList QtPrompts::OpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
}

QString QtPrompts::OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString QtPrompts::SaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                const QString& filter, const SaveFileOptions& options)
{
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(options.defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
    // A cancelled dialog gives an empty string, and only the first selected file is returned.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

QString QtPrompts::ExistingFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::ShowDirsOnly);
}

void QtPrompts::Information(QWidget* parent, const QString& title, const QString& text)
{
    MessageDialog box(QMessageBox::Information, title, text, parent);
    RunDialog(box);
}

void QtPrompts::Warning(QWidget* parent, const QString& title, const QString& text)
{
    MessageDialog box(QMessageBox::Warning, title, text, parent);
    RunDialog(box);
}

QMessageBox::StandardButton QtPrompts::Question(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton, QuestionCloser* closer)
{
    PlacedMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    if (closer) {
        // The closer ends the box's loop with the escape answer, so the caller sees Cancel or No,
        // as for a box closed without a button. It holds the box by reference, so it is usable
        // only while this call runs.
        closer->close = [&box, escape = EscapeAnswer(buttons)]() { box.done(escape); };
    }
    // The guard clears close on every way out of this function, so IsOpen turns false and a later
    // Close does nothing instead of reaching a destroyed box.
    const auto closed = qScopeGuard([closer]() {
        if (closer)
            closer->close = nullptr;
    });
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int QtPrompts::AskOverwrite(QWidget* parent, const QString& filePath)
{
    OverwriteDialog dialog(parent);
    dialog.filePath = filePath;
    RunDialog(dialog);
    return dialog.answer;
}

int QtPrompts::RunDialog(QDialog& dialog)
{
    PlaceWindow(&dialog);
    return dialog.exec();
}

bool TestOpenTarget(QWidget* parent, const QString& path)
{
    // Existence is taken before the test so that only a file that was absent before it is removed
    // afterwards. An existing file is never deleted by a passing test.
    const bool existed = QFileInfo::exists(path);
    const QString refusal = OpenForWritingFailure(path);
    if (!refusal.isEmpty()) {
        Prompts().Warning(parent, QCoreApplication::translate("Prompts", "Export failed"), refusal);
        return false;
    }
    if (!existed)
        QFile::remove(path);
    return true;
}
