// `olmaro --set-teacher-password` as a user runs it: the real program, its own home and settings
// folder, the password piped on standard input.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>

#include "state/password.h"
#include "state/settings.h"

using namespace olmaro;

namespace {

// The permission bits of a file, as ls shows them in octal.
int modeOf(const QString& path) {
    // The structure starts zeroed, and its mode is read only after stat() has returned 0.
    struct stat info {};
    // 07777 keeps the permission bits together with set-user-ID, set-group-ID and sticky, and
    // drops the file type: a regular file of mode 0100600 gives 0600. A file that cannot be looked
    // at gives -1, which matches no mode, so the comparison fails instead of passing by accident.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

}  // namespace

// Every test makes its own temporary home, starts the program through run() or runInClassroom(),
// then checks the exit status, the two output streams and the files left behind. The class has no
// fields, so no test depends on what another one left.
class PasswordCommandTest : public QObject {
    Q_OBJECT

    struct Run {
        // Stays -1 when the program did not start, ran past the time limit or crashed. The tests
        // expect 0 or 1, so none of these can pass for a refusal.
        int status = -1;
        QByteArray out, err;
    };

    // Stands above the private slots, so Qt Test does not see it as a test. The program gets input
    // on its standard input and asNobody drops root first, which works only when the test itself
    // runs as root.
    Run run(const QTemporaryDir& home, bool withXdgConfigHome, const QByteArray& input,
            const QStringList& options = {QStringLiteral("--set-teacher-password")},
            bool asNobody = false) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        // Names a folder below the temporary home that the tests do not create, so the search path
        // of the machine running the tests plays no part.
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.filePath(QStringLiteral("system")));
        // The else branch has to remove the variable: the environment is a copy of the tester's
        // own, and a value left in it would send the settings there instead of to .config below
        // HOME.
        if (withXdgConfigHome)
            env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       home.filePath(QStringLiteral("reglages")));
        else
            env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        QProcess process;
        process.setProcessEnvironment(env);
        // Without root, as a pupil's account is.
        if (asNobody)
            process.setChildProcessModifier([] {
                // The order matters: once setuid() has given up root, the groups can no longer be
                // changed. This runs in the child between fork and exec, hence _exit(), which
                // skips the exit handlers and buffers copied from the test. Status 3 differs from
                // the 0 and 1 the tests expect.
                if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(3);
            });
        process.start(QStringLiteral(OLMARO_BINARY), options);
        if (!process.waitForStarted()) return {};
        process.write(input);
        // Closes the pipe once the input has been written, so a program that reads on after its
        // line meets the end of the input instead of waiting until the time limit.
        process.closeWriteChannel();
        // One minute, in milliseconds. A program that hangs is killed and reported as status -1,
        // so the test fails instead of hanging with it.
        if (!process.waitForFinished(60000)) {
            process.kill();
            return {};
        }
        Run result;
        // An exit code means something only after a normal exit; a crash is turned into -1.
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

