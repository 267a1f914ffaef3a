// The extraction window's road: choosing a scan, recognising it on the worker (the real
// engine, with the language data beside the test program), the failures that leave the editor
// as it was, closing during a recognition, and the PDF and text files it writes and appends to.

#include "app/AppSettings.h"
#include "app/ocr/ExtractTextFromScanWindow.h"
#include "app/support/AppTestMain.h"
#include "app/support/FileSizeLimit.h"
#include "app/support/PDFReaders.h"
#include "app/support/RenderedScan.h"
#include "app/support/ScriptedPrompts.h"
#include "app/support/SpecialFiles.h"
#include "app/support/WindowTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>

namespace {

// Every check on the text and on the character format goes through this editor, found by its
// object name.
QTextEdit* Editor(QWidget& window)
{
    return Find<QTextEdit>(window, "editText");
}

void Click(QWidget& window, const char* button)
{
    // The tests read the prompts right after each click, so each button's handler has shown its
    // dialogs by then.
    Find<QPushButton>(window, button)->click();
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, so it compares equal to an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QFile's WriteOnly truncates, so an older, longer file is replaced whole. The result is true
    // only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList Texts(const QList<ScriptedPrompts::Record>& records)
{
    // Keeps the order of the records, so a sequence of messages compares as one list.
    QStringList texts;
    for (const ScriptedPrompts::Record& record : records)
        texts.append(record.text);
    return texts;
}

// An upper bound for the real engine. Each QTRY wait ends as soon as IsExtracting turns false.
const int kRecognitionTimeout = 60000;

} // namespace

class ExtractTextFromScanWindowTest : public QObject {
    Q_OBJECT

private:
    // Scans, export targets and the folders the window remembers all live here and are compared
    // with its path.
    QTemporaryDir scratch;

    QString Scan(const QString& name, const QStringList& lines)
    {
        RenderedScan::Page page;
        page.lines = lines;
        page.widthPixels = 1800;
        // Renders at 1800 pixels wide. A failed render aborts the whole program through qFatal,
        // because every later step needs the picture.
        const QString path = scratch.filePath(name);
        if (!RenderedScan::Write(path, page))
            qFatal("cannot render %s", qPrintable(name));
        return path;
    }

    // Chooses the scan through the window's dialog.
    void ChooseScan(ExtractTextFromScanWindow& window, ScriptedPrompts& prompts, const QString& path)
    {
        // The answer is queued before the click because the window's file dialog takes it from the
        // script as soon as it opens.
        prompts.fileNameAnswers.append(path);
        Click(window, "buttonSelectScan");
    }

private slots:
    void recognisesTheChosenScan()
    {
        ScriptedPrompts prompts;
        ExtractTextFromScanWindow window;
        window.OpenWindow();
        // Umlauts and ß check that non-ASCII letters survive the worker and reach the editor
        // intact.
        const QStringList lines{QStringLiteral("Für Größe und Gewicht gilt:"), QStringLiteral("Übermäßig schöne Äpfel.")};
        const QString scan = Scan(QStringLiteral("german.png"), lines);

        ChooseScan(window, prompts, scan);
        QCOMPARE(prompts.records.first().title, QStringLiteral("Select Scanned Document"));
        QCOMPARE(prompts.records.first().filter, QStringLiteral("Scanned Document (*.jpg *.jpeg *.jpe *.png)"));
        QCOMPARE(Find<QLineEdit>(window, "editScannedDocument")->text(), QDir::toNativeSeparators(scan));
        // Choosing a scan stores the scan's folder under this settings key.
        QCOMPARE(AppSettings::Folder(QStringLiteral("SelectScannedDocumentLocation")), scratch.path());

        Find<QComboBox>(window, "comboLanguage")->setCurrentText(QStringLiteral("deu"));
        Click(window, "buttonExtractText");
        // The recognition runs on the worker, so the click returns while it is still going: the
        // button is disabled and the status bar shows the wait.
        QVERIFY(window.IsExtracting());
        QVERIFY(!Find<QPushButton>(window, "buttonExtractText")->isEnabled());
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Extracting text. Please wait..."));

        // QTRY runs the event loop while it waits, which lets the worker's finish reach the
        // window.
        QTRY_VERIFY_WITH_TIMEOUT(!window.IsExtracting(), kRecognitionTimeout);
        // Both sides go through RenderedScan::TextLines, not the raw text.
        QCOMPARE(RenderedScan::TextLines(Editor(window)->toPlainText()), lines);
        // The text is set as plain text in the editor's own format.
        const QTextCharFormat format = QTextCursor(Editor(window)->document()).charFormat();
        QCOMPARE(format.fontFamily(), QStringLiteral("Times New Roman"));
        QCOMPARE(format.fontWeight(), 10);
        QVERIFY(Find<QPushButton>(window, "buttonExtractText")->isEnabled());
        // On success the status bar is cleared and exactly one information prompt appears, with no
        // warning.
        QVERIFY(window.statusBar()->currentMessage().isEmpty());
        QCOMPARE(Texts(prompts.Of(QStringLiteral("information"))), QStringList{"Text extracted successfully."});
        QVERIFY(prompts.Of(QStringLiteral("warning")).isEmpty());
    }

