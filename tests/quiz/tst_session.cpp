// A pupil's session from the sign-in to the end screen, on a small library with a real question
// file (Windows-1252, CR LF) read by the program's own reader.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "library/exercise.h"
#include "quiz/finish.h"
#include "quiz/question.h"
#include "report/printer.h"
#include "report/report.h"
#include "state/signin.h"
#include "tests/support/fakewindow.h"

using namespace olmaro;
using namespace olmaro::testing;

namespace {

bool copyFolder(const QString& from, const QString& to) {
    QDir source(from);
    if (!QDir().mkpath(to)) return false;
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target)
                          : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

}  // namespace

class SessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void pupilSession();
    void feedbackAndOrder();
    void leavingAsksOnlyMidRun_data();
    void leavingAsksOnlyMidRun();
    void pupilsMessagesHoldNothingTechnical();
    void emptyChoiceRunsForThePupil();
};

void SessionTest::pupilSession() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(copyFolder(QStringLiteral(OLMARO_FIXTURES "/quiz/textes"), root.path() + "/textes"));

    Harness h;
    h.settings.libraryRoot = root.path();
    h.window.answer(QStringLiteral("Léa"));
    SignIn(h.context);

    h.clock.setTime(9, 0, 0);
    h.window.selectFile(QStringLiteral("le-herisson.txt"));
    File1_DblClick(h.context);
    QVERIFY2(h.window.messages().isEmpty(), qPrintable(h.window.messages().join('\n')));
    QVERIFY(h.window.isControlShown(Control::Question));
    QCOMPARE(h.window.questionCaption(), QStringLiteral("Questions"));
    QVERIFY(h.window.text().startsWith(QStringLiteral("Le hérisson et la pomme")));

    // Right, invalid, wrong (the same question asked again), then right with a parenthesis.
    const QStringList typed = {"2", "0", " 2", "3)"};
    const QStringList captions = {"Question  2", "Question  2", "Question  3"};
    for (int i = 0; i < typed.size(); ++i) {
        h.window.answer(typed[i]);
        h.clock.advance(20);
        Question_Click(h.context);
        if (i < captions.size()) QCOMPARE(h.window.questionCaption(), captions[i]);
    }
    QVERIFY(!h.window.isControlShown(Control::Question));
    QVERIFY(h.window.isControlShown(Control::Fin));
    QCOMPARE(h.window.windowCaption(),
             QStringLiteral("Olmaro: le-herisson.txt      Utilisateur: Léa       01:20 s"));

    QList<Dialog> inputs;
    for (const Dialog& d : h.window.dialogs)
        if (d.kind == Dialog::Kind::Input && d.title.startsWith("Question")) inputs.append(d);
    QCOMPARE(inputs.size(), 4);
    QCOMPARE(inputs[1].title, QStringLiteral("Question n° 2 de 3    Utilisateur: Léa"));
    QCOMPARE(inputs[1].text,
             QStringLiteral("Qui se moque de Piquot ?\r 1- une pie\r 2- un écureuil\r"));
    QCOMPARE(inputs[2].text, inputs[1].text);
    QCOMPARE(inputs[3].text.section('\r', 3, 3),
             QStringLiteral(" 3- il la porte sur ses piquants"));

    h.clock.advance(40);
    fin_Click(h.context);
    QCOMPARE(h.state.followUp, QStringLiteral("V?FV"));
    QCOMPARE(h.state.successPercent, std::optional<int>(66));
    QCOMPARE(h.window.messages(), QStringList{QStringLiteral("Travail terminé.")});
    QVERIFY(h.window.isMenuEnabled(MenuItem::ImprResultats));
    const QStringList lines = canvasLines(h.canvas);
    QCOMPARE(lines.value(0), QStringLiteral("Temps= 02:00  Suivi: V?FV"));
    QCOMPARE(lines.value(2), QStringLiteral("Réussite:  66  %  Justes:  2  /  3 "));
    QCOMPARE(lines.value(5), QStringLiteral("             Léa"));
    // The report counts the working time up to the last answer.
    QCOMPARE(h.state.endTime - h.state.startTime, 80);

    // The next pupil starts afresh; the questions stay loaded until another text is opened.
    h.window.answer(QStringLiteral("Tom"));
    SignIn(h.context);
    QCOMPARE(h.state.followUp, QString());
    QCOMPARE(h.state.questionNo, 1);
    QVERIFY(!h.window.isMenuEnabled(MenuItem::ImprResultats));
    QCOMPARE(h.state.questionnaire.questionCount, 3);
}

