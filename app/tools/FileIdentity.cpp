/*
 * Compares paths by file identity through Platform, passing them as UTF-8 strings, and finds a
 * path's match in a list.
 */
#include "app/tools/FileIdentity.h"

#include "pdf/io/Platform.h"

bool IsSameFile(const QString& first, const QString& second)
{
    return Platform::IsSameFile(first.toUtf8().toStdString(), second.toUtf8().toStdString());
}

QString FindSameFile(const QString& path, const QStringList& paths)
{
    // Returns the first match in list order, or an empty string when there is none.
    for (const QString& candidate : paths)
        if (IsSameFile(path, candidate))
            return candidate;
    return QString();
}

QString FileKey(const QString& path)
{
    return QString::fromStdString(Platform::FileKey(path.toUtf8().toStdString()));
}
