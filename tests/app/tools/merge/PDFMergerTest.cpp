// The merge engine and its thread: what reaches the output, which inputs are reported, the
// progress values, stopping, and what is left on disk when a merge cannot be completed. The
// cases at the end merge real PDF files through the library's writer and check the result with
// other readers; they run once the writer is part of the build.

#include "app/support/AppTestMain.h"
#include "app/support/ExternalReaders.h"
#include "app/support/FakeMergeOutput.h"
#include "app/support/TestPDF.h"
#include "app/tools/merge/MergeThread.h"
#include "app/tools/merge/PDFMerger.h"
#include "app/tools/merge/PDFWriterMergeOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

// Reads a whole file through TestPDF::Read, so that outputs can be compared byte for byte and
// inputs can be checked as unchanged after a merge.
QByteArray Contents(const QString& path)
{
    return TestPDF::Read(path);
}

// Each emission of UpdateProgress is one argument list in the spy. Its first argument is taken as
// an int, in emission order, so a case can compare the whole sequence at once. A spy that saw no
// emission gives an empty list.
QList<int> ProgressValues(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& arguments : spy)
        values.append(arguments.first().toInt());
    return values;
}

using ExternalReaders::PageCount;
using ExternalReaders::PageText;
using ExternalReaders::Run;

} // namespace

// Every private slot is one case run by the Qt test framework. All cases share one temporary
// folder, so a name such as a.pdf is written again by each case that uses it, and later cases see
// the files that earlier ones left there.
class PDFMergerTest : public QObject {
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed. Every input, output and
    // symbolic link of every case lives in it.
    QTemporaryDir folder;

    QString PathOf(const QString& name) const { return folder.filePath(name); }

