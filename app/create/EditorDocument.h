#pragma once
// The document of both rich-text editors. Qt's own document loader would decode an image that a
// project, pasted rich text or the image store names with whatever image plugin takes it; here
// every image comes through ImageFiles instead (a local file, or the bytes of a "data:" URL), and
// one that does not pass shows as a missing image. Images at other addresses are not fetched and
// show as missing too. A file is decoded once however many names it goes by (relative or absolute
// paths, file URLs, links), and all of them show that one image. A style sheet that the text names
// is read only from a regular file (RegularFiles), so no name can leave the window waiting on a
// named pipe. Loaded images are kept until the document is cleared (as Qt keeps the resources it
// is given), so a reload shows the files as they are then. GUI thread only.

#include <QHash>
#include <QPixmap>
#include <QStringList>
#include <QTextDocument>

class QTextEdit;

class EditorDocument : public QTextDocument {
public:
    explicit EditorDocument(QObject* parent = nullptr);

    // Gives the editor an empty document of this kind, which it owns, in the editor's font as its
    // own document had.
    static void Install(QTextEdit& editor);

    // Loads every image of the document now, as showing it would, and gives the reason why each
    // one that cannot be shown is refused, naming its file; duplicates count once.
    QStringList LoadImages();

    // What an image that cannot be shown shows: a grey frame, scaled to the image's size.
    static QImage MissingImage();

    void clear() override;

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    struct Loaded {
        QPixmap shown;
        QString reason; // why it is refused; empty when it shows
    };

    // The image to show for the name, kept for later looks under the name and under its file,
    // whose key is set.
    Loaded LoadImage(const QUrl& name, QString& key);

    // By file (FileKey), or by the name when it is no file that can be looked at.
    QHash<QString, Loaded> loaded;
};
