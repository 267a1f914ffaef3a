#pragma once
// The Qt side's one way to open a file by a name the user gave, or that a project, a document or
// a folder names: only a regular file, or a link to one, is opened. open(2) of a named pipe waits
// for its other end, for ever when there is none, and a folder, socket or device holds nothing
// the program reads or writes, so each of those is refused with what it is, before anything could
// wait on it. The library's own opens refuse the same (Platform). Any thread.

#include <QFile>
#include <QString>

namespace RegularFiles {

// Opens the file at `path` into `file`, in ReadOnly, ReadWrite or WriteOnly | Append mode; the
// writing modes make a missing file, and none truncates. False with `error`, the system's text
// or what the name stands for instead ("it is a named pipe, not a file"); a caller names the file.
// Qt keeps no name for a file opened this way: file.fileName() is empty.
bool Open(QFile& file, const QString& path, QIODevice::OpenMode mode, QString& error);

// Writes all the bytes to a file opened Unbuffered. A disk that fills up takes part of a write
// and reports nothing: the system names the cause only when the rest is written. So the rest is
// written until it is all taken or a write fails, and file.errorString() is then the system's
// text ("No space left on device"), never the "Unknown error" of a short write.
bool WriteAll(QFile& file, const QByteArray& bytes);

// What the name stands for when it is there but is no regular file ("it is a folder, not a
// file"), for an output that would replace it; empty for a regular file and a name not there.
QString NotAFile(const QString& path);

} // namespace RegularFiles
