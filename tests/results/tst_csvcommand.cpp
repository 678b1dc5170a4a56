// olmaro --results-csv through the real program, with a settings file of the test's own.
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include "tests/results/resultsfiles.h"

using namespace olmaro::testing;

namespace {

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

class CsvCommandTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QString results_;

    // The program with HOME and the configuration folders inside the test's own folder; the
    // settings file says resultsConf.
    Run olmaro(const QStringList& arguments, const QByteArray& conf) {
        const QString config = home_.filePath(QStringLiteral("config"));
        QDir().mkpath(config + QStringLiteral("/olmaro"));
        QFile file(config + QStringLiteral("/olmaro/olmaro.conf"));
        if (!file.open(QIODevice::WriteOnly) || file.write(conf) != conf.size()) return {};
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home_.filePath(QStringLiteral("etc")));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(OLMARO_BINARY), arguments);
        if (!process.waitForFinished(30000)) return {};
        return {process.exitCode(), process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

    QByteArray conf() const {
        return "[General]\nresultsFolder=" + QFile::encodeName(results_) + "\n";
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        results_ = home_.filePath(QStringLiteral("partage/résultats"));
        QVERIFY(copyFiles(QStringLiteral(OLMARO_FIXTURES "/results/class"), results_));
    }

    void oneTextSinceADay() {
        const Run run =
            olmaro({"--results-csv", "--text", "la-riviere.txt", "--since", "04/03/2026"}, conf());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out,
                 QByteArray("\xEF\xBB\xBF"
                            "\xC3\x89l\xC3\xA8ve;Texte;Titre;Date;D\xC3\xA9"
                            "but;Fin;Temps de travail (min);Questions;Justes;Erreurs;"
                            "R\xC3\xA9ponses non valables;R\xC3\xA9ussite (%);Termin\xC3\xA9;"
                            "Suivi\r\n"
                            "L\xC3\x89"
                            "A;la-riviere.txt;La rivi\xC3\xA8re en crue;04/03/2026;14:00:00;"
                            "14:00:45;0,75;2;1;1;0;50;oui;VF\r\n"
                            "Tom;la-riviere.txt;La rivi\xC3\xA8re en crue;04/03/2026;14:10:00;"
                            "14:10:30;0,50;2;1;0;1;50;non;?V\r\n"));
        // The files that are no records are counted, on the error channel only.
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("olmaro : 5 fichier(s) du dossier ignoré(s) : ce ne sont pas des "
                                "résultats lisibles.\n"));
    }

    void everything() {
        const Run run = olmaro({"--results-csv"}, conf());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out.count("\r\n"), 7);  // the heading and six runs
        QVERIFY(run.out.contains("\r\nZo\xC3\xA9;le-herisson.txt;"));
    }

    void notSet() {
        const QStringList before = filesIn(results_);
        const Run run = olmaro({"--results-csv"}, "[General]\nteacherName=Mme Duval\n");
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("olmaro : aucun dossier de résultats n'est réglé (resultsFolder "
                                "dans olmaro.conf) : rien n'est enregistré.\n"));
        QCOMPARE(filesIn(results_), before);
    }

    void folderGone() {
        const Run run = olmaro({"--results-csv"}, "[General]\nresultsFolder=/nulle/part\n");
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("olmaro : Le dossier des résultats « /nulle/part » est "
                                "introuvable.\n"));
    }

    void badDay() {
        const Run run = olmaro({"--results-csv", "--since", "2026-03-04"}, conf());
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.startsWith("olmaro : \xC2\xAB 2026-03-04 \xC2\xBB n'est pas une date"));
    }
};

}  // namespace

QTEST_GUILESS_MAIN(CsvCommandTest)
#include "tst_csvcommand.moc"
