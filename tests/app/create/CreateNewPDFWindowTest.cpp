// The Create New PDF editor: formatting through its controls, images stored, resized from their
// originals and kept in paragraphs of their own, project files and the two exports read back
// (pdftotext, pdfinfo), closing with unsaved changes, and image files that are deleted only when
// their document goes and never outside the image store, and that a full disk never leaves empty.

#include "app/AppSettings.h"
#include "app/create/CreateNewPDFWindow.h"
#include "app/create/DocumentImages.h"
#include "app/create/HtmlExport.h"
#include "app/create/PDFPageSettingsDialog.h"
#include "app/create/ResizeImageDialog.h"
#include "app/support/AppTestMain.h"
#include "app/support/FileSizeLimit.h"
#include "app/support/FullDisk.h"
#include "app/support/OversizedImage.h"
#include "app/support/PDFReaders.h"
#include "app/support/SpecialFiles.h"
#include "app/support/ScriptedPrompts.h"
#include "app/support/WindowTestSupport.h"
#include "app/tools/StagedOutput.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <optional>

#include <sys/stat.h>

namespace {

// The root under which these tests keep the image store and most of their projects and exports;
// init removes the store's folder beneath it before each test.
QString Documents()
{
    return AppSettings::DocumentsFolder();
}

// Path of a file in the store's folder of resized copies; an empty name gives the folder itself,
// which the listing checks use with QString().
QString Resized(const QString& name)
{
    return Documents() + QStringLiteral("/Velloran/Images/Resized/") + name;
}

// Path of a file in the store's folder of originals, which the tests expect to keep the picked
// file's pixel size, such as 40 x 30.
QString Original(const QString& name)
{
    return Documents() + QStringLiteral("/Velloran/Images/Original/") + name;
}

// A picture whose neighbouring pixels differ, so that a copy scaled up from a small one shows.
QString MakePicture(const QString& path, int width, int height)
{
    // The colour alternates with the parity of x + y, so pixel (0, 0) is dark blue and (1, 0) is
    // white, at any size; a copy scaled up from a 4 x 3 one repeats pixels and loses that
    // difference.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 160));
    // The parent folder is made first, because callers write pictures into store and page_files
    // folders that may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A picture that cannot be written stops the whole run at once, instead of letting later
    // checks fail on a file that was never there.
    if (!image.save(path))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Reads the whole file, or gives an empty array when it cannot be opened, so comparing with an
// earlier read also catches a file that has gone, unless it was empty before.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file's inode number, or 0 when stat fails; together with its bytes, an unchanged inode shows
// that a stored copy was left in place and not replaced by a new file under the same name.
ino_t Inode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// A window whose OpenUrl only records, so the help action can be checked without anything being
// opened outside the test.
class TestableWindow : public CreateNewPDFWindow {
public:
    // Every URL the window asked to open, in call order.
    QList<QUrl> openedUrls;

protected:
    void OpenUrl(const QUrl& url) override { openedUrls.append(url); }
};

// A shown editor with scripted prompts: the size dialog answers from `sizes` (cancelled when none
// is left) and notes the size it opened with; the page dialog answers `pageType`.
struct Editor {
    // Declared before window, so by C++ member order it is built before the window and destroyed
    // after it.
    ScriptedPrompts prompts;
    TestableWindow window;
    // The answers the size dialog gives, taken from the front, one per opening; when none is left
    // the dialog is cancelled.
    QList<QSize> sizes;
    // The size each size dialog opened with, cancelled ones included, so its length counts the
    // openings.
    QList<QSize> startSizes;
    // The page type the page dialog returns; pdfExport sets 0 for A4 and 1 for Letter.
    int pageType = 0;
    // When false the page dialog is rejected, which pdfExport uses to cancel an export after its
    // file was chosen.
    bool pageAccepted = true;

    Editor()
    {
        // Every modal dialog the window opens reaches this handler; one that is neither a size nor
        // a page dialog is rejected, as page is then null.
        prompts.dialogHandler = [this](QDialog& dialog) -> int {
            if (auto* resize = qobject_cast<ResizeImageDialog*>(&dialog)) {
                // Recorded before any answer is chosen, so a cancelled dialog counts too:
                // imagesAreStoredInTheirOwnParagraphs inserts four images but expects five
                // openings.
                startSizes.append(QSize(resize->width, resize->height));
                // When ShowSize returns false, or no answer is queued, the dialog is rejected as a
                // user's Cancel would be.
                if (!resize->ShowSize() || sizes.isEmpty())
                    return QDialog::Rejected;
                // takeFirst consumes the answer, so queued sizes apply in order:
                // resizingStartsFromTheOriginal queues 4 x 3 for its first resize and 40 x 30 for
                // its second.
                const QSize size = sizes.takeFirst();
                resize->width = size.width();
                resize->height = size.height();
                return QDialog::Accepted;
            }
            auto* page = qobject_cast<PDFPageSettingsDialog*>(&dialog);
            if (!page || !pageAccepted)
                return QDialog::Rejected;
            // pageType is written after ShowSettings has run, so the dialog returns the scripted
            // type.
            page->ShowSettings();
            page->pageType = pageType;
            return QDialog::Accepted;
        };
        // Shown at once, so key clicks, focus checks and isVisible act on a visible editor.
        window.show();
    }

    // A missing widget stops the run with its name, where a null pointer would otherwise crash the
    // next call.
    template <class Widget>
    Widget* Find(const char* name)
    {
        auto* widget = window.findChild<Widget*>(QLatin1String(name));
        if (!widget)
            qFatal("no %s", name);
        return widget;
    }
    QTextEdit* Edit() { return Find<QTextEdit>("editNewPDF"); }
    // click emits clicked as a user's press does, so the button's own handler runs.
    void Click(const char* button) { Find<QPushButton>(button)->click(); }
    void Trigger(const char* action) { Find<QAction>(action)->trigger(); }

    // An invalid size cancels the size dialog.
    void Insert(const QString& picked, QSize size)
    {
        // The file name is taken by the next file dialog. A size is queued only when valid, so an
        // invalid one cancels the size dialog only while no earlier answer is left in sizes;
        // storeWritesThatFailSayWhy relies on that by queueing its size before calling this.
        prompts.fileNameAnswers << picked;
        if (size.isValid())
            sizes << size;
        Click("buttonInsertImage");
    }
    // Positions count characters, each paragraph break being one: in "abc", an image and "def",
    // the image's paragraph starts at 4 and "def" at 6.
    void PutCursor(int position)
    {
        QTextCursor cursor = Edit()->textCursor();
        cursor.setPosition(position);
        Edit()->setTextCursor(cursor);
    }
    // The paragraphs' texts, an image shown as "#".
    QStringList Paragraphs()
    {
        // One entry per block, so an empty paragraph shows as an empty string and the list also
        // shows where paragraphs split or join.
        QStringList texts;
        for (QTextBlock block = Edit()->document()->firstBlock(); block.isValid(); block = block.next())
            texts << block.text().replace(QChar::ObjectReplacementCharacter, QLatin1Char('#'));
        return texts;
    }
    QList<QTextImageFormat> Images()
    {
        // Counts the fragments whose character format is an image, across all blocks, in document
        // order.
        QList<QTextImageFormat> images;
        for (QTextBlock block = Edit()->document()->firstBlock(); block.isValid(); block = block.next())
            for (QTextBlock::iterator at = block.begin(); !at.atEnd(); ++at)
                if (at.fragment().charFormat().isImageFormat())
                    images << at.fragment().charFormat().toImageFormat();
        return images;
    }
    // The texts of every prompt recorded under that kind, in the order they were raised.
    QStringList Messages(const QString& kind)
    {
        QStringList texts;
        for (const ScriptedPrompts::Record& record : prompts.Of(kind))
            texts << record.text;
        return texts;
    }
};

// The bare title: the tests expect "*" appended while changes are unsaved and " - " with the
// project's base name once one is saved or loaded.
const QString kTitle = QStringLiteral("Create New PDF Document");

} // namespace

// Its pictures folder lives as long as the test object, so pictures made in one test function
// remain for the next ones.
class CreateNewPDFWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir pictures;

