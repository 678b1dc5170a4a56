// Writing record files into the results folder, reading a folder back with what it skips, and
// deleting records.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <QtTest>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "results/journal.h"
#include "results/renames.h"
#include "results/summary.h"
#include "tests/results/resultsfiles.h"
#include "tests/support/unprivileged.h"

using namespace olmaro::results;
using namespace olmaro::testing;

namespace {

const QString kFixture = QStringLiteral(OLMARO_FIXTURES "/results/class");

RunRecord oneRun(const QString& pupil) {
    RunRecord r;
    r.pupil = pupil;
    r.textFile = QStringLiteral("conte.txt");
    r.textTitle = QStringLiteral("Le conte");
    r.date = QDate(2026, 3, 2);
    r.start = QTime(9, 0, 0);
    r.end = QTime(9, 0, 40);
    r.workingSeconds = 40;
    r.finished = true;
    r.questionCount = 1;
    r.right = 1;
    r.percent = 100;
    r.followUp = QStringLiteral("V");
    r.questions = {{QStringLiteral("Qui ?"), QStringLiteral("1"), 1, QStringLiteral("Le loup"), 1,
                    QStringLiteral("Le loup"), u'V'}};
    return r;
}

const QDateTime kMoment(QDate(2026, 3, 2), QTime(9, 0, 40));

// What writing into folder gives to a process without root's rights (root writes anywhere).
QString writeAsNobody(const QString& folder) {
    const QStringList said = withoutRoot([&] {
        const WriteOutcome outcome = writeRecord(folder, oneRun(QStringLiteral("Léa")), kMoment);
        return QStringList{outcome.ok ? QStringLiteral("ok") : outcome.reason};
    });
    return said.join(u'\n');
}

}  // namespace

class JournalTest : public QObject {
    Q_OBJECT

private slots:
    void fileName();
    void hostName_data();
    void hostName();
    void writesAndReadsBack();
    void sameSecondSameComputer();
    void pastRunsUnderTodaysName();
    void missingFolder();
    void readOnlyFolder();
    void fixtureFolder();
    void folderThatCannotBeListed();
    void recordMode();
    void folderPupilsCannotRead();
    void deletion();
    void onlyOrdinaryFiles_data();
    void onlyOrdinaryFiles();
    void nameNotUtf8();
    void oldPartsGo();
    void classOfManyRecordsReadAhead();
};

void JournalTest::fileName() {
    QCOMPARE(recordFileName(kMoment, QStringLiteral("PC-Salle2.ecole.local"), 4242, 0x3f9a1c2bu),
             QStringLiteral("run-20260302-090040-pc-salle2-ecole-local-4242-3f9a1c2b.json"));
    QCOMPARE(recordFileName(kMoment, QStringLiteral("b"), 7, 0x1u),
             QStringLiteral("run-20260302-090040-b-7-00000001.json"));
}

void JournalTest::hostName_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("part");
    QTest::newRow("plain") << "salle2"
                           << "salle2";
    QTest::newRow("upper case") << "SALLE2"
                                << "salle2";
    QTest::newRow("dots and blanks") << "pc 3.ecole"
                                     << "pc-3-ecole";
    QTest::newRow("share-refused characters") << "a:b*c?d\\e"
                                              << "a-b-c-d-e";
    QTest::newRow("accents and edges") << "-été-"
                                       << "t";
    QTest::newRow("nothing left") << "---"
                                  << "pc";
    QTest::newRow("empty") << ""
                           << "pc";
    QTest::newRow("long") << QString(60, u'x') << QString(40, u'x');
}

void JournalTest::hostName() {
    QFETCH(QString, host);
    QFETCH(QString, part);
    QCOMPARE(hostNamePart(host), part);
}

void JournalTest::writesAndReadsBack() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const WriteOutcome outcome = writeRecord(dir.path(), oneRun(QStringLiteral("Léa")), kMoment);
    QVERIFY2(outcome.ok, qPrintable(outcome.reason));
    const QStringList files = filesIn(dir.path());
    // No temporary file is left beside the record.
    QCOMPARE(files.size(), 1);
    QVERIFY2(files[0].startsWith(QStringLiteral("run-20260302-090040-")), qPrintable(files[0]));
    QCOMPARE(outcome.path, dir.filePath(files[0]));

    const JournalRead read = readJournal(dir.path());
    QVERIFY(read.ok);
    QCOMPARE(read.skipped, SkippedFiles{});
    QCOMPARE(read.entries.size(), 1);
    QCOMPARE(read.entries[0].fileName(), files[0]);
    QVERIFY(read.entries[0].record == oneRun(QStringLiteral("Léa")));
}

