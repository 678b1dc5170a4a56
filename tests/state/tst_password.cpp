// The teacher's password: hashing and checking, and `olmaro --set-teacher-password` fed from a
// pipe and from a terminal.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include <QtTest>

#include "state/password.h"
#include "state/passwordcommand.h"
#include "state/settings.h"

using namespace olmaro;

namespace {

// Inner blanks, a comma and accented letters would expose code that splits the password or takes
// one character for one byte.
const QString kPassword = QStringLiteral("Craie verte, 42 élèves");

// A good hash, computed once.
const QByteArray& goodHash() {
    // Hashing is slow on purpose: the costs seen in the rows below are m=65536, which is 64 MiB,
    // and two passes. The tests that damage this hash work on copies, so the shared one stays
    // intact.
    static const QByteArray hash = hashTeacherPassword(kPassword);
    return hash;
}

// The flush and rewind are required between writing and reading on one stream. They also make the
// result start at the first byte, wherever the command stopped.
QByteArray readAll(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    QByteArray bytes;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, qsizetype(n));
    return bytes;
}

// A file that is missing or cannot be opened reads as empty, so a check that some text is absent
// also holds when the command created no file.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the command with input coming through a pipe, as `printf ... | olmaro ...` does.
int runFromPipe(const QString& settingsPath, const QByteArray& input, QByteArray* printed) {
    int fds[2];
    if (::pipe(fds) != 0) qFatal("pipe");
    // Nobody reads yet, so the whole input must fit in the pipe's buffer or this call would block.
    // The longest row sends 5001 bytes. Closing the write end afterwards gives the command its end
    // of input, which the row without any input depends on.
    if (::write(fds[1], input.constData(), std::size_t(input.size())) != input.size())
        qFatal("write");
    ::close(fds[1]);
    // The stream now owns the descriptor, so closing the stream below closes the read end too.
    std::FILE* in = ::fdopen(fds[0], "r");
    std::FILE* out = std::tmpfile();
    int status;
    {
        // The inner block destroys the settings object before returning, which writes out pending
        // changes. Callers can then read the file itself.
        QSettings store(settingsPath, QSettings::IniFormat);
        status = runSetTeacherPassword(store, in, out);
    }
    *printed = readAll(out);
    std::fclose(in);
    std::fclose(out);
    return status;
}

}  // namespace

