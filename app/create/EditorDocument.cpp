#include "app/create/EditorDocument.h"

#include "app/ImageFiles.h"
#include "app/RegularFiles.h"
#include "app/create/DocumentImages.h"
#include "app/tools/FileIdentity.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QUrl>

EditorDocument::EditorDocument(QObject* parent) : QTextDocument(parent) {}

void EditorDocument::Install(QTextEdit& editor)
{
    auto* document = new EditorDocument(&editor);
    document->setDefaultFont(editor.font());
    editor.setDocument(document);
}

QStringList EditorDocument::LoadImages()
{
    QStringList reasons;
    QSet<QString> seen;
    for (const QTextFragment& fragment : DocumentImages::Fragments(*this)) {
        QString key;
        const Loaded image = LoadImage(QUrl(fragment.charFormat().toImageFormat().name()), key);
        if (!seen.contains(key) && !image.reason.isEmpty())
            reasons.append(image.reason);
        seen.insert(key);
    }
    return reasons;
}

QImage EditorDocument::MissingImage()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
    return image;
}

void EditorDocument::clear()
{
    QTextDocument::clear();
    loaded.clear();
}

QVariant EditorDocument::loadResource(int type, const QUrl& name)
{
    if (type != ImageResource && DocumentImages::IsLocalFile(name)) {
        // Qt would open the file itself, and wait for ever on a named pipe: a style sheet is read
        // only from a regular file, and anything else gives an empty one.
        QFile file;
        QString error;
        return RegularFiles::Open(file, DocumentImages::FilePath(name), QIODevice::ReadOnly, error) ? file.readAll()
                                                                                                  : QByteArray("");
    }
    if (type != ImageResource)
        return QTextDocument::loadResource(type, name);
    QString key;
    return LoadImage(name, key).shown;
}

EditorDocument::Loaded EditorDocument::LoadImage(const QUrl& name, QString& key)
{
    const bool data = name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0;
    const bool local = DocumentImages::IsLocalFile(name);
    // The editors name their images by path; a relative one is read as Qt would read it.
    const QString path = local ? DocumentImages::FilePath(name) : QString();
    key = local ? FileKey(path) : QString();
    if (key.isEmpty())
        key = name.toString();
    const auto known = loaded.constFind(key);
    if (known != loaded.constEnd()) {
        addResource(ImageResource, name, known->shown);
        return *known;
    }
    QImage image;
    QString reason;
    if (data) {
        // "data:<media type>[;base64],<bytes>", as pasted rich text may carry its pictures.
        const QString payload = name.path(QUrl::FullyEncoded);
        const int comma = payload.indexOf(QLatin1Char(','));
        QByteArray bytes = QByteArray::fromPercentEncoding(payload.mid(comma + 1).toLatin1());
        if (payload.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
            bytes = QByteArray::fromBase64(bytes);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        image = ImageFiles::Read(buffer, QStringLiteral("data:") + payload.left(comma), reason);
    } else if (local) {
        image = ImageFiles::Read(path, reason);
    }
    // Never an empty value: Qt would then read the file itself, with any reader that takes it.
    Loaded& kept = loaded[key];
    kept.shown = QPixmap::fromImage(image.isNull() ? MissingImage() : std::move(image));
    kept.reason = reason;
    addResource(ImageResource, name, kept.shown);
    return kept;
}