// Two pupils on an exercise whose side file mixes the choices and has a feedback for a wrong
// choice: each sees another order, types the numbers shown, and is judged on the file's choices.
void SessionTest::feedbackAndOrder() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(copyFolder(QStringLiteral(OLMARO_FIXTURES "/quiz/textes"), root.path() + "/textes"));
    QFile side(root.path() + "/textes/qcm/le-herisson.exercice.json");
    QVERIFY(side.open(QIODevice::WriteOnly));
    side.write(R"({"format": "olmaro-exercice", "version": 1, "melangerChoix": true,
        "questions": {"1": {"retour": "Piquot aime les fruits.",
                            "retoursChoix": {"1": "Relis le début : c'est un fruit rouge.",
                                             "2": "Oui, une belle pomme rouge."}}}})");
    side.close();

    Harness h;
    h.settings.libraryRoot = root.path();
    const auto firstPrompt = [&](const QString& pupil, const QString& typed) {
        h.window.answer(pupil);
        SignIn(h.context);
        h.window.selectFile(QStringLiteral("le-herisson.txt"));
        File1_DblClick(h.context);
        h.window.answer(typed);
        Question_Click(h.context);
        return h.window.dialogs.last().text;
    };

    // Noé is shown the pear third and types 3: wrong, with the pear's feedback and the question's.
    QCOMPARE(firstPrompt(QStringLiteral("Noé"), QStringLiteral("3")),
             QStringLiteral("Que trouve Piquot sous le pommier ?\r 1- une noisette\r 2- une "
                            "pomme rouge\r 3- une poire\r"));
    QCOMPARE(h.state.verdict, QStringLiteral("F"));
    QCOMPARE(h.state.answers[1], QStringLiteral("3"));
    const QStringList shown = canvasLines(h.canvas);
    QCOMPARE(shown.mid(5),
             (QStringList{"               ERREUR !", "", "Relis le début : c'est un fruit",
                          "rouge.", "Piquot aime les fruits."}));
    QCOMPARE(feedbackToRead(h.state),
             QStringLiteral("Erreur ! Relis le début : c'est un fruit rouge. Piquot aime les "
                            "fruits."));
    QCOMPARE(h.state.choiceOrders[1].asText(), QStringLiteral("3 2 1"));

    // Hugo is shown another order; the apple is his 1, and he is right.
    QCOMPARE(firstPrompt(QStringLiteral("Hugo"), QStringLiteral("1")),
             QStringLiteral("Que trouve Piquot sous le pommier ?\r 1- une pomme rouge\r 2- une "
                            "poire\r 3- une noisette\r"));
    QCOMPARE(h.state.verdict, QStringLiteral("V"));
    QCOMPARE(canvasLines(h.canvas).mid(6),
             (QStringList{"    C'est exact!....  BRAVO.", "", "Oui, une belle pomme rouge.",
                          "Piquot aime les fruits."}));

    // The next question, without a feedback, shows none; the last feedback is not read again.
    h.window.answer(QStringLiteral("1"));
    Question_Click(h.context);
    QCOMPARE(feedbackToRead(h.state), QString());
}

