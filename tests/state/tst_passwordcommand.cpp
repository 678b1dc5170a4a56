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
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

}  // namespace

class PasswordCommandTest : public QObject {
    Q_OBJECT

    struct Run {
        int status = -1;
        QByteArray out, err;
    };

    Run run(const QTemporaryDir& home, bool withXdgConfigHome, const QByteArray& input,
            const QStringList& options = {QStringLiteral("--set-teacher-password")},
            bool asNobody = false) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.filePath(QStringLiteral("system")));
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
                if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(3);
            });
        process.start(QStringLiteral(OLMARO_BINARY), options);
        if (!process.waitForStarted()) return {};
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(60000)) {
            process.kill();
            return {};
        }
        Run result;
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void setsThePassword_data() {
        QTest::addColumn<bool>("xdg");
        QTest::addColumn<QString>("settingsFile");  // below the temporary home
        QTest::newRow("XDG_CONFIG_HOME set") << true << "reglages/olmaro/olmaro.conf";
        QTest::newRow("XDG_CONFIG_HOME unset") << false << ".config/olmaro/olmaro.conf";
    }
    void setsThePassword() {
        QFETCH(bool, xdg);
        QFETCH(QString, settingsFile);
        QTemporaryDir home;
        const QByteArray password = "Tableau noir, 3 craies";

        const Run result = run(home, xdg, password + '\n');
        QCOMPARE(result.status, 0);
        QVERIFY(!result.out.contains(password));
        QVERIFY(!result.err.contains(password));

        const QString path = home.filePath(settingsFile);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray written = file.readAll();
        QVERIFY(written.contains("$argon2id$"));
        QVERIFY(!written.contains(password));

        QSettings store(path, QSettings::IniFormat);
        const Settings settings = loadSettings(store);
        QVERIFY(verifyTeacherPassword(settings.teacherPasswordHash, QString::fromUtf8(password)));
        QCOMPARE(modeOf(path), 0600);
    }

    // --system writes the classroom's file (the first folder of XDG_CONFIG_DIRS), readable by
    // every account; from then on the user's own command gives way to it.
    void systemWidePassword() {
        if (::geteuid() != 0) QSKIP("writing the classroom's settings needs root");
        QTemporaryDir home;
        const Run set = run(home, true, "Tableau noir\n",
                            {QStringLiteral("--set-teacher-password"), QStringLiteral("--system")});
        QCOMPARE(set.status, 0);
        const QString classroom = home.filePath(QStringLiteral("system/olmaro/olmaro.conf"));
        QSettings written(classroom, QSettings::IniFormat);
        QVERIFY(verifyTeacherPassword(loadSettings(written).teacherPasswordHash,
                                      QStringLiteral("Tableau noir")));
        QCOMPARE(modeOf(classroom), 0644);

        const Run user = run(home, true, "Craie\n");
        QCOMPARE(user.status, 1);
        QCOMPARE(
            QString::fromUtf8(user.err),
            QStringLiteral("Le mot de passe de l'enseignant est fixé pour toute la classe dans "
                           "« %1 », et c'est lui qui compte. Pour le changer, lancez en root : "
                           "olmaro --set-teacher-password --system. Le mot de passe n'a pas "
                           "été changé.\n")
                .arg(classroom));
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("reglages/olmaro/olmaro.conf"))));

        // Changing it takes the old one first.
        const Run wrong =
            run(home, true, "Craie\nAutre\n",
                {QStringLiteral("--set-teacher-password"), QStringLiteral("--system")});
        QCOMPARE(wrong.status, 1);
        const Run right =
            run(home, true, "Tableau noir\nAutre\n",
                {QStringLiteral("--set-teacher-password"), QStringLiteral("--system")});
        QCOMPARE(right.status, 0);
        QSettings changed(classroom, QSettings::IniFormat);
        QVERIFY(verifyTeacherPassword(loadSettings(changed).teacherPasswordHash,
                                      QStringLiteral("Autre")));
    }

    void systemWideRefusedWithoutRoot() {
        QTemporaryDir home;
        QVERIFY(QFile::setPermissions(
            home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                             QFileDevice::ReadOther | QFileDevice::ExeOther));
        const Run result =
            run(home, true, "Tableau noir\n",
                {QStringLiteral("--set-teacher-password"), QStringLiteral("--system")},
                ::geteuid() == 0);
        QCOMPARE(result.status, 1);
        QVERIFY(result.err.startsWith(
            QStringLiteral("Seul l'administrateur (root) peut enregistrer le mot de passe de toute "
                           "la classe")
                .toUtf8()));
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("system/olmaro/olmaro.conf"))));
    }

    // A settings file that QSettings cannot read whole (here a line that is no key, as a "#" line
    // is in its INI format) is refused before anything is asked, and left byte for byte as it was.
    void leavesAMalformedFileAlone() {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("reglages/olmaro/olmaro.conf"));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        const QByteArray before =
            "[General]\n# la bibliothèque de l'école\nlibraryRoot=/srv/olmaro\n";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(before), qint64(before.size()));
        }
        const Run result = run(home, true, "Tableau noir\n");
        QCOMPARE(result.status, 1);
        QCOMPARE(QString::fromUtf8(result.err),
                 QStringLiteral("Le fichier de réglages « %1 » est illisible ou mal formé ; "
                                "corrigez-le ou déplacez-le d'abord. Le mot de passe n'a pas été "
                                "changé.\n")
                     .arg(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void refusesAnEmptyLine() {
        QTemporaryDir home;
        const Run result = run(home, true, "\n");
        QCOMPARE(result.status, 1);
        QVERIFY(!result.err.isEmpty());
        QFile file(home.filePath(QStringLiteral("reglages/olmaro/olmaro.conf")));
        QVERIFY(!file.exists() || (file.open(QIODevice::ReadOnly) &&
                                   !file.readAll().contains("teacherPasswordHash")));
    }
};

QTEST_GUILESS_MAIN(PasswordCommandTest)
#include "tst_passwordcommand.moc"
