// A pupil's whole run through the questions: the follow-up panel, each question's screen and
// input box, the feedback screens with their faces and beep, and the end screen.
#include <QtTest>

#include "canvas/palette.h"
#include "canvas/screen.h"
#include "quiz/finish.h"
#include "quiz/followup.h"
#include "quiz/question.h"
#include "tests/support/fakewindow.h"

using namespace olmaro;
using namespace olmaro::testing;

namespace {

// The accented name runs through the window caption, the input box title and both printed screens,
// so the expected strings below also check that non-ASCII text survives each of those paths.
const QString kPupil = QStringLiteral("Léa");
const QString kTextName = QStringLiteral("le-renard.txt");
// The text carries CRLF line ends, and typingInTheTextIsUndone compares the window's text with
// this whole string after each click, so the line ends have to come back along with the words.
const QString kTextContent = QStringLiteral("Le renard et la cigogne\r\nIl était une fois...\r\n");
// The leading blanks belong to the printed message: four here and fifteen before ERREUR. The
// feedback tests compare whole lines, so changing the indent on either side breaks them.
const QString kBravo = QStringLiteral("    C'est exact!....  BRAVO.");
const QString kErreur = QStringLiteral("               ERREUR !");

// The screens draw their rules as rows of underscores whose length tells them apart: 70 under the
// panel's first line, 47 above and below the question, 67 at the foot of the end screen.
QString underscores(int count) {
    return QString(count, QLatin1Char('_'));
}

// One question as a test states it: its text, its choices and the number of the right one.
struct Q {
    QString text;
    QStringList choices;
    // Counted from 1, like the number a pupil types, while `choices` is an ordinary list counted
    // from 0. With correct = 2 the right text is choices[1].
    int correct;
};

// What the window showed when a dialog opened.
struct Snapshot {
    // The dialog handler in Run fills this struct by position, and the five flags are all bool.
    // Reordering or inserting a field here without changing that initialiser would still compile
    // and put values under the wrong names.
    Dialog::Kind kind;
    QStringList lines;
    // The same canvas as `lines`, but with each printed piece kept apart along with its place,
    // colour and font, which the joined text loses.
    QList<CanvasRun> runs;
    bool picture1, picture2, question, fin, results;
};

// The program right after an exercise was opened at 9:00:00, with a picture of the window taken
// at every dialog, and the pupil signed in.
struct Run : Harness {
    // One entry per dialog, in the order the dialogs opened: snapshots[1] is the canvas as it
    // stood when the second input box came up. The feedback that follows an answer is not in that
    // answer's snapshot; tests read it from the canvas after the click.
    QList<Snapshot> snapshots;

    explicit Run(const QList<Q>& questions) {
        // The picture has to be taken while the dialog is opening, because Question_Click goes on
        // to replace the question screen with the feedback before it returns. The handler holds
        // `this`, so a Run must stay at the address where it was built and must not be copied or
        // moved.
        window.onDialog = [this](Dialog::Kind kind) {
            snapshots.append(
                {kind, canvasLines(canvas), canvas.runs(), window.isControlShown(Control::Picture1),
                 window.isControlShown(Control::Picture2), window.isControlShown(Control::Question),
                 window.isControlShown(Control::Fin),
                 window.isMenuEnabled(MenuItem::ImprResultats)});
        };
        clock.setTime(9, 0, 0);
        state.userName = kPupil;
        state.textFileName = kTextName;
        state.textContent = kTextContent;
        // Times in the state are seconds since midnight, so 9:00:00 is 9 * 3600 = 32400. It has to
        // agree with the clock set above, or the first panel would not start at 00:00.
        state.startTime = 9 * 3600;
        state.questionNo = 1;
        state.questionnaire.questionCount = int(questions.size());
        for (int i = 0; i < questions.size(); ++i) {
            // Entries and choice texts are counted from 1, so question i of the list goes to slot
            // i + 1 and choice c to slot c + 1. This matches questionNo, which starts at 1 above.
            QuestionEntry& entry = state.questionnaire.entries[i + 1];
            entry.questionText = questions[i].text;
            entry.choiceCount = int(questions[i].choices.size());
            for (int c = 0; c < questions[i].choices.size(); ++c)
                entry.choiceText[c + 1] = questions[i].choices[c];
            entry.correctChoice = questions[i].correct;
        }
        window.setText(kTextContent);
        // The controls as they stand before the first answer: the question button is offered, fin
        // is hidden and results cannot be printed yet. The tests watch these three change as the
        // run goes on.
        window.showControl(Control::Fin, false);
        window.showControl(Control::Question, true);
        window.setMenuEnabled(MenuItem::ImprResultats, false);
    }

    // Answers one question per typed text, a few seconds apart, then clicks fin if it shows.
    void answer(const QStringList& typed, bool finish = true) {
        for (const QString& text : typed) {
            QVERIFY2(window.isControlShown(Control::Question), "Question is not shown");
            // The reply is planned before the click, since Question_Click opens its input box and
            // reads the reply within the same call. The clock moves first as well, so the n-th
            // question is printed and answered at 7 * n seconds.
            window.answer(text);
            clock.advance(7);
            Question_Click(context);
        }
        if (finish) {
            QVERIFY2(window.isControlShown(Control::Fin), "fin is not shown after the last answer");
            clock.advance(5);
            fin_Click(context);
        }
    }

