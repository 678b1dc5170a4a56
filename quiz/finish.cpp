#include "quiz/finish.h"

#include "canvas/palette.h"
#include "canvas/textcanvas.h"
#include "quiz/followup.h"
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
    context.window.setText(context.state.textContent);
    FinishQuestionnaire(context);
}

void FinishQuestionnaire(Context& context) {
    Window& window = context.window;
    TextCanvas& canvas = context.canvas;
    QuizState& state = context.state;

    // The last question's verdict; the panel below adds none once every question is answered.
    state.followUp += state.verdict;
    window.showControl(Control::Question, false);
    canvas.setTextColor(Palette::LightCyan);
    canvas.setBackground(Palette::Blue);

    ShowFollowUp(context);

    canvas.printEmptyLine();
    canvas.setTextColor(Palette::LightRed);
    canvas.printText(QStringLiteral("    Résultats de: "));
    canvas.setTextColor(Palette::LightGreen);
    canvas.printLine(
        {textItem(blanks(kNameIndent), Separator::Semicolon), textItem(state.userName)});
    canvas.setTextColor(Palette::White);
    canvas.printText(rule(kResultsRuleWidth));

    window.showControl(Control::Fin, false);
    window.messageBox(QStringLiteral("Travail terminé."), QStringLiteral("Fin de questionnaire"));
    window.setMenuEnabled(MenuItem::ImprResultats, true);
}

}  // namespace olmaro