    void failuresKeepTheEditorsText_data()
    {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<bool>("withoutLanguageData");
        QTest::addColumn<QString>("warning");
        // An empty scan means nothing is chosen, "notes.png" becomes a text file under an image
        // name, and the last row points the window at an empty folder. Only the refusal text holds
        // %1, filled later with the scan's path.
        QTest::newRow("no scan chosen") << QString() << false << "Please select a scanned document first.";
        QTest::newRow("no image") << "notes.png" << false
                                  << "Could not read the scanned document: the image %1 is not a JPEG or PNG image.";
        QTest::newRow("no language data") << "fine.png" << true << "Could not read language data.";
    }

    void failuresKeepTheEditorsText()
    {
        QFETCH(QString, scan);
        QFETCH(bool, withoutLanguageData);
        QFETCH(QString, warning);
        ScriptedPrompts prompts;
        ExtractTextFromScanWindow window;
        window.OpenWindow();
        // The empty folder lives to the end of the function, so the path stays valid for the whole
        // recognition.
        QTemporaryDir emptyFolder;
        if (withoutLanguageData)
            window.SetLanguageDataPath(emptyFolder.path());
        if (scan == QLatin1String("notes.png")) {
            scan = scratch.filePath(scan);
            // Written as plain text, so only its name says PNG.
            QVERIFY(WriteFile(scan, "Notes, not a picture."));
        } else if (!scan.isEmpty()) {
            scan = Scan(scan, {QStringLiteral("Fine text")});
        }
        if (!scan.isEmpty())
            ChooseScan(window, prompts, scan);
        // Set after the scan is chosen, so a failure must leave exactly this text.
        Editor(window)->setPlainText(QStringLiteral("What the user wrote"));

        Click(window, "buttonExtractText");
        // For a row that never starts a recognition, the wait ends at once.
        QTRY_VERIFY_WITH_TIMEOUT(!window.IsExtracting(), kRecognitionTimeout);
        // The refusal's %1 becomes the scan's native path, and the same text is expected in the
        // status bar.
        const bool refused = warning.contains(QLatin1String("%1"));
        if (refused)
            warning = warning.arg(QDir::toNativeSeparators(scan));
        QCOMPARE(Texts(prompts.Of(QStringLiteral("warning"))), QStringList{warning});
        QVERIFY(prompts.Of(QStringLiteral("information")).isEmpty());
        QCOMPARE(Editor(window)->toPlainText(), QStringLiteral("What the user wrote"));
        QVERIFY(Find<QPushButton>(window, "buttonExtractText")->isEnabled());
        // A refused scan's reason stays in the status bar.
        QCOMPARE(window.statusBar()->currentMessage(), refused ? warning : QString());
    }

    void closingDuringARecognition()
    {
        ScriptedPrompts prompts;
        ExtractTextFromScanWindow window;
        window.OpenWindow();
        ChooseScan(window, prompts, Scan(QStringLiteral("close.png"), {QStringLiteral("Closing time")}));

        // No: the window stays open and the recognition goes on to its report.
        Click(window, "buttonExtractText");
        // Queued after the click, since the question is asked only by close while a recognition
        // runs.
        prompts.questionAnswers.append(QMessageBox::No);
        // False means the close event was refused and the window stayed open.
        QVERIFY(!window.close());
        const ScriptedPrompts::Record question = prompts.Of(QStringLiteral("question")).first();
        QCOMPARE(question.text, QStringLiteral("Exiting now will interrupt the text extracting process. Are you sure "
                                               "you want exit?"));
        QVERIFY(!question.hadParent);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.defaultButton, QMessageBox::Yes);
        QVERIFY(window.isVisible() && window.IsExtracting());
        QTRY_VERIFY_WITH_TIMEOUT(!window.IsExtracting(), kRecognitionTimeout);
        // The answer No lets the same recognition finish and fill the editor.
        QCOMPARE(Editor(window)->toPlainText().trimmed(), QStringLiteral("Closing time"));