    // The follow-up letters as drawn, each with its colour.
    QList<QPair<QString, QColor>> letters() const { return lettersIn(canvas.runs()); }

    // Static and fed with a list, so it serves both the live canvas through letters() and the runs
    // kept in a snapshot.
    static QList<QPair<QString, QColor>> lettersIn(const QList<CanvasRun>& runs) {
        // The letters are the one-character runs on the first line, after "Suivi: ".
        QList<QPair<QString, QColor>> out;
        // Testing the length is enough to pick the letters out, because the other pieces of that
        // line, such as "Temps= ", "00:19" and "Suivi: ", are longer than one character. A new
        // one-character piece on the first line would be taken for a verdict.
        for (const CanvasRun& run : runs)
            if (run.topLeft.y() == 0 && run.text.size() == 1) out.append({run.text, run.colour});
        return out;
    }
};

// Three questions with three choices each; the right choices are 1, 2 and 3.
QList<Q> threeQuestions() {
    return {{QStringLiteral("Qui veut jouer un tour à la cigogne ?"),
             {QStringLiteral("le renard"), QStringLiteral("le loup"), QStringLiteral("le chat")},
             1},
            {QStringLiteral("Que sert le renard dans une assiette ?"),
             {QStringLiteral("du pain"), QStringLiteral("de la soupe"), QStringLiteral("du miel")},
             2},
            {QStringLiteral("Où la cigogne sert-elle son repas ?"),
             {QStringLiteral("dans un bol"), QStringLiteral("sur une table"),
              QStringLiteral("dans un vase")},
             3}};
}

// Takes the first `count` of four questions whose right choices are 1, 2, 3 and 1. The fourth has
// only two choices. mid() cuts off at the end of the list, so asking for more than four still
// gives four.
QList<Q> firstQuestions(int count) {
    QList<Q> all = threeQuestions();
    all.append({QStringLiteral("Qui a le dernier mot ?"),
                {QStringLiteral("la cigogne"), QStringLiteral("le renard")},
                1});
    return all.mid(0, count);
}

// Screens and test tables name colours by palette index, while canvas runs hold a QColor. The
// tests convert the expected index with this before they compare.
QColor colour(int paletteIndex) {
    return paletteColor(paletteIndex);
}

// A screen's lines as its reader sees them: the colour's name, then the line's values, a "|" where
// a comma moves to the next zone and a "+" where the line stays open.
QStringList described(const Screen& screen) {
    const QMap<int, QString> names = {
        {Palette::Black, "black"},        {Palette::LightGreen, "light green"},
        {Palette::LightRed, "light red"}, {Palette::LightMagenta, "light magenta"},
        {Palette::White, "white"},        {Palette::LightCyan, "light cyan"},
    };
    QStringList lines;
    for (const ScreenLine& line : screen.lines) {
        // A colour missing from the table shows as its number, so a wrong colour gives a readable
        // mismatch instead of an empty name.
        QString text = names.value(line.colour, QString::number(line.colour)) + ": ";
        for (const PrintItem& item : line.items) {
            text += renderedValue(item);
            if (item.separator == Separator::Comma) text += QLatin1Char('|');
        }
        // Only the last item's separator decides whether the next print continues on this line.
        // The emptiness check comes first because last() needs at least one item; a line without
        // items is a blank line and keeps just its colour.
        if (!line.items.isEmpty() && line.items.last().separator != Separator::EndOfLine)
            text += QLatin1Char('+');
        lines.append(text);
    }
    return lines;
}

// Compares the whole text of a run, blanks included, and gives the first match or nullptr. The
// pointer leads into the list passed in, so it is good only as long as that list is.
const CanvasRun* findRun(const QList<CanvasRun>& runs, const QString& text) {
    for (const CanvasRun& run : runs)
        if (run.text == text) return &run;
    return nullptr;
}

}  // namespace

// Qt Test calls each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending. Each test builds its own Run, or works on a
// Screen alone, so no quiz state passes from one test or row to the next.
class QuestionnaireTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. In test mode QStandardPaths hands out separate locations, so
    // settings or data looked up through it are not the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void wholeRun_data();
    void wholeRun();
    void lettersBeforeEachQuestion();
    void firstQuestionPanel();
    void questionScreen();
    void inputBox_data();
    void inputBox();
    void feedback_data();
    void feedback();
    void facesHiddenAtNextQuestion();
    void lastQuestion_data();
    void lastQuestion();
    void workingTime_data();
    void workingTime();
    void typingInTheTextIsUndone();
    void endScreen();
    void noQuestionToAsk_data();
    void noQuestionToAsk();
    void choiceCountBeyondTheSlots();
    void feedbackScreenAsData_data();
    void feedbackScreenAsData();
    void questionScreenAsData();
    void resultsScreenAsData();
};

