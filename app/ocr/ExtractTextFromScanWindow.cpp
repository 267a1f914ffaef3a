/*
 * A window where the user picks a scanned JPEG or PNG image, previews it, recognises its text on a
 * worker thread, edits the text with simple formatting, and then exports it to PDF, exports it to
 * a text file, or appends it to an existing text file. JobThread creates the TextExtractThread on
 * first need. A generation counter lets ReleaseThread make a discarded thread's queued finished()
 * signal be ignored. The extracting flag stops a second start while a job runs. The finished
 * handler either fills the editor with the recognised text or warns. Closing stops a running job
 * after asking, then resets every field, and OpenWindow makes a fresh worker whenever no job is
 * running. Moving the cursor brings the formatting buttons and combos into line with the text
 * under the cursor.
 */
#include "app/ocr/ExtractTextFromScanWindow.h"

#include "app/AppIdentity.h"
#include "app/AppSettings.h"
#include "app/ComboPopup.h"
#include "app/OutOfMemory.h"
#include "app/Prompts.h"
#include "app/SharedHelpers.h"
#include "app/TextFiles.h"
#include "app/WindowPlacement.h"
#include "app/create/EditorDocument.h"
#include "app/create/RichTextPDFExporter.h"
#include "app/ocr/TextExtractThread.h"
#include "ui_ExtractTextFromScanWindow.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QTextDocument>
#include <QUrl>

#include <iterator>

namespace {

// The font size combo's items, in this order. Index 4 is 12, which is why ResetSettings pairs
// point size 12 with setCurrentIndex(4). UpdateFontSizeCombo maps a size back to its index by
// searching this table.
const int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36};
// Plain text has weight 10 in both editors; the exporter treats exactly 75 as bold.
const int kPlainWeight = 10;
const int kBoldWeight = 75;
// Pixel margin set on both the editor and the slider by ResetSettings. The slider's current value
// is also what the PDF exporter gets.
const int kDefaultMargin = 50;
// The PDF export always writes A4 pages.
const double kA4Width = 595.0;
// 595 x 842 is A4 in PostScript points (1/72 inch).
const double kA4Height = 842.0;

// The text as the file gets it: CR LF line ends. Line ends that are CR LF already stay one
// line end.
QString WithCRLF(QString text)
{
    // Existing CR LF pairs are collapsed to LF first, so the second step cannot turn them into CR
    // CR LF. For example, "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc". A lone CR is left
    // as it is.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

} // namespace

// The language combo's item text is the code the recognition job gets, so each item's text must
// stay a bare code such as "eng".
ExtractTextFromScanWindow::ExtractTextFromScanWindow(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::ExtractTextFromScanWindow), identity(nullptr), preview(nullptr)
{
    ui->setupUi(this);
    // Pasted rich text brings its images through the image gate, never through Qt's own loader.
    EditorDocument::Install(*ui->editText);
    identity = AppIdentity::Instance();
    const struct {
        const char* code;
        const char* icon;
    } languages[] = {{"deu", ":/Germany.png"},
                     {"eng", ":/UnitedKingdom.png"},
                     {"fra", ":/France.png"},
                     {"ita", ":/Italy.png"},
                     {"spa", ":/Spain.png"}};
    for (const auto& language : languages)
        ui->comboLanguage->addItem(QIcon(QLatin1String(language.icon)), QLatin1String(language.code));
    FitPopupToItems(ui->comboLanguage);
    for (const int size : kFontSizes)
        ui->comboFontSize->addItem(QString::number(size));
    ui->comboFont->addItem(QStringLiteral("Courier"));
    ui->comboFont->addItem(QStringLiteral("Times New Roman"));
    // Called after the combos are filled, because it selects indices 4, 1 and 1, which must
    // already exist.
    ResetSettings();
}

// Any running job is stopped and waited for before ui is deleted.
ExtractTextFromScanWindow::~ExtractTextFromScanWindow()
{
    ReleaseThread();
    delete ui;
}

void ExtractTextFromScanWindow::OpenWindow()
{
    // A running job is left alone. Otherwise the old worker is dropped and a new one made, so each
    // opening starts with a fresh thread.
    if (!extracting) {
        ReleaseThread();
        JobThread();
    }
    ShowPlaced(this);
    raise();
    activateWindow();
}

// Creates the thread only when none exists and gives it a new generation number, which the
// connection captures.
TextExtractThread* ExtractTextFromScanWindow::JobThread()
{
    if (!thread) {
        thread = new TextExtractThread;
        ++threadGeneration;
        const quint64 generation = threadGeneration;
        // finished() is emitted on the worker thread, so this arrives queued.
        connect(thread, &QThread::finished, this, [this, generation]() {
            // The signal is handled only if its thread is still the current one and a job was
            // started. For example, a thread of generation 3 that is released raises the counter
            // to 4, so its queued signal, carrying 3, does nothing.
            if (generation == threadGeneration && extracting)
                TextExtractThreadFinished();
        });
    }
    return thread;
}