        // Yes: the recognition is cancelled and waited for; its end is reported nowhere.
        prompts.records.clear();
        Click(window, "buttonExtractText");
        prompts.questionAnswers.append(QMessageBox::Yes);
        QVERIFY(window.close());
        // close returns only after the worker stopped, so nothing is extracting any more.
        QVERIFY(!window.IsExtracting());
        QVERIFY(Find<QPushButton>(window, "buttonExtractText")->isEnabled());
        QVERIFY(window.statusBar()->currentMessage().isEmpty());
        QVERIFY(Editor(window)->toPlainText().isEmpty());
        // Closing also empties the editor and the chosen scan.
        QVERIFY(Find<QLineEdit>(window, "editScannedDocument")->text().isEmpty());
        // 100 ms of events gives a late finish from the worker the chance to show a prompt; the
        // count of one, the question, shows none came.
        QTest::qWait(100);
        QCOMPARE(prompts.records.size(), 1);

        // Opened again, it works with a new thread; destroying it mid-run waits for the thread.
        window.OpenWindow();
        // A new answer is needed because closing cleared the chosen scan.
        ChooseScan(window, prompts, Scan(QStringLiteral("again.png"), {QStringLiteral("Once more")}));
        Click(window, "buttonExtractText");
        // The function returns mid-recognition, so the window's destructor at the closing brace
        // has to deal with a running thread.
        QVERIFY(window.IsExtracting());
    }

    void pdfExportIsA4WithTheSlidersMargin()
    {
        ScriptedPrompts prompts;
        ExtractTextFromScanWindow window;
        window.OpenWindow();
        const QString target = scratch.filePath(QStringLiteral("text.pdf"));
        // An older file at the target checks both that a successful export replaces it and that a
        // failed one keeps it.
        QVERIFY(WriteFile(target, "an older file"));
        Click(window, "buttonExportToPDF");
        // With an empty editor the export is refused by one message, before any file dialog.
        QCOMPARE(Texts(prompts.records), QStringList{"There is no text to export."});

        prompts.records.clear();
        Editor(window)->setPlainText(QStringLiteral("Größe und Gewicht\nÉlève à côté"));
        // The checks below put the first word's left edge within a point of 72 and every word at
        // 71 or more from the top-left, so the slider value acts as a margin in points.
        Find<QSlider>(window, "sliderDocumentMargin")->setValue(72);
        prompts.fileNameAnswers.append(target.chopped(4)); // the filter's extension is added
        Click(window, "buttonExportToPDF");
        QCOMPARE(prompts.records.first().title, QStringLiteral("Export PDF"));
        QCOMPARE(prompts.records.first().filter, QStringLiteral("PDF Document (*.pdf)"));
        QCOMPARE(Texts(prompts.Of(QStringLiteral("information"))), QStringList{"File exported successfully."});
        QCOMPARE(AppSettings::Folder(QStringLiteral("ExtractTextPDFOutputFolder")), scratch.path());

        // pdfinfo gives A4 as 595 by 842 points.
        QVERIFY(PDFReaders::Run(QStringLiteral("pdfinfo"), {target}).contains(QStringLiteral("595 x 842 pts (A4)")));
        const QList<PDFReaders::Word> words = PDFReaders::Words(target);
        QStringList texts;
        for (const PDFReaders::Word& word : words) {
            texts.append(word.text);
            QCOMPARE(word.page, 1);
            QVERIFY(word.xMin >= 71 && word.yMin >= 71);
        }
        QCOMPARE(texts, (QStringList{"Größe", "und", "Gewicht", "Élève", "à", "côté"}));
        QVERIFY(qAbs(words.first().xMin - 72) < 1);

        // An export that fails keeps the file that was there, and leaves nothing beside it.
        const QByteArray exported = Contents(target);
        const QString gone = scratch.filePath(QStringLiteral("gone.png"));
        // An image that does not exist makes the rendering fail after the target has been chosen.
        Editor(window)->append(QStringLiteral("<img src=\"%1\">").arg(gone));
        prompts.fileNameAnswers.append(target);
        Click(window, "buttonExportToPDF");
        QCOMPARE(Texts(prompts.Of(QStringLiteral("warning"))),
                 QStringList{QStringLiteral("Could not export file.\nthe image %1 cannot be read: No such file or directory")
                                 .arg(gone)});
        // Same bytes as the earlier export.
        QCOMPARE(Contents(target), exported);
        // Only the one name containing "text.pdf" remains, so no partial file was left beside it.
        QCOMPARE(Files(scratch.path()).filter(QStringLiteral("text.pdf")), QStringList{"text.pdf"});

        // A target that is one of the text's own images is refused and stays as it was.
        const QString picture = scratch.filePath(QStringLiteral("picture.png"));
        // A real, readable picture, so the refusal can come only from the target being the text's
        // own image.
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        QVERIFY(image.save(picture));
        const QByteArray pictureBytes = Contents(picture);
        // setHtml replaces the earlier text and its missing image, so picture.png is the only
        // image.
        Editor(window)->setHtml(QStringLiteral("<p>Caption</p><p><img src=\"%1\"></p>").arg(picture));
        prompts.records.clear();
        prompts.fileNameAnswers.append(picture);
        Click(window, "buttonExportToPDF");
        QCOMPARE(Texts(prompts.Of(QStringLiteral("warning"))), QStringList{"Could not export file."});
        QCOMPARE(Contents(picture), pictureBytes);
    }

