#pragma once
// Project files and text exports as whole UTF-8 texts. Writing goes through StagedOutput, as every
// output of the program does: the text is written beside the target, which it replaces only once
// complete, so a failed write leaves the old file as it was and nothing beside it.
// Appending writes in place, and a failed append cuts the file back to its length before it.
// Reading refuses a file larger than the caller's limit or one that is not UTF-8.

#include <QString>

namespace TextFiles {

// True once the whole text is written and the file is in place; else false with `reason`, the file
// and the system's text (WriteFailureReason).
bool WriteUtf8(const QString& path, const QString& text, QString& reason);

// Adds the text's UTF-8 bytes at the end of the file (made when missing). True once all are
// written; else false with `reason` as WriteUtf8 gives it, the file as it was before.
bool AppendUtf8(const QString& path, const QString& text, QString& reason);

// The file's text; false (text untouched) when it cannot be read, holds more than maxBytes bytes
// or bytes that are not UTF-8. A name that cannot be opened, or that is no regular file
// (RegularFiles), gives `reason`, naming it; the other failures leave it empty.
bool ReadUtf8(const QString& path, qint64 maxBytes, QString& text, QString& reason);

} // namespace TextFiles
