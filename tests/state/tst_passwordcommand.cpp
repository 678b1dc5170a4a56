// `olmaro --set-teacher-password` as a user runs it: the real program, its own home and settings
// folder, the password piped on standard input.
#include <QtTest>

#include "state/password.h"
#include "state/settings.h"

using namespace olmaro;

class PasswordCommandTest : public QObject {
    Q_OBJECT

    struct Run {
        int status = -1;
        QByteArray out, err;
    };

    Run run(const QTemporaryDir& home, bool withXdgConfigHome, const QByteArray& input) {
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
        process.start(QStringLiteral(OLMARO_BINARY), {QStringLiteral("--set-teacher-password")});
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