void SessionTest::leavingAsksOnlyMidRun_data() {
    QTest::addColumn<QStringList>("typed");  // the answers given to the three questions
    QTest::addColumn<bool>("finished");      // « Fin » pressed
    QTest::addColumn<QString>("button");     // the child's choice; empty when nothing is asked
    QTest::addColumn<bool>("leaves");
    QTest::newRow("no answer yet") << QStringList{} << false << "" << true;
    QTest::newRow("one answer, then Non") << QStringList{"2"} << false << "Non" << false;
    QTest::newRow("one answer, then Oui") << QStringList{"2"} << false << "Oui" << true;
    QTest::newRow("a number no choice has") << QStringList{"7"} << false << "Non" << false;
    QTest::newRow("every answer, « Fin » not pressed")
        << QStringList{"2", "2", "3"} << false << "Non" << false;
    QTest::newRow("the end screen") << QStringList{"2", "2", "3"} << true << "" << true;
}

// Leaving a pupil's run (the window closed, F12, F1) asks first only between the first answer and
// the end screen, « Non » by default and last (Escape and the close box give it).
void SessionTest::leavingAsksOnlyMidRun() {
    QFETCH(QStringList, typed);
    QFETCH(bool, finished);
    QFETCH(QString, button);
    QFETCH(bool, leaves);
    QTemporaryDir root;
    QVERIFY(copyFolder(QStringLiteral(OLMARO_FIXTURES "/quiz/textes"), root.path() + "/textes"));
    Harness h;
    h.settings.libraryRoot = root.path();
    h.window.answer(QStringLiteral("Léa"));
    SignIn(h.context);
    QVERIFY(confirmLeavingRun(h.context));  // signed in, no text yet
    h.window.selectFile(QStringLiteral("le-herisson.txt"));
    File1_DblClick(h.context);
    for (const QString& answer : typed) {
        h.window.answer(answer);
        Question_Click(h.context);
    }
    if (finished) fin_Click(h.context);
    const int before = int(h.window.dialogs.size());
    if (!button.isEmpty()) h.window.choose(button);
    QCOMPARE(confirmLeavingRun(h.context), leaves);
    const QList<Dialog> asked = h.window.dialogs.mid(before);
    QCOMPARE(asked.size(), button.isEmpty() ? 0 : 1);
    if (button.isEmpty()) return;
    QCOMPARE(asked[0].kind, Dialog::Kind::Question);
    QCOMPARE(asked[0].text, QStringLiteral("Tu n'as pas fini. Veux-tu vraiment arrêter ?"));
    QCOMPARE(asked[0].buttons, (QStringList{"Non", "Oui"}));  // the default one first
}

namespace {

class OutcomePrinter : public ReportPrinter {
public:
    explicit OutcomePrinter(PrintOutcome outcome) : outcome_(std::move(outcome)) {}
    PrintOutcome print(const ReportJob&) override { return outcome_; }

private:
    PrintOutcome outcome_;
};

}  // namespace