void QuestionnaireTest::wholeRun_data() {
    QTest::addColumn<int>("questions");
    QTest::addColumn<QStringList>("typed");  // right choices are 1, 2, 3, 1
    QTest::addColumn<QString>("followUp");
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("score");  // the end screen's third line

    // Traced: "1" is right for question 1, "9" names none of question 2's three choices and leaves
    // it open, and "1" is then wrong for it. That gives V?F with one right out of two questions,
    // not out of three answers.
    QTest::newRow("right, invalid, wrong on two") << 2 << QStringList{"1", "9", "1"} << "V?F" << 1
                                                  << 50 << "Réussite:  50  %  Justes:  1  /  2 ";
    // The "0" and the "2" both go to question 3, because an invalid answer does not move on. The
    // last "1" therefore reaches question 4, where it is right: two of four, 50 percent.
    QTest::newRow("right, wrong, invalid, wrong, right on four")
        << 4 << QStringList{"1", "1", "0", "2", "1"} << "VF?FV" << 2 << 50
        << "Réussite:  50  %  Justes:  2  /  4 ";
    // 2 * 100 / 3 is 66.67, and the percentage drops the fraction instead of rounding it.
    QTest::newRow("two right of three is 66, not 67")
        << 3 << QStringList{"1", "2", "1"} << "VVF" << 2 << 66
        << "Réussite:  66  %  Justes:  2  /  3 ";
    QTest::newRow("all right") << 3 << QStringList{"1", "2", "3"} << "VVV" << 3 << 100
                               << "Réussite:  100  %  Justes:  3  /  3 ";
    // An empty reply and "-1" are both invalid, so question 1 is asked three times before "2"
    // settles it as wrong; "3" is then wrong for question 2. Here the percentage is a real 0,
    // unlike the blank shown before any question has been judged.
    QTest::newRow("all wrong after invalid ones") << 2 << QStringList{"", "-1", "2", "3"} << "??FF"
                                                  << 0 << 0 << "Réussite:  0  %  Justes:  0  /  2 ";
}

void QuestionnaireTest::wholeRun() {
    QFETCH(int, questions);
    QFETCH(QStringList, typed);
    QFETCH(QString, followUp);
    QFETCH(int, correct);
    QFETCH(int, percent);
    QFETCH(QString, score);

    Run run(firstQuestions(questions));
    run.answer(typed);
    // Without this stop, a check that failed inside answer() would be followed by misleading
    // mismatches from a run that never reached its end.
    if (QTest::currentTestFailed()) return;

    QCOMPARE(run.state.followUp, followUp);
    QCOMPARE(run.state.correctCount, correct);
    QCOMPARE(run.state.successPercent, std::optional<int>(percent));

    // The end screen shows every letter in its colour, then the score over all the questions.
    QList<QPair<QString, QColor>> expectedLetters;
    // 'V' is light green, 'F' light red, and the remaining letter, the '?' of an invalid answer,
    // light magenta.
    for (const QChar c : followUp)
        expectedLetters.append({QString(c), colour(c == 'V'   ? Palette::LightGreen
                                                   : c == 'F' ? Palette::LightRed
                                                              : Palette::LightMagenta)});
    QCOMPARE(run.letters(), expectedLetters);
    const QStringList lines = canvasLines(run.canvas);
    // Seven seconds per typed answer and five before fin: three answers give 26, five give 40. The
    // fixed "00:" and the missing padding hold for totals from 10 to 59 seconds, so a row with
    // eight or more answers would need the minutes worked out too.
    QCOMPARE(lines.value(0),
             "Temps= 00:" + QString::number(7 * typed.size() + 5) + "  Suivi: " + followUp);
    QCOMPARE(lines.value(2), score);
}

void QuestionnaireTest::lettersBeforeEachQuestion() {
    // Each verdict joins the follow-up when the next question is asked, and an invalid answer
    // asks the same question again.
    Run run(firstQuestions(2));
    // Stops before fin on purpose: the last verdict is still waiting at that point, and the end of
    // this test shows fin_Click adding it.
    run.answer({"1", "9", "1"}, false);

    const QList<Dialog> inputs = inputBoxes(run.window.dialogs);
    QCOMPARE(inputs.size(), 3);
    // An invalid answer brings back the very same box, title and prompt alike, with the question
    // number unchanged.
    QCOMPARE(inputs[2].text, inputs[1].text);
    QCOMPARE(inputs[2].title, inputs[1].title);
    QVERIFY(inputs[1].title.startsWith(QStringLiteral("Question n° 2 de 2")));

    const QStringList expectedSuivi = {"Suivi: ", "Suivi: V", "Suivi: V?"};
    // The three panels in order. Before question 1 there is no percentage at all. After the right
    // answer it is 1 of 1. The "9" then adds its '?' to the letters but leaves the score alone, so
    // the last two lines are equal.
    const QStringList expectedScore = {QStringLiteral("Réussite:  %  Justes:  0  /  0 "),
                                       QStringLiteral("Réussite:  100  %  Justes:  1  /  1 "),
                                       QStringLiteral("Réussite:  100  %  Justes:  1  /  1 ")};
    for (int i = 0; i < 3; ++i) {
        const Snapshot& shot = run.snapshots[i];
        QVERIFY2(shot.lines.value(0).endsWith(expectedSuivi[i]), qPrintable(shot.lines.value(0)));
        QCOMPARE(shot.lines.value(2), expectedScore[i]);
        // "Suivi: " is 7 characters long, so what remains of the expected text is the number of
        // coloured letters: 0, 1 and 2.
        QCOMPARE(Run::lettersIn(shot.runs).size(), expectedSuivi[i].size() - 7);
    }
    // The last verdict waits for the end of the run.
    QCOMPARE(run.state.followUp, QStringLiteral("V?"));
    // The verdict is held apart from the follow-up until the next question or fin takes it over.
    // Only with fin_Click does the F join "V?", and the percentage falls from 100 to 50 because
    // question 2 now counts.
    QCOMPARE(run.state.verdict, QStringLiteral("F"));
    run.clock.advance(1);
    fin_Click(run.context);
    QCOMPARE(run.state.followUp, QStringLiteral("V?F"));
    QCOMPARE(run.state.correctCount, 1);
    QCOMPARE(run.state.successPercent, std::optional<int>(50));
}

