#include "quiz/finish.h"

#include "canvas/palette.h"
#include "canvas/textcanvas.h"
#include "quiz/followup.h"
#include "quiz/question.h"
#include "state/clock.h"
#include "state/context.h"
#include "state/quizstate.h"
#include "state/window.h"

namespace olmaro {

namespace {
// The pupil's name under « Résultats de: », and the rule below it.
constexpr int kNameIndent = 13;
constexpr int kResultsRuleWidth = 67;
}  // namespace

void fin_Click(Context& context) {
    showTextAgain(context);
    FinishQuestionnaire(context);
}

Screen resultsScreen(const QuizState& state, qint64 elapsedSeconds) {
    Screen screen{Palette::Blue, QString(),
                  followUpLines(state, elapsedSeconds, Palette::LightCyan)};
    screen.lines.append(ScreenLine{Palette::White, {}});
    screen.lines.append(
        ScreenLine{Palette::LightRed, {textItem(QStringLiteral("    Résultats de: "))}});
    screen.lines.append(ScreenLine{
        Palette::LightGreen,
        {textItem(blanks(kNameIndent), Separator::Semicolon), textItem(state.userName)}});
    screen.lines.append(ScreenLine{Palette::White, {textItem(rule(kResultsRuleWidth))}});
    return screen;
}

void FinishQuestionnaire(Context& context) {
    Window& window = context.window;
    QuizState& state = context.state;

    // The last question's verdict; the tally adds none once every question is answered.
    state.followUp += state.verdict;
    // The end screen takes the place of the last feedback.
    state.feedbackShown.clear();
    window.showControl(Control::Question, false);
    tallyFollowUp(state);
    const qint64 elapsed =
        elapsedSeconds(state.startTime, secondsSinceMidnight(context.clock.now()));
    drawScreen(context.canvas, resultsScreen(state, elapsed));

    window.showControl(Control::Fin, false);
    state.finished = true;
    window.messageBox(QStringLiteral("Travail terminé."), QStringLiteral("Fin de questionnaire"));
    // A teacher's trial of questions being edited leaves nothing to print.
    window.setMenuEnabled(MenuItem::ImprResultats, !state.trial);
}

bool runUnderWay(const QuizState& state) {
    const int count = state.questionnaire.questionCount;
    const bool answered = state.questionNo > 1 || !state.verdict.isEmpty();
    return !state.teacherSignedIn && !state.trial && state.editMode == 0 &&
           !state.textPath.isEmpty() && count >= 1 && count <= Questionnaire::kMaxQuestions &&
           answered && !state.finished;
}

bool confirmLeavingRun(Context& context) {
    if (!runUnderWay(context.state)) return true;
    // « Non », the second and last button, is the default and what Escape gives.
    return context.window.question(QStringLiteral("Tu n'as pas fini. Veux-tu vraiment arrêter ?"),
                                   QString(), {QStringLiteral("Oui"), QStringLiteral("Non")},
                                   1) == 0;
}

}  // namespace olmaro