// Hashing is tested directly first, then the command through a pipe and a pseudo-terminal. Each
// command test has its own temporary folder and settings file, so a password set in one cannot
// count as the old password in another.
class PasswordTest : public QObject {
    Q_OBJECT

private slots:
    // Code that asks QStandardPaths for a folder gets a test location instead of the real one of
    // whoever runs the tests.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void hashRoundTrip_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QStringLiteral("tableau");
        QTest::newRow("accents, blanks and commas") << kPassword;
        // Both symbols lie outside Latin-1, and the bee takes two UTF-16 units and four UTF-8
        // bytes.
        QTest::newRow("beyond Latin-1") << QStringLiteral("été ✓ 🐝");
        QTest::newRow("blanks around") << QStringLiteral("  craie  ");
    }
    void hashRoundTrip() {
        QFETCH(QString, password);
        const QByteArray hash = hashTeacherPassword(password);
        QVERIFY(hash.startsWith("$argon2id$"));
        QVERIFY(!hash.contains(password.toUtf8()));
        QVERIFY(isTeacherPasswordHash(hash));
        QVERIFY(verifyTeacherPassword(hash, password));
        // Each row contains lower-case letters, so this is always another password: case counts
        // here, unlike in the class list.
        QVERIFY(!verifyTeacherPassword(hash, password.toUpper()));
        QVERIFY(!verifyTeacherPassword(hash, password.trimmed() + QLatin1Char('x')));
        QVERIFY(!verifyTeacherPassword(hash, QString()));
        // A fresh salt each time: the same password never gives the same hash.
        QVERIFY(hashTeacherPassword(password) != hash);
    }

    // Nothing matches a missing or damaged hash, not even the password it came from.
    void damagedHashes_data() {
        QTest::addColumn<QByteArray>("hash");
        // Tells whether isTeacherPasswordHash accepts the text. Being readable does not mean that
        // it matches: verification must fail on the true rows as well.
        QTest::addColumn<bool>("readable");
        const QByteArray good = goodHash();
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("not a hash") << QByteArray("Craie verte, 42 élèves") << false;
        // Leaves "$argon2id$v=19$m=65536", the same text that commandReplacesOldPassword stores as
        // its damaged hash.
        QTest::newRow("cut at its first comma") << good.left(good.indexOf(',')) << false;
        QTest::newRow("unknown algorithm")
            << QByteArray(good).replace("$argon2id$", "$scrypt$") << false;
        QTest::newRow("a character changed in the digest")
            << QByteArray(good).replace(good.size() - 3, 1, good.endsWith("AAA") ? "B" : "A")
            << true;
        // Position 20 falls inside the memory cost, between 655 and 36. Code that stops at a NUL
        // would see the text end at m=655.
        QTest::newRow("a NUL inside") << QByteArray(good).insert(20, '\0') << false;
        QTest::newRow("far too long") << good + QByteArray(200, 'A') << false;
        // Costs beyond what the window can check in a moment: refused, never computed.
        QTest::newRow("4 GiB of memory")
            << QByteArray(good).replace("m=65536,", "m=4194304,") << false;
        QTest::newRow("100 passes") << QByteArray(good).replace(",t=2,", ",t=100,") << false;
        QTest::newRow("no lane") << QByteArray(good).replace(",p=1$", ",p=0$") << false;
        QTest::newRow("64 lanes") << QByteArray(good).replace(",p=1$", ",p=64$") << false;
        // The number must be refused as too long, not wrapped round to a small cost that looks
        // acceptable.
        QTest::newRow("number longer than 64 bits")
            << QByteArray(good).replace("m=65536,", "m=99999999999999999999999,") << false;
        // 262144 KiB is 256 MiB. These costs are accepted, but the digest was computed with
        // others, so the password still does not match.
        QTest::newRow("256 MiB and 4 passes, the most allowed")
            << QByteArray(good).replace("m=65536,t=2,", "m=262144,t=4,") << true;
        // Well formed, but another variant of the algorithm: only argon2id is accepted.
        QTest::newRow("argon2i") << QByteArray(good).replace("$argon2id$", "$argon2i$") << false;
    }
    void damagedHashes() {
        QFETCH(QByteArray, hash);
        QFETCH(bool, readable);
        QCOMPARE(isTeacherPasswordHash(hash), readable);
        QVERIFY(!verifyTeacherPassword(hash, kPassword));
    }

    void waitAfterWrongPasswords() {
        QList<int> waits;
        // Two mistakes cost nothing and the third costs one second. The wait then doubles up to 16
        // at the seventh, and the eighth would give 32 but stops at 30. The huge count checks that
        // the doubling does not overflow past that limit.
        for (int wrong : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 40, 1000000})
            waits.append(passwordWaitSeconds(wrong));
        QCOMPARE(waits, (QList<int>{0, 0, 0, 1, 2, 4, 8, 16, 30, 30, 30, 30}));
    }

    void commandFromPipe_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("stored");  // the password that must verify; empty: refused

        QTest::newRow("line ended by LF") << QByteArray("Craie verte, 42 élèves\n") << kPassword;
        // A carriage return just before the line feed belongs to the line end, not to the
        // password.
        QTest::newRow("line ended by CRLF")
            << QByteArray("Craie verte, 42 élèves\r\n") << kPassword;
        QTest::newRow("last line without end") << QByteArray("Craie verte, 42 élèves") << kPassword;
        QTest::newRow("only the first line counts")
            << QByteArray("Craie verte, 42 élèves\nautre chose\n") << kPassword;
        // Only the line end is removed. Trimming the blanks would store a password other than the
        // one given.
        QTest::newRow("blanks are part of it")
            << QByteArray("  tableau \n") << QStringLiteral("  tableau ");
        QTest::newRow("empty line refused") << QByteArray("\n") << QString();
        QTest::newRow("CRLF alone refused") << QByteArray("\r\n") << QString();
        QTest::newRow("no input refused") << QByteArray() << QString();
        QTest::newRow("not UTF-8 refused") << QByteArray("\xe9t\xe9\n") << QString();
        // An overlong line is refused whole, since a silently shortened password would not be the
        // one the teacher knows.
        QTest::newRow("too long refused") << QByteArray(5000, 'a') + '\n' << QString();
    }
    void commandFromPipe() {
        QFETCH(QByteArray, input);
        QFETCH(QString, stored);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("olmaro.conf"));
        {
            // The block closes the file before the command opens it. These two values are checked
            // after both success and refusal, so saving a password must not rewrite the file from
            // scratch.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\nteacherName=Mme Duval\nlibraryRoot=/srv/olmaro\n");
        }

        QByteArray printed;
        const int status = runFromPipe(path, input, &printed);
        // The raw bytes show whether the password leaked in clear, while loadSettings below shows
        // what the program would read back.
        const QByteArray written = fileBytes(path);
        QSettings store(path, QSettings::IniFormat);
        const Settings settings = loadSettings(store);

        // The rest of the classroom's settings survive either way.
        QCOMPARE(settings.teacherName, QStringLiteral("Mme Duval"));
        QCOMPARE(settings.libraryRoot, QStringLiteral("/srv/olmaro"));
        if (stored.isEmpty()) {
            QCOMPARE(status, 1);
            QVERIFY(!written.contains("teacherPasswordHash"));
            return;
        }
        QCOMPARE(status, 0);
        QVERIFY(written.contains("$argon2id$"));
        QVERIFY(!written.contains(stored.toUtf8()));
        // Searching for the trimmed text catches output that repeats the password with or without
        // its outer blanks.
        QVERIFY(!printed.contains(stored.trimmed().toUtf8()));
        // On success the command names the settings file it wrote to.
        QVERIFY(printed.contains(path.toUtf8()));
        QVERIFY(verifyTeacherPassword(settings.teacherPasswordHash, stored));
    }

    // A new password replaces the old one only with the old one given first (on a pipe, the
    // first line); a damaged old one can only be replaced.
    void commandReplacesOldPassword_data() {
        QTest::addColumn<QByteArray>("before");  // "set": "premier" is set; else the stored hash
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("valid");  // the password that verifies afterwards

        QTest::newRow("old one given")
            << QByteArray("set") << QByteArray("premier\nsecond\n") << 0 << "second";
        // Only the capital differs, which is enough to refuse. The earlier password must then
        // still verify.
        QTest::newRow("old one wrong")
            << QByteArray("set") << QByteArray("Premier\nsecond\n") << 1 << "premier";
        // The single line is taken as the old password. It is wrong, and nothing follows to serve
        // as the new one.
        QTest::newRow("only the new one")
            << QByteArray("set") << QByteArray("second\n") << 1 << "premier";
        // No password could ever match this hash, so no old one is asked for and the first line is
        // already the new one.
        QTest::newRow("damaged old one")
            << QByteArray("$argon2id$v=19$m=65536") << QByteArray("second\n") << 0 << "second";
    }
    void commandReplacesOldPassword() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, input);
        QFETCH(int, status);
        QFETCH(QString, valid);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("olmaro.conf"));
        QByteArray printed;
        // The first password is set through the command itself. A damaged hash has to be stored by
        // hand, and the end of the block writes it out before the next run opens the file.
        if (before == "set") {
            QCOMPARE(runFromPipe(path, "premier\n", &printed), 0);
        } else {
            QSettings store(path, QSettings::IniFormat);
            store.setValue(kTeacherPasswordHashKey, QString::fromLatin1(before));
        }
        QCOMPARE(runFromPipe(path, input, &printed), status);
        QSettings store(path, QSettings::IniFormat);
        const Settings settings = loadSettings(store);
        // The same check serves both outcomes: the new password after a success, the untouched old
        // one after a refusal.
        QVERIFY(verifyTeacherPassword(settings.teacherPasswordHash, valid));
    }

    // A control character cannot be typed back reliably into the password box.
    void commandRefusesControlCharacters_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("tab") << QByteArray("craie\tverte\n");
        // These are the bytes an up-arrow key sends on many terminals.
        QTest::newRow("escape") << QByteArray("\x1b[A\n");
        QTest::newRow("delete") << QByteArray("craie\x7f\n");
        // A carriage return ends the line only together with the line feed after it, so this one
        // is inside the password.
        QTest::newRow("lone carriage return inside") << QByteArray("craie\rverte\n");
        // In UTF-8 this control character is C2 85, so a check for bytes below 0x20 would miss it.
        // The decoded characters have to be examined.
        QTest::newRow("next line, U+0085") << QByteArray("craie\xc2\x85verte\n");
    }
    void commandRefusesControlCharacters() {
        QFETCH(QByteArray, input);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("olmaro.conf"));
        QByteArray printed;
        QCOMPARE(runFromPipe(path, input, &printed), 1);
        QVERIFY(!fileBytes(path).contains("teacherPasswordHash"));
    }

    // The user's file holds the hash: its owner alone may read it, whatever the umask.
    void commandWritesTheUserFileForItsOwnerOnly() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("olmaro.conf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\nteacherName=Mme Duval\n");
            // The file starts out readable by everyone, so the command must tighten an existing
            // file, not just create new ones with narrow rights.
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        // With a zero umask nothing is masked off, so 0600 can only come from the command. The
        // umask belongs to the whole process, hence it is put back before the checks, which can
        // leave the method early.
        const mode_t before = ::umask(0);
        QByteArray printed;
        const int status = runFromPipe(path, "tableau\n", &printed);
        ::umask(before);
        QCOMPARE(status, 0);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the file type and keeps the permission and special bits, so none beyond
        // read and write for the owner may be set.
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
    }

    // A password set for the whole classroom wins: one set in the user's file would never count.
    void commandRefusedUnderAClassroomPassword() {
        QTemporaryDir dir;
        const QString classroomPath = dir.filePath(QStringLiteral("classe.conf"));
        {
            // The end of the block writes the hash to disk, where the second settings object
            // opened below will find it.
            QSettings classroom(classroomPath, QSettings::IniFormat);
            classroom.setValue(kTeacherPasswordHashKey, QString::fromLatin1(goodHash()));
        }
        const QString path = dir.filePath(QStringLiteral("olmaro.conf"));
        // The pipe is set up by hand because runFromPipe passes no classroom settings. The 8 bytes
        // are the seven letters and the line feed, and they are written before anyone reads.
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        QCOMPARE(::write(fds[1], "tableau\n", 8), 8);
        ::close(fds[1]);
        std::FILE* in = ::fdopen(fds[0], "r");
        std::FILE* out = std::tmpfile();
        int status;
        {
            QSettings store(path, QSettings::IniFormat);
            const QSettings classroom(classroomPath, QSettings::IniFormat);
            // The pointer to the classroom settings is what makes the refusal possible. They are
            // const: the command reads them and writes only to the store.
            status = runSetTeacherPassword(PasswordTarget{store, &classroom}, in, out);
        }
        std::fclose(in);
        std::fclose(out);
        QCOMPARE(status, 1);
        QVERIFY(!fileBytes(path).contains("teacherPasswordHash"));
    }

    void commandCannotWrite() {
        QTemporaryDir dir;
        // The settings folder is blocked by a file of that name.
        QFile blocker(dir.filePath(QStringLiteral("olmaro")));
        // A plain file where a folder is needed blocks the path even for root, whom folder
        // permissions would not stop.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QByteArray printed;
        QCOMPARE(
            runFromPipe(dir.filePath(QStringLiteral("olmaro/olmaro.conf")), "tableau\n", &printed),
            1);
        // The failure message must not repeat the password either.
        QVERIFY(!printed.contains("tableau"));
    }

    // On a terminal: asked twice with echo off; the two must match; echo comes back after.
    void commandOnTerminal_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<int>("status");
        QTest::newRow("the same twice")
            << QByteArray("tableau noir\n") << QByteArray("tableau noir\n") << 0;
        QTest::newRow("two different")
            << QByteArray("tableau noir\n") << QByteArray("tableau blanc\n") << 1;
        // The command must give up after the first prompt. A second one would be answered with
        // nothing and leave it waiting.
        QTest::newRow("empty") << QByteArray("\n") << QByteArray() << 1;
    }
    void commandOnTerminal() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(int, status);

        // The command reads from the slave side as from a real terminal, while the test types on
        // the master side. O_NOCTTY keeps this terminal from becoming the controlling one of the
        // test process.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
        const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        QVERIFY(slave >= 0);
        int outFds[2];
        QVERIFY(::pipe(outFds) == 0);
        std::FILE* in = ::fdopen(slave, "r");
        // A stream on a pipe is fully buffered, so the command has to flush each prompt. Otherwise
        // the typist would wait for the prompt and the command for the answer.
        std::FILE* out = ::fdopen(outFds[1], "w");

        // The typist: waits for each prompt, then types the answer.
        QByteArray prompts;
        std::thread typist([&] {
            const QList<QPair<QByteArray, QByteArray>> script = {
                {"Mot de passe de l'enseignant : ", first},
                {"Retapez-le pour confirmer : ", second}};
            qsizetype step = 0;
            char buffer[256];
            ssize_t n;
            // A prompt may arrive in pieces, so the search runs over everything received so far.
            // Answering only after the prompt matters, because text typed while echo is still on
            // would come back on the terminal.
            while ((n = ::read(outFds[0], buffer, sizeof buffer)) > 0) {
                prompts.append(buffer, n);
                while (step < script.size() && prompts.contains(script[step].first)) {
                    // The step moves on at once: the earlier prompt stays in the collected text
                    // and would otherwise be answered again.
                    const QByteArray& typed = script[step++].second;
                    if (::write(master, typed.constData(), std::size_t(typed.size())) < 0) return;
                }
            }
        });

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("olmaro.conf"));
        int result;
        {
            QSettings store(path, QSettings::IniFormat);
            result = runSetTeacherPassword(store, in, out);
        }
        // This closes the only write end of the pipe, which ends the typist's read loop. Joining
        // first would wait for ever.
        std::fclose(out);
        typist.join();

        // Nothing typed came back on the terminal.
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        // The master no longer blocks, so the loop below stops once the echoed bytes are used up,
        // although the slave side is still open.
        QByteArray echoed;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0) echoed.append(buffer, n);
        QVERIFY2(!echoed.contains("tableau"), echoed.constData());
        QVERIFY(!prompts.contains("tableau"));

        // The terminal's state is read through the slave descriptor, which the input stream owns.
        // That stream is therefore closed only at the end.
        struct termios after {};
        QVERIFY(::tcgetattr(slave, &after) == 0);
        QVERIFY(after.c_lflag & ECHO);

        QCOMPARE(result, status);
        QSettings store(path, QSettings::IniFormat);
        const QByteArray hash = loadSettings(store).teacherPasswordHash;
        // One row succeeds, with this password. After the two refusals no hash may be stored,
        // since the file started without one.
        if (status == 0)
            QVERIFY(verifyTeacherPassword(hash, QStringLiteral("tableau noir")));
        else
            QVERIFY(hash.isEmpty());
        std::fclose(in);
        ::close(outFds[0]);
        ::close(master);
    }
};

QTEST_GUILESS_MAIN(PasswordTest)
#include "tst_password.moc"