private slots:
    // Test mode belongs to this process and is not handed to the program it starts. What steers
    // the program is the environment built in run() and runInClassroom().
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void setsThePassword_data() {
        QTest::addColumn<bool>("xdg");
        QTest::addColumn<QString>("settingsFile");  // below the temporary home
        QTest::newRow("XDG_CONFIG_HOME set") << true << "reglages/olmaro/olmaro.conf";
        // Without the variable, the XDG rule falls back to .config below HOME, so the same file is
        // expected one folder further down.
        QTest::newRow("XDG_CONFIG_HOME unset") << false << ".config/olmaro/olmaro.conf";
    }
    void setsThePassword() {
        QFETCH(bool, xdg);
        QFETCH(QString, settingsFile);
        QTemporaryDir home;
        // Blanks and a comma show that the whole line is taken, not just its first word or the
        // part before the comma.
        const QByteArray password = "Tableau noir, 3 craies";

        // The line break ends the line and is no part of the password: the check further down uses
        // the password without it.
        const Run result = run(home, xdg, password + '\n');
        QCOMPARE(result.status, 0);
        // The password must be echoed on neither stream, since a terminal or a log would keep it.
        QVERIFY(!result.out.contains(password));
        QVERIFY(!result.err.contains(password));

        const QString path = home.filePath(settingsFile);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray written = file.readAll();
        // The raw bytes are searched before QSettings reads the file, so that a password written
        // under an unexpected key or in a comment would show too.
        QVERIFY(written.contains("$argon2id$"));
        QVERIFY(!written.contains(password));

        QSettings store(path, QSettings::IniFormat);
        const Settings settings = loadSettings(store);
        // An argon2id hash carries a salt, so the test does not expect fixed text: it loads the
        // file as the program does and verifies the password against the hash found there.
        QVERIFY(verifyTeacherPassword(settings.teacherPasswordHash, QString::fromUtf8(password)));
        // Owner only: other accounts of the PC must not be able to read the hash in a user's own
        // file.
        QCOMPARE(modeOf(path), 0600);
    }

    // The program in a private mount namespace whose /etc/xdg is the folder classroom of the
    // test: the classroom's file at its fixed place, while the machine's stays untouched. Needs
    // root; asNobody then runs the program itself as a pupil's account would.
    Run runInClassroom(const QString& classroom, const QTemporaryDir& home, const QByteArray& input,
                       const QStringList& options, bool asNobody,
                       const QString& xdgConfigDirs = {}) {
        // Declared among the private slots, but Qt Test does not run this method as a test,
        // because it takes parameters and returns a value.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("reglages")));
        // An empty string means unset, not set to nothing. With the variable removed, the XDG
        // default /etc/xdg applies, which is the mounted classroom folder.
        if (xdgConfigDirs.isEmpty())
            env.remove(QStringLiteral("XDG_CONFIG_DIRS"));
        else
            env.insert(QStringLiteral("XDG_CONFIG_DIRS"), xdgConfigDirs);
        // Root is given up here and not earlier, since the mount needs it. The text is pasted in
        // front of the program in the shell command, so its trailing blank is needed.
        const QString account =
            asNobody ? QStringLiteral("setpriv --reuid=65534 --regid=65534 --clear-groups ")
                     : QString();
        QProcess process;
        process.setProcessEnvironment(env);
        // After -c and its script, sh takes the next argument as $0, the classroom folder, and the
        // rest as $@, the program with its options. Passed this way, a blank or quote in a path
        // cannot break the script. Private propagation keeps the mount out of the machine's own
        // /etc/xdg, && keeps the program from running when the mount fails, and exec puts the
        // program in the shell's place, so kill() reaches it.
        process.start(
            QStringLiteral("unshare"),
            QStringList{QStringLiteral("-m"), QStringLiteral("--propagation"),
                        QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral("mount --bind \"$0\" /etc/xdg && exec ") + account +
                            QStringLiteral("\"$@\""),
                        classroom, QStringLiteral(OLMARO_BINARY)} +
                options);
        if (!process.waitForStarted()) return {};
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(60000)) {
            process.kill();
            return {};
        }
        Run result;
        // A failed unshare or mount also ends up here, as a status other than 0 with its message
        // in err.
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    // A home and settings folder that the account nobody can write, below a folder it can enter.
    static bool openToNobody(const QTemporaryDir& home) {
        // mkpath() makes the parents too: these three paths give the five folders reglages,
        // classe, classe/olmaro, eleve and eleve/olmaro.
        for (const QString& sub : {QStringLiteral("reglages"), QStringLiteral("classe/olmaro"),
                                   QStringLiteral("eleve/olmaro")})
            if (!QDir().mkpath(home.filePath(sub))) return false;
        // The empty string stands for the home itself. QTemporaryDir makes it with mode 0700, so
        // without this step the account nobody could not reach anything below it. Setting the mode
        // also makes the result independent of the tester's umask.
        for (const QString& sub : {QString(), QStringLiteral("reglages"), QStringLiteral("classe"),
                                   QStringLiteral("classe/olmaro"), QStringLiteral("eleve"),
                                   QStringLiteral("eleve/olmaro")}) {
            const QByteArray path =
                QFile::encodeName(sub.isEmpty() ? home.path() : home.filePath(sub));
            if (::chmod(path.constData(), 0755) != 0) return false;
        }
        // The pupil's own folders are the pupil's.
        for (const QString& sub :
             {QStringLiteral("reglages"), QStringLiteral("eleve"), QStringLiteral("eleve/olmaro")})
            if (::chown(QFile::encodeName(home.filePath(sub)).constData(), 65534, 65534) != 0)
                return false;
        // classe and classe/olmaro were not handed over and stay with root: with mode 0755 the
        // pupil's account can read the classroom's file but not replace it. chown() needs root, so
        // the tests calling this helper skip themselves first when they run without it.
        return true;
    }
    void systemWideRefusedWithoutRoot() {
        QTemporaryDir home;
        // These flags make mode 0705: the account nobody may enter and list the home, but has no
        // right to write there.
        QVERIFY(QFile::setPermissions(
            home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                             QFileDevice::ReadOther | QFileDevice::ExeOther));
        // Run as root, the test drops to nobody for the program; run by an ordinary user, the
        // program already lacks root. The refusal is thus tested either way.
        const Run result =
            run(home, true, "Tableau noir\n",
                {QStringLiteral("--set-teacher-password"), QStringLiteral("--system")},
                ::geteuid() == 0);
        QCOMPARE(result.status, 1);
        QVERIFY(result.err.startsWith(
            QStringLiteral("Seul l'administrateur (root) peut enregistrer le mot de passe de toute "
                           "la classe")
                .toUtf8()));
        // Nothing may be written either in the folder that XDG_CONFIG_DIRS names for this run.
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("system/olmaro/olmaro.conf"))));
    }

    // --system writes the classroom's file at /etc/xdg/olmaro/olmaro.conf, readable by every
    // account; from then on the user's own command gives way to it. Root replaces it without the
    // old password, so that the technician's script can run twice on a PC.
    void systemWidePassword() {
        // The private mount and the change of owner both need root, so an ordinary user's run
        // reports a skipped test and not a failed one.
        if (::geteuid() != 0) QSKIP("the classroom's file at its fixed place is tested as root");
        QTemporaryDir home;
        QVERIFY(openToNobody(home));
        const QString classroom = home.filePath(QStringLiteral("classe"));
        // The same file that the program sees as /etc/xdg/olmaro/olmaro.conf. A bind mount shows
        // the folder itself and not a copy, so what was written stays here after the namespace is
        // gone.
        const QString written = home.filePath(QStringLiteral("classe/olmaro/olmaro.conf"));
        const QStringList system{QStringLiteral("--set-teacher-password"),
                                 QStringLiteral("--system")};
        const Run set = runInClassroom(classroom, home, "Tableau noir\n", system, false);
        QCOMPARE(set.err, QByteArray());
        QCOMPARE(set.status, 0);
        QCOMPARE(QString::fromUtf8(set.out),
                 QStringLiteral("Le mot de passe de l'enseignant est enregistré (seule son "
                                "empreinte argon2id est conservée) dans "
                                "« /etc/xdg/olmaro/olmaro.conf ».\n"));
        {
            // The block ends this QSettings before the program runs again and replaces the file.
            QSettings store(written, QSettings::IniFormat);
            QVERIFY(verifyTeacherPassword(loadSettings(store).teacherPasswordHash,
                                          QStringLiteral("Tableau noir")));
        }
        // Unlike a user's own file with 0600, this one has to be readable by the pupils' accounts,
        // or their programs could not find the teacher's password.
        QCOMPARE(modeOf(written), 0644);

        // A pupil's account now tries a password of its own. It must be told no, with status 1,
        // and find no settings file made in its folder.
        const Run user = runInClassroom(classroom, home, "Craie\n",
                                        {QStringLiteral("--set-teacher-password")}, true);
        QCOMPARE(user.status, 1);
        QCOMPARE(QString::fromUtf8(user.err),
                 QStringLiteral("Le mot de passe de l'enseignant est fixé pour toute la classe "
                                "dans « /etc/xdg/olmaro/olmaro.conf », et c'est lui qui compte. "
                                "Pour le changer, lancez en root : olmaro --set-teacher-password "
                                "--system. Le mot de passe n'a pas été changé.\n"));
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("reglages/olmaro/olmaro.conf"))));

        // The same piped line again, as a script run twice gives it, then another password.
        for (const QByteArray& password : {QByteArray("Tableau noir"), QByteArray("Autre")}) {
            // One line is piped, the new password, with no old one before it. Status 0 and an
            // empty err show that root was not held up, whether the password is the one already
            // stored or another.
            const Run again = runInClassroom(classroom, home, password + '\n', system, false);
            QCOMPARE(again.err, QByteArray());
            QCOMPARE(again.status, 0);
            // A new QSettings in each turn, so that the hash checked is the one this run has just
            // written.
            QSettings store(written, QSettings::IniFormat);
            QVERIFY(verifyTeacherPassword(loadSettings(store).teacherPasswordHash,
                                          QString::fromUtf8(password)));
        }
        // Replacing the file must keep it readable for the pupils and not fall back to 0600.
        QCOMPARE(modeOf(written), 0644);
    }

    // A pupil's account cannot hide the classroom's password behind a classroom file of its own
    // named through XDG_CONFIG_DIRS: the password it sets for itself would then count.
    void classroomFileAtItsPlace_data() {
        QTest::addColumn<QString>("xdgConfigDirs");  // below the temporary home; empty: unset
        // This folder gets a classroom file without a password hash. A program that took it for
        // the classroom's would miss the real password and accept the pupil's.
        QTest::newRow("the pupil's own folder") << "eleve";
        QTest::newRow("a folder with no classroom file") << "reglages";
        QTest::newRow("unset") << "";
    }
    void classroomFileAtItsPlace() {
        QFETCH(QString, xdgConfigDirs);
        if (::geteuid() != 0) QSKIP("the classroom's file at its fixed place is tested as root");
        QTemporaryDir home;
        QVERIFY(openToNobody(home));
        {
            // Written directly, without the program. QSettings saves when it is destroyed, so both
            // files are kept in blocks that end before the program starts.
            QSettings classroom(home.filePath(QStringLiteral("classe/olmaro/olmaro.conf")),
                                QSettings::IniFormat);
            // Stored as a string, because QSettings writes a QByteArray wrapped in @ByteArray(...)
            // and not as plain text.
            classroom.setValue(kTeacherPasswordHashKey,
                               QString::fromLatin1(hashTeacherPassword(QStringLiteral("Craie"))));
        }
        {
            QSettings own(home.filePath(QStringLiteral("eleve/olmaro/olmaro.conf")),
                          QSettings::IniFormat);
            own.setValue(kTeacherNameKey, QStringLiteral("Régent"));
        }
        // The row's folder is made absolute here. For the row "unset" a null string goes through,
        // and runInClassroom() then removes the variable.
        const Run result =
            runInClassroom(home.filePath(QStringLiteral("classe")), home, "Pirate\n",
                           {QStringLiteral("--set-teacher-password")}, true,
                           xdgConfigDirs.isEmpty() ? QString() : home.filePath(xdgConfigDirs));
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.startsWith(
                     QStringLiteral("Le mot de passe de l'enseignant est fixé pour toute la "
                                    "classe dans « /etc/xdg/olmaro/olmaro.conf »")
                         .toUtf8()),
                 result.err.constData());
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("reglages/olmaro/olmaro.conf"))));
    }

    // A classroom file that is a named pipe would block the command for ever: it is refused, named.
    void classroomFileNotAFile() {
        if (::geteuid() != 0) QSKIP("the classroom's file at its fixed place is tested as root");
        QTemporaryDir home;
        QVERIFY(openToNobody(home));
        // Opening a pipe for reading waits for a writer, and there is none here: a program that
        // tried would run into the time limit and come back with -1. Mode 0644 asks for read
        // access for others, so the refusal is about the kind of file and not its permissions.
        QCOMPARE(
            ::mkfifo(QFile::encodeName(home.filePath(QStringLiteral("classe/olmaro/olmaro.conf")))
                         .constData(),
                     0644),
            0);
        const Run result = runInClassroom(home.filePath(QStringLiteral("classe")), home, "Craie\n",
                                          {QStringLiteral("--set-teacher-password")}, true);
        QCOMPARE(result.status, 1);
        QCOMPARE(QString::fromUtf8(result.err),
                 QStringLiteral("olmaro : Le fichier de réglages « /etc/xdg/olmaro/olmaro.conf » "
                                "n'est pas un fichier ordinaire (c'est un tube nommé) : il n'est "
                                "pas lu. Remplacez-le par un fichier de réglages ou "
                                "supprimez-le.\n"));
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("reglages/olmaro/olmaro.conf"))));
    }

    // A settings file that QSettings cannot read whole (here a line that is no key, as a "#" line
    // is in its INI format) is refused before anything is asked, and left byte for byte as it was.
    void leavesAMalformedFileAlone() {
        QTemporaryDir home;
        // The place where run() sends the settings when XDG_CONFIG_HOME is set.
        const QString path = home.filePath(QStringLiteral("reglages/olmaro/olmaro.conf"));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        const QByteArray before =
            "[General]\n# la bibliothèque de l'école\nlibraryRoot=/srv/olmaro\n";
        {
            // The block closes the file and so flushes its buffered bytes before the program looks
            // at it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(before), qint64(before.size()));
        }
        // The password is a good one, so status 1 can only come from the settings file.
        const Run result = run(home, true, "Tableau noir\n");
        QCOMPARE(result.status, 1);
        QCOMPARE(QString::fromUtf8(result.err),
                 QStringLiteral("Le fichier de réglages « %1 » est illisible ou mal formé ; "
                                "corrigez-le ou déplacez-le d'abord. Le mot de passe n'a pas été "
                                "changé.\n")
                     .arg(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared byte for byte: a file saved again by QSettings would lose the line that is no
        // key.
        QCOMPARE(file.readAll(), before);
    }

    // A lone line break is an empty password. The test asks for status 1 and some message, without
    // fixing its words.
    void refusesAnEmptyLine() {
        QTemporaryDir home;
        const Run result = run(home, true, "\n");
        QCOMPARE(result.status, 1);
        QVERIFY(!result.err.isEmpty());
        QFile file(home.filePath(QStringLiteral("reglages/olmaro/olmaro.conf")));
        // Two outcomes are accepted: no file at all, or a file without the password's key. A file
        // that is there but cannot be opened fails the check, as its content is then unknown.
        QVERIFY(!file.exists() || (file.open(QIODevice::ReadOnly) &&
                                   !file.readAll().contains("teacherPasswordHash")));
    }
};

// Runs the tests without a GUI application, so no display is needed. The .moc file is included
// after it because a Q_OBJECT class defined in a .cpp file needs its generated code there.
QTEST_GUILESS_MAIN(PasswordCommandTest)
#include "tst_passwordcommand.moc"
