/*
 * Splits PDF files into part files, each holding a run of consecutive pages: either along page
 * ranges typed for one file, or in parts of a fixed page count for each file of a list. Each
 * source is opened once as a ParsedPDF. For each part, a target name is built from the output
 * pattern, and ClearTarget decides whether the part is written, skipped or fails the source.
 * WriteOutput then copies the pages into a StagedOutput, which replaces the target only once it is
 * complete. Pages that cannot be copied are gathered in one PageFailures per source, so that
 * source still gets its parts but is reported as failed.
 */
#include "app/tools/split/PDFSplitter.h"

#include "app/OutOfMemory.h"
#include "app/tools/OutputNames.h"
#include "app/tools/PageFailures.h"
#include "app/tools/PageRanges.h"
#include "app/tools/ParsedPDF.h"
#include "app/tools/ProgressPercent.h"
#include "app/tools/StagedOutput.h"

#include "pdf/copying/CopySession.h"
#include "pdf/copying/PageSelection.h"
#include "pdf/io/DiagnosticLog.h"
#include "pdf/writing/PDFWriter.h"


#include <QDir>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The library takes paths as the UTF-8 bytes of the QString.
std::string Utf8(const QString& path)
{
    return path.toUtf8().toStdString();
}

} // namespace

PDFSplitter::PDFSplitter(QObject* parent) : FileToolEngine(parent) {}

// Partial means every part that had pages was written, yet the source is still reported as failed,
// with the first failed page named by CopyReason.
PDFSplitter::Outcome PDFSplitter::PartsOutcome(const PageFailures& failures, QString& reason)
{
    if (!failures.Any())
        return Outcome::Written;
    reason = failures.CopyReason();
    return Outcome::Partial;
}

// first and last are 1-based and inclusive; for example, pages 3 to 5 become the zero-based range
// 2 to 4 below. Failed pages are added to the caller's `failures`, which gathers them over all
// parts of one source.
bool PDFSplitter::WriteOutput(ParsedPDF& source, int first, int last, const QString& target, PageFailures& failures,
                              QString& reason)
{
    StagedOutput staged(target);
    if (!staged.Create()) {
        reason = WriteFailureReason(target, staged.ErrorString());
        return false;
    }
    // Declared after the staged output, so that the writer has closed the file before an
    // unfinished one is removed.
    PDFWriter writer;
    if (documentClock)
        writer.GetDocumentContext().SetClock(documentClock);
    // Version code 13: the outputs' header says PDF 1.3, whatever the source says.
    if (writer.CreateNewPDF(Utf8(staged.TemporaryPath()), 13) != eSuccess) {
        reason = LibraryFailureReason();
        return false;
    }
    // The document's ID is made from its name, which is the target's, not the temporary one's.
    writer.GetDocumentContext().SetOutputFileInformation(Utf8(target));

    DiagnosticLog::BeginOperation(Utf8(source.Path()));
    PageSelection selection;
    selection.mKind = PageSelection::ListedRanges;
    selection.mRanges.emplace_back(static_cast<uint32_t>(first - 1), static_cast<uint32_t>(last - 1));
    std::unique_ptr<CopySession> session = writer.GetDocumentContext().CreateCopySessionForParser(&source.Parser());
    const AppendPagesResult appended = session ? session->AppendPDFPages(selection) : AppendPagesResult();
    // The session is released before its result is judged, so EndPDF below runs without it.
    session.reset();
    // A page that cannot be copied costs only itself; a source that cannot be read, or a write
    // the disk refused, ends the part and the source.
    if (appended.mStatus != eSuccess &&
        (appended.mFailedPages.empty() || writer.GetObjectsContext().HasFailed())) {
        reason = OutputFailureReason(target, writer.GetOutputFile(), LibraryFailureReason());
        return false;
    }
    failures.AddCopy(appended, LibraryFailureReason());
    // A part none of whose pages could be copied is not written; the parts after it follow.
    if (appended.mPageObjectIDs.empty())
        return true;
    if (writer.EndPDF() != eSuccess) {
        reason = OutputFailureReason(target, writer.GetOutputFile(), LibraryFailureReason());
        return false;
    }
    // Parts written before a failing one stay in place; only this part's target is left unchanged.
    if (!staged.Commit()) {
        reason = WriteFailureReason(target, staged.ErrorString());
        return false;
    }
    return true;
}

// Gives at most one FailedFile, for `file`. A stop yields an empty list, the same as success.
QList<FailedFile> PDFSplitter::SplitByPageRanges(const QString& file, const QString& pageIntervals,
                                                 const QString& outputFolder, const QString& outputNames)
{
    BeginOperation();
    if (StopRequested())
        return {};
    const PageRanges ranges = ReadPageRanges(pageIntervals);
    // Nothing would be written, and nothing said.
    if (ranges.intervals.isEmpty())
        return {FailedFile{file, NoPageNamedReason(pageIntervals)}};
    QString reason;
    // Running out of memory ends the whole split as Failed, with its reason in `reason`.
    const Outcome outcome = UnlessMemoryRunsOut(
        [&] { return SplitAlongRanges(file, ranges, outputFolder, outputNames, reason); }, reason, Outcome::Failed);
    if (outcome == Outcome::Failed || outcome == Outcome::Partial)
        return {FailedFile{file, reason}};
    return {};
}

