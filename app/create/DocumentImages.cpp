/*
 * Finds the image characters of a Qt rich-text document and turns each image's name into the local
 * file path the editors read. Fragments walks every block's fragments and keeps those whose
 * character format is an image object. FilePaths maps each of those fragments to one path per
 * character, because identical images side by side share a single fragment.
 */
#include "app/create/DocumentImages.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace DocumentImages {

bool IsImage(const QTextCharFormat& format)
{
    return format.type() == QTextFormat::CharFormat &&
           format.intProperty(QTextFormat::ObjectType) == QTextFormat::ImageObject;
}

bool IsLocalFile(const QUrl& url)
{
    // A name without a scheme, such as "pics/a.png", counts as a local path.
    return url.isLocalFile() || url.scheme().isEmpty();
}

QString FilePath(const QUrl& url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    if (!url.scheme().isEmpty())
        return url.toString();
    // A path: what URL syntax parted from it belongs to the file's name.
    QString path = url.path(QUrl::FullyDecoded);
    // For example, "a#b.png" parses as path "a" and fragment "b.png", and these lines rejoin it as
    // "a#b.png".
    if (url.hasQuery())
        path += QLatin1Char('?') + url.query(QUrl::FullyDecoded);
    if (url.hasFragment())
        path += QLatin1Char('#') + url.fragment(QUrl::FullyDecoded);
    return path;
}

QString FilePath(const QString& name)
{
    return FilePath(QUrl(name));
}

QList<QTextFragment> Fragments(const QTextDocument& document)
{
    QList<QTextFragment> fragments;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next())
        for (QTextBlock::iterator at = block.begin(); !at.atEnd(); ++at)
            if (at.fragment().isValid() && IsImage(at.fragment().charFormat()))
                fragments.append(at.fragment());
    return fragments;
}

QStringList FilePaths(const QTextDocument& document)
{
    QStringList paths;
    for (const QTextFragment& fragment : Fragments(document)) {
        const QString path = FilePath(fragment.charFormat().toImageFormat().name());
        // A fragment of length 3 holds three identical images, so its path is appended three
        // times.
        for (int image = 0; image < fragment.length(); ++image)
            paths.append(path);
    }
    return paths;
}

} // namespace DocumentImages
