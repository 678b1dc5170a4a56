// A pupil's answer sheet: every answer typed in order with its verdict, the choice it named and
// the right one, its time; the questions left unanswered; records of version 1 and 2.
#include <QtTest>

#include "results/answersheet.h"
#include "results/journal.h"

using namespace olmaro::results;

namespace {

// Two questions: « 2) » after « deux », which named no choice; the second left unanswered.
RunRecord leftRun() {
    RunRecord r;
    r.pupil = QStringLiteral("Léa");
    r.textFile = QStringLiteral("conte.txt");
    r.textTitle = QStringLiteral("Le loup");
    r.date = QDate(2026, 3, 2);
    r.start = QTime(9, 0, 0);
    r.end = QTime(9, 1, 20);
    r.workingSeconds = 80;
    r.questionCount = 2;
    // The typed « ? » answer stays out of the percentage: 1 right of 1 answered gives 100. The
    // heading works over both questions instead, hence the 50 % expected below.
    r.right = 1;
    r.invalid = 1;
    r.percent = 100;
    // One character for each answer typed, in order, so it has to agree with the verdicts in
    // answers below.
    r.followUp = QStringLiteral("?V");
    // A question left unanswered has an empty answer, choice 0 and a null verdict, but still
    // carries its right choice.
    r.questions = {
        {QStringLiteral("Qui ?"), QStringLiteral("2)"), 2, QStringLiteral("Le loup"), 2,
         QStringLiteral("Le loup"), u'V'},
        {QStringLiteral("Où ?"), QString(), 0, QString(), 1, QStringLiteral("Au bois"), QChar()},
    };
    // 70 words in 35 seconds make 70 × 60 / 35 = 120 words a minute, the speed the heading must
    // show.
    r.readingSeconds = 35;
    r.words = 70;
    // Questions are numbered from 1 here; the last value is in seconds, so 62 is shown as 01:02.
    r.answers = {{1, QStringLiteral("deux"), u'?', 40}, {1, QStringLiteral("2)"), u'V', 62}};
    return r;
}

}  // namespace

// Each slot that needs the sample run builds its own by value, so a change made in one test cannot
// reach another.
class AnswerSheetTest : public QObject {
    Q_OBJECT

private slots:
    void everyAnswerTyped() {
        // Two answers to question 1 give two lines; question 2, with none, still gets a line, its
        // time left blank.
        QCOMPARE(answerSheet(leftRun()),
                 (QList<SheetLine>{
                     {1, "Qui ?", "deux", "pas valable", "(aucun choix)", "2- Le loup", "00:40"},
                     {1, "Qui ?", "2)", "juste", "2- Le loup", "2- Le loup", "01:02"},
                     {2, "Où ?", "", "sans réponse", "", "1- Au bois", ""},
                 }));
        QCOMPARE(sheetHeading(leftRun()),
                 QStringLiteral("Léa — conte.txt (Le loup) — le 02/03/2026 à 09:00\n"
                                "Réussite : 50 % (1 juste(s) sur 2 question(s), 1 répondue(s)) ; "
                                "non terminée ; temps de travail 01:20\n"
                                "Lecture : 00:35 avant la première question, 70 mots, 120 mots "
                                "par minute"));
    }

    void givenToAListedPupil() {
        RunRecord r = leftRun();
        r.signedInAs = QStringLiteral("lea");
        // Takes the second line alone: the note on the attribution comes directly after the line
        // naming the pupil.
        QCOMPARE(sheetHeading(r).section(u'\n', 1, 1),
                 QStringLiteral("Attribuée par l'enseignant : l'élève s'était connecté sous "
                                "« lea »."));
    }

    // 1.5 is a wrong answer that names no choice.
    void wrongWithoutAChoice() {
        RunRecord r = leftRun();
        // Index 1 is question 2: this list counts from 0, the answers from 1.
        r.questions[1] = {QStringLiteral("Où ?"),
                          QStringLiteral("1,5"),
                          0,
                          QString(),
                          1,
                          QStringLiteral("Au bois"),
                          u'F'};
        r.wrong = 1;
        // Now 1 right of 2 answered.
        r.percent = 50;
        r.followUp = QStringLiteral("?VF");
        r.answers.append({2, QStringLiteral("1,5"), u'F', 75});
        QCOMPARE(answerSheet(r).last(),
                 (SheetLine{2, "Où ?", "1,5", "erreur", "(aucun choix : pas un numéro de choix)",
                            "1- Au bois", "01:15"}));
    }

    // A record of version 1 kept the answer that counted for each question, without its time.
    void olderRecord() {
        const JournalRead read = readJournal(QStringLiteral(OLMARO_FIXTURES "/results/class"));
        // A reference into read, which must therefore outlive it.
        const RunRecord& lea = read.entries[0].record;
        QCOMPARE(lea.pupil, QStringLiteral("Léa"));
        // With no times kept, the last column is empty on all three lines, while verdicts and
        // choices are still given.
        QCOMPARE(answerSheet(lea), (QList<SheetLine>{
                                       {1, "Qui trouve la pomme sous le pommier ?", "2", "juste",
                                        "2- Le hérisson", "2- Le hérisson", ""},
                                       {2, "Que fait le hérisson de la pomme ?", "1", "erreur",
                                        "1- Il la mange", "3- Il la roule jusqu'au terrier", ""},
                                       {3, "À quel moment de la journée se passe l'histoire ?", "1",
                                        "juste", "1- Le matin", "1- Le matin", ""},
                                   }));
        QVERIFY(sheetHeading(lea).endsWith(
            QStringLiteral("Cette séance a été enregistrée par une version plus ancienne "
                           "d'Olmaro : seule la réponse retenue de chaque question est connue, "
                           "sans son heure.")));
    }
};

// Runs on a QCoreApplication, without a display, so nothing here may create a widget.
QTEST_GUILESS_MAIN(AnswerSheetTest)
#include "tst_answersheet.moc"
