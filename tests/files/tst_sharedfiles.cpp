// Saving where a server refuses to replace a file that other PCs hold open, with the server's
// answers scripted (the real share is in tests/share): the old text or the new one is always
// whole on disk, a failure says why, and nothing is left beside the file. And the bounded wait
// that keeps the window alive while a file operation hangs. And the turns that the programs of one
// PC take at reading a file of a share.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include <QTimer>
#include <QtTest>

#include "files/readturn.h"
#include "files/replace.h"
#include "files/sharedfiles.h"
#include "files/textfile.h"
#include "files/worker.h"
#include "tests/library/libraryfiles.h"
#include "tests/support/unprivileged.h"

using namespace olmaro;
using namespace olmaro::testing;

namespace {

// A server's answers to the save's renames. A file held open by pupils refuses to be replaced
// (EEXIST) and to be moved aside (EBUSY) for the first heldTries attempts; with replaceRefused it
// refuses to be replaced always; moving the new file in after the old one went aside fails with
// moveInError; putting the old one back fails always when restoreFails.
struct ScriptedServer {
    int heldTries = 0;
    bool replaceRefused = false;
    int moveInError = 0;
    bool restoreFails = false;
    QStringList calls;

    int rename(const char* from, const char* to) {
        const QByteArray source(from), target(to);
        const bool fresh = source.endsWith(".nouveau");
        const bool aside = target.endsWith(".ancien");
        const bool restore = source.endsWith(".ancien");
        calls << (fresh ? (movedAside ? "move in" : "replace") : aside ? "move aside" : "restore");
        if (fresh && !movedAside && (heldTries > 0 || replaceRefused)) return refuse(EEXIST);
        if (aside && heldTries > 0) {
            --heldTries;
            return refuse(EBUSY);
        }
        if (fresh && movedAside && moveInError != 0) return refuse(moveInError);
        if (restore && restoreFails) return refuse(EIO);
        const int result = ::rename(from, to);
        if (result == 0) movedAside = aside ? true : restore ? false : movedAside;
        return result;
    }

private:
    bool movedAside = false;
    static int refuse(int error) {
        errno = error;
        return -1;
    }
};

QStringList besideFiles(const QString& folder) {
    QStringList names = listing(folder);
    names.removeAll(QStringLiteral("conte.txt"));
    return names;
}

}  // namespace

class TestSharedFiles : public QObject {
    Q_OBJECT

    // The bounded waits run their jobs on its threads, as the program's do.
    FileWorker files_;

private slots:
    void saveAgainstARefusingServer_data() {
        QTest::addColumn<int>("heldTries");
        QTest::addColumn<int>("moveInError");
        QTest::addColumn<bool>("restoreFails");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("filesLeft");
        QTest::addColumn<QStringList>("calls");

        const QByteArray before("avant\r\n"), after("après\r\n");
        QTest::newRow("nobody holds it")
            << 0 << 0 << false << true << after << QString() << 0 << QStringList{"replace"};
        QTest::newRow("held, then let go")
            << 2 << 0 << false << true << after << QString() << 0
            << QStringList{"replace", "move aside", "replace", "move aside", "replace"};
        QTest::newRow("held the whole time")
            << 1000 << 0 << false << false << before
            << QStringLiteral(
                   "il est ouvert sur d'autres postes et n'a pas pu être remplacé à "
                   "temps ; réessayez dans un instant")
            << 0 << QStringList();
        QTest::newRow("moving in fails, the old file goes back")
            << 0 << EIO << false << false << before
            << QStringLiteral("erreur de lecture ou d'écriture sur le disque") << 0
            << QStringList{"replace", "move aside", "move in", "restore"};
        QTest::newRow("moving in and putting back fail: both kept, named")
            << 0 << EIO << true << false << QByteArray() << QStringLiteral("gardé dans le fichier")
            << 2 << QStringList();  // how often it tries to put back depends on the clock
    }
    void saveAgainstARefusingServer() {
        QFETCH(int, heldTries);
        QFETCH(int, moveInError);
        QFETCH(bool, restoreFails);
        QFETCH(bool, saved);
        QFETCH(QByteArray, onDisk);
        QFETCH(QString, reason);
        QFETCH(int, filesLeft);
        QFETCH(QStringList, calls);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("conte.txt"));
        QVERIFY(writeBytes(path, "avant\r\n"));
        ScriptedServer server;
        server.heldTries = heldTries;
        server.replaceRefused = moveInError != 0;
        server.moveInError = moveInError;
        server.restoreFails = restoreFails;
        ReplaceOptions options;
        options.busyWait = std::chrono::milliseconds(300);
        options.recoverWait = std::chrono::milliseconds(100);
        options.rename = [&server](const char* from, const char* to) {
            return server.rename(from, to);
        };