void QuestionnaireTest::firstQuestionPanel() {
    Run run(firstQuestions(1));
    run.window.answer("1");
    Question_Click(run.context);

    const Snapshot& shot = run.snapshots.first();
    // "Temps= 00:00" fills 12 columns, and the comma after it moves on to column 14, which shows
    // as two blanks before "Suivi: ".
    QCOMPARE(shot.lines.value(0), QStringLiteral("Temps= 00:00  Suivi: "));
    QCOMPARE(shot.lines.value(1), underscores(70));
    // No percentage yet: "Réussite: " is followed directly by " %".
    QCOMPARE(shot.lines.value(2), QStringLiteral("Réussite:  %  Justes:  0  /  0 "));
    QVERIFY(Run::lettersIn(shot.runs).isEmpty());
    QVERIFY(!run.state.successPercent.has_value());
    // "Suivi: " stands at the second print zone, 14 columns from the left.
    const CanvasRun* suivi = findRun(shot.runs, QStringLiteral("Suivi: "));
    QVERIFY(suivi);
    // Fourteen columns at 10 units each on the test canvas.
    QCOMPARE(suivi->topLeft, QPointF(140, 0));
    // The open line keeps the caller's colour (light blue background, white text here);
    // the rule and score are white.
    QCOMPARE(findRun(shot.runs, underscores(70))->colour, colour(Palette::White));
}

void QuestionnaireTest::questionScreen() {
    Run run(firstQuestions(2));
    run.window.answer("2");
    Question_Click(run.context);
    // Each click needs its own planned reply, as an input box without one raises UnexpectedDialog.
    // The "2" above is wrong for question 1, which puts the F and the 0 percent on the screen
    // checked here, and the two seconds give the 00:02.
    run.window.answer("3");
    run.clock.advance(2);
    Question_Click(run.context);

    // The second snapshot is question 2's screen as the pupil sees it behind the input box, before
    // the "3" is judged.
    const Snapshot& shot = run.snapshots[1];
    const QStringList expected = {
        QStringLiteral("Temps= 00:02  Suivi: F"),
        underscores(70),
        QStringLiteral("Réussite:  0  %  Justes:  0  /  1 "),
        QString(),
        QStringLiteral("     Léa"),
        QString(),
        QStringLiteral("     Question numéro: 2 "),
        underscores(47),
        QStringLiteral("Que sert le renard dans une assiette ?"),
        QString(),
        QStringLiteral(" 1 -du pain"),
        QStringLiteral(" 2 -de la soupe"),
        QStringLiteral(" 3 -du miel"),
        underscores(47),
    };
    QCOMPARE(shot.lines, expected);

    // Name in light green, question number in light magenta, the rest white, all Times.
    struct Expect {
        QString text;
        int colour;
    };
    const QList<Expect> colours = {{"Léa", Palette::LightGreen},
                                   {"     Question numéro:", Palette::LightMagenta},
                                   {" 2 ", Palette::LightMagenta},
                                   {"Que sert le renard dans une assiette ?", Palette::White},
                                   {"de la soupe", Palette::White}};
    for (const Expect& e : colours) {
        const CanvasRun* r = findRun(shot.runs, e.text);
        QVERIFY2(r, qPrintable(e.text));
        QCOMPARE(r->colour, colour(e.colour));
        QCOMPARE(r->font.family(), QStringLiteral("times new roman"));
    }
    // While the box is open, both faces and the question button are hidden. The button comes back
    // afterwards if a question remains.
    QVERIFY(!shot.picture1 && !shot.picture2 && !shot.question);
}

void QuestionnaireTest::inputBox_data() {
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("prompt");

    QTest::newRow("question 2 of 5, two choices")
        << 5 << 2 << QStringList{"A", "B"}
        << QStringLiteral("Question n° 2 de 5    Utilisateur: Léa")
        << QStringLiteral("Quelle lettre ?\r 1- A\r 2- B\r");
    // Ten choices fill the slots of an entry, and the two-digit numbers show that they are not
    // padded: " 10- j" keeps the single leading blank that " 1- a" has.
    QTest::newRow("question 12 of 12, ten choices")
        << 12 << 12 << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}
        << QStringLiteral("Question n° 12 de 12    Utilisateur: Léa")
        << QStringLiteral(
               "Quelle lettre ?\r 1- a\r 2- b\r 3- c\r 4- d\r 5- e\r 6- f\r 7- g\r"
               " 8- h\r 9- i\r 10- j\r");
    QTest::newRow("question 1 of 1, one choice")
        << 1 << 1 << QStringList{"oui"} << QStringLiteral("Question n° 1 de 1    Utilisateur: Léa")
        << QStringLiteral("Quelle lettre ?\r 1- oui\r");
}

