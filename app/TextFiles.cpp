/*
 * Turns QString text into UTF-8 bytes and back along three paths: StagedOutput for whole writes,
 * RegularFiles' append open with WriteAll for appends, and a bounded RegularFiles read for loads.
 */
#include "app/TextFiles.h"

#include "app/RegularFiles.h"
#include "app/tools/FailedFile.h"
#include "app/tools/StagedOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextCodec>

namespace TextFiles {

bool WriteUtf8(const QString& path, const QString& text, QString& reason)
{
    return StagedOutput::Write(path, text.toUtf8(), reason);
}

bool AppendUtf8(const QString& path, const QString& text, QString& reason)
{
    QFile file;
    QString error;
    // Unbuffered: a write the system refuses fails where it happens, with its reason.
    if (!RegularFiles::Open(file, path, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, error)) {
        reason = WriteFailureReason(path, error);
        return false;
    }
    // Taken before anything is written, so a failed write can cut the file back to this length.
    const qint64 oldSize = file.size();
    if (RegularFiles::WriteAll(file, text.toUtf8()))
        return true;
    // The reason is read before the resize, so it names the failed write rather than the cut.
    reason = WriteFailureReason(path, file.errorString());
    // Half an appended text is worse than none.
    file.resize(oldSize);
    return false;
}

bool ReadUtf8(const QString& path, qint64 maxBytes, QString& text, QString& reason)
{
    QFile file;
    QString error;
    if (!RegularFiles::Open(file, path, QIODevice::ReadOnly, error)) {
        reason = QCoreApplication::translate("TextFiles", "%1 cannot be read: %2")
                     .arg(QDir::toNativeSeparators(path), error);
        return false;
    }
    // One byte past the limit tells "exactly maxBytes" from "more": with maxBytes 100, a 100-byte
    // file passes and a 101-byte file is refused.
    const QByteArray data = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError || data.size() > maxBytes)
        return false;
    QTextCodec::ConverterState state;
    const QString decoded = QTextCodec::codecForName("UTF-8")->toUnicode(data.constData(), data.size(), &state);
    // remainingChars catches a multibyte sequence cut off at the end; both failures leave reason
    // empty.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    text = decoded;
    return true;
}

} // namespace TextFiles