    // Writes the bytes under the name in the shared folder and returns the path, replacing any
    // file of that name. A write failure ends the whole run through qFatal, because every later
    // check would rest on a missing input.
    QString Input(const QString& name, const QByteArray& bytes)
    {
        const QString path = PathOf(name);
        if (!TestPDF::Write(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    // Runs once before any case; if the temporary folder could not be created, no case can place
    // its files.
    void initTestCase() { QVERIFY(folder.isValid()); }

    void inputsGoToTheOutputInListOrderWithProgressAfterEach()
    {
        FakeMergeScript script;
        PDFMerger merger(script.Factory());
        QSignalSpy progress(&merger, &PDFMerger::UpdateProgress);
        const QString a = Input(QStringLiteral("a.pdf"), "A\n");
        const QString b = Input(QStringLiteral("b.pdf"), "B\n");
        const QString c = Input(QStringLiteral("c.pdf"), "C\n");
        const QString output = PathOf(QStringLiteral("order.pdf"));

        // The list repeats a and does not follow name order, so the output lines C, A, B, A show
        // that duplicates are kept and list order is followed.
        const MergeResult result = merger.Merge({c, a, b, a}, output);
        QVERIFY(result.written);
        QVERIFY(result.failedFiles.isEmpty());
        QVERIFY(!result.stopped);
        QCOMPARE(Contents(output), QByteArray("%FAKE\nC\nA\nB\nA\n%END\n"));
        // Four inputs give 100*k/4 after the k-th input, that is 25, 50, 75 and 100.
        QCOMPARE(ProgressValues(progress), (QList<int>{25, 50, 75, 100}));
        // The writer is started once with the output path and gets one append per input in list
        // order, then end and close.
        QCOMPARE(script.Calls(), (QStringList{"start " + output, "append " + c, "append " + a, "append " + b,
                                              "append " + a, "end", "close"}));
        // The merge only reads its inputs; the file a.pdf still holds exactly what Input wrote.
        QCOMPARE(Contents(a), QByteArray("A\n"));
    }

    // Progress after k of n inputs is truncated, not rounded. For three inputs, 100/3 is 33.3 and
    // gives 33, and 200/3 is 66.7 and gives 66, not 67. For seven, 5/7 is 71.4 and gives 71, and
    // 6/7 is 85.7 and gives 85. The last value is always 100.
    void progressIsTruncatedSinglePrecisionPercent_data()
    {
        QTest::addColumn<int>("inputs");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("one") << 1 << QList<int>{100};
        QTest::newRow("three") << 3 << QList<int>{33, 66, 100};
        QTest::newRow("seven") << 7 << QList<int>{14, 28, 42, 57, 71, 85, 100};
    }

    void progressIsTruncatedSinglePrecisionPercent()
    {
        QFETCH(int, inputs);
        QFETCH(QList<int>, expected);
        FakeMergeScript script;
        PDFMerger merger(script.Factory());
        QSignalSpy progress(&merger, &PDFMerger::UpdateProgress);
        const QString input = Input(QStringLiteral("p.pdf"), "P\n");
        QStringList files;
        // One file listed `inputs` times; the merger accepts the same path repeatedly, so a single
        // input is enough for any count.
        for (int i = 0; i < inputs; ++i)
            files.append(input);
        QVERIFY(merger.Merge(files, PathOf(QStringLiteral("progress.pdf"))).written);
        QCOMPARE(ProgressValues(progress), expected);
    }

    void inputsThatCannotBeAddedAreReportedAndTheMergeGoesOn()
    {
        FakeMergeScript script;
        PDFMerger merger(script.Factory());
        QSignalSpy progress(&merger, &PDFMerger::UpdateProgress);
        const QString a = Input(QStringLiteral("a.pdf"), "A\n");
        const QString broken = Input(QStringLiteral("BROKEN.pdf"), "X\n");
        const QString missing = PathOf(QStringLiteral("missing BROKEN.pdf"));
        const QString output = PathOf(QStringLiteral("partial.pdf"));

        // The written file named BROKEN.pdf and a path that was never created are both expected to
        // fail, while the good input in the middle is still added.
        const MergeResult result = merger.Merge({broken, a, missing}, output);
        QVERIFY(result.written);
        // Failed inputs are reported in input order, and each carries its own reason text.
        QCOMPARE(FailedPaths(result.failedFiles), (QStringList{broken, missing}));
        QCOMPARE(result.failedFiles[0].reason, QStringLiteral("cannot read BROKEN"));
        QCOMPARE(Contents(output), QByteArray("%FAKE\nA\n%END\n"));
        // Failed inputs still count toward progress: three inputs give 33, 66 and 100 even though
        // only one was added.
        QCOMPARE(ProgressValues(progress), (QList<int>{33, 66, 100}));
    }

    void anOutputThatCannotBeCreatedReadsNoInputAndLeavesTheFileAlone()
    {
        FakeMergeScript script;
        // Makes the writer's start fail, so the merge cannot begin.
        script.failStart = true;
        PDFMerger merger(script.Factory());
        QSignalSpy progress(&merger, &PDFMerger::UpdateProgress);
        const QString a = Input(QStringLiteral("a.pdf"), "A\n");
        // The output already exists with other content; a failed start must leave it byte for byte
        // as it was.
        const QString output = Input(QStringLiteral("someone else's.pdf"), "keep\n");

        const MergeResult result = merger.Merge({a}, output);
        QVERIFY(!result.written);
        // After a failed start the writer is still closed, and no input is appended.
        QCOMPARE(script.Calls(), (QStringList{"start " + output, "close"}));
        QCOMPARE(progress.count(), 0);
        QCOMPARE(Contents(output), QByteArray("keep\n"));
    }

    // An output that is one of the inputs, by whatever path leads to it, is refused before
    // anything is written, whoever calls the engine.
    void anOutputThatIsAnInputIsRefused()
    {
        FakeMergeScript script;
        PDFMerger merger(script.Factory());
        const QString a = Input(QStringLiteral("self.pdf"), "A\n");
        const QString b = Input(QStringLiteral("other.pdf"), "B\n");
        const QString link = PathOf(QStringLiteral("self-link.pdf"));
        QVERIFY(QFile::link(a, link));
        // Runs once with the input's own path and once with a symbolic link to it. The same merger
        // is reused, and both are refused before the factory is asked for a writer.
        for (const QString& output : {a, link}) {
            const MergeResult result = merger.Merge({b, a}, output);
            QCOMPARE(result.failure, "the output " + output + " would replace a document of this job");
            QVERIFY(!result.written && script.Calls().isEmpty());
            QCOMPARE(Contents(a), QByteArray("A\n"));
        }
    }

    void aFailedEndIsAFailedMergeAndRemovesTheOutput()
    {
        FakeMergeScript script;
        // End fails after the appends succeeded; the engine must treat the whole merge as failed.
        script.failEnd = true;
        PDFMerger merger(script.Factory());
        const QString a = Input(QStringLiteral("a.pdf"), "A\n");
        const QString output = PathOf(QStringLiteral("unfinished.pdf"));

        const MergeResult result = merger.Merge({a, a}, output);
        QVERIFY(!result.written);
        // The writer's failure text is passed through as the result's failure.
        QCOMPARE(result.failure, QStringLiteral("end failed"));
        // The partly written output is deleted rather than left behind.
        QVERIFY(!QFile::exists(output));
        QCOMPARE(Contents(a), QByteArray("A\n"));
    }

    // The user answered Yes to replacing a file, and the merge then fails, is stopped, or its
    // document does not read back: the file is still there as it was, and no temporary file is
    // left beside it. Only a finished merge replaces it, keeping its permissions.
    void anExistingOutputIsReplacedOnlyAfterSuccess()
    {
        const QString a = Input(QStringLiteral("a.pdf"), "A\n");
        const QString broken = Input(QStringLiteral("BROKEN-only.pdf"), "X\n");
        const QDir dir(PathOf(QStringLiteral("replace")));
        QVERIFY(QDir().mkpath(dir.path()));
        const QString output = dir.filePath(QStringLiteral("users-file.pdf"));
        QVERIFY(TestPDF::Write(output, "the user's own document\n"));
        // Sets an unusual permission set, owner read and write plus group read, so the final
        // comparison can show that the replacement carried the permissions over.
        QVERIFY(QFile::setPermissions(output, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const QFileDevice::Permissions permissions = QFile::permissions(output);

        std::atomic<bool> stop{false};
        // Each case turns on at most one way to fail: start fails, end fails, a stop after the
        // first of two appends, a read-back check that answers no, or inputs that all fail.
        struct Case {
            bool failStart, failEnd, stopAfterFirst, unreadable;
            QStringList inputs;
        };
        for (const Case& c : {Case{true, false, false, false, {a}}, Case{false, true, false, false, {a}},
                              Case{false, false, true, false, {a, a}}, Case{false, false, false, true, {a}},
                              Case{false, false, false, false, {broken}}}) {
            FakeMergeScript script;
            script.failStart = c.failStart;
            script.failEnd = c.failEnd;
            // The stop case sets the shared flag, so it is cleared before each case; otherwise
            // every later case would stop before it began.
            stop = false;
            if (c.stopAfterFirst) {
                script.stopFlag = &stop;
                script.stopAfterAppends = 1;
            }
            PDFMerger merger(script.Factory());
            // The fourth argument is the read-back check. It answers false only in the unreadable
            // case, so there a finished document is produced and then refused.
            const MergeResult result =
                merger.Merge(c.inputs, output, &stop, [&c](const QString&) { return !c.unreadable; });
            QVERIFY(!result.written);
            QCOMPARE(result.stopped, c.stopAfterFirst);
            // Every case except the stop must report a failure text; a stopped merge needs none.
            QVERIFY(c.stopAfterFirst || !result.failure.isEmpty());
            QCOMPARE(Contents(output), QByteArray("the user's own document\n"));
            // Hidden files are listed too, so a temporary file with a leading dot would still be
            // caught.
            QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("users-file.pdf")});
        }

        FakeMergeScript script;
        PDFMerger merger(script.Factory());
        QStringList checked;
        // No stop flag this time. The check records each path it is asked about and accepts only
        // the expected merged bytes.
        QVERIFY(merger.Merge({a}, output, nullptr, [&checked](const QString& path) {
                          checked.append(path);
                          return Contents(path) == "%FAKE\nA\n%END\n";
                      }).written);
        QCOMPARE(Contents(output), QByteArray("%FAKE\nA\n%END\n"));
        // The check read the finished document beside the output, before it took its place.
        QCOMPARE(checked.size(), 1);
        QCOMPARE(QFileInfo(checked[0]).path(), dir.path());
        // The checked path is in the output's folder but is not the output itself, so the user's
        // file is untouched until the check passes.
        QVERIFY(checked[0] != output);
        QCOMPARE(QFile::permissions(output), permissions);
        QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("users-file.pdf")});
    }

    void aMergeToWhichNoInputCouldBeAddedLeavesNoOutput()
    {
        FakeMergeScript script;
        PDFMerger merger(script.Factory());
        const QString broken = Input(QStringLiteral("BROKEN-1.pdf"), "X\n");
        const QString output = PathOf(QStringLiteral("empty.pdf"));

        // The same failing input is listed twice, and each listing is reported separately.
        const MergeResult result = merger.Merge({broken, broken}, output);
        QVERIFY(!result.written);
        QCOMPARE(FailedPaths(result.failedFiles), (QStringList{broken, broken}));
        // When every input failed, the result gets its own failure text and no empty output is
        // kept.
        QCOMPARE(result.failure, QStringLiteral("none of the documents could be added"));
        QVERIFY(!QFile::exists(output));
    }

    void aStopBetweenInputsEndsTheJobAndRemovesItsOutput()
    {
        FakeMergeScript script;
        std::atomic<bool> stop{false};
        script.stopFlag = &stop;
        // The writer sets the stop flag during its second append. The engine looks at the flag
        // between inputs, so the third and fourth inputs are never appended and end is never
        // called.
        script.stopAfterAppends = 2;
        PDFMerger merger(script.Factory());
        QSignalSpy progress(&merger, &PDFMerger::UpdateProgress);
        const QString a = Input(QStringLiteral("a.pdf"), "A\n");
        const QString output = PathOf(QStringLiteral("stopped.pdf"));

        const MergeResult result = merger.Merge({a, a, a, a}, output, &stop);
        QVERIFY(result.stopped);
        QVERIFY(!result.written);
        QCOMPARE(script.appends.load(), 2);
        QVERIFY(!script.Calls().contains(QStringLiteral("end")));
        QVERIFY(!QFile::exists(output));
        // Progress was sent for the two inputs handled before the stop: 25 and 50 out of four.
        QCOMPARE(ProgressValues(progress), (QList<int>{25, 50}));

        // Stopped before it began: nothing is touched at all.
        FakeMergeScript idle;
        PDFMerger second(idle.Factory());
        // The flag is still set from above, so this merge reports stopped before the factory is
        // even used.
        QVERIFY(second.Merge({a}, output, &stop).stopped);
        QVERIFY(idle.Calls().isEmpty());
    }

    void theThreadMergesItsFieldsAndReportsAfterFinishing()
    {
        FakeMergeScript script;
        MergeThread thread(script.Factory());
        // Accepts every output, so only the merge itself decides the result.
        thread.outputCheck = [](const QString&) { return true; };
        // The thread's PDFMerger is its public field engine, so its progress can be watched
        // directly.
        QSignalSpy progress(&thread.engine, &PDFMerger::UpdateProgress);
        const QString a = Input(QStringLiteral("a.pdf"), "A\n");
        const QString b = Input(QStringLiteral("BROKEN-b.pdf"), "B\n");
        const QString output = PathOf(QStringLiteral("threaded.pdf"));
        // The thread reads these fields when it runs. b's name contains BROKEN and it is expected
        // to fail, while a is written.
        thread.SetFiles({a, b});
        thread.outputPath = output;
        thread.start();
        // wait returns false if the thread has not finished within the timeout, which fails the
        // case rather than hanging.
        QVERIFY(thread.wait(AppTest::kEventTimeoutMs));
        QCOMPARE(thread.GetOutputPath(), output);
        QVERIFY(thread.GetResult().written);
        QCOMPARE(FailedPaths(thread.GetResult().failedFiles), QStringList{b});
        // Two inputs give 50 and 100, counting the failed one.
        QCOMPARE(ProgressValues(progress), (QList<int>{50, 100}));

        // The same object runs the next job with the fields as they are then.
        thread.SetFiles({a});
        thread.outputPath = PathOf(QStringLiteral("second.pdf"));
        // A QThread can be started again after it has finished. The second run takes the new file
        // list and path.
        thread.start();
        QVERIFY(thread.wait(AppTest::kEventTimeoutMs));
        QVERIFY(thread.GetResult().failedFiles.isEmpty());
        QCOMPARE(Contents(PathOf(QStringLiteral("second.pdf"))), QByteArray("%FAKE\nA\n%END\n"));
    }

    // Reading a large output back takes a while, so the worker does it, not the window; only a
    // written output is read, and one that does not read back is no usable result.
    void theThreadReadsAWrittenOutputBackOnItsOwnThread()
    {
        FakeMergeScript script;
        MergeThread thread(script.Factory());
        const QString output = PathOf(QStringLiteral("read-back.pdf"));
        thread.SetFiles({Input(QStringLiteral("read-back-input.pdf"), "A\n")});
        thread.outputPath = output;
        // Without a check of its own the thread asks the library, which takes the stand-in's
        // output for no PDF: it is not put in place.
        thread.start();
        QVERIFY(thread.wait(AppTest::kEventTimeoutMs));
        QVERIFY(!thread.GetResult().written);
        QVERIFY(!thread.OutputReadable());
        // A refused output is not moved into place and nothing is left at the path.
        QVERIFY(!QFile::exists(output));

        QStringList checked;
        QThread* checkingThread = nullptr;
        bool answer = true;
        // Captures by reference so the case can change the answer between runs and see each path
        // and the thread that asked.
        thread.outputCheck = [&](const QString& path) {
            checked.append(path);
            checkingThread = QThread::currentThread();
            return answer;
        };
        thread.start();
        QVERIFY(thread.wait(AppTest::kEventTimeoutMs));
        QCOMPARE(checked.size(), 1);
        QCOMPARE(QFileInfo(checked[0]).path(), QFileInfo(output).path()); // the document before it takes its place
        // The check ran inside the MergeThread's own run, not on the test's thread.
        QCOMPARE(checkingThread, static_cast<QThread*>(&thread));
        QVERIFY(thread.OutputReadable());

        // A document that does not read back does not replace the one before it.
        answer = false;
        // Holds the output accepted by the run above; a refused run must leave these bytes in
        // place.
        const QByteArray before = Contents(output);
        thread.start();
        QVERIFY(thread.wait(AppTest::kEventTimeoutMs));
        QVERIFY(!thread.GetResult().written);
        QVERIFY(!thread.OutputReadable());
        QCOMPARE(Contents(output), before);

        checked.clear();
        answer = true;
        // Now end fails, so nothing is finished and the check must never be called.
        script.failEnd = true;
        thread.start();
        QVERIFY(thread.wait(AppTest::kEventTimeoutMs));
        QVERIFY(checked.isEmpty());
        QVERIFY(!thread.OutputReadable());
    }

    void destroyingARunningThreadStopsItsJobFirst()
    {
        FakeMergeScript script;
        // With 5000 inputs and a 2 ms delay per append, a full run would take about ten seconds,
        // far longer than the time the case waits before leaving the scope.
        script.appendDelayMs = 2;
        const QString a = Input(QStringLiteral("a.pdf"), "A\n");
        const QString output = PathOf(QStringLiteral("destroyed.pdf"));
        {
            MergeThread thread(script.Factory());
            QStringList files;
            for (int i = 0; i < 5000; ++i)
                files.append(a);
            thread.SetFiles(files);
            thread.outputPath = output;
            thread.start();
            // Waits until the worker has started appending, so the thread is surely running when
            // it is destroyed.
            QTRY_VERIFY_WITH_TIMEOUT(script.appends.load() > 0, AppTest::kEventTimeoutMs);
        }
        // Destroying the thread stopped the job before it appended all 5000 inputs, and the
        // unfinished output was removed.
        QVERIFY(script.appends.load() < 5000);
        QVERIFY(!QFile::exists(output));
    }

    // ---- Through the library's writer ----

    void theTestInputsAreSoundForOtherReaders()
    {
        // TestPDF::Make builds a document with one page per text. These checks make sure qpdf and
        // the page-text reader accept the test documents before they are used as merge inputs.
        const QString input = Input(QStringLiteral("sound.pdf"), TestPDF::Make({"First", "Second"}));
        QVERIFY(!Run(QStringLiteral("qpdf"), {QStringLiteral("--check"), input}).isNull());
        QCOMPARE(PageCount(input), 2);
        QCOMPARE(PageText(input, 2), QStringLiteral("Second"));
        const QString locked = Input(QStringLiteral("sound-locked.pdf"), TestPDF::Make({"Secret"}, true));
        // Make's second argument asks for an encrypted document. qpdf's encryption report is
        // expected to contain the text R = 2.
        QVERIFY(Run(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), locked}).contains("R = 2"));
    }

    void oneInputGivesAPDF13FileWithItsPages()
    {
        const QString input = Input(QStringLiteral("two.pdf"), TestPDF::Make({"Alpha", "Beta"}));
        const QString output = PathOf(QStringLiteral("one-input.pdf"));
        // Built without a factory, the merger uses the library's writer.
        PDFMerger merger;
        QSignalSpy progress(&merger, &PDFMerger::UpdateProgress);
        const MergeResult result = merger.Merge({input}, output);
        QVERIFY(result.written);
        QVERIFY(result.failedFiles.isEmpty());
        QCOMPARE(ProgressValues(progress), QList<int>{100});
        // The output must begin with exactly these header bytes, a PDF 1.3 version line followed
        // by a second line.
        QVERIFY(Contents(output).startsWith("%PDF-1.3\r\n%\xBD\xBE\xBC\r\n"));
        QVERIFY(!Run(QStringLiteral("qpdf"), {QStringLiteral("--check"), output}).isNull());
        QCOMPARE(PageCount(output), 2);
        QCOMPARE(PageText(output, 1), QStringLiteral("Alpha"));
        QCOMPARE(PageText(output, 2), QStringLiteral("Beta"));
    }

    void theThreadReadsTheLibrarysOutputBack()
    {
        // No factory and no outputCheck, so both the library's writer and the default read-back
        // check are used.
        MergeThread thread;
        thread.SetFiles({Input(QStringLiteral("real-read-back.pdf"), TestPDF::Make({"Real"}))});
        thread.outputPath = PathOf(QStringLiteral("real-read-back-merged.pdf"));
        thread.start();
        QVERIFY(thread.wait(AppTest::kEventTimeoutMs));
        QVERIFY(thread.GetResult().written);
        QVERIFY(thread.OutputReadable());
    }

    void anEncryptedInputIsLeftOutAndReported()
    {
        const QString first = Input(QStringLiteral("first.pdf"), TestPDF::Make({"One", "Two"}));
        // An encrypted input between two good ones.
        const QString locked = Input(QStringLiteral("locked.pdf"), TestPDF::Make({"Secret"}, true));
        const QString third = Input(QStringLiteral("third.pdf"), TestPDF::Make({"Three", "Four", "Five"}));
        const QString output = PathOf(QStringLiteral("three-inputs.pdf"));
        PDFMerger merger;
        QSignalSpy progress(&merger, &PDFMerger::UpdateProgress);
        const MergeResult result = merger.Merge({first, locked, third}, output);
        QVERIFY(result.written);
        QCOMPARE(FailedPaths(result.failedFiles), QStringList{locked});
        // The reason is the library's own message, passed through unchanged.
        QCOMPARE(result.failedFiles[0].reason,
                 QStringLiteral("Document contains an encryption dictionary. Library does not support embedding of "
                                "encrypted PDF"));
        QCOMPARE(ProgressValues(progress), (QList<int>{33, 66, 100}));
        QVERIFY(!Run(QStringLiteral("qpdf"), {QStringLiteral("--check"), output}).isNull());
        // The two pages of first.pdf and the three of third.pdf, in list order, with nothing from
        // the encrypted input.
        QCOMPARE(PageCount(output), 5);
        const QStringList expected{"One", "Two", "Three", "Four", "Five"};
        for (int page = 1; page <= 5; ++page)
            QCOMPARE(PageText(output, page), expected.at(page - 1));
    }

    // An input whose second page cannot be copied after its first one was, first, in the middle
    // or last among good inputs: its first page stays, the merge goes on, the document is sound
    // for another reader, and the input is listed with what became of it.
    void anInputThatFailsPartWayKeepsThePagesBefore_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("reason");
        QByteArray noEnd = TestPDF::Make({"Whole", "Broken"});
        // Start of the last stream's length digits, just after the eight characters of "/Length ".
        const int length = noEnd.lastIndexOf("/Length ") + 8;
        // Digit count up to the next space. For a length of 123, digits is 3.
        const int digits = noEnd.indexOf(' ', length) - length;
        // The number becomes -1 padded to the same width, so a length of 123 becomes " -1". The
        // file size is unchanged, so every byte offset in the cross-reference table still points
        // at its object.
        noEnd.replace(length, digits, QByteArray("-1").rightJustified(digits, ' ')); // offsets stay valid
        // "endstreaX" has the same nine bytes as "endstream", so offsets again stay valid, and the
        // stream's end can no longer be found by searching either.
        noEnd.replace(noEnd.lastIndexOf("endstream"), 9, "endstreaX"); // nor can its end be found
        const QByteArray misplaced = TestPDF::WithMisplacedContent(TestPDF::Make({"Whole", "Broken"}), {2});
        // Puts each damaged form first, second and last among the three inputs, which gives six
        // rows.
        for (int at = 0; at < 3; ++at) {
            QTest::addRow("no end of content, at %d", at) << noEnd << at << "the stream at";
            QTest::addRow("misplaced content, at %d", at) << misplaced << at << "failed to read object declaration";
        }
    }

    void anInputThatFailsPartWayKeepsThePagesBefore()
    {
        QFETCH(QByteArray, damaged);
        QFETCH(int, at);
        QFETCH(QString, reason);
        const QString good = Input(QStringLiteral("good.pdf"), TestPDF::Make({"Fine", "Also fine"}));
        const QString broken = Input(QStringLiteral("half.pdf"), damaged);
        QStringList inputs{good, good};
        // Places the damaged input at index `at` among the two good ones.
        inputs.insert(at, broken);
        QStringList expected{"Fine", "Also fine", "Fine", "Also fine"};
        // Each good input before it adds two pages, so the surviving page "Whole" lands at 2*at.
        // With at = 1, the pages are Fine, Also fine, Whole, Fine, Also fine.
        expected.insert(2 * at, QStringLiteral("Whole"));
        const QString output = PathOf(QStringLiteral("part-way.pdf"));
        PDFMerger merger;
        const MergeResult result = merger.Merge(inputs, output);
        QVERIFY(result.written);
        QCOMPARE(FailedPaths(result.failedFiles), QStringList{broken});
        const QString lead = QStringLiteral("page 2 could not be copied: ");
        // The reason names the page and then the row's own reason text. On failure, QVERIFY2
        // prints the actual reason.
        QVERIFY2(result.failedFiles[0].reason.startsWith(lead + reason), qPrintable(result.failedFiles[0].reason));
        QString report;
        // qpdf must accept the output even though an input broke part-way through copying its
        // pages; report receives qpdf's text for the failure message.
        QVERIFY2(ExternalReaders::QpdfAccepts(output, &report), qPrintable(report));
        QCOMPARE(ExternalReaders::PageTexts(output), expected);
    }

    void anInputListedTwiceGivesItsPagesTwice()
    {
        const QString input = Input(QStringLiteral("twice.pdf"), TestPDF::Make({"Again"}));
        const QString output = PathOf(QStringLiteral("twice-merged.pdf"));
        PDFMerger merger;
        // The same path listed twice is added twice, giving two pages.
        QVERIFY(merger.Merge({input, input}, output).written);
        QVERIFY(!Run(QStringLiteral("qpdf"), {QStringLiteral("--check"), output}).isNull());
        QCOMPARE(PageCount(output), 2);
        QCOMPARE(PageText(output, 2), QStringLiteral("Again"));
    }

    void noCopyableInputLeavesNoOutput()
    {
        const QString locked = Input(QStringLiteral("locked-only.pdf"), TestPDF::Make({"Secret"}, true));
        const QString output = PathOf(QStringLiteral("nothing.pdf"));
        PDFMerger merger;
        // One encrypted input and one path that does not exist; both are reported and nothing is
        // left to write.
        const MergeResult result = merger.Merge({locked, PathOf(QStringLiteral("gone.pdf"))}, output);
        QVERIFY(!result.written);
        QCOMPARE(result.failedFiles.size(), 2);
        QVERIFY(!QFile::exists(output));
    }
};

VELLORAN_APP_TEST_MAIN(PDFMergerTest)
#include "PDFMergerTest.moc"
