// Thirty processes write a hundred records each into one folder, all stamped with the same
// second, while this one reads the folder over and over: no record is lost, none collides, and
// a reader never meets a half-written one.
#include <QtTest>

#include <memory>
#include <set>

#include <QProcess>
#include <QTemporaryDir>

#include "results/journal.h"
#include "tests/results/resultsfiles.h"

using namespace olmaro::results;
using namespace olmaro::testing;

class ConcurrentTest : public QObject {
    Q_OBJECT

private slots:
    void thirtyWriters();
};

void ConcurrentTest::thirtyWriters() {
    constexpr int kWriters = 30;
    constexpr int kEach = 100;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < kWriters; ++w) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(OLMARO_WRITER),
                       {dir.path(), QStringLiteral("w%1").arg(w), QString::number(kEach)});
        writers.push_back(std::move(process));
    }
    for (auto& process : writers) QVERIFY(process->waitForStarted(30000));

    // Reading while they write: whatever is there is whole.
    int reads = 0;
    auto running = [&] {
        for (auto& process : writers)
            if (process->state() != QProcess::NotRunning) return true;
        return false;
    };
    while (running()) {
        const JournalRead read = readJournal(dir.path());
        QVERIFY(read.ok);
        QCOMPARE(read.skipped.total(), 0);
        ++reads;
        for (auto& process : writers) process->waitForFinished(0);
        QTest::qWait(5);
    }
    for (auto& process : writers) {
        if (process->state() != QProcess::NotRunning) QVERIFY(process->waitForFinished(120000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }
    qInfo("read the folder %d times while the writers ran", reads);

    const JournalRead read = readJournal(dir.path());
    QVERIFY(read.ok);
    QCOMPARE(read.skipped, SkippedFiles{});
    QCOMPARE(read.entries.size(), kWriters * kEach);
    std::set<QString> pupils;
    for (const JournalEntry& entry : read.entries) pupils.insert(entry.record.pupil);
    QCOMPARE(int(pupils.size()), kWriters * kEach);
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kEach; i += 33)
            QVERIFY(pupils.count(QStringLiteral("w%1-%2").arg(w).arg(i)) == 1);
    // No temporary file was left behind.
    QCOMPARE(filesIn(dir.path()).size(), kWriters * kEach);
}

QTEST_GUILESS_MAIN(ConcurrentTest)
#include "tst_concurrent.moc"
