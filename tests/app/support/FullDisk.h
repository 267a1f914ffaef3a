#pragma once
// A real full disk for a folder, as long as the object lives: a small tmpfs mounted over it, of
// which Fill() takes every block left, a file's last block still taking what fits in it. Mounting
// takes the right to (the suite runs as root in CI); where it is refused, Unavailable() says why
// and the row skips, and the rows under a file-size limit take the same road.

#include <QDir>
#include <QFile>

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
            why = QStringLiteral("no tmpfs can be mounted (%1); the file-size limit rows take the same road")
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

    // True once a write of the hidden filler has met the full disk.
    bool Fill()
    {
        const int file = ::open((path + "/.filler").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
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