// Every box a pupil can meet in a run, from a name that is the teacher's to printing with each
// printer outcome: none holds a path, a command or an English word. The detail goes to the
// teacher's terminal.
void SessionTest::pupilsMessagesHoldNothingTechnical() {
    QTemporaryDir root;
    QVERIFY(copyFolder(QStringLiteral(OLMARO_FIXTURES "/quiz/textes"), root.path() + "/textes"));
    Harness h;
    h.settings.libraryRoot = root.path();
    // The teacher's name typed with no password set, then with a damaged one.
    h.window.answerAll({QStringLiteral("Régent"), QStringLiteral("Léa")});
    SignIn(h.context);
    h.settings.teacherPasswordHash = QByteArrayLiteral("n'importe quoi");
    h.window.answerAll({QStringLiteral("Régent"), QStringLiteral("Léa")});
    SignIn(h.context);
    // A run: a number no choice has, a wrong answer, leaving asked, the end.
    h.window.selectFile(QStringLiteral("le-herisson.txt"));
    File1_DblClick(h.context);
    h.window.answerAll({QStringLiteral("9"), QStringLiteral("1")});
    Question_Click(h.context);
    Question_Click(h.context);
    h.window.choose(QStringLiteral("Non"));
    QVERIFY(!confirmLeavingRun(h.context));
    h.window.answerAll({QStringLiteral("1"), QStringLiteral("1")});
    Question_Click(h.context);
    Question_Click(h.context);
    fin_Click(h.context);
    // Printing, whatever the printer does.
    for (const PrintOutcome& outcome :
         {PrintOutcome{PrintOutcome::Status::Held, QStringLiteral("HP_LaserJet_Salle_12"), {}},
          PrintOutcome{PrintOutcome::Status::SavedAsPdf,
                       QStringLiteral("/home/lea/Documents/Olmaro/Léa.pdf"),
                       {}},
          PrintOutcome{PrintOutcome::Status::Failed,
                       {},
                       QStringLiteral("/tmp/x: Permission denied (error 13)")}}) {
        OutcomePrinter printer(outcome);
        impresultats_Click(h.context, printer);
    }

    static const QRegularExpression technical(
        QStringLiteral("/|\\\\|--|\\bolmaro\\b|\\.pdf|\\.txt|\\.qst|\\b(error|failed|file|printer|"
                       "permission|denied|password|settings|queue|not|the|of|is|set|teacher)\\b"));
    for (const Dialog& dialog : h.window.dialogs) {
        if (dialog.kind == Dialog::Kind::Input && !dialog.title.startsWith(u"Question")) continue;
        for (const QString& text : QStringList{dialog.text, dialog.title} + dialog.buttons) {
            QVERIFY2(!technical.match(text).hasMatch(), qPrintable(text));
        }
    }
    QCOMPARE(h.window.messages(),
             (QStringList{"Ce nom est réservé à l'enseignant.",
                          "Ce nom est réservé à l'enseignant.", "Travail terminé.",
                          "L'imprimante est arrêtée : ta feuille de résultats sortira quand elle "
                          "sera remise en marche. Dis-le à ton enseignant.",
                          "Il n'y a pas d'imprimante : ta feuille de résultats est enregistrée, "
                          "montre ton écran à ton enseignant.",
                          "Ta feuille de résultats n'a pas pu être imprimée. Montre ton écran à "
                          "ton enseignant."}));
    // Where the teacher looks: the command, the queue, the file, the reason.
    const QString notes = h.window.teacherNotes.join(u'\n');
    for (const char* detail : {"olmaro --set-teacher-password", "HP_LaserJet_Salle_12",
                               "/home/lea/Documents/Olmaro/Léa.pdf", "Permission denied"})
        QVERIFY2(notes.contains(QString::fromUtf8(detail)), detail);
}

// A question file made elsewhere may hold an empty choice: the pupil still runs it, the choice
// shown as its number alone, and answering it is judged as any other.
void SessionTest::emptyChoiceRunsForThePupil() {
    QTemporaryDir root;
    QVERIFY(QDir().mkpath(root.path() + "/textes/qcm"));
    QFile text(root.path() + "/textes/castor.txt");
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("Le castor.\r\n");
    text.close();
    QFile questions(root.path() + "/textes/qcm/castor.qst");
    QVERIFY(questions.open(QIODevice::WriteOnly));
    questions.write("1\r\nQue mange le castor ?\r\n3\r\nDu bois\r\n\r\nDes poissons\r\n1\r\n");
    questions.close();

    Harness h;
    h.settings.libraryRoot = root.path();
    h.window.answer(QStringLiteral("Léa"));
    SignIn(h.context);
    h.window.selectFile(QStringLiteral("castor.txt"));
    File1_DblClick(h.context);
    QCOMPARE(h.window.messages(), QStringList{});
    QVERIFY(h.window.isControlShown(Control::Question));
    h.window.answer(QStringLiteral("2"));
    Question_Click(h.context);
    const QList<Dialog> asked = inputBoxes(h.window.dialogs);
    QCOMPARE(asked.last().text,
             QStringLiteral("Que mange le castor ?\r 1- Du bois\r 2- \r 3- Des poissons\r"));
    QCOMPARE(h.state.verdict, QStringLiteral("F"));
    QVERIFY(canvasLines(h.canvas).contains(QStringLiteral("               ERREUR !")));
}

QTEST_MAIN(SessionTest)
#include "tst_session.moc"
