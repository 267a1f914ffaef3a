#include "app/create/HtmlExport.h"

#include "app/ImageFiles.h"
#include "app/create/DocumentImages.h"
#include "app/tools/FailedFile.h"
#include "app/tools/FileIdentity.h"
#include "app/tools/StagedOutput.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("HtmlExport", text);
}

// One image file of the page, however many names it goes by: where it is read from, how it goes
// into the folder and the name of its copy there.
struct Copy {
    QString source;
    QByteArray png; // the pixels that the editors show, where they go in so; else the file's own bytes
    QString target;
    std::unique_ptr<StagedOutput> staged;
};

// The images' folder that an export made, removed when the export ends without completing, also
// when memory runs out on the way; a completed export clears the path.
struct MadeFolder {
    QString path;
    ~MadeFolder()
    {
        if (!path.isEmpty())
            QDir().rmdir(path);
    }
};

// How an image goes into the page, as in the PDF export: its own bytes where every browser
// decodes them (a PNG that the editors show, a JPEG that every reader decodes), otherwise the
// pixels that the editors show, as PNG. False with the reason when the editors cannot show it.
bool Place(Copy& copy, QString& reason)
{
    QFile file;
    ImageFiles::Header header;
    if (!ImageFiles::Open(file, copy.source, reason) || !ImageFiles::Check(file, copy.source, header, reason))
        return false;
    if (ImageFiles::IsPortableJpeg(file, header))
        return true;
    const QImage pixels = ImageFiles::Read(file, copy.source, reason);
    if (pixels.isNull())
        return false;
    if (header.format == ImageFiles::Format::Jpeg) {
        QBuffer buffer(&copy.png);
        buffer.open(QIODevice::WriteOnly);
        // Into memory, which is all that can fail.
        if (!pixels.save(&buffer, "PNG"))
            throw std::bad_alloc();
    }
    return true;
}

// A file name in the folder for a copy of `source` (with the extension given, or its own): its
// own, or with "_2", "_3" ... before the extension when another image of the page has that name
// already, or when the file of that name is one of the page's images (a page exported before and
// pasted back), which must stay.
QString FreeCopyName(const QString& folder, const QString& source, const QString& wantedExtension,
                     const QSet<QString>& taken, const QStringList& sources)
{
    const QString fileName = QFileInfo(source).fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString baseName = dot <= 0 ? fileName : fileName.left(dot);
    const QString extension = !wantedExtension.isEmpty() ? wantedExtension : dot <= 0 ? QString() : fileName.mid(dot);
    QString name = baseName + extension;
    for (int n = 2; taken.contains(name) || !FindSameFile(folder + QLatin1Char('/') + name, sources).isEmpty(); ++n)
        name = baseName + QLatin1Char('_') + QString::number(n) + extension;
    return name;
}

} // namespace

namespace HtmlExport {

QString ImagesFolderOf(const QString& htmlPath)
{
    const QFileInfo page(htmlPath);
    return page.path() + QLatin1Char('/') + page.completeBaseName() + QStringLiteral("_files");
}

bool WritePageWithImages(const QString& htmlPath, QTextDocument& document, QString& error)
{
    const QString folder = ImagesFolderOf(htmlPath);
    const QString folderUrl = QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(folder).fileName()));

    // Which image goes where, and how, before anything is written: an image that the editors do
    // not show fails the export. A name that is no local file (a web address, a "data:" URL) is
    // left as it is: the editor never deletes what it names.
    const QList<QTextFragment> fragments = DocumentImages::Fragments(document);
    QStringList sources;
    for (const QTextFragment& fragment : fragments)
        sources.append(DocumentImages::FilePath(fragment.charFormat().toImageFormat().name()));
    // Declared before the copies, so that it goes after them: the folder is removed once empty.
    MadeFolder madeFolder;
    std::vector<Copy> copies;
    QHash<QString, size_t> copyOfName;
    QHash<QString, size_t> copyOfFile;
    for (int at = 0; at < fragments.size(); ++at) {
        const QString name = fragments[at].charFormat().toImageFormat().name();
        if (copyOfName.contains(name) || !DocumentImages::IsLocalFile(QUrl(name)))
            continue;
        // One file, however many names it goes by, is read once and copied once.
        const QString file = FileKey(sources[at]);
        const auto known = copyOfFile.constFind(file);
        if (known != copyOfFile.constEnd()) {
            copyOfName.insert(name, *known);
            continue;
        }
        Copy copy;
        copy.source = sources[at];
        if (!Place(copy, error))
            return false;
        copyOfName.insert(name, copies.size());
        if (!file.isEmpty())
            copyOfFile.insert(file, copies.size());
        copies.push_back(std::move(copy));
    }

    if (!copies.empty() && !QFileInfo(folder).isDir()) {
        std::error_code failure;
        std::filesystem::create_directory(std::filesystem::path(QFile::encodeName(folder).toStdString()), failure);
        if (failure) {
            error = WriteFailureReason(folder, QString::fromLocal8Bit(failure.message().c_str()));
            return false;
        }
        madeFolder.path = folder;
    }
    // Undoes what this export did, when it cannot be completed: the copies put in place go, and
    // the files they replaced come back.
    auto fail = [&](const QString& reason) {
        for (Copy& copy : copies)
            copy.staged.reset();
        error = reason;
        return false;
    };

    QSet<QString> taken;
    for (Copy& copy : copies) {
        const bool decoded = !copy.png.isEmpty();
        const QString copyName =
            FreeCopyName(folder, copy.source, decoded ? QStringLiteral(".png") : QString(), taken, sources);
        taken.insert(copyName);
        copy.target = folder + QLatin1Char('/') + copyName;
        copy.staged = std::make_unique<StagedOutput>(copy.target);
        if (!(decoded ? copy.staged->CreateWith(copy.png) : copy.staged->CreateAsCopyOf(copy.source)))
            return fail(tr("the image %1 cannot be copied to %2: %3")
                            .arg(QDir::toNativeSeparators(copy.source), QDir::toNativeSeparators(folder),
                                 copy.staged->ErrorString()));
        copy.png.clear();
    }

    // The page names the copies. The places are taken from the fragments found before any
    // change: a changed format may merge fragments, which leaves later ones pointing elsewhere.
    struct Change {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Change> changes;
    for (const QTextFragment& fragment : fragments) {
        QTextImageFormat format = fragment.charFormat().toImageFormat();
        const auto copy = copyOfName.constFind(format.name());
        if (copy == copyOfName.constEnd())
            continue;
        format.setName(folderUrl + QLatin1Char('/') +
                       QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(copies[*copy].target).fileName())));
        changes.append({fragment.position(), fragment.length(), format});
    }
    QTextCursor cursor(&document);
    for (const Change& change : changes) {
        cursor.setPosition(change.position);
        cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
    // The page says it is UTF-8: a browser, or a web server that names no charset, would read
    // it in its own default encoding otherwise.
    StagedOutput page(htmlPath);
    if (!page.CreateWith(document.toHtml(QByteArrayLiteral("utf-8")).toUtf8()))
        return fail(WriteFailureReason(htmlPath, page.ErrorString()));

    // An earlier export's images stay until the page and every copy are in place.
    for (Copy& copy : copies)
        if (!copy.staged->CommitProvisionally())
            return fail(WriteFailureReason(copy.target, copy.staged->ErrorString()));
    if (!page.Commit())
        return fail(WriteFailureReason(htmlPath, page.ErrorString()));
    for (Copy& copy : copies)
        copy.staged->Confirm();
    madeFolder.path.clear();
    return true;
}

} // namespace HtmlExport
