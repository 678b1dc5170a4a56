/*
 * Keeps a run's score and lays it out as coloured print lines. The tally recounts the right
 * answers from the follow-up letters and stores the results in the state; the panel only reads
 * them, so the tally has to run first.
 */
#include "quiz/followup.h"

#include "canvas/palette.h"
#include "state/quizstate.h"

namespace olmaro {

namespace {

// The rule between the follow-up and the score.
constexpr int kFollowUpRuleWidth = 70;

constexpr auto Semi = Separator::Semicolon;

}  // namespace

// Each call appends the verdict again, so it must run once per showing of a question. With
// questionNo 3 and the letters V?F, one right answer over two answered gives 50: an invalid answer
// adds a letter but does not advance questionNo.
void tallyFollowUp(QuizState& state) {
    if (state.questionNo <= state.questionnaire.questionCount) state.followUp += state.verdict;
    state.correctCount = int(state.followUp.count(QLatin1Char('V')));
    const int answered = state.questionNo - 1;
    // Before the first answer the rate keeps its earlier value, which avoids dividing by zero.
    if (answered > 0) state.successPercent = 100 * state.correctCount / answered;
}

QList<ScreenLine> followUpLines(const QuizState& state, qint64 elapsedSeconds, int firstColour) {
    QList<ScreenLine> lines;
    // The first line stays open for the letters.
    lines.append(ScreenLine{firstColour,
                            {textItem(QStringLiteral("Temps= "), Semi),
                             textItem(ElapsedText(elapsedSeconds), Separator::Comma),
                             textItem(QStringLiteral("Suivi: "), Semi)}});
    int colour = firstColour;
    for (const QChar letter : state.followUp) {
        if (letter == QLatin1Char('V'))
            colour = Palette::LightGreen;
        else if (letter == QLatin1Char('F'))
            colour = Palette::LightRed;
        else if (letter == QLatin1Char('?'))
            colour = Palette::LightMagenta;
        else
            continue;
        lines.append(ScreenLine{colour, {textItem(QString(letter), Semi)}});
    }
    // Ends the row the letters left open, in the last coloured letter's colour.
    lines.append(ScreenLine{colour, {}});

    const int answered = state.questionNo - 1;
    lines.append(ScreenLine{Palette::White, {textItem(rule(kFollowUpRuleWidth))}});
    lines.append(
        {Palette::White,
         {textItem(QStringLiteral("Réussite: "), Semi),
          state.successPercent ? numberItem(*state.successPercent, Semi) : unsetItem(Semi),
          textItem(QStringLiteral(" %"), Semi), textItem(QStringLiteral("  Justes: "), Semi),
          numberItem(state.correctCount, Semi), textItem(QStringLiteral(" / "), Semi),
          numberItem(answered, Separator::EndOfLine)}});
    return lines;
}

}  // namespace olmaro