    // A picture is made only once per name: a later call returns the existing file whatever size
    // it asks for.
    QString Picture(const QString& name, int width = 40, int height = 30)
    {
        const QString path = pictures.path() + QLatin1Char('/') + name;
        return QFile::exists(path) ? path : MakePicture(path, width, height);
    }

private slots:
    // Runs before each test function; removing the store restarts the numbering of stored copies
    // at 1 and leaves no file from one test to satisfy another.
    void init() { QDir(Documents() + QStringLiteral("/Velloran")).removeRecursively(); }

    // The window's fixed form: title, minimum size, the two combos' entries, the document margin,
    // the menu shortcuts and the help action.
    void formAndMenus()
    {
        Editor editor;
        QCOMPARE(editor.window.windowTitle(), kTitle);
        QCOMPARE(editor.window.minimumSize(), QSize(780, 600));
        auto* sizes = editor.Find<QComboBox>("comboFontSize");
        // Thirteen sizes with "12" current and "36" the last one, at index 12.
        QCOMPARE(sizes->count(), 13);
        QCOMPARE(sizes->currentText(), QStringLiteral("12"));
        QCOMPARE(sizes->itemText(12), QStringLiteral("36"));
        auto* fonts = editor.Find<QComboBox>("comboFont");
        // Two fonts, with Times New Roman current; the tests below reach Courier with one Key_Up,
        // so Courier comes before it.
        QCOMPARE(fonts->count(), 2);
        QCOMPARE(fonts->currentText(), QStringLiteral("Times New Roman"));
        QCOMPARE(editor.Edit()->document()->documentMargin(), 50.0);
        const QList<QPair<const char*, const char*>> shortcuts = {
            {"actionNew", "Ctrl+N"},           {"actionLoad", "Ctrl+L"},         {"actionSave", "Ctrl+S"},
            {"actionSave_As", "Ctrl+Shift+S"}, {"actionExit", "Ctrl+E"},         {"actionInsert_Image", "Ctrl+I"},
            {"actionResize_Image", "Ctrl+R"},  {"actionOnline_Help", "F1"}};
        // Each action's shortcut is compared with the sequence parsed from its portable text.
        for (const auto& shortcut : shortcuts)
            QCOMPARE(editor.Find<QAction>(shortcut.first)->shortcut(), QKeySequence(QLatin1String(shortcut.second)));
        // Resize is disabled while the cursor is not on an image, as in this empty document.
        QVERIFY(!editor.Find<QAction>("actionResize_Image")->isEnabled());
        editor.Trigger("actionOnline_Help");
        // Exactly one URL was opened, and only recorded by TestableWindow.
        QCOMPARE(editor.window.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://www.velloran.example/support.php"))});
    }

    // Formatting set through the buttons and combos, the buttons shown down while their format is
    // current, and the controls following the cursor.
    void formattingThroughTheControls()
    {
        Editor editor;
        QTextEdit* edit = editor.Edit();
        QTest::keyClicks(edit, QStringLiteral("plain "));
        // Typed plain text has weight 10 in this editor; the checks below keep it apart from 50
        // set from elsewhere.
        QCOMPARE(edit->fontWeight(), 10);
        QCOMPARE(edit->fontFamily(), QStringLiteral("Times New Roman"));
        QCOMPARE(edit->fontPointSize(), 12.0);
        // The first typed character marks the document as changed.
        QCOMPARE(editor.window.windowTitle(), kTitle + QLatin1Char('*'));

        auto* bold = editor.Find<QPushButton>("buttonBold");
        // One press makes the text bold and holds the button down; a second press turns both back.
        editor.Click("buttonBold");
        QCOMPARE(edit->fontWeight(), 75);
        QVERIFY(bold->isDown());
        editor.Click("buttonBold");
        QCOMPARE(edit->fontWeight(), 10); // plain is 10 here, never 50
        QVERIFY(!bold->isDown());
        // A weight of 50 set from outside counts as not bold, so the next press gives 75 instead
        // of unbolding.
        edit->setFontWeight(50); // from elsewhere: not bold, one press makes it bold
        editor.Click("buttonBold");
        QCOMPARE(edit->fontWeight(), 75);
        editor.Click("buttonItalic");
        QVERIFY(edit->fontItalic());
        QVERIFY(editor.Find<QPushButton>("buttonItalic")->isDown());

        // Each key moves its combo's current item by one, here from "12" to "14" and from Times
        // New Roman to Courier, and the choices apply to the next typed text.
        QTest::keyClick(editor.Find<QComboBox>("comboFontSize"), Qt::Key_Down); // "14"
        QTest::keyClick(editor.Find<QComboBox>("comboFont"), Qt::Key_Up);       // "Courier"
        QTest::keyClicks(edit, QStringLiteral("x"));
        // The typed "x" carries every choice: weight 75 from the last bold press, 14 points,
        // Courier, and italics.
        const QTextCharFormat typed = edit->currentCharFormat();
        QCOMPARE(typed.fontWeight(), 75);
        QCOMPARE(typed.fontPointSize(), 14.0);
        QCOMPARE(typed.fontFamily(), QStringLiteral("Courier"));
        // After the combos were used, focus is back in the editor, so typing goes on in the text.
        QCOMPARE(editor.window.focusWidget(), edit);

        // The controls follow the cursor back into the plain text.
        editor.PutCursor(2);
        // Position 2 lies inside "plain ", typed at weight 10, 12 points and Times New Roman, and
        // the button and both combos show that format again.
        QVERIFY(!bold->isDown());
        QCOMPARE(editor.Find<QComboBox>("comboFontSize")->currentText(), QStringLiteral("12"));
        QCOMPARE(editor.Find<QComboBox>("comboFont")->currentText(), QStringLiteral("Times New Roman"));
        // 13 is not among the combo's sizes, so the combo still shows "12" when the cursor moves
        // to position 3.
        edit->setFontPointSize(13); // not an entry: the combo stays
        editor.PutCursor(3);
        QCOMPARE(editor.Find<QComboBox>("comboFontSize")->currentText(), QStringLiteral("12"));

        struct Alignment {
            const char* button;
            Qt::Alignment value;
        };
        // Pressed in this order, each alignment leaves only its own button down; the loop ends
        // with left alignment.
        const Alignment alignments[] = {{"buttonAlignCenter", Qt::AlignCenter},
                                        {"buttonAlignRight", Qt::AlignRight},
                                        {"buttonAlignLeft", Qt::AlignLeft}};
        for (const Alignment& alignment : alignments) {
            editor.Click(alignment.button);
            QCOMPARE(edit->alignment(), alignment.value);
            for (const char* button : {"buttonAlignLeft", "buttonAlignCenter", "buttonAlignRight"})
                QCOMPARE(editor.Find<QPushButton>(button)->isDown(), qstrcmp(button, alignment.button) == 0);
        }
        // Justified matches none of the three buttons, so the left button pressed last stays down
        // when the cursor moves.
        edit->setAlignment(Qt::AlignJustify);
        editor.PutCursor(1);
        QVERIFY(editor.Find<QPushButton>("buttonAlignLeft")->isDown()); // justified leaves them
    }

    // Images inserted through the dialogs: their paragraphs, their numbered files in both store
    // folders, the keys allowed on them, and paragraph joins that are taken back.
    void imagesAreStoredInTheirOwnParagraphs()
    {
        Editor editor;
        QTest::keyClicks(editor.Edit(), QStringLiteral("abcdef"));
        // Position 3 splits "abcdef", so the image gets a paragraph of its own between "abc" and
        // "def".
        editor.PutCursor(3);
        editor.Insert(Picture(QStringLiteral("photo.jpg")), QSize(20, 15));
        QCOMPARE(editor.Paragraphs(), (QStringList{"abc", "#", "def"}));
        // The size dialog opened with the picked file's own size, 40 x 30.
        QCOMPARE(editor.startSizes, QList<QSize>{QSize(40, 30)});
        const ScriptedPrompts::Record open = editor.prompts.Of(QStringLiteral("openFileName")).first();
        // The open dialog starts in the pictures folder, which the record holds in its text, and
        // offers only the listed image types.
        QCOMPARE(open.text, AppSettings::PicturesFolder());
        QCOMPARE(open.filter, QStringLiteral("Image Files (*.jpg *.jpeg *.jpe *.png)"));
        // The folder of the picked file is remembered for the next insert.
        QCOMPARE(AppSettings::Folder(QStringLiteral("InsertImageLocation")), pictures.path());
        // Further inserts of photo.jpg are stored as photo2.jpg and photo3.jpg, and trip.day2.jpg
        // as trip.day21.jpg: the number goes before the last suffix only.
        editor.Insert(Picture(QStringLiteral("photo.jpg")), QSize(8, 6));
        editor.Insert(Picture(QStringLiteral("photo.jpg")), QSize(8, 6));
        editor.Insert(Picture(QStringLiteral("trip.day2.jpg")), QSize(8, 6));
        // The cancelled insert still opened the size dialog, its fifth opening, but added no image
        // and no file.
        editor.Insert(Picture(QStringLiteral("photo.jpg")), QSize()); // cancelled: nothing
        QCOMPARE(editor.Images().size(), 4);
        QCOMPARE(editor.startSizes.size(), 5);
        for (const char* name : {"photo1.jpg", "photo2.jpg", "photo3.jpg", "trip.day21.jpg"}) {
            QCOMPARE(QImage(Original(QLatin1String(name))).size(), QSize(40, 30));
            QVERIFY2(QFile::exists(Resized(QLatin1String(name))), name);
        }
        // QDir::count includes "." and "..", so the four originals make 6; nothing remains of the
        // cancelled insert.
        QCOMPARE(QDir(Original(QString())).count(), 4u + 2u);
        const QTextImageFormat first = editor.Images().first();
        // The document shows the resized copy at the chosen size, and the copy's pixels have that
        // size too.
        QCOMPARE(first.name(), Resized(QStringLiteral("photo1.jpg")));
        QCOMPARE(QSizeF(first.width(), first.height()), QSizeF(20, 15));
        QImage copy(Resized(QStringLiteral("photo1.jpg")));
        QCOMPARE(copy.size(), QSize(20, 15));
        QCOMPARE(copy.dotsPerMeterX(), 3779); // 96 dpi, which the exporter reads

        // With the cursor on an image only Return, Backspace and the arrows reach the editor.
        const int imageAt = editor.Edit()->document()->findBlockByNumber(1).position();
        editor.PutCursor(imageAt);
        QVERIFY(editor.Find<QAction>("actionResize_Image")->isEnabled());
        const QStringList before = editor.Paragraphs();
        // Key_Enter is the keypad key, not Return, so it is among the keys held back with A and
        // Delete.
        for (Qt::Key key : {Qt::Key_A, Qt::Key_Delete, Qt::Key_Enter})
            QTest::keyClick(editor.Edit(), key);
        QCOMPARE(editor.Paragraphs(), before);

        // Backspace at the start of the text after an image joins them for a moment only, and one
        // Undo takes the whole edit back.
        QCOMPARE(before.last(), QStringLiteral("def"));
        // The start of "def": a Backspace there would join it onto the image's paragraph, but the
        // paragraphs come out as before.
        editor.PutCursor(editor.Edit()->document()->lastBlock().position());
        QTest::keyClick(editor.Edit(), Qt::Key_Backspace);
        QCOMPARE(editor.Paragraphs(), before);
        // After one Undo the paragraphs are as before and nothing is left to undo, and Redo brings
        // back no join either.
        editor.Edit()->undo();
        QCOMPARE(editor.Paragraphs(), before);
        QVERIFY(!editor.Edit()->document()->isUndoAvailable());
        editor.Edit()->redo();
        QCOMPARE(editor.Paragraphs(), before);
        // Delete at the end of the text before an image: the same.
        editor.PutCursor(editor.Edit()->document()->firstBlock().length() - 1);
        QTest::keyClick(editor.Edit(), Qt::Key_Delete);
        QCOMPARE(editor.Paragraphs(), before);
    }

    // A picked file whose header claims far more pixels than its data holds is refused before
    // anything decodes it: no size dialog, nothing stored.
    void imagesTooLargeToDecodeAreRefused_data() { OversizedImage::AddRows(); }
    // Each row from AddRows writes such a file, with progressive set or not; the warning names the
    // file and the size its header claims.
    void imagesTooLargeToDecodeAreRefused()
    {
        QFETCH(bool, progressive);
        const QString picked = pictures.filePath(QStringLiteral("claims.jpg"));
        QVERIFY(OversizedImage::WriteJpeg(picked, progressive));
        Editor editor;
        editor.Insert(picked, QSize(10, 10));
        QCOMPARE(editor.Messages(QStringLiteral("warning")),
                 QStringList{QStringLiteral("Could not insert the image: the image %1 is too large: 65500 x 65500 "
                                            "pixels take more than 1 GiB of memory once decoded.")
                                 .arg(picked)});
        // The size dialog never opened, no image was inserted, and not even the Original folder
        // was made.
        QVERIFY(editor.startSizes.isEmpty());
        QVERIFY(editor.Images().isEmpty());
        QVERIFY(!QDir(Original(QString())).exists());
        QVERIFY(OversizedImage::PeakMemoryUnder1GB());
    }

    // Each resize scales from the stored original and rewrites the resized copy under the same
    // name.
    void resizingStartsFromTheOriginal()
    {
        Editor editor;
        const QString picked = Picture(QStringLiteral("pattern.png"), 40, 30);
        editor.Insert(picked, QSize(40, 30));
        // The original's bytes, which neither resize may change.
        const QByteArray original = Bytes(Original(QStringLiteral("pattern1.png")));
        editor.PutCursor(0);
        // Two answers for the two resizes below: 4 x 3 first, then back to 40 x 30.
        editor.sizes << QSize(4, 3) << QSize(40, 30);
        editor.Trigger("actionResize_Image");
        QCOMPARE(QImage(Resized(QStringLiteral("pattern1.png"))).size(), QSize(4, 3));
        editor.PutCursor(0);
        editor.Trigger("actionResize_Image");
        QCOMPARE(editor.startSizes.last(), QSize(4, 3)); // the dialog opens with the copy's size
        const QImage again(Resized(QStringLiteral("pattern1.png")));
        QCOMPARE(again.size(), QSize(40, 30));
        QVERIFY(again.pixel(0, 0) != again.pixel(1, 0)); // made from the original, not the 4 x 3 copy
        QCOMPARE(Bytes(Original(QStringLiteral("pattern1.png"))), original);
        QCOMPARE(editor.Images().size(), 1);
        // Still one image, under the same name and now 40 wide: a resize makes no new numbered
        // file.
        QCOMPARE(editor.Images().first().name(), Resized(QStringLiteral("pattern1.png")));
        QCOMPARE(editor.Images().first().width(), 40.0);
    }

    // A copy the store cannot write is named, with the system's reason, when it is written, and
    // nothing of it stays: no image is inserted, and a resized copy keeps its earlier file.
    void storeWritesThatFailSayWhy_data()
    {
        // A resize row inserts an image first and then resizes it while the fault holds; an insert
        // row inserts while it holds.
        QTest::addColumn<bool>("resize"); // of an image inserted before, else an insert
        // "full": a full disk; "limit": a file-size limit; "taken": a file where the Original
        // folder belongs.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("named"); // under the Images folder, with the reason
        // The part shared by both full-disk rows; named follows the Images folder's path in the
        // warning, giving, for example, the Images folder's path + "/Original/good1.png cannot be
        // written: No space left on device".
        const QString full = QStringLiteral("/good1.png cannot be written: No space left on device");
        QTest::newRow("insert on a full disk") << false << "full" << "/Original" + full;
        QTest::newRow("resize on a full disk") << true << "full" << "/Resized" + full;
        QTest::newRow("resize under a size limit")
            << true << "limit" << "/Resized/good1.png cannot be written: File too large";
        // Here the warning names the Original folder itself, as the file there blocks making the
        // folder.
        QTest::newRow("insert into a store taken by a file")
            << false << "taken" << "/Original cannot be written: Not a directory";
    }

    void storeWritesThatFailSayWhy()
    {
        QFETCH(bool, resize);
        QFETCH(QString, fault);
        QFETCH(QString, named);
        const QString images = Documents() + QStringLiteral("/Velloran/Images");
        // When the row needs a full disk and the helper reports it cannot provide one, the row is
        // skipped with the helper's reason.
        std::optional<FullDisk> disk;
        if (fault == QLatin1String("full") && !disk.emplace(images).Unavailable().isEmpty())
            QSKIP(qPrintable(disk->Unavailable()));
        // A regular file created at the Original folder's path, after making its parent folder.
        QFile taken(images + QStringLiteral("/Original"));
        if (fault == QLatin1String("taken"))
            QVERIFY(QDir().mkpath(images) && taken.open(QIODevice::WriteOnly));
        Editor editor;
        const QString picked = Picture(QStringLiteral("good.png"));
        // The earlier image is inserted before any fault is set up, so the resize has an existing
        // copy to keep.
        if (resize)
            editor.Insert(picked, QSize(20, 15));
        // Empty for insert rows, which have no copy yet, so the last check then also shows that no
        // resized copy appeared.
        const QByteArray copy = Bytes(Resized(QStringLiteral("good1.png")));
        {
            // The size limit lives only in this block, so the fault lasts for the failing write
            // and the checks after it run without it.
            std::optional<FileSizeLimit> limit;
            if (disk)
                QVERIFY(disk->Fill());
            if (fault == QLatin1String("limit"))
                QVERIFY(limit.emplace(16).IsSet());
            editor.PutCursor(0);
            // The answer for the size dialog: the resize uses it, and so does the insert below, as
            // an invalid size queues nothing and this answer is still waiting.
            editor.sizes << QSize(30, 20);
            if (resize)
                editor.Trigger("actionResize_Image");
            else
                editor.Insert(picked, QSize());
        }
        // Exactly one warning, with the folder or file and the system's reason on its second line.
        QCOMPARE(editor.Messages(QStringLiteral("warning")),
                 QStringList{QStringLiteral("Could not store the image.\n") + images + named});
        // A resize keeps its one image and only good1.png in each folder; an insert leaves both
        // folders without any file, hidden ones included.
        QCOMPARE(editor.Images().size(), resize ? 1 : 0);
        const QStringList stored = resize ? QStringList{"good1.png"} : QStringList();
        for (const QString& folder : {Original(QString()), Resized(QString())})
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), stored);
        QCOMPARE(Bytes(Resized(QStringLiteral("good1.png"))), copy);
    }

    // Deleting an image keeps its files for Undo; they go with the document unless a project
    // refers to them.
    void imageFilesGoWithTheirDocument()
    {
        // Position 1 is just after the image inserted into the empty document, so Backspace
        // deletes it.
        Editor editor;
        editor.Insert(Picture(QStringLiteral("kept.jpg")), QSize(10, 10));
        editor.PutCursor(1);
        QTest::keyClick(editor.Edit(), Qt::Key_Backspace);
        QCOMPARE(editor.Images().size(), 0);
        // The deleted image's copy stays on disk, so Undo can bring the image back.
        QVERIFY(QFile::exists(Resized(QStringLiteral("kept1.jpg"))));
        editor.Edit()->undo();
        QCOMPARE(editor.Images().size(), 1);

        // The saved project refers to kept1.jpg; dropped.jpg is inserted afterwards and is in no
        // project.
        const QString project = Documents() + QStringLiteral("/saved.cnp");
        editor.prompts.fileNameAnswers << project;
        editor.Trigger("actionSave_As");
        editor.Insert(Picture(QStringLiteral("dropped.jpg")), QSize(10, 10));
        editor.prompts.questionAnswers << QMessageBox::No; // the changes discarded
        editor.Trigger("actionNew");
        // The unsaved change made New ask exactly once.
        QCOMPARE(editor.prompts.Of(QStringLiteral("question")).size(), 1);
        // The files of the image the project refers to remain, while those of the discarded image
        // are deleted.
        QVERIFY(QFile::exists(Resized(QStringLiteral("kept1.jpg"))));
        QVERIFY(QFile::exists(Original(QStringLiteral("kept1.jpg"))));
        QVERIFY(!QFile::exists(Resized(QStringLiteral("dropped1.jpg"))));
        QVERIFY(!QFile::exists(Original(QStringLiteral("dropped1.jpg"))));
    }

    // A project saved and loaded back unchanged, its HTML export with image copies, and loads that
    // fail without harm.
    void projectAndExports()
    {
        Editor editor;
        QTest::keyClicks(editor.Edit(), QStringLiteral("Velloran writes this line"));
        editor.Edit()->moveCursor(QTextCursor::End);
        editor.Insert(Picture(QStringLiteral("my photo.jpg")), QSize(30, 20));
        // The editor's HTML, which the project file must hold exactly and the exports are derived
        // from.
        const QString html = editor.Edit()->toHtml();

        const QString project = Documents() + QStringLiteral("/Velloran/Create New PDF Projects/first.cnp");
        // Typed without the extension, which the dialog's filter gives.
        editor.prompts.fileNameAnswers << project.chopped(4);
        editor.Trigger("actionSave");
        // The save dialog supplies the "cnp" suffix and opens in the folder where the project was
        // expected to go.
        QCOMPARE(editor.prompts.Of(QStringLiteral("saveFileName")).first().saveOptions.defaultSuffix, QStringLiteral("cnp"));
        QCOMPARE(editor.prompts.Of(QStringLiteral("saveFileName")).first().text, QFileInfo(project).absolutePath());
        QCOMPARE(QString::fromUtf8(Bytes(project)), html);
        // The title takes the project's base name without its suffix.
        QCOMPARE(editor.window.windowTitle(), kTitle + QStringLiteral(" - first"));

        const QString htmlPath = Documents() + QStringLiteral("/out/page.html");
        QDir().mkpath(QFileInfo(htmlPath).absolutePath());
        // Chopping 5 removes ".html", which the export must add again.
        editor.prompts.fileNameAnswers << htmlPath.chopped(5);
        editor.Click("buttonExportHTML");
        const QString image = Resized(QStringLiteral("my photo1.jpg"));
        QString expected = html;
        // In the page the image points into page_files beside it, its name percent-encoded, so the
        // space becomes %20.
        expected.replace(QStringLiteral("src=\"") + image, QStringLiteral("src=\"page_files/my%20photo1.jpg"));
        // The page says it is UTF-8; the project does not need to, as only this program reads it.
        expected.replace(QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />"),
                         QStringLiteral("<meta name=\"qrichtext\" content=\"1\" /><meta http-equiv=\"Content-Type\" "
                                        "content=\"text/html; charset=utf-8\" />"));
        // Plain text as Qt writes normal text: the editor's weight 10 has no CSS weight of its own.
        expected.replace(QStringLiteral("<span style=\" font-weight:80;\">Velloran writes this line</span>"),
                         QStringLiteral("Velloran writes this line"));
        QCOMPARE(QString::fromUtf8(Bytes(htmlPath)), expected);
        // The page's folder is remembered for the next HTML export.
        QCOMPARE(AppSettings::Folder(QStringLiteral("CreateNewHTMLOutputFolder")), QFileInfo(htmlPath).absolutePath());

        // A fresh editor loading the project gets the same HTML and the same title.
        Editor loaded;
        loaded.prompts.fileNameAnswers << project;
        loaded.Trigger("actionLoad");
        QCOMPARE(loaded.Edit()->toHtml(), html);
        QCOMPARE(loaded.window.windowTitle(), kTitle + QStringLiteral(" - first"));

        // A file that is no project leaves the document and its title as they were; one that
        // cannot be opened, or is a named pipe (never waited on), is named with the reason.
        const QString broken = Documents() + QStringLiteral("/broken.cnp");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("<p>\xff\xfe</p>") > 0);
        file.close();
        const QString missing = Documents() + QStringLiteral("/missing.cnp");
        const QString pipe = Documents() + QStringLiteral("/pipe.cnp");
        QVERIFY(MakeNamedPipe(pipe));
        // The three answers are taken by the three loads in this order.
        loaded.prompts.fileNameAnswers << broken << missing << pipe;
        loaded.Trigger("actionLoad");
        loaded.Trigger("actionLoad");
        loaded.Trigger("actionLoad");
        // The file that is no project gets no reason line; the missing file and the named pipe
        // each add their path and reason.
        QCOMPARE(loaded.Messages(QStringLiteral("warning")),
                 (QStringList{"Could not load file.",
                              "Could not load file.\n" + missing + " cannot be read: No such file or directory",
                              "Could not load file.\n" + pipe + " cannot be read: it is a named pipe, not a file"}));
        // After the three failed loads, the document, its title and the project file are all as
        // they were.
        QCOMPARE(loaded.Edit()->toHtml(), html);
        QCOMPARE(loaded.window.windowTitle(), kTitle + QStringLiteral(" - first"));
        QCOMPARE(QString::fromUtf8(Bytes(project)), html);
    }

    void pdfExport_data()
    {
        QTest::addColumn<int>("pageType");
        QTest::addColumn<QString>("pageSize");
        // pageType 0 gives A4 and 1 gives Letter, each with the page size as pdfinfo reports it.
        QTest::newRow("A4") << 0 << "595 x 842 pts";
        QTest::newRow("Letter") << 1 << "612 x 792 pts";
    }

    void pdfExport()
    {
        QFETCH(int, pageType);
        QFETCH(QString, pageSize);
        Editor editor;
        editor.pageType = pageType;
        QTest::keyClicks(editor.Edit(), QStringLiteral("Exported words come back"));
        editor.Edit()->moveCursor(QTextCursor::End);
        editor.Insert(Picture(QStringLiteral("figure.png")), QSize(30, 20));
        const QString path = Documents() + QStringLiteral("/pdf out/document.pdf");
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Chopping 4 removes ".pdf", which the export must add again.
        editor.prompts.fileNameAnswers << path.chopped(4);
        editor.Click("buttonExportPDF");
        QCOMPARE(editor.Messages(QStringLiteral("information")), QStringList{"File exported successfully."});
        // simplified collapses the whitespace and line ends around the extracted text.
        QCOMPARE(PDFReaders::Run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).simplified(),
                 QStringLiteral("Exported words come back"));
        QVERIFY(PDFReaders::Run(QStringLiteral("pdfinfo"), {path}).contains(pageSize));
        // The inserted image appears in the PDF exactly once.
        QCOMPARE(PDFReaders::ImageRows(path).size(), 1);
        QCOMPARE(AppSettings::Folder(QStringLiteral("CreateNewPDFOutputFolder")), QFileInfo(path).absolutePath());

        // An image that is gone makes the export fail: it says so, naming it, and the file exported
        // before stays as it was, with nothing left beside it.
        const QByteArray exported = Bytes(path);
        // The resized copy behind the document's only image is deleted, so the next export cannot
        // read it.
        QFile::remove(Resized(QStringLiteral("figure1.png")));
        editor.prompts.fileNameAnswers << path;
        editor.Click("buttonExportPDF");
        QCOMPARE(editor.Messages(QStringLiteral("warning")),
                 QStringList{QStringLiteral("Could not export file.\nthe image %1 cannot be read: No such file or directory")
                                 .arg(Resized(QStringLiteral("figure1.png")))});
        // The earlier PDF keeps its bytes and its folder holds only it, so the failed export left
        // no partial or hidden file.
        QCOMPARE(Bytes(path), exported);
        QCOMPARE(Files(QFileInfo(path).absolutePath()), QStringList{"document.pdf"});

        // A target that cannot be opened, named with the system's reason, and a cancelled page
        // dialog write nothing.
        const QString unwritable = path + QStringLiteral("/x.pdf");
        editor.prompts.fileNameAnswers << unwritable;
        editor.Click("buttonExportPDF");
        QCOMPARE(editor.prompts.Of(QStringLiteral("warning")).last().title, QStringLiteral("Export failed"));
        QCOMPARE(editor.prompts.Of(QStringLiteral("warning")).last().text,
                 unwritable + QStringLiteral(" cannot be written: Not a directory"));
        // The page dialog is rejected after the file was chosen, so nothing is written, yet that
        // file's folder is already remembered, as the last check shows.
        editor.pageAccepted = false;
        editor.prompts.fileNameAnswers << Documents() + QStringLiteral("/elsewhere/y.pdf");
        editor.Click("buttonExportPDF");
        QVERIFY(!QFile::exists(Documents() + QStringLiteral("/elsewhere/y.pdf")));
        QCOMPARE(AppSettings::Folder(QStringLiteral("CreateNewPDFOutputFolder")), Documents() + QStringLiteral("/elsewhere"));
    }

    // Right after a save, keys that change nothing leave the document unmarked, so New asks
    // nothing; typing, Backspace on text, pasting and Undo mark it.
    void onlyRealChangesMark_data()
    {
        // Keys and modifiers are held as ints so that the data table can carry them.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("marks");
        QTest::newRow("arrows") << QList<int>{Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down} << 0 << false;
        QTest::newRow("Home, End, PageDown") << QList<int>{Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown} << 0 << false;
        QTest::newRow("Shift, Ctrl, Alt alone")
            << QList<int>{Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt} << 0 << false;
        QTest::newRow("typed character") << QList<int>{Qt::Key_X} << 0 << true;
        QTest::newRow("Backspace on text") << QList<int>{Qt::Key_Backspace} << 0 << true;
        QTest::newRow("paste") << QList<int>{Qt::Key_V} << int(Qt::ControlModifier) << true;
        QTest::newRow("Undo") << QList<int>{Qt::Key_Z} << int(Qt::ControlModifier) << true;
    }

    void onlyRealChangesMark()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, modifiers);
        QFETCH(bool, marks);
        // Set before anything else, so the paste row has text to insert.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        Editor editor;
        QTest::keyClicks(editor.Edit(), QStringLiteral("saved text"));
        editor.prompts.fileNameAnswers << Documents() + QStringLiteral("/keys.cnp");
        editor.Trigger("actionSave");
        const QString saved = kTitle + QStringLiteral(" - keys");
        QCOMPARE(editor.window.windowTitle(), saved);
        // Position 5 is inside "saved text", so arrows and Backspace have text around them.
        editor.PutCursor(5);
        for (int key : keys) {
            QTest::keyClick(editor.Edit(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            // Checked after every key, so a row that marks must mark at its first key; each
            // marking row has one key, and for Undo that key takes back the saved typing.
            QCOMPARE(editor.window.windowTitle(), marks ? saved + QLatin1Char('*') : saved);
        }
        editor.prompts.questionAnswers << QMessageBox::No;
        // New asks only when the document was marked, and the title is the bare one afterwards
        // either way.
        editor.Trigger("actionNew");
        QCOMPARE(editor.prompts.Of(QStringLiteral("question")).size(), marks ? 1 : 0);
        QCOMPARE(editor.window.windowTitle(), kTitle);
    }

    // Un-bolded text is exported as Qt writes normal text, so that a browser shows the weights
    // the editor showed.
    void htmlWeightsAreTheEditors()
    {
        Editor editor;
        QTest::keyClicks(editor.Edit(), QStringLiteral("plain "));
        editor.Click("buttonBold");
        QTest::keyClicks(editor.Edit(), QStringLiteral("bold"));
        editor.Click("buttonBold");
        QTest::keyClicks(editor.Edit(), QStringLiteral(" unbolded"));
        editor.prompts.fileNameAnswers << Documents() + QStringLiteral("/weights.html");
        editor.Click("buttonExportHTML");
        // Reading the page back with QTextDocument gives the weight each fragment is shown with.
        QTextDocument browser;
        browser.setHtml(QString::fromUtf8(Bytes(Documents() + QStringLiteral("/weights.html"))));
        QStringList weights;
        // All the text was typed into one paragraph, so the fragments of the first block cover it.
        for (QTextBlock::iterator at = browser.begin().begin(); !at.atEnd(); ++at)
            weights << at.fragment().text() + QString::number(at.fragment().charFormat().font().weight());
        // Plain and unbolded text both read back at 50 though the editor held them at 10, and the
        // bold word at 75.
        QCOMPARE(weights, (QStringList{"plain 50", "bold75", " unbolded50"}));
    }

    // Courier chosen in text read from a loaded project stays Courier in the project and in PDF
    // exports, live and loaded again.
    void courierSurvivesAProject()
    {
        const QString project = Documents() + QStringLiteral("/fonts.cnp");
        Editor editor;
        QTest::keyClicks(editor.Edit(), QStringLiteral("Roman"));
        // Two answers, for the Save As and for the Load that follows it, both the same project.
        editor.prompts.fileNameAnswers << project << project;
        editor.Trigger("actionSave_As");
        // Loading again means the Courier text below is typed into a document read from the
        // project.
        editor.Trigger("actionLoad");
        editor.Edit()->moveCursor(QTextCursor::End);
        QTest::keyClick(editor.Find<QComboBox>("comboFont"), Qt::Key_Up); // "Courier"
        QTest::keyClicks(editor.Edit(), QStringLiteral(" typewriter"));
        // Answers for the second Save As and for the PDF export.
        editor.prompts.fileNameAnswers << project << Documents() + QStringLiteral("/live.pdf");
        editor.Trigger("actionSave_As");
        editor.Click("buttonExportPDF");
        QVERIFY(QString::fromUtf8(Bytes(project)).contains(QStringLiteral("font-family:'Courier';")));
        Editor again;
        again.prompts.fileNameAnswers << project << Documents() + QStringLiteral("/again.pdf");
        again.Trigger("actionLoad");
        again.Click("buttonExportPDF");
        // Both PDFs use exactly Courier and Times-Roman; the names are sorted so that their order
        // in the font list does not matter.
        for (const char* pdf : {"/live.pdf", "/again.pdf"}) {
            QStringList fonts;
            for (const QStringList& row : PDFReaders::FontRows(Documents() + QLatin1String(pdf)))
                fonts << row.value(0);
            fonts.sort();
            QCOMPARE(fonts, (QStringList{"Courier", "Times-Roman"}));
        }
    }

    // An HTML page shows copies of its images beside it, which outlive the document's store; a
    // copy never overwrites another image of that file name, from elsewhere or already there.
    void htmlExportKeepsItsImages()
    {
        const QString site = Documents() + QStringLiteral("/site");
        const QString folder = site + QStringLiteral("/page_files");
        const QString html = site + QStringLiteral("/page.html");
        QDir(site).removeRecursively();
        QTemporaryDir elsewhere;
        // A picture from elsewhere with the name the store gives the inserted copy, shown1.png.
        const QString other = MakePicture(elsewhere.path() + QStringLiteral("/shown1.png"), 9, 7);
        // A file already in page_files under that same name, which the export must leave byte for
        // byte.
        const QString earlier = MakePicture(folder + QStringLiteral("/shown1.png"), 5, 4);
        const QByteArray kept = Bytes(earlier);
        Editor editor;
        editor.Insert(Picture(QStringLiteral("shown.png")), QSize(20, 15));
        editor.Edit()->moveCursor(QTextCursor::End);
        // Two more images, one by file URL and one by plain path, each shown at its own pixel
        // size.
        editor.Edit()->textCursor().insertHtml(
            QStringLiteral("<img src=\"%1\" width=\"9\" height=\"7\" /><img src=\"%2\" width=\"5\" height=\"4\" />")
                .arg(QUrl::fromLocalFile(other).toString(), earlier));
        editor.prompts.fileNameAnswers << html;
        editor.Click("buttonExportHTML");
        editor.prompts.questionAnswers << QMessageBox::No;
        // Discarding the document deletes the store's copy, yet the page's copies below are still
        // there.
        editor.Trigger("actionNew");
        QVERIFY(!QFile::exists(Resized(QStringLiteral("shown1.png"))));
        QCOMPARE(Bytes(earlier), kept);

        QTextDocument page;
        page.setHtml(QString::fromUtf8(Bytes(html)));
        QSet<QString> files;
        // Each image name is resolved against the page's own location, so a relative name is found
        // in page_files.
        for (const QTextFragment& fragment : DocumentImages::Fragments(page)) {
            const QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QString file = QUrl::fromLocalFile(html).resolved(QUrl(image.name())).toLocalFile();
            QCOMPARE(QFileInfo(file).absolutePath(), folder);
            QCOMPARE(QImage(file).size(), QSize(int(image.width()), int(image.height())));
            files.insert(file);
        }
        // Three distinct files in page_files, each of the size its image is shown at.
        QCOMPARE(files.size(), 3);
    }

    // A page whose images cannot be written is not written either, nor is their folder; a PDF
    // that finds no room is named with the system's reason.
    void exportFailsCleanly_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("named"); // in the reason
        QTest::newRow("folder name taken by a file") << "taken" << "page_files";
        QTest::newRow("image file gone") << "gone" << "shown1.png"; // named before anything is written
        QTest::newRow("no room for the image's copy") << "full" << "page_files";
        QTest::newRow("page name taken by a named pipe")
            << "pipe" << "page.html cannot be written: it is a named pipe, not a file";
        // This row sets the same size limit as the "full" row, as both names start with "full".
        QTest::newRow("no room for the PDF") << "full pdf" << "page.pdf cannot be written: File too large";
    }

    void exportFailsCleanly()
    {
        QFETCH(QString, fault);
        QFETCH(QString, named);
        const QString site = Documents() + QStringLiteral("/site");
        QDir(site).removeRecursively();
        QDir().mkpath(site);
        Editor editor;
        editor.Insert(Picture(QStringLiteral("shown.png")), QSize(20, 15));
        // Only the "taken" row opens it, which makes a regular file where the page's folder would
        // go.
        QFile blocker(site + QStringLiteral("/page_files"));
        if (fault == QLatin1String("taken"))
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        if (fault == QLatin1String("gone"))
            QVERIFY(QFile::remove(Resized(QStringLiteral("shown1.png"))));
        if (fault == QLatin1String("pipe"))
            QVERIFY(MakeNamedPipe(site + QStringLiteral("/page.html")));
        const bool pdf = fault == QLatin1String("full pdf");
        // The PDF row exports page.pdf, every other row page.html.
        editor.prompts.fileNameAnswers << site + (pdf ? QStringLiteral("/page.pdf") : QStringLiteral("/page.html"));
        {
            // The limit holds only for the export inside this block.
            std::optional<FileSizeLimit> full;
            if (fault.startsWith(QLatin1String("full"))) {
                full.emplace(16);
                QVERIFY(full->IsSet());
            }
            editor.Click(pdf ? "buttonExportPDF" : "buttonExportHTML");
        }
        const QStringList warnings = editor.Messages(QStringLiteral("warning"));
        // Exactly one warning, naming what failed.
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].startsWith(QStringLiteral("Could not export file.\n")) && warnings[0].contains(named),
                 qPrintable(warnings[0]));
        // Hidden and System list dot files and special files such as pipes, so the site may hold
        // only the blocking file or pipe the row made, and nothing of the export.
        QCOMPARE(QDir(site).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
                 fault == QLatin1String("taken")  ? QStringList{"page_files"}
                 : fault == QLatin1String("pipe") ? QStringList{"page.html"}
                                                  : QStringList());
    }

    // An export that fails over an earlier one leaves its page and images as they were, byte for
    // byte, with nothing beside them; once it can succeed, it replaces them and leaves nothing.
    void failedHtmlExportKeepsTheEarlierOne()
    {
        const QString site = Documents() + QStringLiteral("/site");
        const QString folder = site + QStringLiteral("/page_files");
        const QString html = site + QStringLiteral("/page.html");
        QDir(site).removeRecursively();
        QVERIFY(QDir().mkpath(site));
        QTemporaryDir before, after;
        // Builds a fresh editor, inserts each image at the end in the given order, exports to the
        // page and returns the warnings raised.
        const auto exportPage = [&html](const QStringList& images) {
            Editor editor;
            for (const QString& image : images) {
                editor.Edit()->moveCursor(QTextCursor::End); // copied in this order
                editor.Edit()->textCursor().insertHtml(
                    QStringLiteral("<img src=\"%1\" width=\"5\" height=\"4\" />").arg(image.toHtmlEscaped()));
            }
            editor.prompts.fileNameAnswers << html;
            editor.Click("buttonExportHTML");
            return editor.Messages(QStringLiteral("warning"));
        };
        const auto entries = [](const QString& dir) {
            return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        };
        // The page and both images of the first export, read as bytes.
        const auto exported = [&] {
            return QList<QByteArray>{Bytes(html), Bytes(folder + QStringLiteral("/a.png")),
                                     Bytes(folder + QStringLiteral("/b.png"))};
        };
        QCOMPARE(exportPage({MakePicture(before.filePath(QStringLiteral("a.png")), 5, 4),
                             MakePicture(before.filePath(QStringLiteral("b.png")), 6, 4)}),
                 QStringList());
        const QList<QByteArray> earlier = exported();
        // A folder at c.png blocks the copy of the second export's last image.
        QVERIFY(QDir().mkdir(folder + QStringLiteral("/c.png"))); // where the last image goes

        // a.png gets new content at 9 x 7, and n.png is new; both come before c.png, which fails.
        const QStringList images = {MakePicture(after.filePath(QStringLiteral("a.png")), 9, 7),
                                    MakePicture(after.filePath(QStringLiteral("n.png")), 3, 3),
                                    MakePicture(after.filePath(QStringLiteral("c.png")), 4, 4)};
        const QStringList warnings = exportPage(images);
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings[0].startsWith(QStringLiteral("Could not export file.\n")) &&
                warnings[0].contains(QStringLiteral("c.png")));
        // The earlier page and images keep their bytes, no n.png appears, and no hidden file is
        // left.
        QCOMPARE(exported(), earlier);
        QCOMPARE(entries(site), (QStringList{"page.html", "page_files"}));
        QCOMPARE(entries(folder), (QStringList{"a.png", "b.png", "c.png"}));

        // With the blocker gone, the same export succeeds: a.png takes its new bytes, b.png, no
        // longer on the page, stays, and n.png and c.png are added.
        QVERIFY(QDir().rmdir(folder + QStringLiteral("/c.png")));
        QCOMPARE(exportPage(images), QStringList());
        QCOMPARE(Bytes(folder + QStringLiteral("/a.png")), Bytes(images[0]));
        QCOMPARE(entries(folder), (QStringList{"a.png", "b.png", "c.png", "n.png"}));
    }

    // A second export over a first replaces its page and both images while each of their names
    // holds the old file or the new one: a name is only ever a rename's destination, the files
    // replaced being kept aside under second names, or as copies where links are refused. One
    // that fails at any step leaves the first byte for byte, with no hidden file left.
    void exportOverAnotherNeverLeavesANameEmpty_data()
    {
        QTest::addColumn<bool>("linksRefused");
        // Empty when no rename is refused.
        QTest::addColumn<QString>("refusedRename"); // the name whose rename the system refuses
        QTest::addColumn<int>("sizeLimit");         // bytes a file may take during the second export
        // Both cases are expected to succeed; only a refused rename or a size limit makes the
        // export fail.
        QTest::newRow("replaced") << false << "" << 0;
        QTest::newRow("replaced, links refused") << true << "" << 0;
        QTest::newRow("page refused") << false << "page.html" << 0;
        QTest::newRow("page refused, links refused") << true << "page.html" << 0;
        QTest::newRow("second image refused") << false << "b.png" << 0;
        // The limit is below the earlier a.png's size, as the check after the first export
        // confirms, so with links refused no copy of it can be made aside.
        QTest::newRow("links refused, no room for a copy") << true << "" << 4096;
    }

    void exportOverAnotherNeverLeavesANameEmpty()
    {
        QFETCH(bool, linksRefused);
        QFETCH(QString, refusedRename);
        QFETCH(int, sizeLimit);
        // The page goes into site; first and second hold the images of the two exports.
        QTemporaryDir site, first, second;
        const QString html = site.filePath(QStringLiteral("page.html"));
        const QStringList names = {html, site.filePath(QStringLiteral("page_files/a.png")),
                                   site.filePath(QStringLiteral("page_files/b.png"))};
        // Calls the page writer directly on a plain document, with the images shown at side x
        // side, and returns whether it wrote; the error text is not checked.
        const auto exportPage = [&html](const QStringList& images, int side) {
            QTextDocument document;
            QTextCursor cursor(&document);
            for (const QString& image : images)
                cursor.insertHtml(QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%2\" />")
                                      .arg(image.toHtmlEscaped())
                                      .arg(side));
            QString error;
            return HtmlExport::WritePageWithImages(html, document, error);
        };
        const auto exported = [&names] {
            QList<QByteArray> files;
            for (const QString& name : names)
                files << Bytes(name);
            return files;
        };
        const auto entries = [](const QString& dir) {
            return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        };
        // Noise, which no compression makes smaller than the limit.
        QImage noise(64, 64, QImage::Format_RGB32);
        // A fixed seed gives the same noise on every run; the OR sets the alpha to opaque.
        QRandomGenerator random(61);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate() | 0xff000000u);
        QVERIFY(noise.save(first.filePath(QStringLiteral("a.png"))));
        QVERIFY(exportPage({first.filePath(QStringLiteral("a.png")),
                            MakePicture(first.filePath(QStringLiteral("b.png")), 6, 4)},
                           5));
        const QList<QByteArray> earlier = exported();
        // For rows without a limit this only needs the first image to be non-empty.
        QVERIFY(earlier[1].size() > sizeLimit);

        QStringList wrongSteps;
        QStringList missing;
        // Called for each name step of the export. The name a step brings into use, a link's
        // destination or a rename's source, must start with a dot; any of the three names missing
        // at that moment is recorded; the return value allows or refuses the step.
        StagedOutput::SetNameStepWatcher([&](StagedOutput::NameStep step, const QString& from, const QString& to) {
            const bool link = step == StagedOutput::NameStep::Link;
            if (!QFileInfo(link ? to : from).fileName().startsWith(QLatin1Char('.')))
                wrongSteps << from + QStringLiteral(" -> ") + to;
            for (const QString& name : names)
                if (!QFile::exists(name))
                    missing << name;
            // Links are allowed unless the row refuses them; a rename is refused when its
            // destination is the row's refused name.
            return link ? !linksRefused : QFileInfo(to).fileName() != refusedRename;
        });
        // Clears the watcher when the scope ends, also when a failed check returns early, so no
        // later test inherits it.
        const auto unwatch = qScopeGuard([] { StagedOutput::SetNameStepWatcher({}); });
        const QStringList images = {MakePicture(second.filePath(QStringLiteral("a.png")), 9, 7),
                                    MakePicture(second.filePath(QStringLiteral("b.png")), 3, 3)};
        bool written = false;
        {
            // The size limit holds only during the second export.
            std::optional<FileSizeLimit> full;
            if (sizeLimit > 0) {
                full.emplace(sizeLimit);
                QVERIFY(full->IsSet());
            }
            written = exportPage(images, 9);
        }
        // Refused links alone do not fail the export, as the files replaced are then kept aside as
        // copies.
        const bool fails = !refusedRename.isEmpty() || sizeLimit > 0;
        QCOMPARE(written, !fails);
        QCOMPARE(wrongSteps, QStringList());
        QCOMPARE(missing, QStringList());
        if (fails) {
            // A failed export leaves all three names with their first bytes; a successful one
            // gives the new page and both new images.
            QCOMPARE(exported(), earlier);
        } else {
            QVERIFY(Bytes(html) != earlier[0]);
            QCOMPARE(Bytes(names[1]), Bytes(images[0]));
            QCOMPARE(Bytes(names[2]), Bytes(images[1]));
        }
        // No hidden file is left in either folder, whichever way the export ended.
        QCOMPARE(entries(site.path()), (QStringList{"page.html", "page_files"}));
        QCOMPARE(entries(site.filePath(QStringLiteral("page_files"))), (QStringList{"a.png", "b.png"}));
    }

    void closingWithUnsavedChanges_data()
    {
        QTest::addColumn<int>("answer");
        // The answers and outcomes of the close question: Yes saves, No discards, Cancel keeps the
        // window open.
        QTest::addColumn<QString>("projectName"); // empty: Save As cancelled; "?": unwritable
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("imageKept");
        // Saving keeps the image files, because the saved project refers to them; No closes and
        // deletes them.
        QTest::newRow("Yes, saved") << int(QMessageBox::Yes) << "closed.cnp" << true << true;
        QTest::newRow("Yes, Save As cancelled") << int(QMessageBox::Yes) << "" << false << true;
        QTest::newRow("Yes, save failed") << int(QMessageBox::Yes) << "?" << false << true;
        QTest::newRow("No") << int(QMessageBox::No) << "" << true << false;
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "" << false << true;
    }

    void closingWithUnsavedChanges()
    {
        QFETCH(int, answer);
        QFETCH(QString, projectName);
        QFETCH(bool, closes);
        QFETCH(bool, imageKept);
        Editor editor;
        editor.Insert(Picture(QStringLiteral("closing.jpg")), QSize(10, 10));
        QTest::keyClicks(editor.Edit(), QStringLiteral("text"));
        editor.prompts.questionAnswers << QMessageBox::StandardButton(answer);
        // A path in folders that do not exist, so the save fails and the window stays open.
        if (projectName == QLatin1String("?"))
            editor.prompts.fileNameAnswers << Documents() + QStringLiteral("/missing/folder/p.cnp");
        else if (!projectName.isEmpty())
            editor.prompts.fileNameAnswers << Documents() + QLatin1Char('/') + projectName;

        // close returns whether the window accepted the close.
        QCOMPARE(editor.window.close(), closes);
        const ScriptedPrompts::Record question = editor.prompts.Of(QStringLiteral("question")).first();
        QCOMPARE(question.text, QStringLiteral("You have unsaved changes. Do you want to save your settings?"));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // The question has no default button, so no answer is taken without a choice.
        QCOMPARE(question.defaultButton, QMessageBox::NoButton);
        // A closed window is reset to the bare title and an empty document; one that stayed keeps
        // its marked title and its image.
        QCOMPARE(editor.window.windowTitle(), closes ? kTitle : kTitle + QLatin1Char('*'));
        QCOMPARE(editor.Images().size(), closes ? 0 : 1);
        QCOMPARE(QFile::exists(Resized(QStringLiteral("closing1.jpg"))), imageKept);
        QCOMPARE(QFile::exists(Original(QStringLiteral("closing1.jpg"))), imageKept);
    }

    // A project names files outside the store, through "..", and through a link in the store:
    // loading, resizing, deleting and discarding leave all of them as they were. Copies of the
    // store are rebuilt only when their size is wrong.
    void projectCannotTouchFilesOutsideTheStore()
    {
        QTemporaryDir outside;
        const QString victim = MakePicture(outside.path() + QStringLiteral("/victim.jpg"), 20, 20);
        const QString linked = MakePicture(outside.path() + QStringLiteral("/linked.jpg"), 20, 20);
        const QByteArray victimBytes = Bytes(victim);
        const QByteArray linkedBytes = Bytes(linked);
        // Store files made before the editor runs: originals for link, right1 and gone1, and for
        // right1 also a resized copy of the right size, 10 x 10.
        MakePicture(Original(QStringLiteral("link.jpg")), 20, 20);
        MakePicture(Original(QStringLiteral("right1.jpg")), 20, 20);
        MakePicture(Resized(QStringLiteral("right1.jpg")), 10, 10);
        MakePicture(Original(QStringLiteral("gone1.jpg")), 20, 20);
        // The store's resized link.jpg is a symbolic link to a picture outside the store.
        QVERIFY(QFile::link(linked, Resized(QStringLiteral("link.jpg"))));
        const ino_t rightInode = Inode(Resized(QStringLiteral("right1.jpg")));
        const QByteArray rightBytes = Bytes(Resized(QStringLiteral("right1.jpg")));

        // Five sources: the outside picture by its path; the same picture reached with "..", as
        // four steps up from the Resized folder lead back to the documents folder; the link;
        // right1, already in place; and gone1, which has no resized copy.
        const QStringList sources = {victim, Resized(QStringLiteral("../../../../") + QDir(Documents()).relativeFilePath(victim)),
                                     Resized(QStringLiteral("link.jpg")), Resized(QStringLiteral("right1.jpg")),
                                     Resized(QStringLiteral("gone1.jpg"))};
        QString html = QStringLiteral("<html><body>");
        for (const QString& source : sources)
            html += QStringLiteral("<p><img src=\"%1\" width=\"10\" height=\"10\" /></p>").arg(source.toHtmlEscaped());
        html += QStringLiteral("</body></html>");
        const QString project = Documents() + QStringLiteral("/crafted.cnp");
        QFile file(project);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(html.toUtf8()) > 0);
        file.close();

        Editor editor;
        editor.prompts.fileNameAnswers << project;
        editor.Trigger("actionLoad");
        // All five images load.
        QCOMPARE(editor.Images().size(), 5);
        // gone1 had only its original, so its copy is made at the shown 10 x 10.
        QCOMPARE(QImage(Resized(QStringLiteral("gone1.jpg"))).size(), QSize(10, 10)); // rebuilt
        // right1's copy already has the shown size, so it keeps its inode and bytes.
        QCOMPARE(Inode(Resized(QStringLiteral("right1.jpg"))), rightInode);           // not saved again
        QCOMPARE(Bytes(Resized(QStringLiteral("right1.jpg"))), rightBytes);

        // Resizing an outside image makes a stored copy of it instead.
        editor.PutCursor(0);
        // Block 0 holds the outside picture named directly; the resize gives it a stored copy,
        // victim1.jpg.
        editor.sizes << QSize(5, 5);
        editor.Trigger("actionResize_Image");
        QCOMPARE(editor.Images().first().name(), Resized(QStringLiteral("victim1.jpg")));
        // Then block 2, the link, and block 1, the path with "..", are resized too.
        for (int block = 2; block >= 1; --block) {
            editor.PutCursor(editor.Edit()->document()->findBlockByNumber(block).position());
            editor.sizes << QSize(6, 6);
            editor.Trigger("actionResize_Image");
        }
        // Every image deleted, then the document discarded.
        editor.Edit()->selectAll();
        editor.Edit()->textCursor().removeSelectedText();
        QCOMPARE(editor.Images().size(), 0);
        editor.prompts.questionAnswers << QMessageBox::No;
        editor.Trigger("actionNew");
        QCOMPARE(Bytes(victim), victimBytes);
        QCOMPARE(Bytes(linked), linkedBytes);
        QVERIFY(QFileInfo(Resized(QStringLiteral("link.jpg"))).isSymLink());
        QVERIFY(QFile::exists(Resized(QStringLiteral("right1.jpg")))); // made before this run
    }
};

VELLORAN_APP_TEST_MAIN(CreateNewPDFWindowTest)
#include "CreateNewPDFWindowTest.moc"
