#include "quiz/followup.h"

#include "canvas/palette.h"
#include "canvas/textcanvas.h"
#include "state/clock.h"
#include "state/context.h"
#include "state/quizstate.h"

namespace olmaro {

namespace {
// The rule between the follow-up and the score.
constexpr int kFollowUpRuleWidth = 70;
}  // namespace

void ShowFollowUp(Context& context) {
    TextCanvas& canvas = context.canvas;
    QuizState& state = context.state;

    canvas.clear();
    // The caller chose the colour of this first line; it stays open for the letters.
    const qint64 elapsed =
        elapsedSeconds(state.startTime, secondsSinceMidnight(context.clock.now()));
    canvas.printLine({textItem(QStringLiteral("Temps= "), Separator::Semicolon),
                      textItem(ElapsedText(elapsed), Separator::Comma),
                      textItem(QStringLiteral("Suivi: "), Separator::Semicolon)});

    state.correctCount = 0;
    // Once the last question has a valid answer, the end of the run adds its verdict itself.
    if (state.questionNo <= state.questionnaire.questionCount) state.followUp += state.verdict;

    for (const QChar letter : std::as_const(state.followUp)) {
        int colour;
        if (letter == QLatin1Char('V')) {
            ++state.correctCount;
            colour = Palette::LightGreen;
        } else if (letter == QLatin1Char('F')) {
            colour = Palette::LightRed;
        } else if (letter == QLatin1Char('?')) {
            colour = Palette::LightMagenta;
        } else {
            continue;
        }
        canvas.setTextColor(colour);
        canvas.printLine({textItem(QString(letter), Separator::Semicolon)});
    }
    canvas.printEmptyLine();

    canvas.setTextColor(Palette::White);
    canvas.printText(rule(kFollowUpRuleWidth));

    const int answered = state.questionNo - 1;
    if (answered > 0) state.successPercent = 100 * state.correctCount / answered;

    canvas.printLine({textItem(QStringLiteral("Réussite: "), Separator::Semicolon),
                      state.successPercent ? numberItem(*state.successPercent, Separator::Semicolon)
                                           : unsetItem(Separator::Semicolon),
                      textItem(QStringLiteral(" %"), Separator::Semicolon),
                      textItem(QStringLiteral("  Justes: "), Separator::Semicolon),
                      numberItem(state.correctCount, Separator::Semicolon),
                      textItem(QStringLiteral(" / "), Separator::Semicolon),
                      numberItem(answered, Separator::EndOfLine)});
}

}  // namespace olmaro