void ExtractTextFromScanWindow::ReleaseThread()
{
    if (!thread)
        return;
    ++threadGeneration; // whatever the old object still has queued is dropped
    TextExtractThread* old = thread;
    // The member is cleared before the delete, so JobThread builds a new object next time instead
    // of reusing this one.
    thread = nullptr;
    delete old; // cancels the recognition and waits for it
}

// Restores the defaults so that the editor and the controls agree: 12 pt at size index 4, Times
// New Roman at font index 1, margin 50, and "eng" at language index 1.
void ExtractTextFromScanWindow::ResetSettings()
{
    scanPath.clear();
    setWindowTitle(tr("Extract Text from Scanned Document"));
    ui->editScannedDocument->clear();
    ui->editText->clear();
    ui->editText->setFontPointSize(12);
    SetEditorFontFamily(*ui->editText, QStringLiteral("Times New Roman"));
    ui->editText->setFontWeight(kPlainWeight);
    ui->editText->setFontItalic(false);
    ui->editText->document()->setDocumentMargin(kDefaultMargin);
    ui->comboFontSize->setCurrentIndex(4);
    ui->comboFont->setCurrentIndex(1);
    // setDown changes only how the buttons look. UpdateBoldItalicButtons sets them the same way
    // later.
    ui->buttonBold->setDown(false);
    ui->buttonItalic->setDown(false);
    ui->sliderDocumentMargin->setValue(kDefaultMargin);
    ui->labelDocumentMargin->setText(tr("Document Margin: %1 px").arg(kDefaultMargin));
    ui->comboLanguage->setCurrentIndex(1);
}

// ---- The scan ----

void ExtractTextFromScanWindow::on_buttonSelectScan_clicked()
{
    const QString path = ChooseFile(true, tr("Select Scanned Document"), SettingsKey::SelectScannedDocumentLocation,
                                    tr("Scanned Document (*.jpg *.jpeg *.jpe *.png)"));
    if (path.isEmpty())
        return;
    // The path is kept with '/' separators; only the field shows native ones.
    scanPath = QDir::fromNativeSeparators(path);
    ui->editScannedDocument->setText(QDir::toNativeSeparators(scanPath));
    preview.SetImage(scanPath);
}

void ExtractTextFromScanWindow::on_buttonDocumentPreview_clicked()
{
    preview.show();
}

// ---- Recognition ----

void ExtractTextFromScanWindow::on_buttonExtractText_clicked()
{
    // Ignores clicks while a job runs, so the worker's fields are never changed mid-run.
    if (extracting)
        return;
    if (scanPath.isEmpty()) {
        Prompts().Warning(this, QString(), tr("Please select a scanned document first."));
        return;
    }
    // Reuses the current thread when there is one. Its inputs are all set before start(), which
    // hands them to the worker.
    TextExtractThread* job = JobThread();
    ui->buttonExtractText->setEnabled(false);
    ui->statusBar->showMessage(tr("Extracting text. Please wait..."));
    job->imagePath = scanPath;
    job->languageCode = ui->comboLanguage->currentText();
    job->dataPath = languageDataPath;
    job->ClearStop();
    // Set before start(), because the finished handler ignores the signal unless extracting is
    // true.
    extracting = true;
    job->start(QThread::InheritPriority);
}

// Reached on the GUI thread through the queued finished() connection set up in JobThread.
void ExtractTextFromScanWindow::TextExtractThreadFinished()
{
    extracting = false;
    ui->buttonExtractText->setEnabled(true);
    ui->statusBar->clearMessage();
    // On any status other than Recognized, the result text is the message to show instead of
    // recognised text.
    if (thread->GetResultStatus() != TextRecognizer::Status::Recognized) {
        // The editor keeps what the user had.
        const QString message = thread->GetResultText();
        // Why a scan is refused stays in view until the next recognition.
        if (thread->GetResultStatus() == TextRecognizer::Status::RefusedImage)
            ui->statusBar->showMessage(message);
        Prompts().Warning(this, QString(), message);
        return;
    }
    // Recognised text is never markup, even when it looks like some.
    ui->editText->setPlainText(thread->GetResultText());
    Prompts().Information(this, QString(), tr("Text extracted successfully."));
}

// ---- Text files ----

