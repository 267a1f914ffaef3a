#pragma once
// The images of a rich-text document as the editors and the exporters see them: a character
// whose format is an image format (an object character), named by the path of its file, or by a
// local file URL when the HTML came from elsewhere. Every part finds an image's file here, so
// that the exports hold exactly the files the editors show.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextFragment>

class QTextCharFormat;
class QTextDocument;
class QUrl;

namespace DocumentImages {

// The format of an image character.
bool IsImage(const QTextCharFormat& format);

// Whether the editors read the image of a URL from a local file: a file URL, or a name without a
// scheme (a path, relative ones from the working folder). Qt takes an image's name as a URL.
bool IsLocalFile(const QUrl& url);

// The local file an image URL stands for, as the editors read it: a file URL's path, or the whole
// of a name without a scheme ("#" and "?" in a file name included); any other URL as it is.
QString FilePath(const QUrl& url);
// The same for an image's name.
QString FilePath(const QString& name);

// The valid image fragments of the document, in order. A fragment holds one character per
// image: identical images side by side share one.
QList<QTextFragment> Fragments(const QTextDocument& document);

// The file of every image character, in order, duplicates kept.
QStringList FilePaths(const QTextDocument& document);

} // namespace DocumentImages
