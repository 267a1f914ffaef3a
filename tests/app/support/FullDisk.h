#pragma once
// A real disk that fills up, for a folder and as long as the object lives: a small tmpfs is
// mounted over the folder (made when missing), and Fill() takes every block left, so that a write
// there meets the system's "No space left on device" where a real full disk would, a file's last
// block still taking what fits in it. Mounting takes the right to (the suite runs as root in CI);
// where it is refused, Unavailable() says why and the row skips: the rows under a file-size limit
// (FileSizeLimit) take the same road without a mount. What was written there goes with the mount.

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class FullDisk {
public:
    explicit FullDisk(const QString& folder) : path(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        if (::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0)
            why = QStringLiteral("no tmpfs can be mounted here (%1); the rows under a file-size limit take the "
                                 "same road")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~FullDisk()
    {
        if (why.isEmpty())
            ::umount2(path.constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    QString Unavailable() const { return why; }

    // Fills the disk with a hidden file of its own; true once a write has met the full disk.
    bool Fill()
    {
        const int file = ::open((path + "/.filler").constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (file < 0)
            return false;
        static const char block[4096] = {};
        while (::write(file, block, sizeof block) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(file);
        return full;
    }

private:
    QByteArray path;
    QString why;
};