QString ExtractTextFromScanWindow::ChooseFile(bool existing, const QString& caption, const char* settingsKey,
                                              const QString& filter, const QString& suffix)
{
    // Each settings key remembers its own folder. A chosen file's folder is stored back under that
    // key, and the path is returned with '/' separators. Cancelling returns an empty string.
    // existing chooses the open dialog; otherwise the save dialog is used, which adds suffix.
    const QString key = QLatin1String(settingsKey);
    const QString folder = AppSettings::Folder(key);
    SaveFileOptions options;
    options.defaultSuffix = suffix;
    const QString path = existing ? Prompts().OpenFileName(this, caption, folder, filter)
                                  : SaveFileNameWithSuffix(this, caption, folder, filter, options);
    if (path.isEmpty())
        return QString();
    const QString internal = QDir::fromNativeSeparators(path);
    AppSettings::SetFolder(key, AppSettings::FolderOfFile(internal));
    return internal;
}

void ExtractTextFromScanWindow::on_buttonExportToPDF_clicked()
{
    // Asked of the document, here and below: the text is copied only inside the job, where memory
    // that runs out fails the job.
    if (ui->editText->document()->isEmpty()) {
        Prompts().Warning(this, QString(), tr("There is no text to export."));
        return;
    }
    const QString path = ChooseFile(false, tr("Export PDF"), SettingsKey::ExtractTextPDFOutputFolder,
                                    tr("PDF Document (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty() || !TestOpenTarget(this, path))
        return;
    // The exporter replaces an existing file only with a complete one.
    QString reason;
    // reason is shared between the export and the memory guard, so the warning quotes whichever of
    // the two filled it.
    const bool written = SucceedsUnlessMemoryRunsOut(
        [&] {
            // The margin passed is the slider's value, the same one the editor shows.
            return RichTextPDFExporter().ExportDocumentToPDF(path, ui->editText, kA4Width, kA4Height,
                                                             ui->sliderDocumentMargin->value(), &reason);
        },
        reason);
    if (!written) {
        Prompts().Warning(this, QString(), WithReason(tr("Could not export file."), reason));
        return;
    }
    Prompts().Information(this, QString(), tr("File exported successfully."));
}

void ExtractTextFromScanWindow::on_buttonExportToTXT_clicked()
{
    if (ui->editText->document()->isEmpty()) {
        Prompts().Warning(this, QString(), tr("There is no text to export."));
        return;
    }
    const QString path = ChooseFile(false, tr("Export Text File"), SettingsKey::ExtractTextTXTOutputFolder,
                                    tr("Text File (*.txt)"), QStringLiteral("txt"));
    if (path.isEmpty() || !TestOpenTarget(this, path))
        return;
    // The old file stays whole until the new one is complete.
    QString reason;
    const bool written = SucceedsUnlessMemoryRunsOut(
        [&] { return TextFiles::WriteUtf8(path, WithCRLF(ui->editText->toPlainText()), reason); }, reason);
    if (!written) {
        Prompts().Warning(this, QString(), WithReason(tr("Could not export file."), reason));
        return;
    }
    Prompts().Information(this, QString(), tr("File exported successfully."));
}

void ExtractTextFromScanWindow::on_buttonAppendToTXT_clicked()
{
    if (ui->editText->document()->isEmpty()) {
        Prompts().Warning(this, QString(), tr("There is no text to append."));
        return;
    }
    const QString path = ChooseFile(true, tr("Select Text File"), SettingsKey::ExtractTextTXTOutputFolder,
                                    tr("Text File (*.txt)"));
    if (path.isEmpty() || !TestOpenTarget(this, path))
        return;
    // One line feed parts the old text from the new, as the file has always been written.
    QString reason;
    const bool appended = SucceedsUnlessMemoryRunsOut(
        [&] {
            // The leading "\n" is a bare LF and is not converted. For example, an old file "x"
            // with new text "y\nz" becomes "x\ny\r\nz".
            return TextFiles::AppendUtf8(path, QLatin1String("\n") + WithCRLF(ui->editText->toPlainText()), reason);
        },
        reason);
    if (!appended) {
        Prompts().Warning(this, QString(), WithReason(tr("Could not append text."), reason));
        return;
    }
    Prompts().Information(this, QString(), tr("Text appended successfully."));
}

// ---- Formatting ----

void ExtractTextFromScanWindow::SetAlignment(Qt::Alignment alignment)
{
    // Applies to the paragraphs under the cursor, updates the buttons to match, and gives focus
    // back to the editor so typing goes on.
    ui->editText->setAlignment(alignment);
    UpdateAlignmentButtons();
    ui->editText->setFocus(Qt::OtherFocusReason);
}

void ExtractTextFromScanWindow::on_buttonAlignLeft_clicked()
{
    SetAlignment(Qt::AlignLeft);
}

void ExtractTextFromScanWindow::on_buttonAlignCenter_clicked()
{
    SetAlignment(Qt::AlignCenter);
}

void ExtractTextFromScanWindow::on_buttonAlignRight_clicked()
{
    SetAlignment(Qt::AlignRight);
}

void ExtractTextFromScanWindow::UpdateBoldItalicButtons()
{
    // Bold shows as down only for weight exactly 75. Any other weight, such as 63, shows as not
    // bold.
    ui->buttonBold->setDown(ui->editText->fontWeight() == kBoldWeight);
    ui->buttonItalic->setDown(ui->editText->fontItalic());
}

void ExtractTextFromScanWindow::on_buttonBold_clicked()
{
    // Toggles: 75 becomes 10, and any other weight becomes 75.
    ui->editText->setFontWeight(ui->editText->fontWeight() == kBoldWeight ? kPlainWeight : kBoldWeight);
    UpdateBoldItalicButtons();
    ui->editText->setFocus(Qt::OtherFocusReason);
}

void ExtractTextFromScanWindow::on_buttonItalic_clicked()
{
    ui->editText->setFontItalic(!ui->editText->fontItalic());
    UpdateBoldItalicButtons();
    ui->editText->setFocus(Qt::OtherFocusReason);
}

void ExtractTextFromScanWindow::on_comboFontSize_activated(const QString& size)
{
    ui->editText->setFontPointSize(size.toInt());
    ui->editText->setFocus(Qt::OtherFocusReason);
}

void ExtractTextFromScanWindow::on_comboFont_activated(const QString& family)
{
    SetEditorFontFamily(*ui->editText, family);
    ui->editText->setFocus(Qt::OtherFocusReason);
}

void ExtractTextFromScanWindow::on_editText_cursorPositionChanged()
{
    UpdateAlignmentButtons();
    UpdateBoldItalicButtons();
    UpdateFontSizeCombo();
    // The combo changes only when the family matches one of its items; any other family leaves the
    // selection as it was.
    ui->comboFont->setCurrentText(ui->editText->fontFamily());
}

void ExtractTextFromScanWindow::UpdateAlignmentButtons()
{
    // The whole alignment value is compared. Qt::AlignCenter also carries AlignVCenter, and right
    // alignment may carry AlignAbsolute, so both forms are accepted.
    const uint alignment = ui->editText->alignment();
    bool left = false;
    bool center = false;
    bool right = false;
    if (alignment == Qt::AlignLeft)
        left = true;
    else if (alignment == Qt::AlignCenter || alignment == Qt::AlignHCenter)
        center = true;
    else if (alignment == Qt::AlignRight || alignment == (Qt::AlignRight | Qt::AlignAbsolute))
        right = true;
    else
        return; // justified text leaves the buttons as they are
    ui->buttonAlignLeft->setDown(left);
    ui->buttonAlignCenter->setDown(center);
    ui->buttonAlignRight->setDown(right);
}

void ExtractTextFromScanWindow::UpdateFontSizeCombo()
{
    // The fractional part is dropped, so 10.5 selects "10". A size not in the table leaves the
    // combo unchanged.
    const int size = static_cast<int>(ui->editText->fontPointSize());
    for (int index = 0; index < static_cast<int>(std::size(kFontSizes)); ++index)
        if (kFontSizes[index] == size)
            ui->comboFontSize->setCurrentIndex(index);
}

void ExtractTextFromScanWindow::on_sliderDocumentMargin_valueChanged(int value)
{
    // The margin is applied to the editor at once, and the label follows the slider.
    ui->editText->document()->setDocumentMargin(value);
    ui->labelDocumentMargin->setText(tr("Document Margin: %1 px").arg(value));
}

// ---- Closing and help ----

void ExtractTextFromScanWindow::closeEvent(QCloseEvent* event)
{
    // Only a running job needs confirmation. Answering anything but Yes keeps the window open.
    if (extracting) {
        const QMessageBox::StandardButton answer = Prompts().Question(
            nullptr, QString(),
            tr("Exiting now will interrupt the text extracting process. Are you sure you want exit?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        // The generation bump makes the released thread's finished signal be ignored, so the state
        // that TextExtractThreadFinished would reset is reset here by hand.
        ReleaseThread();
        extracting = false;
        ui->buttonExtractText->setEnabled(true);
        ui->statusBar->clearMessage();
    }
    // Does nothing after the release above. When no job ran, it drops the idle thread.
    ReleaseThread();
    // Clears every field, so the window opens blank next time.
    ResetSettings();
    event->accept();
}

void ExtractTextFromScanWindow::keyPressEvent(QKeyEvent* event)
{
    // F1 opens the support page. The event is still passed on to QWidget.
    if (event->key() == Qt::Key_F1)
        QDesktopServices::openUrl(QUrl(AppIdentity::WebSite() + QStringLiteral("/support-extract.php")));
    QWidget::keyPressEvent(event);
}

#include "moc_ExtractTextFromScanWindow.cpp"
