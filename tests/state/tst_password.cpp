// The teacher's password: hashing and checking, and `olmaro --set-teacher-password` fed from a
// pipe and from a terminal.
#include <fcntl.h>
#include <stdlib.h>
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

const QString kPassword = QStringLiteral("Craie verte, 42 élèves");

// A good hash, computed once.
const QByteArray& goodHash() {
    static const QByteArray hash = hashTeacherPassword(kPassword);
    return hash;
}

QByteArray readAll(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    QByteArray bytes;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, qsizetype(n));
    return bytes;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the command with input coming through a pipe, as `printf ... | olmaro ...` does.
int runFromPipe(const QString& settingsPath, const QByteArray& input, QByteArray* printed) {
    int fds[2];
    if (::pipe(fds) != 0) qFatal("pipe");
    if (::write(fds[1], input.constData(), std::size_t(input.size())) != input.size())
        qFatal("write");
    ::close(fds[1]);
    std::FILE* in = ::fdopen(fds[0], "r");
    std::FILE* out = std::tmpfile();
    int status;
    {
        QSettings store(settingsPath, QSettings::IniFormat);
        status = runSetTeacherPassword(store, in, out);
    }
    *printed = readAll(out);
    std::fclose(in);
    std::fclose(out);
    return status;
}

}  // namespace

class PasswordTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void hashRoundTrip_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QStringLiteral("tableau");
        QTest::newRow("accents, blanks and commas") << kPassword;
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
        QVERIFY(!verifyTeacherPassword(hash, password.toUpper()));
        QVERIFY(!verifyTeacherPassword(hash, password.trimmed() + QLatin1Char('x')));
        QVERIFY(!verifyTeacherPassword(hash, QString()));
        // A fresh salt each time: the same password never gives the same hash.
        QVERIFY(hashTeacherPassword(password) != hash);
    }

    // Nothing matches a missing or damaged hash, not even the password it came from.
    void damagedHashes_data() {
        QTest::addColumn<QByteArray>("hash");
        QTest::addColumn<bool>("readable");
        const QByteArray good = goodHash();
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("not a hash") << QByteArray("Craie verte, 42 élèves") << false;
        QTest::newRow("cut at its first comma") << good.left(good.indexOf(',')) << false;
        QTest::newRow("unknown algorithm")
            << QByteArray(good).replace("$argon2id$", "$scrypt$") << false;
        QTest::newRow("a character changed in the digest")
            << QByteArray(good).replace(good.size() - 3, 1, good.endsWith("AAA") ? "B" : "A")
            << true;
        QTest::newRow("a NUL inside") << QByteArray(good).insert(20, '\0') << false;
        QTest::newRow("far too long") << good + QByteArray(200, 'A') << false;
    }
    void damagedHashes() {
        QFETCH(QByteArray, hash);
        QFETCH(bool, readable);
        QCOMPARE(isTeacherPasswordHash(hash), readable);
        QVERIFY(!verifyTeacherPassword(hash, kPassword));
    }

    void commandFromPipe_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("stored");  // the password that must verify; empty: refused

        QTest::newRow("line ended by LF") << QByteArray("Craie verte, 42 élèves\n") << kPassword;
        QTest::newRow("line ended by CRLF")
            << QByteArray("Craie verte, 42 élèves\r\n") << kPassword;
        QTest::newRow("last line without end") << QByteArray("Craie verte, 42 élèves") << kPassword;
        QTest::newRow("only the first line counts")
            << QByteArray("Craie verte, 42 élèves\nautre chose\n") << kPassword;
        QTest::newRow("blanks are part of it")
            << QByteArray("  tableau \n") << QStringLiteral("  tableau ");
        QTest::newRow("empty line refused") << QByteArray("\n") << QString();
        QTest::newRow("CRLF alone refused") << QByteArray("\r\n") << QString();
        QTest::newRow("no input refused") << QByteArray() << QString();
        QTest::newRow("not UTF-8 refused") << QByteArray("\xe9t\xe9\n") << QString();
        QTest::newRow("too long refused") << QByteArray(5000, 'a') + '\n' << QString();
    }
    void commandFromPipe() {
        QFETCH(QByteArray, input);
        QFETCH(QString, stored);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("olmaro.conf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\nteacherName=Mme Duval\nlibraryRoot=/srv/olmaro\n");
        }

        QByteArray printed;
        const int status = runFromPipe(path, input, &printed);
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
        QVERIFY(!printed.contains(stored.trimmed().toUtf8()));
        QVERIFY(printed.contains(path.toUtf8()));
        QVERIFY(verifyTeacherPassword(settings.teacherPasswordHash, stored));
    }

    // A new password replaces the old one.
    void commandReplacesOldPassword() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("olmaro.conf"));
        QByteArray printed;
        QCOMPARE(runFromPipe(path, "premier\n", &printed), 0);
        QCOMPARE(runFromPipe(path, "second\n", &printed), 0);
        QSettings store(path, QSettings::IniFormat);
        const Settings settings = loadSettings(store);
        QVERIFY(verifyTeacherPassword(settings.teacherPasswordHash, QStringLiteral("second")));
        QVERIFY(!verifyTeacherPassword(settings.teacherPasswordHash, QStringLiteral("premier")));
    }

    void commandCannotWrite() {
        QTemporaryDir dir;
        // The settings folder is blocked by a file of that name.
        QFile blocker(dir.filePath(QStringLiteral("olmaro")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QByteArray printed;
        QCOMPARE(
            runFromPipe(dir.filePath(QStringLiteral("olmaro/olmaro.conf")), "tableau\n", &printed),
            1);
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
        QTest::newRow("empty") << QByteArray("\n") << QByteArray() << 1;
    }
    void commandOnTerminal() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(int, status);

        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
        const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        QVERIFY(slave >= 0);
        int outFds[2];
        QVERIFY(::pipe(outFds) == 0);
        std::FILE* in = ::fdopen(slave, "r");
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
            while ((n = ::read(outFds[0], buffer, sizeof buffer)) > 0) {
                prompts.append(buffer, n);
                while (step < script.size() && prompts.contains(script[step].first)) {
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
        std::fclose(out);
        typist.join();

        // Nothing typed came back on the terminal.
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        QByteArray echoed;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0) echoed.append(buffer, n);
        QVERIFY2(!echoed.contains("tableau"), echoed.constData());
        QVERIFY(!prompts.contains("tableau"));

        struct termios after {};
        QVERIFY(::tcgetattr(slave, &after) == 0);
        QVERIFY(after.c_lflag & ECHO);

        QCOMPARE(result, status);
        QSettings store(path, QSettings::IniFormat);
        const QByteArray hash = loadSettings(store).teacherPasswordHash;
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
