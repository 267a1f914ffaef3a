#include "pdf/io/Platform.h"

#include "pdf/io/CodePointString.h"

#include <cerrno>
#include <ctime>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

static bool IsAcceptablePath(const std::string& inUTF8Path)
{
    if (inUTF8Path.empty() || inUTF8Path.find('\0') != std::string::npos)
        return false;
    std::u16string wide;
    return WidePathFromUTF8(inUTF8Path, wide) == eSuccess;
}

static FileKind KindOfMode(mode_t inMode)
{
    if (S_ISREG(inMode))
        return FileKind::Regular;
    if (S_ISDIR(inMode))
        return FileKind::Folder;
    if (S_ISFIFO(inMode))
        return FileKind::Pipe;
    if (S_ISSOCK(inMode))
        return FileKind::Socket;
    return FileKind::Device;
}

static int AccessFlags(FileMode inMode)
{
    switch (inMode) {
    case FileMode::Read:
        return O_RDONLY;
    case FileMode::WriteTruncate:
        return O_WRONLY | O_CREAT;
    case FileMode::Append:
        return O_WRONLY | O_CREAT | O_APPEND;
    case FileMode::ReadWrite:
        return O_RDWR | O_CREAT;
    }
    return O_RDONLY;
}

// open(2) of a named pipe waits for its other end, for ever when there is none, so every file is
// opened without waiting, looked at, and only then made to block as files do. With inRegularOnly
// anything but a regular file is refused, and not even opened when stat already tells (opening a
// pipe for writing ends its reader's wait; a device may act on being opened); fopen alone would
// also open a directory, whose reads then fail for ever.
static int OpenDescriptor(const std::string& inUTF8Path, FileMode inMode, bool inRegularOnly, FileKind& outKind)
{
    outKind = FileKind::Unknown;
    if (!IsAcceptablePath(inUTF8Path)) {
        errno = EINVAL;
        return -1;
    }
    struct stat info;
    if (inRegularOnly && stat(inUTF8Path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        outKind = KindOfMode(info.st_mode);
        return -1;
    }
    const int fd = ::open(inUTF8Path.c_str(), AccessFlags(inMode) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    const int flags = fcntl(fd, F_GETFL);
    bool usable = fstat(fd, &info) == 0 && flags >= 0;
    if (usable) {
        outKind = KindOfMode(info.st_mode);
        usable = !inRegularOnly || outKind == FileKind::Regular;
    }
    // An empty file is not truncated. ext4 takes the truncation of a file as the sign of a
    // replace-by-truncate and writes the file out when it is closed, which made a job writing
    // thousands of outputs into fresh (already empty) temporary files wait on the disk for each.
    if (usable && inMode == FileMode::WriteTruncate && S_ISREG(info.st_mode) && info.st_size != 0)
        usable = ftruncate(fd, 0) == 0;
    if (usable)
        usable = fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    if (!usable) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

FILE* OpenFile(const std::string& inUTF8Path, FileMode inMode)
{
    static const char* const kModeTexts[] = {"rb", "wb", "ab", "r+b"};
    FileKind kind;
    // Only what is read must be a regular file: the library writes where its caller says, a
    // device such as /dev/full included.
    const int fd = OpenDescriptor(inUTF8Path, inMode, inMode == FileMode::Read, kind);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, kModeTexts[static_cast<int>(inMode)]);
    if (!file)
        ::close(fd);
    return file;
}

int OpenRegularFile(const std::string& inUTF8Path, FileMode inMode, FileKind& outKind)
{
    return OpenDescriptor(inUTF8Path, inMode, true, outKind);
}

void CloseDescriptor(int inDescriptor)
{
    ::close(inDescriptor);
}

CreateResult CreateFileExclusive(const std::string& inUTF8Path)
{
    if (!IsAcceptablePath(inUTF8Path))
        return CreateResult::Failed;
    int fd = ::open(inUTF8Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? CreateResult::AlreadyExists : CreateResult::Failed;
    ::close(fd);
    return CreateResult::Created;
}

int SeekFile(FILE* inFile, long long inOffset, int inOrigin)
{
    return fseeko(inFile, static_cast<off_t>(inOffset), inOrigin);
}

long long TellFile(FILE* inFile)
{
    return static_cast<long long>(ftello(inFile));
}

FileKind KindOfFile(const std::string& inUTF8Path)
{
    struct stat info;
    if (!IsAcceptablePath(inUTF8Path) || stat(inUTF8Path.c_str(), &info) != 0)
        return FileKind::Unknown;
    return KindOfMode(info.st_mode);
}

bool IsSameFile(const std::string& inFirstPath, const std::string& inSecondPath)
{
    struct stat first, second;
    if (!IsAcceptablePath(inFirstPath) || !IsAcceptablePath(inSecondPath))
        return false;
    if (stat(inFirstPath.c_str(), &first) != 0 || stat(inSecondPath.c_str(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string FileKey(const std::string& inUTF8Path)
{
    struct stat info;
    if (!IsAcceptablePath(inUTF8Path) || stat(inUTF8Path.c_str(), &info) != 0)
        return std::string();
    return std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':' + std::to_string(info.st_size) +
           ':' + std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec);
}

bool IsFileBusy(const std::string& inUTF8Path)
{
    if (!IsAcceptablePath(inUTF8Path))
        return false;
    // Neither created, truncated nor waited on (a named pipe without a reader).
    int fd = ::open(inUTF8Path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == ETXTBSY || errno == EBUSY;
}

bool FlushFileToDisk(const std::string& inUTF8Path)
{
    if (!IsAcceptablePath(inUTF8Path))
        return false;
    int fd = ::open(inUTF8Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool flushed = ::fsync(fd) == 0;
    return ::close(fd) == 0 && flushed;
}

std::string LastErrorText()
{
    const int error = errno;
    // A call that failed without saying why would otherwise read "Success".
    return error != 0 ? std::generic_category().message(error) : std::string("the system gave no reason");
}

bool TruncateFile(const std::string& inUTF8Path, long long inSize)
{
    if (!IsAcceptablePath(inUTF8Path) || inSize < 0)
        return false;
    return ::truncate(inUTF8Path.c_str(), static_cast<off_t>(inSize)) == 0;
}

bool LocalTimeAt(time_t inTime, LocalTime& outTime)
{
    struct tm local;
    if (!localtime_r(&inTime, &local))
        return false;
    outTime.year = local.tm_year + 1900;
    outTime.month = local.tm_mon + 1;
    outTime.day = local.tm_mday;
    outTime.hour = local.tm_hour;
    outTime.minute = local.tm_min;
    outTime.second = local.tm_sec;
    // tm_gmtoff already includes daylight saving time.
    outTime.hasUTCOffset = true;
    outTime.utcOffsetSeconds = local.tm_gmtoff;
    return true;
}

bool GetCurrentLocalTime(LocalTime& outTime)
{
    time_t now = time(nullptr);
    if (now == static_cast<time_t>(-1))
        return false;
    return LocalTimeAt(now, outTime);
}

} // namespace Platform