void QuestionnaireTest::inputBox() {
    QFETCH(int, questions);
    QFETCH(int, asked);
    QFETCH(QStringList, choices);
    QFETCH(QString, title);
    QFETCH(QString, prompt);

    // The same question is repeated to fill the questionnaire, and questionNo is then set
    // directly. This reaches question 12 of 12 without eleven answers before it; the title takes
    // its numbers from the state.
    Run run(QList<Q>(questions, Q{QStringLiteral("Quelle lettre ?"), choices, 1}));
    run.state.questionNo = asked;
    run.window.answer("1");
    Question_Click(run.context);

    const QList<Dialog> inputs = inputBoxes(run.window.dialogs);
    QCOMPARE(inputs.size(), 1);
    QCOMPARE(inputs[0].title, title);
    QCOMPARE(inputs[0].text, prompt);
    // The suggested reply is "0", which names no choice. Confirming the box without typing
    // therefore counts as invalid and never as a wrong answer, as the "default answer" row of
    // feedback_data shows.
    QCOMPARE(inputs[0].defaultText, QStringLiteral("0"));
}

void QuestionnaireTest::feedback_data() {
    QTest::addColumn<QString>("typed");  // to question 1 of 2, three choices, right is 1
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("textColour");  // of the message
    QTest::addColumn<bool>("smile");
    QTest::addColumn<bool>("frown");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<int>("nextQuestion");

    // The message follows blank lines, six before BRAVO and five before ERREUR, so the two stand
    // on different rows.
    const QStringList bravo = QStringList(6, QString()) << kBravo;
    const QStringList erreur = QStringList(5, QString()) << kErreur;
    QTest::newRow("right") << "1"
                           << "V" << bravo << int(Palette::LightGreen) << true << false << 0 << 2;
    QTest::newRow("right with blanks")
        << " 1 "
        << "V" << bravo << int(Palette::LightGreen) << true << false << 0 << 2;
    // The number is read from the front of the reply, so what follows it, here a parenthesis, does
    // not spoil a right answer.
    QTest::newRow("right with a parenthesis")
        << "1)"
        << "V" << bravo << int(Palette::LightGreen) << true << false << 0 << 2;
    QTest::newRow("wrong") << "3"
                           << "F" << erreur << int(Palette::LightRed) << false << true << 1 << 2;
    // 1.5 is neither cut nor rounded to the right choice 1. It lies within the range 1 to 3, so it
    // counts as a wrong answer, not as an invalid one.
    QTest::newRow("wrong fraction")
        << "1.5"
        << "F" << erreur << int(Palette::LightRed) << false << true << 1 << 2;
    const QStringList nothing;
    // For the invalid rows the colour is -1 as a filler: nothing is printed, so the loop that
    // compares run colours has nothing to go through. There is no face and no beep, and question 1
    // stays the current one.
    QTest::newRow("default answer") << "0"
                                    << "?" << nothing << -1 << false << false << 0 << 1;
    QTest::newRow("Cancel") << ""
                            << "?" << nothing << -1 << false << false << 0 << 1;
    QTest::newRow("negative") << "-2"
                              << "?" << nothing << -1 << false << false << 0 << 1;
    QTest::newRow("above the choices") << "4"
                                       << "?" << nothing << -1 << false << false << 0 << 1;
    // 1E400 is larger than a double can hold. The row makes sure that such a reply ends as an
    // invalid answer and not as an error.
    QTest::newRow("overflow") << "1E400"
                              << "?" << nothing << -1 << false << false << 0 << 1;
}

void QuestionnaireTest::feedback() {
    QFETCH(QString, typed);
    QFETCH(QString, verdict);
    QFETCH(QStringList, lines);
    QFETCH(int, textColour);
    QFETCH(bool, smile);
    QFETCH(bool, frown);
    QFETCH(int, beeps);
    QFETCH(int, nextQuestion);

    Run run(firstQuestions(2));
    run.window.answer(typed);
    Question_Click(run.context);

    QCOMPARE(run.state.verdict, verdict);
    QCOMPARE(run.state.questionNo, nextQuestion);
    QCOMPARE(run.canvas.background(), colour(Palette::Black));
    // For an invalid answer the question screen is gone too: the canvas is left black with no
    // lines until the question is asked again.
    QCOMPARE(canvasLines(run.canvas), lines);
    for (const CanvasRun& r : run.canvas.runs()) {
        QCOMPARE(r.colour, colour(textColour));
        QCOMPARE(r.font.family(), QStringLiteral("comic sans ms"));
        QCOMPARE(r.font.pointSize(), 12);
        QVERIFY(r.font.bold());
    }
    QCOMPARE(run.window.isControlShown(Control::Picture1), smile);
    QCOMPARE(run.window.isControlShown(Control::Picture2), frown);
    QCOMPARE(run.window.beeps, beeps);
    // The canvas is ready for the next print in white Times; the same or next question waits.
    QCOMPARE(run.canvas.textColor(), colour(Palette::White));
    QCOMPARE(run.canvas.font().family(), QStringLiteral("times new roman"));
    QVERIFY(run.window.isControlShown(Control::Question));
    QVERIFY(!run.window.isControlShown(Control::Fin));
    QCOMPARE(run.window.questionCaption(),
             nextQuestion == 2 ? QStringLiteral("Question  2") : QStringLiteral("Question  1"));
    // Even after a valid answer the follow-up is still empty, because the verdict joins it only
    // when the next question is asked or fin is clicked.
    QCOMPARE(run.state.followUp, QString());
}