// A text renamed in the workshop: its runs before the renaming show under its new name; a run
// after it of a text that took up the old name stays under that name. The log is no stranger.
void JournalTest::pastRunsUnderTodaysName() {
    QTemporaryDir dir;
    RunRecord before = oneRun(QStringLiteral("Léa"));
    RunRecord after = oneRun(QStringLiteral("Tom"));
    after.date = QDate(2026, 3, 5);
    QVERIFY(writeRecord(dir.path(), before, kMoment).ok);
    QVERIFY(writeRecord(dir.path(), after, kMoment.addDays(3)).ok);
    QVERIFY(keepRename(dir.path(), {QDateTime(QDate(2026, 3, 3), QTime(12, 0), Qt::UTC),
                                    QStringLiteral("conte.txt"), QStringLiteral("Le loup.txt")})
                .ok);

    const JournalRead read = readJournal(dir.path(), Detail::Figures);
    QCOMPARE(read.skipped, SkippedFiles{});
    QCOMPARE(read.entries.size(), 2);
    QCOMPARE(read.entries[0].record.pupil, QStringLiteral("Léa"));
    QCOMPARE(read.entries[0].record.textFile, QStringLiteral("Le loup.txt"));
    QCOMPARE(read.entries[1].record.textFile, QStringLiteral("conte.txt"));
    QCOMPARE(summariseTexts(read.entries).size(), 2);
}

void JournalTest::sameSecondSameComputer() {
    QTemporaryDir dir;
    for (int i = 0; i < 20; ++i)
        QVERIFY(writeRecord(dir.path(), oneRun(QStringLiteral("Élève %1").arg(i)), kMoment).ok);
    QCOMPARE(filesIn(dir.path()).size(), 20);
    QCOMPARE(readJournal(dir.path()).entries.size(), 20);
}

void JournalTest::missingFolder() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("partage/resultats"));
    const WriteOutcome outcome = writeRecord(folder, oneRun(QStringLiteral("Léa")), kMoment);
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.reason, QStringLiteral("Le dossier des résultats « %1 » est introuvable (un "
                                            "partage réseau débranché ?).")
                                 .arg(folder));
    // The folder is never made: a share that did not mount must not fill the local disk.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("partage"))));
    QVERIFY(!probeFolder(folder).ok);
    QVERIFY(!readJournal(folder).ok);
}