    void textFilesGetCRLFLines()
    {
        ScriptedPrompts prompts;
        ExtractTextFromScanWindow window;
        window.OpenWindow();
        const QString exported = scratch.filePath(QStringLiteral("export.txt"));
        const QString appended = scratch.filePath(QStringLiteral("notes.txt"));
        QVERIFY(WriteFile(exported, "an older, longer text that must go entirely"));
        // The file already ends with a line end, which shows what the append puts in front of its
        // text.
        QVERIFY(WriteFile(appended, "Notes\r\n"));

        // Nothing to write yet: refused before any dialog.
        Click(window, "buttonExportToTXT");
        Click(window, "buttonAppendToTXT");
        // Both refusals come in click order, with no dialog records between them.
        QCOMPARE(Texts(prompts.records), (QStringList{"There is no text to export.", "There is no text to append."}));

        // A cancelled dialog writes nothing and remembers no folder.
        prompts.records.clear();
        // Holds an empty line and non-ASCII letters, to check the line ends and the UTF-8 bytes.
        Editor(window)->setPlainText(QStringLiteral("Größe\nzweite Zeile\n\nEnde"));
        Click(window, "buttonExportToTXT");
        Click(window, "buttonAppendToTXT");
        // No answers are queued, so the two records are the dialogs themselves, and no success
        // message follows.
        QCOMPARE(prompts.records.size(), 2);
        QCOMPARE(AppSettings::Folder(QStringLiteral("ExtractTextTXTOutputFolder")), AppSettings::DocumentsFolder());

        // The answers are used in order: the export gets the name without an extension, the append
        // gets notes.txt.
        prompts.fileNameAnswers = QStringList{exported.chopped(4), appended}; // ".txt" is added
        Click(window, "buttonExportToTXT");
        // Each \n becomes CR LF, with none after the last line, and the older, longer text is gone
        // entirely.
        QCOMPARE(Contents(exported), QByteArray("Gr\xc3\xb6\xc3\x9f" "e\r\nzweite Zeile\r\n\r\nEnde"));
        Click(window, "buttonAppendToTXT");
        // The append writes a single \n before its text, even after the "Notes\r\n" already there.
        QCOMPARE(Contents(appended), QByteArray("Notes\r\n\nGr\xc3\xb6\xc3\x9f" "e\r\nzweite Zeile\r\n\r\nEnde"));
        // A text with CR LF line ends keeps one CR per line end.
        Editor(window)->setPlainText(QStringLiteral("one\r\ntwo"));
        prompts.fileNameAnswers = QStringList{appended};
        Click(window, "buttonAppendToTXT");
        // The CR LF stays one CR LF, and the separator before it is again \n.
        QCOMPARE(Contents(appended), QByteArray("Notes\r\n\nGr\xc3\xb6\xc3\x9f" "e\r\nzweite Zeile\r\n\r\nEnde\none\r\ntwo"));
        QCOMPARE(AppSettings::Folder(QStringLiteral("ExtractTextTXTOutputFolder")), scratch.path());

        // Save dialogs come first and open dialogs last, so first is the export and last is the
        // append.
        const QList<ScriptedPrompts::Record> dialogs = prompts.Of(QStringLiteral("saveFileName")) +
                                                       prompts.Of(QStringLiteral("openFileName"));
        QCOMPARE(dialogs.first().title, QStringLiteral("Export Text File"));
        QCOMPARE(dialogs.first().saveOptions.defaultSuffix, QStringLiteral("txt"));
        QCOMPARE(dialogs.last().title, QStringLiteral("Select Text File"));
        QCOMPARE(dialogs.last().filter, QStringLiteral("Text File (*.txt)"));
        QCOMPARE(Texts(prompts.Of(QStringLiteral("information"))),
                 (QStringList{"File exported successfully.", "Text appended successfully.", "Text appended successfully."}));

        // A target that cannot be opened for writing is left alone, and named with the system's
        // reason or what it is: a folder, a named pipe (never waited on), a path under a file.
        const QString folder = scratch.filePath(QStringLiteral("folder.txt"));
        QVERIFY(QDir().mkpath(folder));
        const QString pipe = scratch.filePath(QStringLiteral("pipe.txt"));
        QVERIFY(MakeNamedPipe(pipe));
        // The third target is a path under a regular file, whose reason comes from the system.
        const QStringList targets{folder, pipe, appended + QStringLiteral("/under.txt")};
        const QStringList reasons{"it is a folder, not a file", "it is a named pipe, not a file", "Not a directory"};
        for (int i = 0; i < targets.size(); ++i) {
            prompts.records.clear();
            // Two answers, one for each click.
            prompts.fileNameAnswers = QStringList{targets[i], targets[i]};
            Click(window, "buttonExportToTXT");
            Click(window, "buttonAppendToTXT");
            const QList<ScriptedPrompts::Record> warnings = prompts.Of(QStringLiteral("warning"));
            QCOMPARE(warnings.size(), 2);
            for (const ScriptedPrompts::Record& record : warnings) {
                QCOMPARE(record.title, QStringLiteral("Export failed"));
                QCOMPARE(record.text, targets[i] + QStringLiteral(" cannot be written: ") + reasons[i]);
            }
        }
        // The failed writes left the folder a folder.
        QVERIFY(QFileInfo(folder).isDir());
    }

