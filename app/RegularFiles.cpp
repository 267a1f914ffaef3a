/*
 * Opens a named file only as a regular file by asking Platform for a descriptor together with the
 * kind of thing the name stands for, then hands that descriptor to a QFile. A refused name becomes
 * a translated sentence from that kind, or the system's text when the kind says nothing. WriteAll
 * lets callers repeat short writes until the system either takes every byte or names a failure.
 */
#include "app/RegularFiles.h"

#include "pdf/io/Platform.h"

#include <QCoreApplication>

namespace {

// What a name that is no regular file stands for; empty for a regular file or an unknown kind.
QString KindText(Platform::FileKind kind)
{
    switch (kind) {
    case Platform::FileKind::Folder:
        return QCoreApplication::translate("RegularFiles", "it is a folder, not a file");
    case Platform::FileKind::Pipe:
        return QCoreApplication::translate("RegularFiles", "it is a named pipe, not a file");
    case Platform::FileKind::Socket:
        return QCoreApplication::translate("RegularFiles", "it is a socket, not a file");
    case Platform::FileKind::Device:
        return QCoreApplication::translate("RegularFiles", "it is a device, not a file");
    case Platform::FileKind::Regular:
    case Platform::FileKind::Unknown:
        break;
    }
    return QString();
}

} // namespace

namespace RegularFiles {

bool Open(QFile& file, const QString& path, QIODevice::OpenMode mode, QString& error)
{
    // Append wins over WriteOnly, and WriteOnly alone maps to ReadWrite: WriteOnly | Append |
    // Unbuffered gives Append, while ReadOnly gives Read.
    const Platform::FileMode access = mode.testFlag(QIODevice::Append)      ? Platform::FileMode::Append
                                      : mode.testFlag(QIODevice::WriteOnly) ? Platform::FileMode::ReadWrite
                                                                            : Platform::FileMode::Read;
    Platform::FileKind kind = Platform::FileKind::Unknown;
    const int descriptor = Platform::OpenRegularFile(path.toUtf8().toStdString(), access, kind);
    if (descriptor < 0) {
        // The kind is preferred to the system text; Regular and Unknown give an empty text and
        // fall through to LastErrorText.
        error = KindText(kind);
        if (error.isEmpty())
            error = QString::fromStdString(Platform::LastErrorText());
        return false;
    }
    if (!file.open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
        error = file.errorString();
        // Closed here, so that a failed hand-over to Qt does not leave the descriptor open.
        Platform::CloseDescriptor(descriptor);
        return false;
    }
    return true;
}

bool WriteAll(QFile& file, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        // A zero count is a failure too, so the loop cannot spin on a write that takes nothing;
        // for 10 bytes taken as 6 then 4, done reaches 10 and the loop ends.
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

QString NotAFile(const QString& path)
{
    return KindText(Platform::KindOfFile(path.toUtf8().toStdString()));
}

} // namespace RegularFiles
