// The font catalog of the system font folders and the text extent measured through it.

#include "app/FontCatalog.h"
#include "app/SharedHelpers.h"
#include "app/support/AppTestMain.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

// A DejaVu Sans file at a system path, copied into temporary folders under other names so that
// each catalog entry's display name comes from the copy's file name.
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

bool Copy(const QString& from, const QString& to)
{
    // The target may lie in a subfolder that does not exist yet, such as "deep/er/times.ttf", and
    // the copy would fail without it.
    QDir().mkpath(QFileInfo(to).path());
    return QFile::copy(from, to);
}

} // namespace

class FontCatalogTest : public QObject {
    Q_OBJECT

private slots:
    void displayNamesFollowTheFileNames()
    {
        // Each file name paired with the display name expected for it; an empty name means the
        // file gets none.
        const struct {
            const char* file;
            const char* name;
        } cases[] = {{"arialbd.ttf", "Arialbd"}, {"DejaVuSans.ttf", "DejaVuSans"}, {"a.ttf.ttf", "A"},
                     {"ARIALBD.TTF", ""},        {"Mixed.TTF.ttf", ""},            {"éclair.ttf", "Éclair"}};
        for (const auto& test : cases)
            QCOMPARE(FontCatalog::DisplayNameForFile(QString::fromUtf8(test.file)), QString::fromUtf8(test.name));
    }

    // The first folder holds two fonts, one in a nested subfolder, an upper-case ARIALBD.TTF and a
    // text file. The second holds another arial.ttf, a link, a named pipe and a link to that pipe.
    void foldersAreScannedWithTheirSubfolders()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        QVERIFY(Copy(kDejaVuSans, first.filePath("arial.ttf")));
        QVERIFY(Copy(kDejaVuSans, first.filePath("ARIALBD.TTF")));
        QVERIFY(Copy(kLiberationSans, first.filePath("deep/er/times.ttf")));
        QVERIFY(Copy(kLiberationSans, second.filePath("arial.ttf")));
        QFile notes(first.filePath("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        // A link to a font is one; a named pipe is none, nor is a link to it.
        QVERIFY(QFile::link(first.filePath("deep/er/times.ttf"), second.filePath("link.ttf")));
        // The pipe is made with permissions 0600, and a result of 0 means the mkfifo call
        // succeeded.
        QCOMPARE(::mkfifo(QFile::encodeName(second.filePath("pipe.ttf")).constData(), 0600), 0);
        QVERIFY(QFile::link(second.filePath("pipe.ttf"), second.filePath("piped.ttf")));

        const FontCatalog catalog({first.path(), second.path()});
        // Arial is listed once, though both folders hold it. Neither ARIALBD.TTF nor notes.txt
        // appears, and neither pipe.ttf nor piped.ttf appears.
        QCOMPARE(catalog.DisplayNames(),
                 QStringList({QStringLiteral("Arial"), QStringLiteral("Link"), QStringLiteral("Times")}));
        QCOMPARE(catalog.PathOf(QStringLiteral("Times")), first.filePath("deep/er/times.ttf"));
        // The first folder wins.
        QCOMPARE(catalog.PathOf(QStringLiteral("Arial")), first.filePath("arial.ttf"));
        // Upper-case ARIALBD.TTF got an empty display name in the first test, so the catalog has
        // no entry for it.
        QVERIFY(catalog.PathOf(QStringLiteral("ARIALBD")).isEmpty());
        QVERIFY(catalog.PathOf(QStringLiteral("Notes")).isEmpty());
    }

    void textIsMeasuredInTheCatalogsFont()
    {
        QTemporaryDir folder;
        QVERIFY(Copy(kDejaVuSans, folder.filePath("dejavu.ttf")));
        const FontCatalog catalog({folder.path()});
        // "Dejavu" is the display name of the copy dejavu.ttf, not of the font's own family.
        const QSize small = MeasureTextInTrueTypeFont(catalog, QStringLiteral("Hello"), QStringLiteral("Dejavu"), 10);
        const QSize large = MeasureTextInTrueTypeFont(catalog, QStringLiteral("Hello"), QStringLiteral("Dejavu"), 100);
        QVERIFY(small.width() > 0 && small.height() > 0);
        // Whole points, truncated: ten times the size is ten times the extent, give or take the cut.
        QVERIFY(qAbs(large.width() - 10 * small.width()) < 10);
        QVERIFY(qAbs(large.height() - 10 * small.height()) < 10);
        // Empty text measures 0 × 0, even in a font that loads.
        QCOMPARE(MeasureTextInTrueTypeFont(catalog, QString(), QStringLiteral("Dejavu"), 10), QSize(0, 0));
        // The same through the system folders' catalog, where Debian's DejaVu Sans lies.
        QCOMPARE(MeasureTextInTrueTypeFont(QStringLiteral("Hello"), QStringLiteral("DejaVuSans"), 100), large);
    }

    void fontsThatCannotBeFoundOrLoadedMeasureNothing()
    {
        QTemporaryDir folder;
        QFile broken(folder.filePath("broken.ttf"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a font");
        broken.close();
        QVERIFY(Copy(kDejaVuSans, folder.filePath("sub/inner.ttf")));
        const FontCatalog catalog({folder.path()});

        // The broken file is found by name, so the failure is in loading it, and that gives a
        // warning naming its path.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot load the font .*broken\\.ttf")));
        QCOMPARE(MeasureTextInTrueTypeFont(catalog, QStringLiteral("Hello"), QStringLiteral("Broken"), 12),
                 QSize(0, 0));
        // A name is looked up, never joined to a folder: a path in it finds nothing.
        for (const char* name : {"Missing", "sub/inner", "../sub/inner", "Inner.ttf"}) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no TrueType font named")));
            QCOMPARE(MeasureTextInTrueTypeFont(catalog, QStringLiteral("Hello"), QString::fromUtf8(name), 12),
                     QSize(0, 0));
        }
        // A font in a subfolder is found by its bare display name, "Inner", which the path forms
        // in the loop above did not find.
        QVERIFY(MeasureTextInTrueTypeFont(catalog, QStringLiteral("Hello"), QStringLiteral("Inner"), 12).width() > 0);
    }
};

VELLORAN_APP_TEST_MAIN(FontCatalogTest)
#include "FontCatalogTest.moc"