void QuestionnaireTest::facesHiddenAtNextQuestion() {
    // Right, then wrong, then the next question: each face shows alone and is gone as soon as
    // the next question is printed.
    Run run(firstQuestions(3));
    // Planned for three questions whose right choices are 1, 2 and 3: the first reply is right,
    // the second wrong, and the "0" invalid, which shows no face. Only the wrong one beeps, hence
    // the single beep at the end.
    run.window.answerAll({"1", "1", "0"});
    Question_Click(run.context);
    QVERIFY(run.window.isControlShown(Control::Picture1));
    QVERIFY(!run.window.isControlShown(Control::Picture2));
    Question_Click(run.context);
    QVERIFY(!run.window.isControlShown(Control::Picture1));
    QVERIFY(run.window.isControlShown(Control::Picture2));
    Question_Click(run.context);
    QVERIFY(!run.window.isControlShown(Control::Picture1));
    QVERIFY(!run.window.isControlShown(Control::Picture2));
    // Checks the moment each box opened, not just the state after each click: by then the face
    // from the answer before has already been taken away.
    for (const Snapshot& shot : run.snapshots) {
        QVERIFY(!shot.picture1);
        QVERIFY(!shot.picture2);
    }
    QCOMPARE(run.window.beeps, 1);
}

void QuestionnaireTest::lastQuestion_data() {
    QTest::addColumn<QString>("typed");  // to the last of two questions, right is 2
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("right") << "2" << true << (QStringList(6, QString()) << kBravo);
    QTest::newRow("wrong") << "1" << true << (QStringList(5, QString()) << kErreur);
    QTest::newRow("invalid") << "7" << false << QStringList();
}

void QuestionnaireTest::lastQuestion() {
    QFETCH(QString, typed);
    QFETCH(bool, finished);
    QFETCH(QStringList, lines);

    Run run(firstQuestions(2));
    run.state.questionNo = 2;
    // An arbitrary mark that no clock reading here would produce. If it is still there afterwards,
    // the end time was not written, which is what the invalid row expects.
    run.state.endTime = 1234;
    // The test jumps straight to question 2, so it sets the caption that the click on question 1
    // would have left behind.
    run.window.setQuestionCaption(QStringLiteral("Question  2"));
    run.window.answer(typed);
    run.clock.setTime(9, 3, 20);
    Question_Click(run.context);

    QCOMPARE(canvasLines(run.canvas), lines);
    // The face goes at once after the last valid answer; only the message stays, with fin.
    QVERIFY(!run.window.isControlShown(Control::Picture1));
    QVERIFY(!run.window.isControlShown(Control::Picture2));
    QCOMPARE(run.window.isControlShown(Control::Fin), finished);
    QCOMPARE(run.window.isControlShown(Control::Question), !finished);
    // The caption does not follow questionNo to 3 after the last valid answer, since there is no
    // third question to announce.
    QCOMPARE(run.window.questionCaption(), QStringLiteral("Question  2"));
    QCOMPARE(run.state.questionNo, finished ? 3 : 2);
    // For a valid answer the end time is that of the click, 9:03:20, or 32400 + 200 = 32600
    // seconds. An invalid reply leaves the run open and the old value in place.
    QCOMPARE(run.state.endTime, finished ? 9 * 3600 + 3 * 60 + 20 : 1234);
    QVERIFY(!run.window.isMenuEnabled(MenuItem::ImprResultats));
}

void QuestionnaireTest::workingTime_data() {
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("answered");
    QTest::addColumn<QString>("elapsed");

    QTest::newRow("a minute and a quarter") << QTime(9, 0, 0) << QTime(9, 1, 15) << "01:15";
    // From 23:59:30 to 00:00:45 the plain difference is 45 - 86370 = -86325 seconds. Adding the
    // 86400 of a day gives 75, shown as 01:15.
    QTest::newRow("across midnight") << QTime(23, 59, 30) << QTime(0, 0, 45) << "01:15";
    // The difference is 3725 seconds, or 1 h 2 min 5 s, and only the minutes and seconds are
    // shown.
    QTest::newRow("hours are dropped") << QTime(8, 0, 0) << QTime(9, 2, 5) << "02:05";
    QTest::newRow("no time at all") << QTime(10, 0, 0) << QTime(10, 0, 0) << "00:00";
}

void QuestionnaireTest::workingTime() {
    QFETCH(QTime, start);
    QFETCH(QTime, answered);
    QFETCH(QString, elapsed);

    Run run(firstQuestions(1));
    run.state.startTime = start.msecsSinceStartOfDay() / 1000;
    run.clock.setTime(answered.hour(), answered.minute(), answered.second());
    run.window.answer("1");
    Question_Click(run.context);

    QCOMPARE(run.snapshots.first().lines.value(0), "Temps= " + elapsed + "  Suivi: ");
    QCOMPARE(run.window.windowCaption(),
             "Olmaro: le-renard.txt      Utilisateur: Léa       " + elapsed + " s");
    QCOMPARE(run.state.endTime, answered.msecsSinceStartOfDay() / 1000);

    // The end screen counts up to the click on fin, still forward across midnight.
    run.clock.advance(60);
    fin_Click(run.context);
    // The end screen should show one minute more, with the seconds unchanged: 01:15 becomes 02:15.
    // Adding to the first two digits is enough because the rows stay far below 59 minutes.
    const QString later =
        QString::number(elapsed.left(2).toInt() + 1).rightJustified(2, '0') + elapsed.mid(2);
    QCOMPARE(canvasLines(run.canvas).value(0), "Temps= " + later + "  Suivi: V");
    // The click on fin moves the time on the screen but not the stored end time, which stays at
    // the last valid answer.
    QCOMPARE(run.state.endTime, answered.msecsSinceStartOfDay() / 1000);
}

