// The file worker: bounded operations run on threads it owns, a job held up on a silent share
// holds up no other, and no job runs past the program's end.

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "files/within.h"
#include "files/worker.h"

using namespace olmaro;
using namespace std::chrono_literals;

class TestWorker : public QObject {
    Q_OBJECT

private slots:
    // Jobs one after the other take the threads already there (a thread may still be on its
    // way back from the job before when the next comes); a job given up on (past its bound)
    // keeps its thread, and the next job gets another one at once instead of waiting behind it.
    void aJobGivenUpOnHoldsUpNoOther() {
        FileWorker files;
        for (int i = 0; i < 20; ++i) QCOMPARE(runWithin(5000ms, [i] { return i; }), i);
        // A thread per job would make 20; a busy machine may leave a few on their way back.
        QVERIFY2(files.threadCount() <= 10, qPrintable(QString::number(files.threadCount())));

        auto release = std::make_shared<std::atomic<bool>>(false);
        const std::optional<int> late = runWithin(50ms, [release] {
            while (!release->load()) std::this_thread::sleep_for(5ms);
            return 3;
        });
        QVERIFY(!late.has_value());
        // Still held up, the job before does not hold this one.
        QCOMPARE(runWithin(5000ms, [] { return 4; }), 4);

        release->store(true);
        QVERIFY(files.stop(5000ms));
        QCOMPARE(files.threadCount(), 0);
    }

    // While runWithin waits, the thread says so, and only then.
    void theWaitIsKnown() {
        FileWorker files;
        QVERIFY(!waitingForFiles());
        QTimer probe;
        bool seenWaiting = false;
        connect(&probe, &QTimer::timeout, this,
                [&seenWaiting] { seenWaiting |= waitingForFiles(); });
        probe.start(5);
        runWithin(5000ms, [] {
            std::this_thread::sleep_for(200ms);
            return true;
        });
        probe.stop();
        QVERIFY(seenWaiting);
        QVERIFY(!waitingForFiles());
    }

    // A job that ends within the worker's bound at the end is joined, its work done; a job
    // that outlives it is not waited for, and ends with the program instead of running on.
    void noJobRunsPastTheEnd_data() {
        QTest::addColumn<int>("jobMs");
        QTest::addColumn<int>("stopMs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("jobDone");
        QTest::newRow("ends within the bound") << 300 << 5000 << 0 << true;
        QTest::newRow("outlives the bound") << 1500 << 200 << 3 << false;
    }
    void noJobRunsPastTheEnd() {
        QFETCH(int, jobMs);
        QFETCH(int, stopMs);
        QFETCH(int, exitCode);
        QFETCH(bool, jobDone);
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("done"));
        QProcess child;
        child.start(
            QStringLiteral(OLMARO_WORKER_CHILD),
            {QString::number(jobMs), QStringLiteral("50"), QString::number(stopMs), marker});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), exitCode);
        // Long enough for the job to have written had it gone on after the program ended.
        if (!jobDone) QTest::qWait(2000);
        QCOMPARE(QFileInfo::exists(marker), jobDone);
    }
};

QTEST_GUILESS_MAIN(TestWorker)
#include "tst_worker.moc"
