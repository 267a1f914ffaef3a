/*
 * Runs a tool's work over files on the job thread and decides, for each output, whether it may be
 * written. EachFileEveryPage and OneFileRangePages call a caller's step for each file. They pass
 * it a page walk that covers every page or only the pages a range text names, collect files that
 * failed or were only partly done, and emit progress. UpdateCopyOf finds the output path, clears
 * it through ClearTarget, and commits the UpdatedCopy only when the update wrote something.
 * ClearTarget shares overwriteDecision with the window: it emits ShowOverwriteDialog and blocks
 * until an answer is stored, and BeginOperation clears that decision before an operation starts. A
 * set stopFlag makes each loop return early.
 */
#include "app/tools/FileToolEngine.h"

#include "app/OutOfMemory.h"
#include "app/tools/FailedFile.h"
#include "app/tools/OutputNames.h"
#include "app/tools/PageRanges.h"
#include "app/tools/ProgressPercent.h"
#include "app/tools/UpdatedCopy.h"

#include <QFileInfo>
#include <QMetaMethod>

#include <vector>

FileToolEngine::FileToolEngine(QObject* parent) : QObject(parent) {}

bool FileToolEngine::StopRequested() const
{
    // A null stopFlag means the engine is never asked to stop.
    return stopFlag && stopFlag->load(std::memory_order_acquire);
}

void FileToolEngine::BeginOperation()
{
    overwriteDecision.Reset();
}

// No failed page gives Written. Some pages done with nothing spoilt gives Partial; otherwise
// Failed. For example, 5 pages done and 2 failed, nothing spoilt, is Partial with the reason for
// those 2 pages.
FileToolEngine::Outcome FileToolEngine::OutcomeOf(const PageFailures& failures, const QString& pageText,
                                                  QString& reason)
{
    if (!failures.Any())
        return Outcome::Written;
    reason = failures.Reason(pageText);
    return failures.Done() > 0 && !failures.Spoilt() ? Outcome::Partial : Outcome::Failed;
}

// The order matters. A target that is one of the job's inputs fails before any question, so no
// answer can let it be written over. The question comes before the open check, so a declined
// overwrite is a skip, not a failure.
FileToolEngine::TargetStep FileToolEngine::ClearTarget(const QString& target, const QStringList& jobInputs,
                                                      QString& reason)
{
    // A target that is not there is none of the inputs either.
    if (!QFileInfo::exists(target))
        return TargetStep::Write;
    reason = ReplacedInputReason(target, jobInputs);
    if (!reason.isEmpty())
        return TargetStep::Fail;
    if (!overwriteDecision.AnswersForAll()) {
        // Nobody to ask (an engine run without a window) would mean waiting for ever: the file
        // is kept, as a user who closes the question keeps it.
        if (!isSignalConnected(QMetaMethod::fromSignal(&FileToolEngine::ShowOverwriteDialog)))
            return TargetStep::Skip;
        // Any earlier single answer is cleared, so the wait below sees only the answer to this
        // target.
        overwriteDecision.Reset();
        emit ShowOverwriteDialog(target);
        overwriteDecision.WaitForAnswer(stopFlag);
    }
    // A stop during the wait counts as a skip, so the target stays untouched.
    if (StopRequested() || !overwriteDecision.AllowsOverwrite())
        return TargetStep::Skip;
    // Opened for reading and writing without being changed: a file that another program holds,
    // or that is read-only, is not replaced behind the user's back.
    reason = OpenForWritingFailure(target);
    return reason.isEmpty() ? TargetStep::Write : TargetStep::Fail;
}