void QuestionnaireTest::typingInTheTextIsUndone() {
    // Whatever was typed into the text window is replaced by the opened text. Both clicks do this,
    // so the second half types again before fin to check it separately.
    Run run(firstQuestions(1));
    run.window.setText(QStringLiteral("la réponse est 1"));
    run.window.answer("1");
    Question_Click(run.context);
    QCOMPARE(run.window.text(), kTextContent);

    run.window.setText(QStringLiteral("encore"));
    fin_Click(run.context);
    QCOMPARE(run.window.text(), kTextContent);
}

void QuestionnaireTest::endScreen() {
    Run run(firstQuestions(2));
    run.answer({"1", "3"}, false);
    run.window.setQuestionCaption(QStringLiteral("ignored"));
    // Two answers at 7 seconds each and these 5 give the 19 seconds on the first line below.
    run.clock.advance(5);
    fin_Click(run.context);

    const QStringList expected = {
        QStringLiteral("Temps= 00:19  Suivi: VF"),
        underscores(70),
        QStringLiteral("Réussite:  50  %  Justes:  1  /  2 "),
        QString(),
        QStringLiteral("    Résultats de: "),
        QStringLiteral("             Léa"),
        underscores(67),
    };
    QCOMPARE(canvasLines(run.canvas), expected);
    QCOMPARE(run.canvas.background(), colour(Palette::Blue));
    struct Expect {
        QString text;
        int colour;
    };
    const QList<Expect> colours = {{"Temps= ", Palette::LightCyan},
                                   {"00:19", Palette::LightCyan},
                                   {"Suivi: ", Palette::LightCyan},
                                   {"V", Palette::LightGreen},
                                   {"F", Palette::LightRed},
                                   {underscores(70), Palette::White},
                                   {"Réussite: ", Palette::White},
                                   {"    Résultats de: ", Palette::LightRed},
                                   {QString(13, ' '), Palette::LightGreen},
                                   {"Léa", Palette::LightGreen},
                                   {underscores(67), Palette::White}};
    for (const Expect& e : colours) {
        const CanvasRun* r = findRun(run.canvas.runs(), e.text);
        QVERIFY2(r, qPrintable(e.text));
        QCOMPARE(r->colour, colour(e.colour));
    }

    // The box comes once the panel is drawn and fin is gone; only then can results be printed.
    QCOMPARE(run.window.messages(), QStringList{QStringLiteral("Travail terminé.")});
    QCOMPARE(run.window.dialogs.last().title, QStringLiteral("Fin de questionnaire"));
    const Snapshot& atBox = run.snapshots.last();
    QCOMPARE(atBox.kind, Dialog::Kind::Message);
    QCOMPARE(atBox.lines, expected);
    QVERIFY(!atBox.fin && !atBox.question && !atBox.results);
    QVERIFY(run.window.isMenuEnabled(MenuItem::ImprResultats));
    QVERIFY(!run.window.isControlShown(Control::Fin));
    QVERIFY(!run.window.isControlShown(Control::Question));
    QVERIFY(!run.window.isControlShown(Control::Picture1));
    QVERIFY(!run.window.isControlShown(Control::Picture2));
    QCOMPARE(run.canvas.textColor(), colour(Palette::White));
}

void QuestionnaireTest::noQuestionToAsk_data() {
    QTest::addColumn<int>("questionCount");
    QTest::addColumn<int>("questionNo");

    QTest::newRow("no questionnaire loaded") << 0 << 1;
    QTest::newRow("question number zero") << 2 << 0;
    QTest::newRow("every question answered") << 2 << 3;
    QTest::newRow("far beyond the slots") << 2 << 1000;
    // Question 21 is within the claimed count of 25 but has no slot, so the number must be checked
    // against the twenty slots as well as against the count.
    QTest::newRow("count beyond the twenty slots") << 25 << 21;
    QTest::newRow("negative count") << -3 << 1;
}

void QuestionnaireTest::noQuestionToAsk() {
    QFETCH(int, questionCount);
    QFETCH(int, questionNo);

    // No input box is planned: opening one would fail the test.
    Run run(firstQuestions(2));
    run.state.questionnaire.questionCount = questionCount;
    run.state.questionNo = questionNo;
    // A waiting verdict is set up on purpose. An ordinary click would turn the follow-up into "VF"
    // before asking, so finding "V" and "F" still apart shows that the click stopped before
    // touching anything.
    run.state.followUp = QStringLiteral("V");
    run.state.verdict = QStringLiteral("F");
    run.canvas.printText(QStringLiteral("avant"));
    try {
        Question_Click(run.context);
    } catch (const UnexpectedDialog& e) {
        QFAIL(e.what());
    }
    QCOMPARE(run.state.questionNo, questionNo);
    QCOMPARE(run.state.followUp, QStringLiteral("V"));
    QCOMPARE(run.state.verdict, QStringLiteral("F"));
    // The word printed beforehand is still the only line, so the canvas was neither cleared nor
    // added to.
    QCOMPARE(canvasLines(run.canvas), QStringList{QStringLiteral("avant")});
    QVERIFY(run.window.dialogs.isEmpty());
    QCOMPARE(run.window.beeps, 0);
}

