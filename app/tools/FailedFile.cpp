/*
 * Builds the reasons, as users read them, why a tool's job could not handle a file, and the lists
 * that report those files. Library reasons come from DiagnosticLog's last failure, with any
 * leading Class::Method prefix removed. A write the system refused on an output takes precedence
 * over the library's reason. Other reasons come from comparing file identities or from trying to
 * open the file.
 */
#include "app/tools/FailedFile.h"

#include "app/RegularFiles.h"
#include "app/tools/FileIdentity.h"

#include "pdf/io/DiagnosticLog.h"
#include "pdf/io/OutputFile.h"
#include "pdf/io/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

QStringList FailedPaths(const QList<FailedFile>& files)
{
    QStringList paths;
    // Paths keep the order of the files.
    for (const FailedFile& file : files)
        paths.append(file.path);
    return paths;
}

QString FailedFilesText(const QString& header, const QList<FailedFile>& files)
{
    QString text = header;
    for (const FailedFile& file : files) {
        text += file.path;
        if (!file.reason.isEmpty())
            text += QStringLiteral(" (") + file.reason + QLatin1Char(')');
        text += QLatin1Char('\n');
    }
    return text;
}

QString NoPagesReason()
{
    return QCoreApplication::translate("FailedFile", "the document has no pages");
}

QString LibraryFailureReason()
{
    QString text = QString::fromStdString(DiagnosticLog::LastFailure().mText).trimmed();
    // "PDFParser::ParseXref, malformed ..." or "JPEGImageHandler::Open. Unable ...": the class
    // and method tell the user nothing.
    static const QRegularExpression prefix(QStringLiteral("^\\w+::\\w+[,.]\\s*"));
    text.remove(prefix);
    if (text.isEmpty())
        return QCoreApplication::translate("FailedFile", "the PDF library gave no reason");
    return text;
}

QString LibraryFailureReasonForCopy(const QString& copyPath, const QString& source)
{
    // Every occurrence of the copy's path is replaced by the source, with native separators.
    return LibraryFailureReason().replace(copyPath, QDir::toNativeSeparators(source));
}

QString OutputFailureReason(const QString& target, const OutputFile& output, const QString& libraryReason)
{
    const std::string refused = output.GetWriteFailure();
    // With no recorded write refusal, the library's reason stands.
    if (refused.empty())
        return libraryReason;
    return WriteFailureReason(target, QString::fromStdString(refused));
}

QString ReplacedInputReason(const QString& target, const QStringList& jobInputs)
{
    // An empty result from FindSameFile means the target is none of the inputs.
    if (FindSameFile(target, jobInputs).isEmpty())
        return QString();
    return QCoreApplication::translate("FailedFile", "the output %1 would replace a document of this job")
        .arg(QDir::toNativeSeparators(target));
}

QString WriteFailureReason(const QString& path, const QString& systemText)
{
    // The busy check comes first and replaces the system's text whenever it holds.
    if (Platform::IsFileBusy(path.toUtf8().toStdString()))
        return QCoreApplication::translate("FailedFile",
                                           "The file you are trying to overwrite is opened in another application.");
    return QCoreApplication::translate("FailedFile", "%1 cannot be written: %2")
        .arg(QDir::toNativeSeparators(path), systemText);
}

QString OpenForReadingFailure(const QString& path)
{
    QFile file;
    QString error;
    return RegularFiles::Open(file, path, QIODevice::ReadOnly, error) ? QString() : error;
}

QString OpenForWritingFailure(const QString& path)
{
    QFile file;
    QString error;
    // Opened for reading and writing, so a failure is worded as a write failure.
    if (!RegularFiles::Open(file, path, QIODevice::ReadWrite, error))
        return WriteFailureReason(path, error);
    return QString();
}
