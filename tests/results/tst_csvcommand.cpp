// olmaro --results-csv through the real program, with a settings file of the test's own.
#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include "tests/results/resultsfiles.h"

using namespace olmaro::testing;

namespace {

// The defaults double as the failure value: the helper below returns an untouched Run when the
// settings can't be written or the program doesn't finish, and -1 matches none of the exit codes
// the tests expect (0, 1 or 2).
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The tests share one copy of the fixture folder, made once before they start. Each passes its own
// arguments and settings to olmaro(), then checks exit code, standard output and error output
// separately, since the table must stay free of messages.
class CsvCommandTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QString results_;

    // The program with HOME and the configuration folders inside the test's own folder; the
    // settings file says resultsConf.
    Run olmaro(const QStringList& arguments, const QByteArray& conf) {
        // The settings file is rewritten from empty at each call, so a test never inherits the
        // settings of the one before it.
        const QString config = home_.filePath(QStringLiteral("config"));
        QDir().mkpath(config + QStringLiteral("/olmaro"));
        QFile file(config + QStringLiteral("/olmaro/olmaro.conf"));
        if (!file.open(QIODevice::WriteOnly) || file.write(conf) != conf.size()) return {};
        // Closing flushes the buffered bytes, so the child process finds the complete file when it
        // starts.
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        // Nothing in this class creates "etc", so no settings from the machine's own configuration
        // folders mix with the test's.
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home_.filePath(QStringLiteral("etc")));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(OLMARO_BINARY), arguments);
        // Also false when the program could not be started, so both cases end in status -1.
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
        // The accent in the folder name takes a non-ASCII path through the settings file and the
        // program in every test that uses conf().
        results_ = home_.filePath(QStringLiteral("partage/résultats"));
        QVERIFY(copyFiles(QStringLiteral(OLMARO_FIXTURES "/results/class"), results_));
    }

    // The day given to --since is itself included: both expected runs are of 04/03/2026. The
    // counts on the error channel cover the whole folder, whatever the filters.
    void oneTextSinceADay() {
        const Run run =
            olmaro({"--results-csv", "--text", "la-riviere.txt", "--since", "04/03/2026"}, conf());
        QCOMPARE(run.status, 0);
        // Working time is in minutes with a decimal comma: 45 s gives 0,75 and 30 s gives 0,50.
        // Tom's unusable first answer leaves Q1 empty, yet his share is still taken over both
        // questions: 1 of 2, so 50. The literals are cut after some escapes because a following
        // letter such as "b" or "A" would be read as another hexadecimal digit.
        QCOMPARE(run.out,
                 QByteArray("\xEF\xBB\xBF"
                            "\xC3\x89l\xC3\xA8ve;Texte;Titre;Date;D\xC3\xA9"
                            "but;Fin;Temps de travail (min);Questions;Justes;Erreurs;"
                            "R\xC3\xA9ponses non valables;R\xC3\xA9ussite (%);Termin\xC3\xA9;"
                            "Suivi;R\xC3\xA9pondues;Lecture (s);Mots/min;Q1;Q2\r\n"
                            "L\xC3\x89"
                            "A;la-riviere.txt;La rivi\xC3\xA8re en crue;04/03/2026;14:00:00;"
                            "14:00:45;0,75;2;1;1;0;50;oui;VF;2;;;1;2\r\n"
                            "Tom;la-riviere.txt;La rivi\xC3\xA8re en crue;04/03/2026;14:10:00;"
                            "14:10:30;0,50;2;1;0;1;50;non;?V;1;;;1;\r\n"));
        // The files that are no records are counted, on the error channel only.
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("olmaro : 4 fichier(s) du dossier ignoré(s) : ce ne sont pas des "
                                "résultats lisibles.\n"
                                "olmaro : 1 séance(s) enregistrée(s) par une version plus "
                                "récente d'Olmaro ne sont pas dans le tableau : elles sont gardées "
                                "dans le dossier ; mettez Olmaro à jour pour les lire.\n"));
    }

    void everything() {
        const Run run = olmaro({"--results-csv"}, conf());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out.count("\r\n"), 7);  // the heading and six runs
        // The leading line break ties the match to the start of a line, hence to the pupil column.
        QVERIFY(run.out.contains("\r\nZo\xC3\xA9;le-herisson.txt;"));
    }

    // A line per question: its share, then how many runs gave each of ten choices.
    void questionsTable() {
        // The text is named without its .txt here, and still selects le-herisson.txt.
        const Run run = olmaro({"--results-csv", "--questions", "--text", "le-herisson"}, conf());
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.startsWith("\xEF\xBB\xBFTexte;"));
        const QStringList lines = QString::fromUtf8(run.out).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 5);  // the heading, three questions, the empty end
        QCOMPARE(lines[0],
                 QStringLiteral("Texte;Titre;N°;Question;Bonne réponse;Réponses;Justes;"
                                "Réussite (%);Choix 1;Choix 2;Choix 3;Choix 4;Choix 5;Choix 6;"
                                "Choix 7;Choix 8;Choix 9;Choix 10"));
        // Four runs answered: three gave choice 1 and one gave choice 3, the right one, so 1 of 4
        // makes 25 %.
        QCOMPARE(lines[2], QStringLiteral("le-herisson.txt;Le hérisson et la pomme;2;Que fait le "
                                          "hérisson de la pomme ?;3;4;1;25;3;0;1;0;0;0;0;0;0;0"));
        QVERIFY(lines[4].isEmpty());
    }

    // A record of a later version is kept, and the teacher is told why it is not in the table.
    void newerRecordsTold() {
        // A newer record is only a warning: the exit code stays 0.
        const Run run = olmaro({"--results-csv"}, conf());
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.contains("1 s\xC3\xA9"
                                  "ance(s) enregistr\xC3\xA9"
                                  "e(s) par une version "
                                  "plus r\xC3\xA9"
                                  "cente d'Olmaro"),
                 run.err.constData());
        QVERIFY(QFile::exists(results_ +
                              QStringLiteral("/run-20260306-090200-pc-salle1-109-00000012.json")));
    }

    // Without a results folder the command fails with 1, writes no table and leaves the existing
    // records as they were.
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

    // A folder that is set but missing also gives 1, with a message naming it, rather than an
    // empty table.
    void folderGone() {
        const Run run = olmaro({"--results-csv"}, "[General]\nresultsFolder=/nulle/part\n");
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("olmaro : Le dossier des résultats « /nulle/part » est "
                                "introuvable.\n"));
    }

    // Days are typed day/month/year, so the ISO form is refused. Exit code 2 sets a bad argument
    // apart from a folder problem, which gives 1.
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
