#include "quiz/question.h"

#include <algorithm>

#include "canvas/palette.h"
#include "canvas/textcanvas.h"
#include "quiz/answer.h"
#include "quiz/followup.h"
#include "state/clock.h"
#include "state/context.h"
#include "state/quizstate.h"
#include "state/window.h"

namespace olmaro {

namespace {

const QString kTimesNewRoman = QStringLiteral("times new roman");
const QString kComicSans = QStringLiteral("comic sans ms");

// The rules above and below the question and its choices.
constexpr int kQuestionRuleWidth = 47;
// Empty lines above the message of a right and of a wrong answer.
constexpr int kRightMessageTop = 6;
constexpr int kWrongMessageTop = 5;

}  // namespace

void Question_Click(Context& context) {
    Window& window = context.window;
    TextCanvas& canvas = context.canvas;
    QuizState& state = context.state;
    const Questionnaire& questionnaire = state.questionnaire;

    const int q = state.questionNo;
    const int questionCount = questionnaire.questionCount;
    // The button can only be reached with a loaded questionnaire and a question still to ask;
    // anything else must not read a slot that does not exist.
    if (questionCount < 1 || questionCount > Questionnaire::kMaxQuestions || q < 1 ||
        q > questionCount)
        return;
    const QuestionEntry& entry = questionnaire.entries[q];

    window.showControl(Control::Picture1, false);
    window.showControl(Control::Picture2, false);
    window.showControl(Control::Question, false);
    canvas.setBackground(Palette::LightBlue);
    // Whatever the pupil typed into the text is undone.
    window.setText(state.textContent);

    ShowFollowUp(context);

    canvas.setFontName(kTimesNewRoman);
    canvas.setTextColor(Palette::LightGreen);
    canvas.printEmptyLine();
    canvas.printLine({textItem(blanks(5), Separator::Semicolon), textItem(state.userName)});
    canvas.printEmptyLine();

    canvas.setTextColor(Palette::LightMagenta);
    canvas.printLine(
        {textItem(QStringLiteral("     Question numéro:"), Separator::Semicolon), numberItem(q)});
    canvas.setTextColor(Palette::White);
    canvas.printText(rule(kQuestionRuleWidth));

    canvas.printText(entry.questionText);
    QString prompt = entry.questionText + QLatin1Char('\r');
    canvas.printEmptyLine();

    const int choiceCount = std::clamp(entry.choiceCount, 0, QuestionEntry::kMaxChoices);
    for (int i = 1; i <= choiceCount; ++i) {
        canvas.printLine({numberItem(i, Separator::Semicolon),
                          textItem(QStringLiteral("-"), Separator::Semicolon),
                          textItem(entry.choiceText[i])});
        prompt += NumberText(i) + QStringLiteral("- ") + entry.choiceText[i] + QLatin1Char('\r');
    }
    canvas.printText(rule(kQuestionRuleWidth));

    const QString title = QStringLiteral("Question n°") + NumberText(q) + QStringLiteral(" de") +
                          NumberText(questionCount) + QStringLiteral("    Utilisateur: ") +
                          state.userName;
    const QString typed = window.inputBox(prompt, title, QStringLiteral("0"));

    canvas.setBackground(Palette::Black);
    canvas.setFontName(kComicSans);
    canvas.clear();

    const Judgement judgement = judgeAnswer(AnswerValue(typed), entry);
    state.verdict = verdictLetter(judgement);
    switch (judgement) {
        case Judgement::Right:
            canvas.setTextColor(Palette::LightGreen);
            for (int i = 0; i < kRightMessageTop; ++i) canvas.printEmptyLine();
            canvas.printText(QStringLiteral("    C'est exact!....  BRAVO."));
            window.showControl(Control::Picture1, true);
            state.questionNo = q + 1;
            break;
        case Judgement::Wrong:
            canvas.setTextColor(Palette::LightRed);
            for (int i = 0; i < kWrongMessageTop; ++i) canvas.printEmptyLine();
            canvas.printText(QStringLiteral("               ERREUR !"));
            window.beep();
            window.showControl(Control::Picture2, true);
            state.questionNo = q + 1;
            break;
        case Judgement::Invalid:
            // No message: the canvas stays black and the same question comes again.
            break;
    }

    canvas.setTextColor(Palette::White);
    canvas.setFontName(kTimesNewRoman);

    const int now = secondsSinceMidnight(context.clock.now());
    window.setWindowCaption(
        QStringLiteral("Olmaro: ") + state.textFileName + QStringLiteral("      Utilisateur: ") +
        state.userName + QStringLiteral("       ") +
        ElapsedText(elapsedSeconds(state.startTime, now)) + QStringLiteral(" s"));

    if (state.questionNo > questionCount) {
        state.endTime = now;
        window.showControl(Control::Fin, true);
        window.showControl(Control::Question, false);
        window.showControl(Control::Picture1, false);
        window.showControl(Control::Picture2, false);
    } else {
        window.setQuestionCaption(QStringLiteral("Question ") + NumberText(state.questionNo));
        window.showControl(Control::Question, true);
    }
}

}  // namespace olmaro