// Range items number pages from 1, while visit receives the page index from 0. Example: items
// "1-3" and "2-5" on a 4-page file visit indexes 0, 1, 2, then only 3. A false from visit ends the
// walk and returns false.
bool FileToolEngine::VisitRangePages(const PageRanges& ranges, int pageCount, const std::function<bool(int)>& visit)
{
    // A page that two items name is visited once: its result would be the same.
    std::vector<bool> visited(static_cast<size_t>(pageCount > 0 ? pageCount : 0), false);
    for (const PageInterval& interval : ranges.intervals) {
        int first = 0;
        int last = 0;
        if (interval.ClampTo(pageCount, first, last)) {
            for (int page = first; page <= last; ++page) {
                if (visited[static_cast<size_t>(page - 1)])
                    continue;
                if (!visit(page - 1))
                    return false;
                visited[static_cast<size_t>(page - 1)] = true;
            }
        }
        // Progress moves after each item, even one that clamps to no page, so the bar reaches the
        // last item's share.
        emit UpdateProgress(ProgressPercent(interval.index, ranges.itemCount));
    }
    return true;
}

FileToolEngine::Outcome FileToolEngine::UpdateCopyOf(const QString& source, const QString& folder,
                                                     const QString& names, const QStringList& jobInputs,
                                                     const std::function<Outcome(UpdatedCopy&)>& update,
                                                     QString& reason)
{
    // An empty path means no output name could be made; the reason comes from OutputFilePath.
    const QString target = OutputFilePath(folder, names, source, {}, reason);
    if (target.isEmpty())
        return Outcome::Failed;
    switch (ClearTarget(target, jobInputs, reason)) {
    case TargetStep::Fail:
        return Outcome::Failed;
    case TargetStep::Skip:
        return Outcome::Skipped;
    case TargetStep::Write:
        break;
    }
    UpdatedCopy copy(target, source);
    if (!copy.Open(reason))
        return Outcome::Failed;
    const Outcome outcome = update(copy);
    // Skipped or Failed from the update returns before Commit, so the target is not replaced.
    if (outcome != Outcome::Written && outcome != Outcome::Partial)
        return outcome;
    // A partial update keeps the reason its pages gave unless the commit fails.
    QString commitReason;
    if (!copy.Commit(commitReason)) {
        reason = commitReason;
        return Outcome::Failed;
    }
    return outcome;
}

// Partial results are listed with the failed files. A skipped file neither fails nor moves the
// progress bar.
QList<FailedFile> FileToolEngine::EachFileEveryPage(const QStringList& files, const SourceStep& step)
{
    const PageWalk everyPage = [](int pageCount, const std::function<bool(int)>& visitPage) {
        for (int page = 0; page < pageCount; ++page)
            if (!visitPage(page))
                return false;
        return true;
    };
    QList<FailedFile> failed;
    const int total = files.size();
    for (int i = 0; i < total; ++i) {
        if (StopRequested())
            return failed;
        const QString& file = files.at(i);
        QString reason;
        const Outcome outcome =
            UnlessMemoryRunsOut([&] { return step(file, files, everyPage, reason); }, reason, Outcome::Failed);
        // A stop during a step drops that file's outcome unreported.
        if (StopRequested())
            return failed;
        if (outcome == Outcome::Skipped)
            continue;
        if (outcome == Outcome::Failed || outcome == Outcome::Partial)
            failed.append({file, reason});
        emit UpdateProgress(ProgressPercent(i + 1, total));
    }
    return failed;
}

QList<FailedFile> FileToolEngine::OneFileRangePages(const QString& file, const QString& pageIntervals,
                                                    const SourceStep& step)
{
    if (StopRequested())
        return {};
    const PageRanges ranges = ReadPageRanges(pageIntervals);
    // A text that names no page would give an untouched copy under a new name.
    if (ranges.intervals.isEmpty())
        return {FailedFile{file, NoPageNamedReason(pageIntervals)}};
    // The walk holds ranges by reference, which is only sound because the step runs inside this
    // call.
    const PageWalk rangePages = [this, &ranges](int pageCount, const std::function<bool(int)>& visitPage) {
        return VisitRangePages(ranges, pageCount, visitPage);
    };
    QString reason;
    const Outcome outcome =
        UnlessMemoryRunsOut([&] { return step(file, {file}, rangePages, reason); }, reason, Outcome::Failed);
    // A failure that follows a stop is not reported.
    if ((outcome == Outcome::Failed || outcome == Outcome::Partial) && !StopRequested())
        return {FailedFile{file, reason}};
    return {};
}

#include "moc_FileToolEngine.cpp"