void QuestionnaireTest::choiceCountBeyondTheSlots() {
    // A damaged entry claims 14 choices: only the ten slots are printed and offered, and an
    // answer beyond them names no choice.
    Run run({{QStringLiteral("Combien ?"), QStringList(10, QStringLiteral("x")), 1}});
    run.state.questionnaire.entries[1].choiceCount = 14;
    // 12 is below the claimed 14 but above the ten slots. It must come out as invalid, which shows
    // that the limit on choices applies to judging the reply and not just to printing.
    run.window.answer("12");
    Question_Click(run.context);

    const QString prompt = inputBoxes(run.window.dialogs).first().text;
    // One carriage return after the question text and one after each of the ten choices.
    QCOMPARE(prompt.count(QLatin1Char('\r')), 11);
    QVERIFY(prompt.endsWith(QStringLiteral(" 10- x\r")));
    // On the screen a choice reads " 1 -x", while the box has " 1- x", so this filter counts the
    // screen's choice lines.
    QCOMPARE(run.snapshots.first().lines.filter(QStringLiteral(" -x")).size(), 10);
    QCOMPARE(run.state.verdict, QStringLiteral("?"));
    QCOMPARE(run.state.questionNo, 1);
}

void QuestionnaireTest::feedbackScreenAsData_data() {
    QTest::addColumn<int>("judgement");
    QTest::addColumn<QStringList>("lines");
    QStringList bravo(6, QStringLiteral("light green: "));
    bravo << "light green:     C'est exact!....  BRAVO.";
    QStringList erreur(5, QStringLiteral("light red: "));
    erreur << "light red:                ERREUR !";
    QTest::newRow("right") << int(Judgement::Right) << bravo;
    QTest::newRow("wrong") << int(Judgement::Wrong) << erreur;
    QTest::newRow("no choice named") << int(Judgement::Invalid) << QStringList();
}

void QuestionnaireTest::feedbackScreenAsData() {
    QFETCH(int, judgement);
    QFETCH(QStringList, lines);
    // Builds the screen without a window, canvas or click, so a failure here points to the
    // screen's content, while one in feedback() alone points to how it is shown.
    const Screen screen = feedbackScreen(Judgement(judgement));
    QCOMPARE(screen.background, Palette::Black);
    QCOMPARE(screen.fontName, QStringLiteral("comic sans ms"));
    QCOMPARE(described(screen), lines);
}

// The second question after a right answer and an answer that named no choice, 75 s into the run.
void QuestionnaireTest::questionScreenAsData() {
    Run run(threeQuestions());
    run.state.questionNo = 2;
    run.state.followUp = QStringLiteral("V?");
    run.state.correctCount = 1;
    run.state.successPercent = 100;
    // The namespace is needed: inside this class the plain name questionScreen finds the test
    // method of that name, which takes no arguments.
    const Screen screen = olmaro::questionScreen(run.state, 75);
    QCOMPARE(screen.background, Palette::LightBlue);
    QCOMPARE(screen.fontName, QStringLiteral("times new roman"));
    QCOMPARE(described(screen),
             (QStringList{
                 "white: Temps= 01:15|Suivi: +",
                 "light green: V+",
                 "light magenta: ?+",
                 "light magenta: ",
                 "white: ______________________________________________________________________",
                 "white: Réussite:  100  %  Justes:  1  /  1 ",
                 "light green: ",
                 "light green:      " + kPupil,
                 "light green: ",
                 "light magenta:      Question numéro: 2 ",
                 "white: _______________________________________________",
                 "white: Que sert le renard dans une assiette ?",
                 "white: ",
                 "white:  1 -du pain",
                 "white:  2 -de la soupe",
                 "white:  3 -du miel",
                 "white: _______________________________________________",
             }));
}

// A run of three questions finished with two right answers and one wrong, 2 min 5 s in.
void QuestionnaireTest::resultsScreenAsData() {
    Run run(threeQuestions());
    // One past the last question, as the state stands after three valid answers. The score counts
    // the questions before this number: 4 - 1 = 3.
    run.state.questionNo = 4;
    run.state.followUp = QStringLiteral("VFV");
    run.state.correctCount = 2;
    // The panel shows the stored percentage, so it is set here to what two of three comes to with
    // the fraction dropped.
    run.state.successPercent = 66;
    const Screen screen = resultsScreen(run.state, 125);
    QCOMPARE(screen.background, Palette::Blue);
    QCOMPARE(screen.fontName, QString());
    QCOMPARE(described(screen),
             (QStringList{
                 "light cyan: Temps= 02:05|Suivi: +",
                 "light green: V+",
                 "light red: F+",
                 "light green: V+",
                 "light green: ",
                 "white: ______________________________________________________________________",
                 "white: Réussite:  66  %  Justes:  2  /  3 ",
                 "white: ",
                 "light red:     Résultats de: ",
                 "light green:              " + kPupil,
                 "white: ___________________________________________________________________",
             }));
}

// Supplies main() and runs the class above. Because that class has Q_OBJECT and is defined in a
// .cpp, its moc file must be included after it, or the build lacks its meta-object code.
QTEST_MAIN(QuestionnaireTest)
#include "tst_questionnaire.moc"