    // An export or an append that finds no room names its file and the system's reason, and
    // keeps the file as it was.
    void writesToAFullDiskNameTheirFile_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("PDF") << "buttonExportToPDF" << "full.pdf" << "Could not export file.";
        QTest::newRow("TXT") << "buttonExportToTXT" << "full.txt" << "Could not export file.";
        QTest::newRow("append") << "buttonAppendToTXT" << "appended.txt" << "Could not append text.";
    }

    void writesToAFullDiskNameTheirFile()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(QString, message);
        ScriptedPrompts prompts;
        ExtractTextFromScanWindow window;
        window.OpenWindow();
        Editor(window)->setPlainText(QStringLiteral("A text that finds no room"));
        const QString target = scratch.filePath(name);
        QVERIFY(WriteFile(target, "old"));
        prompts.fileNameAnswers.append(target);
        {
            // The limit holds only inside this block, so the comparisons below read the file
            // without it.
            const FileSizeLimit full(3); // the old file, and not a byte more
            QVERIFY(full.IsSet());
            Click(window, qPrintable(button));
        }
        QCOMPARE(Texts(prompts.Of(QStringLiteral("warning"))),
                 QStringList{message + "\n" + target + " cannot be written: File too large"});
        QCOMPARE(Contents(target), QByteArray("old"));
    }
};

VELLORAN_APP_TEST_MAIN(ExtractTextFromScanWindowTest)
#include "ExtractTextFromScanWindowTest.moc"