void JournalTest::readOnlyFolder() {
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther));
    const QString folder = dir.filePath(QStringLiteral("resultats"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(QFile::setPermissions(
        folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    QCOMPARE(writeAsNobody(folder),
             QStringLiteral("Le dossier des résultats « %1 » n'accepte pas l'écriture : vous "
                            "n'avez pas le droit d'y accéder.")
                 .arg(folder));
    QVERIFY(filesIn(folder).isEmpty());
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void JournalTest::fixtureFolder() {
    QTemporaryDir dir;
    QVERIFY(copyFiles(kFixture, dir.path()));
    // A huge file is counted without being read whole.
    QFile huge(dir.filePath(QStringLiteral("run-20260307-090000-pc-1-00000099.json")));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(64 * 1024 * 1024));
    huge.close();
    // A record cut before it says what it is counts as damaged by its name; a name of the
    // same start that is not ours does not.
    QFile cut(dir.filePath(QStringLiteral("run-20260307-100000-pc-1-0000abcd.json")));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    QVERIFY(cut.write("{\"date\":\"2026-03-07\",\"end\":\"10:0") > 0);
    cut.close();
    QFile notes(dir.filePath(QStringLiteral("run-notes.json")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    QVERIFY(notes.write("{\"date\":\"2026-03-07\",\"end\":\"10:0") > 0);
    notes.close();
    // A subfolder is no record and no stranger either.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("archives.json")));

    const JournalRead read = readJournal(dir.path());
    QVERIFY(read.ok);
    QCOMPARE(read.entries.size(), 6);
    SkippedFiles expected;
    expected.damaged = 3;   // cut short (twice, once before its format); score raised by hand
    expected.newer = 1;     // version 2
    expected.tooLarge = 1;  // 64 MiB
    expected.foreign = 3;   // reglages.json, a-lire.txt, run-notes.json
    QCOMPARE(read.skipped, expected);
    QCOMPARE(read.skipped.total(), 8);

    // Oldest first, by day then time.
    QStringList order;
    for (const JournalEntry& entry : read.entries)
        order << entry.record.pupil + u' ' + entry.record.start.toString(QStringLiteral("HH:mm"));
    QCOMPARE(order, (QStringList{"Léa 09:00", "Tom 09:05", "lea 10:00", "LÉA 14:00", "Tom 14:10",
                                 "Zoé 08:30"}));
}

void JournalTest::folderThatCannotBeListed() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("resultats"));
    QFile plain(file);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const JournalRead read = readJournal(file);
    QVERIFY(!read.ok);
    QCOMPARE(read.reason,
             QStringLiteral("Le dossier des résultats « %1 » est introuvable.").arg(file));
    QVERIFY(read.entries.isEmpty());
}

void JournalTest::recordMode() {
    QTemporaryDir dir;
    const mode_t before = ::umask(077);
    const WriteOutcome outcome = writeRecord(dir.path(), oneRun(QStringLiteral("Léa")), kMoment);
    ::umask(before);
    QVERIFY2(outcome.ok, qPrintable(outcome.reason));
    QCOMPARE(QFile::permissions(outcome.path) & 0x0777,
             QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
}

// The folder of docs/technician.md on a local disk: the teacher's (here root's), mode 3733; a
// pupil's account adds its record without listing the folder, and can neither read, change nor
// delete another's; the teacher reads them all.
void JournalTest::folderPupilsCannotRead() {
    if (!runningAsRoot()) QSKIP("two accounts are needed: the teacher's (root) and a pupil's");
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(
        dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
    const QString folder = dir.filePath(QStringLiteral("resultats"));
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 03733), 0);
    const WriteOutcome teachers = writeRecord(folder, oneRun(QStringLiteral("Zoé")), kMoment);
    QVERIFY2(teachers.ok, qPrintable(teachers.reason));
    const QByteArray other = QFile::encodeName(teachers.path);

    const QStringList said = withoutRoot([&] {
        QStringList lines;
        const WriteOutcome mine = writeRecord(folder, oneRun(QStringLiteral("Léa")), kMoment);
        lines << (mine.ok ? QStringLiteral("written") : mine.reason);
        lines << QStringLiteral("probe %1").arg(probeFolder(folder).ok ? "ok" : "refused");
        lines << QStringLiteral("list %1").arg(readJournal(folder).ok ? "ok" : "refused");
        const int reading = ::open(other.constData(), O_RDONLY);
        lines << QStringLiteral("read %1").arg(reading >= 0 ? "ok" : "refused");
        if (reading >= 0) ::close(reading);
        const int writing = ::open(other.constData(), O_WRONLY);
        lines << QStringLiteral("change %1").arg(writing >= 0 ? "ok" : "refused");
        if (writing >= 0) ::close(writing);
        lines
            << QStringLiteral("delete %1").arg(::unlink(other.constData()) == 0 ? "ok" : "refused");
        lines << QStringLiteral("rename %1")
                     .arg(::rename(other.constData(), QByteArray(other + ".moved").constData()) == 0
                              ? "ok"
                              : "refused");
        return lines;
    });
    QCOMPARE(said, QStringList({"written", "probe ok", "list refused", "read refused",
                                "change refused", "delete refused", "rename refused"}));
    const JournalRead read = readJournal(folder);
    QVERIFY(read.ok);
    QCOMPARE(read.skipped, SkippedFiles{});
    QCOMPARE(read.entries.size(), 2);
    QCOMPARE(filesIn(folder).size(), 2);
}

void JournalTest::deletion() {
    QTemporaryDir dir;
    QVERIFY(copyFiles(kFixture, dir.path()));
    const QStringList before = filesIn(dir.path());

    // Léa's three runs, typed three ways; nothing else goes.
    const QList<JournalEntry> entries = readJournal(dir.path()).entries;
    const QList<QByteArray> lea = filesOfPupil(entries, QStringLiteral("LEA"));
    QCOMPARE(lea.size(), 3);
    const DeleteOutcome outcome = deleteRecords(dir.path(), lea);
    QCOMPARE(outcome.deleted, 3);
    QCOMPARE(outcome.failed, 0);
    QCOMPARE(filesIn(dir.path()).size(), before.size() - 3);
    QStringList left;
    for (const JournalEntry& entry : readJournal(dir.path()).entries) left << entry.record.pupil;
    QCOMPARE(left, (QStringList{"Tom", "Tom", "Zoé"}));

    // Already gone counts as deleted; a name that leaves the folder is refused.
    const DeleteOutcome again =
        deleteRecords(dir.path(), {lea[0], QByteArray("../x.json"), QByteArray(".hidden")});
    QCOMPARE(again.deleted, 1);
    QCOMPARE(again.failed, 2);

    // By text, and before a day.
    const QList<JournalEntry> rest = readJournal(dir.path()).entries;
    QCOMPARE(filesOfText(rest, QStringLiteral("LA-RIVIERE.TXT")).size(), 1);
    QCOMPARE(filesBefore(rest, QDate(2026, 3, 5)).size(), 2);
    QCOMPARE(filesBefore(rest, QDate(2026, 3, 2)).size(), 0);
    QCOMPARE(deleteRecords(dir.path(), filesBefore(rest, QDate(2026, 3, 5))).deleted, 2);
    QCOMPARE(readJournal(dir.path()).entries.size(), 1);
    // The files that were no records are still there.
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("a-lire.txt"))));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("reglages.json"))));
}

