#include "app/tools/UpdatedCopy.h"

#include "app/RegularFiles.h"
#include "app/tools/FailedFile.h"

#include <QFile>

#include <climits>

UpdatedCopy::UpdatedCopy(const QString& targetPath, const QString& sourcePath)
    : target(targetPath), source(sourcePath), staged(targetPath)
{
}

bool UpdatedCopy::Open(QString& reason)
{
    // A source that cannot be opened, or is no regular file, gives its own reason, not one that
    // names the target.
    QFile file;
    if (!RegularFiles::Open(file, source, QIODevice::ReadOnly, reason))
        return false;
    if (!staged.CreateAsCopyOf(file)) {
        reason = WriteFailureReason(target, staged.ErrorString());
        return false;
    }
    // Version code 13: the update never lowers a version; it raises 1.0 to 1.2 files to 1.3.
    if (writer.StartIncrementalUpdate(staged.TemporaryPath().toUtf8().toStdString(), 13) != eSuccess) {
        reason = FailureReason();
        return false;
    }
    parser = writer.GetModifiedFileParser();
    if (!parser) {
        reason = FailureReason();
        return false;
    }
    const unsigned long pages = parser->GetPageCount();
    // An update that changes no page would be reported as done.
    if (pages == 0) {
        reason = NoPagesReason();
        return false;
    }
    pageCount = pages > static_cast<unsigned long>(INT_MAX) ? INT_MAX : static_cast<int>(pages);
    return true;
}

QString UpdatedCopy::FailureReason()
{
    return OutputFailureReason(target, writer.GetOutputFile(),
                               LibraryFailureReasonForCopy(staged.TemporaryPath(), source));
}

bool UpdatedCopy::Commit(QString& reason)
{
    if (writer.EndPDF() != eSuccess) {
        reason = FailureReason();
        return false;
    }
    if (!staged.Commit()) {
        reason = WriteFailureReason(target, staged.ErrorString());
        return false;
    }
    return true;
}