        const FileWrite written = replaceFile(path, "après\r\n", options);
        QCOMPARE(written.ok, saved);
        if (!reason.isEmpty())
            QVERIFY2(written.reason.contains(reason), qPrintable(written.reason));
        if (!calls.isEmpty()) QCOMPARE(server.calls, calls);
        const QStringList left = besideFiles(dir.path());
        QCOMPARE(left.size(), filesLeft);
        if (filesLeft == 0) {
            QCOMPARE(readBytes(path), onDisk);
        } else {
            // The file is gone, but both its texts are there, whole, under the names given.
            QVERIFY(!QFile::exists(path));
            QByteArrayList contents;
            for (const QString& name : left) {
                QVERIFY2(written.reason.contains(name), qPrintable(written.reason));
                contents << readBytes(dir.filePath(name));
            }
            std::sort(contents.begin(), contents.end());
            QCOMPARE(contents, QByteArrayList({"après\r\n", "avant\r\n"}));
        }
    }

    // A caller that stopped waiting calls the save off before anything is replaced.
    void calledOffSave() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("conte.txt"));
        QVERIFY(writeBytes(path, "avant\r\n"));
        std::atomic<bool> cancelled{true};
        ReplaceOptions options;
        options.cancelled = &cancelled;
        const FileWrite written = replaceFile(path, "après\r\n", options);
        QVERIFY(!written.ok);
        QCOMPARE(written.reason, QStringLiteral("la sauvegarde a été abandonnée"));
        QCOMPARE(readBytes(path), QByteArray("avant\r\n"));
        QCOMPARE(besideFiles(dir.path()), QStringList());
    }

    // What a save killed half-way or a folder moved under it left behind goes at the next save
    // into the folder once it is a few minutes old; a save still under way on another PC is
    // young, and is let be.
    void leftoversGo() {
        QTemporaryDir dir;
        const auto make = [&dir](const QString& name, int minutesOld) {
            const QString path = dir.filePath(name);
            if (!writeBytes(path, "x\r\n")) return false;
            const struct timespec then[2] = {{std::time(nullptr) - minutesOld * 60, 0},
                                             {std::time(nullptr) - minutesOld * 60, 0}};
            return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), then, 0) == 0;
        };
        QVERIFY(make(QStringLiteral("conte.txt"), 60));
        QVERIFY(make(QStringLiteral("fable.txt"), 60));
        QVERIFY(make(QStringLiteral(".conte.txt.olmaro-1a.nouveau"), 10));
        QVERIFY(make(QStringLiteral(".conte.txt.olmaro-1b.nouveau"), 0));
        QVERIFY(make(QStringLiteral(".fable.txt.olmaro-2a.nouveau"), 10));
        QVERIFY(make(QStringLiteral(".fable.txt.olmaro-2b.ancien"), 10));
        QVERIFY(make(QStringLiteral(".fable.txt.olmaro-2c.nouveau"), 1));
        QVERIFY(make(QStringLiteral(".perdu.qst.olmaro-3a.nouveau"), 10));
        QVERIFY(make(QStringLiteral(".notes.olmaro-4a.txt"), 10));
        QVERIFY(make(QStringLiteral("rapport.nouveau"), 10));

        QVERIFY(replaceFile(dir.filePath(QStringLiteral("conte.txt")), "après\r\n").ok);
        QCOMPARE(
            listing(dir.path()),
            (QStringList{".conte.txt.olmaro-1b.nouveau", ".fable.txt.olmaro-2c.nouveau",
                         ".notes.olmaro-4a.txt", "conte.txt", "fable.txt", "rapport.nouveau"}));
    }

    // The probe finds a folder that refuses writes and leaves nothing behind either way.
    void probeLeavesNothing() {
        QTemporaryDir dir;
        QCOMPARE(probeFolderWrites(dir.path()), FolderWrites::Allowed);
        QCOMPARE(listing(dir.path()), QStringList());
        QCOMPARE(probeFolderWrites(dir.filePath(QStringLiteral("absent"))), FolderWrites::Unknown);
    }

    // A folder's list comes whole; a folder that cannot be read gives nothing at all, which the
    // window tells apart from an empty folder.
    void listFolderTellsUnreadable_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("closed");         // textes closed to the user (mode 0)
        QTest::addColumn<QStringList>("listed");  // "nothing": no list at all
        QTest::newRow("two files and a folder")
            << QStringLiteral("textes") << false << QStringList({"conte.txt", "loup.txt"});
        QTest::newRow("empty folder") << QStringLiteral("textes/vide") << false << QStringList();
        QTest::newRow("no such folder")
            << QStringLiteral("absent") << false << QStringList({"nothing"});
        QTest::newRow("a file, not a folder")
            << QStringLiteral("textes/conte.txt") << false << QStringList({"nothing"});
        QTest::newRow("closed folder")
            << QStringLiteral("textes") << true << QStringList({"nothing"});
    }
    void listFolderTellsUnreadable() {
        QFETCH(QString, folder);
        QFETCH(bool, closed);
        QFETCH(QStringList, listed);
        QTemporaryDir dir;
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("textes/conte.txt")), "Un conte.\r\n"));
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("textes/loup.txt")), "Un loup.\r\n"));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("textes/vide")));
        QVERIFY(giveToUnprivilegedUser(dir.path()));
        if (closed) QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("textes")), {}));
        const QString path = dir.filePath(folder);
        const QStringList seen = withoutRoot([path]() {
            const std::optional<QStringList> names = listFolderWithin(path, QDir::Files);
            if (!names) return QStringList({"nothing"});
            QStringList sorted = *names;
            sorted.sort();
            return sorted;
        });
        if (closed)
            QFile::setPermissions(dir.filePath(QStringLiteral("textes")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(seen, listed);
    }

    void isInLibrary_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("inside");
        QTest::newRow("the root") << QStringLiteral("/srv/olmaro") << true;
        QTest::newRow("below") << QStringLiteral("/srv/olmaro/textes/qcm") << true;
        QTest::newRow("through ..") << QStringLiteral("/srv/olmaro/textes/../textes") << true;
        QTest::newRow("a longer name beside") << QStringLiteral("/srv/olmaro2/textes") << false;
        QTest::newRow("above") << QStringLiteral("/srv") << false;
    }
    void isInLibrary() {
        QFETCH(QString, folder);
        QFETCH(bool, inside);
        QCOMPARE(olmaro::isInLibrary(folder, QStringLiteral("/srv/olmaro")), inside);
    }

    // Turns at one file: a second program waits while the first holds it, and goes without once
    // its wait is over; a turn at another file is had at once; the turn is had again once let go,
    // also by a program that was waiting for it.
    void readTurnsOfPrograms() {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner |
                                                          QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const QString text = QStringLiteral("/srv/ecole/textes/conte.txt");
        const QString other = QStringLiteral("/srv/ecole/textes/fable.txt");

        // Another program of the PC holds the turn at the text until told to let go.
        int held[2], letGo[2];
        QCOMPARE(::pipe(held), 0);
        QCOMPARE(::pipe(letGo), 0);
        const pid_t program = ::fork();
        QVERIFY(program >= 0);
        if (program == 0) {
            ::close(held[0]);
            ::close(letGo[1]);
            const ReadTurn turn(text);
            const char answer = turn.held() ? 'y' : 'n';
            (void)!::write(held[1], &answer, 1);
            char ignored;
            (void)!::read(letGo[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(held[1]);
        ::close(letGo[0]);
        char answer = 0;
        QCOMPARE(::read(held[0], &answer, 1), ssize_t(1));
        QCOMPARE(answer, 'y');

        QVERIFY(!ReadTurn(text, std::chrono::milliseconds(100)).held());
        QVERIFY(ReadTurn(other, std::chrono::milliseconds(0)).held());
        // The same text named another way is the same turn.
        QVERIFY(!ReadTurn(QStringLiteral("/srv/ecole/textes/../textes/conte.txt"),
                          std::chrono::milliseconds(0))
                     .held());

        // Waiting when the other program lets go: the turn comes.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::close(letGo[1]);
        });
        const ReadTurn waited(text, std::chrono::milliseconds(20000));
        release.join();
        int status = 0;
        QCOMPARE(::waitpid(program, &status, 0), program);
        ::close(held[0]);
        QVERIFY(waited.held());
        QVERIFY(QFileInfo::exists(runtime.filePath(QStringLiteral("olmaro-lectures.lock"))));
        // Two threads of one program take turns as two programs do.
        QVERIFY(!ReadTurn(text, std::chrono::milliseconds(0)).held());
        qunsetenv("XDG_RUNTIME_DIR");
    }

    // Where the lock file goes: the account's runtime folder when only the account can reach
    // it, else a folder of the account's own in the temporary folder; when even that one is
    // open to others (somebody else made it), there are no turns.
    void lockFileOfTurns_data() {
        QTest::addColumn<QString>("runtime");  // "private", "open", "relative" or "" (unset)
        QTest::addColumn<bool>("ownFolderOpen");
        QTest::addColumn<QString>("expected");  // "runtime", "temporary" or "" (none)
        QTest::newRow("private runtime folder") << "private" << false << "runtime";
        QTest::newRow("runtime folder open to others") << "open" << false << "temporary";
        QTest::newRow("relative runtime folder") << "relative" << false << "temporary";
        QTest::newRow("no runtime folder") << "" << false << "temporary";
        QTest::newRow("own temporary folder open to others") << "" << true << "";
    }

    void lockFileOfTurns() {
        QFETCH(QString, runtime);
        QFETCH(bool, ownFolderOpen);
        QFETCH(QString, expected);
        QTemporaryDir place;
        QVERIFY(place.isValid());
        const QString runtimeFolder = place.filePath(QStringLiteral("run"));
        const QString temporary = place.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(runtimeFolder));
        QVERIFY(QDir().mkpath(temporary));
        ::chmod(QFile::encodeName(runtimeFolder).constData(), runtime == "open" ? 0755 : 0700);
        const QString own = temporary + QStringLiteral("/olmaro-%1").arg(::geteuid());
        if (ownFolderOpen) {
            QVERIFY(QDir().mkpath(own));
            ::chmod(QFile::encodeName(own).constData(), 0777);
        }
        const QByteArray savedTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary));
        if (runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR",
                    runtime == "relative" ? QByteArray("run") : QFile::encodeName(runtimeFolder));
        const QString lockFile = readTurnLockFile();
        const bool turnHeld = ReadTurn(QStringLiteral("/srv/ecole/textes/conte.txt")).held();
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", savedTemporary);

        const QString wanted = expected == "runtime"     ? runtimeFolder + "/olmaro-lectures.lock"
                               : expected == "temporary" ? own + "/lectures.lock"
                                                         : QString();
        QCOMPARE(lockFile, wanted);
        QCOMPARE(turnHeld, !expected.isEmpty());
        if (expected == "temporary") {
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(own).constData(), &info), 0);
            QCOMPARE(info.st_mode & 0777, mode_t(0700));
        }
    }

    // The wait gives the job's result, or nothing past its limit (the job ends on its own
    // later); meanwhile the thread's timers run, as the window's clock must.
    void boundedWait() {
        QCOMPARE(runWithin(std::chrono::milliseconds(5000), [] { return 42; }), 42);

        // A job that ends only when let go: past the limit the wait gives up, and the job still
        // ends afterwards on its own.
        auto release = std::make_shared<std::atomic<bool>>(false);
        auto finished = std::make_shared<std::atomic<bool>>(false);
        const std::optional<int> late =
            runWithin(std::chrono::milliseconds(100), [release, finished] {
                for (int i = 0; i < 1000 && !release->load(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                finished->store(true);
                return 1;
            });
        QVERIFY(!late.has_value());
        QVERIFY(!finished->load());
        release->store(true);
        QTRY_VERIFY_WITH_TIMEOUT(finished->load(), 10000);

        // The thread's timers run while it waits: the job ends once it has seen three ticks.
        auto ticks = std::make_shared<std::atomic<int>>(0);
        QTimer clock;
        connect(&clock, &QTimer::timeout, this, [ticks] { ++*ticks; });
        clock.start(20);
        const std::optional<bool> sawTicks = runWithin(std::chrono::milliseconds(20000), [ticks] {
            for (int i = 0; i < 1000 && ticks->load() < 3; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return ticks->load() >= 3;
        });
        clock.stop();
        QCOMPARE(sawTicks, true);
    }
};

QTEST_GUILESS_MAIN(TestSharedFiles)
#include "tst_sharedfiles.moc"