// A record is read only from an ordinary file of the folder: a link named like a record would
// count another pupil's run twice or open a file of the system's with the teacher's rights; a
// pipe would block or read as nothing.
void JournalTest::onlyOrdinaryFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("foreign");
    QTest::newRow("a link to a record of the folder") << "link-inside" << 1;
    QTest::newRow("a link to a record elsewhere") << "link-outside" << 1;
    QTest::newRow("a link to nothing") << "link-dangling" << 1;
    QTest::newRow("a named pipe") << "pipe" << 1;
}

void JournalTest::onlyOrdinaryFiles() {
    QFETCH(QString, kind);
    QFETCH(int, foreign);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("resultats"));
    QVERIFY(QDir().mkpath(folder));
    const WriteOutcome real = writeRecord(folder, oneRun(QStringLiteral("Léa")), kMoment);
    QVERIFY(real.ok);
    const WriteOutcome elsewhere = writeRecord(dir.path(), oneRun(QStringLiteral("Tom")), kMoment);
    QVERIFY(elsewhere.ok);

    const QString name = QStringLiteral("run-20260302-100000-pc-1-00000001.json");
    const QString path = folder + u'/' + name;
    if (kind == QLatin1String("link-inside"))
        QVERIFY(QFile::link(real.path, path));
    else if (kind == QLatin1String("link-outside"))
        QVERIFY(QFile::link(elsewhere.path, path));
    else if (kind == QLatin1String("link-dangling"))
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("absent.json")), path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);

    const JournalRead read = readJournal(folder);
    QVERIFY(read.ok);
    QStringList pupils;
    for (const JournalEntry& entry : read.entries) pupils << entry.record.pupil;
    QCOMPARE(pupils, QStringList{QStringLiteral("Léa")});
    SkippedFiles expected;
    expected.foreign = foreign;
    QCOMPARE(read.skipped, expected);
    QVERIFY(!readRecordFile(folder, name.toUtf8()));
    QVERIFY(readRecordFile(folder, QFileInfo(real.path).fileName().toUtf8()));
}

// A name that is not UTF-8 (written by another system) is read, and removed, by its own bytes.
void JournalTest::nameNotUtf8() {
    QTemporaryDir dir;
    const WriteOutcome written = writeRecord(dir.path(), oneRun(QStringLiteral("Léa")), kMoment);
    QVERIFY(written.ok);
    const QByteArray latin1 =
        "run-20260302-090040-\xe9"
        "cole-1-00000001.json";
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + latin1;
    QCOMPARE(::rename(QFile::encodeName(written.path).constData(), path.constData()), 0);

    const JournalRead read = readJournal(dir.path());
    QCOMPARE(read.entries.size(), 1);
    QCOMPARE(read.entries[0].localName, latin1);
    QVERIFY(readRecordFile(dir.path(), read.entries[0].localName));

    const DeleteOutcome outcome =
        deleteRecords(dir.path(), filesOfPupil(read.entries, QStringLiteral("Léa")));
    QCOMPARE(outcome.deleted, 1);
    QCOMPARE(outcome.failed, 0);
    QVERIFY(::access(path.constData(), F_OK) != 0);
    QCOMPARE(readJournal(dir.path()).entries.size(), 0);
}