PDFSplitter::Outcome PDFSplitter::SplitAlongRanges(const QString& file, const PageRanges& ranges,
                                                   const QString& outputFolder, const QString& outputNames,
                                                   QString& reason)
{
    ParsedPDF source;
    if (!source.Open(file, reason))
        return Outcome::Failed;
    PageFailures failures;

    for (const PageInterval& interval : ranges.intervals) {
        if (StopRequested())
            return Outcome::Skipped;
        int first = 0;
        int last = 0;
        // A range lying wholly outside the document fails the source. Parts written for earlier
        // ranges are kept.
        if (!interval.ClampTo(source.PageCount(), first, last)) {
            reason = tr("the range %1-%2 names no page of the document, which has %3")
                         .arg(interval.first)
                         .arg(interval.last)
                         .arg(source.PageCount());
            return Outcome::Failed;
        }
        const QString target = OutputFilePath(outputFolder, outputNames, file,
                                              {{QStringLiteral("[IntervalIndex]"), QString::number(interval.index)},
                                               {QStringLiteral("[IntervalStart]"), QString::number(first)},
                                               {QStringLiteral("[IntervalEnd]"), QString::number(last)}},
                                              reason);
        if (target.isEmpty())
            return Outcome::Failed;
        // Only the source itself is guarded here, since this job has one input.
        switch (ClearTarget(target, {file}, reason)) {
        case TargetStep::Fail:
            return Outcome::Failed;
        case TargetStep::Skip:
            continue; // the user keeps the file: no failure, no progress
        case TargetStep::Write:
            break;
        }
        if (!WriteOutput(source, first, last, target, failures, reason))
            return Outcome::Failed;
        // Progress follows the range's index, so a skipped range leaves a gap in it rather than an
        // emitted step.
        emit UpdateProgress(ProgressPercent(interval.index, ranges.itemCount));
    }
    return PartsOutcome(failures, reason);
}

QList<FailedFile> PDFSplitter::SplitByPagesPerInterval(const QStringList& files, int pagesPerInterval,
                                                       const QString& outputFolder, const QString& outputNames)
{
    BeginOperation();
    QList<FailedFile> failed;
    const int total = files.size();
    for (int d = 0; d < total; ++d) {
        if (StopRequested())
            return failed;
        const QString& file = files.at(d);
        // With 0 pages per part, the part loop below would never advance `start`.
        if (pagesPerInterval < 1) {
            failed.append({file, tr("a part must hold at least one page")});
            continue;
        }
        QString reason;
        const Outcome outcome = UnlessMemoryRunsOut(
            [&] { return SplitIntoParts(file, files, pagesPerInterval, outputFolder, outputNames, reason); }, reason,
            Outcome::Failed);
        // Skipped comes only from a stop request, so the files not yet split are neither listed
        // nor counted.
        if (outcome == Outcome::Skipped)
            return failed; // stopped
        if (outcome == Outcome::Failed || outcome == Outcome::Partial)
            failed.append({file, reason});
        // Progress advances for a failed file too, so it reaches 100 after the last file whatever
        // became of each one.
        emit UpdateProgress(ProgressPercent(d + 1, total));
    }
    return failed;
}

PDFSplitter::Outcome PDFSplitter::SplitIntoParts(const QString& file, const QStringList& jobInputs,
                                                 int pagesPerInterval, const QString& outputFolder,
                                                 const QString& outputNames, QString& reason)
{
    ParsedPDF source;
    if (!source.Open(file, reason))
        return Outcome::Failed;
    PageFailures failures;
    // `start` is 64-bit so that adding pagesPerInterval cannot overflow. For example, 10 pages at
    // 4 per part give pages 1-4, 5-8 and 9-10, with interval indexes 1, 2 and 3.
    for (qint64 start = 0; start < source.PageCount(); start += pagesPerInterval) {
        if (StopRequested())
            return Outcome::Skipped;
        const int first = static_cast<int>(start) + 1;
        const int last = static_cast<int>(std::min<qint64>(start + pagesPerInterval, source.PageCount()));
        const QString target =
            OutputFilePath(outputFolder, outputNames, file,
                           {{QStringLiteral("[IntervalIndex]"), QString::number(start / pagesPerInterval + 1)},
                            {QStringLiteral("[IntervalStart]"), QString::number(first)},
                            {QStringLiteral("[IntervalEnd]"), QString::number(last)}},
                           reason);
        if (target.isEmpty())
            return Outcome::Failed;
        // Every input of the job is passed, so no part may replace any file still to be split.
        const TargetStep step = ClearTarget(target, jobInputs, reason);
        if (step == TargetStep::Skip)
            continue;
        // A refused target or a failed write ends this source. Its earlier parts stay, and the
        // next file is still split.
        if (step == TargetStep::Fail || !WriteOutput(source, first, last, target, failures, reason))
            return Outcome::Failed;
    }
    return PartsOutcome(failures, reason);
}

#include "moc_PDFSplitter.cpp"
