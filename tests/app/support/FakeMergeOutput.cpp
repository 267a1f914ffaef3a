/*
 * Implements the test merge output and the script that steers it. The factory gives each job a
 * FakeMergeOutput that holds the one script by reference, so options, call records, the append
 * count and the gate are shared between the test thread and the worker. Each output call records
 * itself first, then checks the script's options to fail, wait at the gate, sleep or raise the
 * stop flag. Records, Calls and the gate state go through the script's mutex, while appends and
 * waitingAtGate are atomics.
 */
#include "app/support/FakeMergeOutput.h"

#include "app/support/AppTestMain.h"

#include <QFile>
#include <QThread>

#include <chrono>

namespace {

class FakeMergeOutput : public IMergeOutput {
public:
    explicit FakeMergeOutput(FakeMergeScript& script) : script(script) {}
    ~FakeMergeOutput() override { script.Record(QStringLiteral("close")); }

    bool Start(const QString& writePath, const QString& documentPath) override
    {
        script.Record(QStringLiteral("start ") + documentPath);
        if (script.failStart) {
            lastFailure = QStringLiteral("start failed");
            return false;
        }
        output.setFileName(writePath);
        // True only when the file opened (truncated) and all six bytes of the opening marker were
        // written.
        return output.open(QIODevice::WriteOnly | QIODevice::Truncate) && output.write("%FAKE\n") == 6;
    }

    bool AppendAllPages(const QString& inputPath) override
    {
        script.Record(QStringLiteral("append ") + inputPath);
        // The gate comes before the delay and the count, so a test that closed the gate knows no
        // append has been counted while one waits there.
        script.PassGate();
        if (script.appendDelayMs > 0)
            QThread::msleep(static_cast<unsigned long>(script.appendDelayMs));
        // The count goes up before the failing check, so a refused input still counts toward
        // stopAfterAppends. With stopAfterAppends 2, the flag is set during the second append.
        const int done = ++script.appends;
        if (script.stopFlag && done == script.stopAfterAppends)
            script.stopFlag->store(true);
        pagesOfLastInput = 0;
        if (!script.failingMarker.isEmpty() && inputPath.contains(script.failingMarker)) {
            lastFailure = QStringLiteral("cannot read ") + script.failingMarker;
            return false;
        }
        QFile input(inputPath);
        if (input.open(QIODevice::ReadOnly))
            output.write(input.readAll());
        // An input file that cannot be opened still counts as one page and as success.
        pagesOfLastInput = 1;
        return true;
    }

    int PagesOfLastInput() const override { return pagesOfLastInput; }

    bool WriteRefused() const override { return false; }

    bool End() override
    {
        script.Record(QStringLiteral("end"));
        if (script.failEnd) {
            lastFailure = QStringLiteral("end failed");
            return false;
        }
        output.write("%END\n");
        output.close();
        return true;
    }

    QString LastFailure() const override { return lastFailure; }

private:
    FakeMergeScript& script;
    QFile output;
    QString lastFailure;
    int pagesOfLastInput = 0;
};

} // namespace

void FakeMergeScript::CloseGate()
{
    std::lock_guard<std::mutex> lock(mutex);
    gateClosed = true;
}

void FakeMergeScript::OpenGate()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        gateClosed = false;
    }
    // Notified after the lock is released, so woken waiters can take the mutex at once.
    gateOpened.notify_all();
}

void FakeMergeScript::PassGate()
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!gateClosed)
        return;
    waitingAtGate = true;
    // The predicate guards against spurious wakeups. After kEventTimeoutMs the append goes on even
    // with the gate still closed.
    gateOpened.wait_for(lock, std::chrono::milliseconds(AppTest::kEventTimeoutMs), [this]() { return !gateClosed; });
    waitingAtGate = false;
}

QStringList FakeMergeScript::Calls() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
}

void FakeMergeScript::Record(const QString& call)
{
    std::lock_guard<std::mutex> lock(mutex);
    calls.append(call);
}

MergeOutputFactory FakeMergeScript::Factory()
{
    return [this]() { return std::make_unique<FakeMergeOutput>(*this); };
}
