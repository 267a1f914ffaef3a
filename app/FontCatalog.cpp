/*
 * Maps display names to the paths of TrueType font files found under the given folders, each
 * searched recursively and through links. Shared builds one catalog, once, from the system's font
 * locations. DisplayNames and PathOf answer from that catalog.
 */
#include "app/FontCatalog.h"

#include "pdf/io/Platform.h"

#include <QDir>
#include <QDirIterator>
#include <QStandardPaths>

#include <algorithm>

FontCatalog::FontCatalog(const QStringList& folders)
{
    for (const QString& folder : folders) {
        QStringList files;
        QDirIterator it(folder, {QStringLiteral("*.ttf")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        // A link may lead to a named pipe or a device, which the folder filter lets through: no
        // font, and a name the user must not be offered.
        while (it.hasNext()) {
            const QString file = it.next();
            if (Platform::KindOfFile(file.toUtf8().toStdString()) == Platform::FileKind::Regular)
                files.append(file);
        }
        // Sorting makes the same file win a name on every run: within a folder the lowest path
        // wins, and a name taken by an earlier folder is never replaced by a later one.
        std::sort(files.begin(), files.end());
        for (const QString& file : files) {
            const QString name = DisplayNameForFile(QFileInfo(file).fileName());
            if (!name.isEmpty() && !mPaths.contains(name))
                mPaths.insert(name, QDir::fromNativeSeparators(file));
        }
    }
}

const FontCatalog& FontCatalog::Shared()
{
    static const FontCatalog catalog(QStandardPaths::standardLocations(QStandardPaths::FontsLocation));
    return catalog;
}

QStringList FontCatalog::DisplayNames() const
{
    QStringList names = mPaths.keys();
    std::sort(names.begin(), names.end(), [](const QString& left, const QString& right) {
        return QString::compare(left, right, Qt::CaseInsensitive) < 0;
    });
    return names;
}

QString FontCatalog::PathOf(const QString& displayName) const
{
    return mPaths.value(displayName);
}

QString FontCatalog::DisplayNameForFile(const QString& fileName)
{
    // A name holding ".TTF" gives an empty name, which the constructor skips. Otherwise every
    // ".ttf" is removed and the first letter is raised, so "serif.ttf" becomes "Serif".
    if (fileName.contains(QStringLiteral(".TTF")))
        return QString();
    QString name = fileName;
    name.remove(QStringLiteral(".ttf"));
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}