// A record's temporary file left behind (its writer killed, or the folder moved away while it
// wrote) goes at the next record written into the folder, once it is a few minutes old: younger,
// another PC may still be writing it.
void JournalTest::oldPartsGo() {
    QTemporaryDir dir;
    const auto make = [&dir](const QString& name, int minutesOld) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("{\"pupil\":") <= 0) return false;
        file.close();
        const std::time_t then = std::time(nullptr) - minutesOld * 60;
        const struct timespec times[2] = {{then, 0}, {then, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    };
    QVERIFY(make(QStringLiteral(".run-20260302-090000-pc-1-00000001.json.part"), 10));
    QVERIFY(make(QStringLiteral(".run-20260302-090000-pc-2-00000002.json.part"), 0));
    QVERIFY(make(QStringLiteral(".notes.json.part"), 10));
    const WriteOutcome written = writeRecord(dir.path(), oneRun(QStringLiteral("Léa")), kMoment);
    QVERIFY(written.ok);
    QCOMPARE(filesIn(dir.path()),
             (QStringList{".notes.json.part", ".run-20260302-090000-pc-2-00000002.json.part",
                          QFileInfo(written.path).fileName()}));
}

// A year of a school's records: one thread reads the files ahead, in batches, while another
// decodes them. Every record is read once, whichever batch it was in, the damaged and the too
// large ones among them are counted, and the order is the same as one thread gives.
void JournalTest::classOfManyRecordsReadAhead() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const WriteOutcome written = writeRecord(dir.path(), oneRun(QStringLiteral("Léa")), kMoment);
    QVERIFY(written.ok);
    QFile first(written.path);
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QByteArray bytes = first.readAll();
    first.close();
    QVERIFY(first.remove());
    const QByteArray name = QStringLiteral("\"Léa\"").toUtf8();
    QVERIFY(bytes.count(name) == 1);
    constexpr int kRecords = 12000;
    for (int i = 0; i < kRecords; ++i) {
        QFile file(dir.filePath(
            QStringLiteral("run-20260302-090040-pc-%1.json").arg(i, 5, 10, QChar(u'0'))));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Three damaged files, at the start, the middle and the end of the names; and files as
        // large as a record may be, and one byte larger, one after the other, each taking the whole
        // room a file is read into.
        if (i == 0 || i == 6000 || i == kRecords - 1)
            file.write(bytes.left(bytes.size() / 2));
        else if (i >= 3000 && i < 3006)
            file.write(QByteArray(int(kMaxRecordBytes) + i % 2, ' '));
        else
            file.write(
                QByteArray(bytes).replace(name, QStringLiteral("\"Élève %1\"").arg(i).toUtf8()));
    }

    const JournalRead read = readJournal(dir.path());
    QVERIFY(read.ok);
    QCOMPARE(read.skipped.damaged, 6);  // three cut short, three blank
    QCOMPARE(read.skipped.tooLarge, 3);
    QCOMPARE(read.skipped.total(), 9);
    QCOMPARE(read.entries.size(), 11991);
    QCOMPARE(read.entries[2998].record.pupil, QStringLiteral("Élève 2999"));
    QCOMPARE(read.entries[2999].record.pupil, QStringLiteral("Élève 3006"));
    QCOMPARE(read.entries.first().fileName(), QStringLiteral("run-20260302-090040-pc-00001.json"));
    QCOMPARE(read.entries.first().record.pupil, QStringLiteral("Élève 1"));
    QCOMPARE(read.entries[5992].record.pupil, QStringLiteral("Élève 5999"));
    QCOMPARE(read.entries[5993].record.pupil, QStringLiteral("Élève 6001"));
    QCOMPARE(read.entries.last().fileName(), QStringLiteral("run-20260302-090040-pc-11998.json"));
    QSet<QString> pupils;
    for (const JournalEntry& entry : read.entries) pupils.insert(entry.record.pupil);
    QCOMPARE(pupils.size(), 11991);
    QVERIFY(read.entries[4321].record == oneRun(QStringLiteral("Élève 4328")));
}

QTEST_GUILESS_MAIN(JournalTest)
#include "tst_journal.moc"
