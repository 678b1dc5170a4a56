#pragma once

#include <optional>

#include <QFont>
#include <QString>
#include <QStringList>

#include "canvas/screen.h"
#include "quiz/answer.h"

namespace olmaro {

class FontMeasures;
struct Context;
struct QuestionEntry;
struct QuizState;

// Asks question questionNo, judges the answer and shows the feedback screen: the question screen,
// the answer box, the feedback, then the advance to the next question or to the end.
void Question_Click(Context& context);
// Text1 given the exercise's text again, whatever was typed into it undone. When that is the
// opened file's text as Text1 shows it, Text1 holds the file again: « Sauver » writes it, and
// what the teacher types there next is offered for saving (after a trial too).
void showTextAgain(Context& context);

// The question screen for question questionNo of state, once its tally is up to date: the
// follow-up panel, the pupil's name, the question and its choices between two rules.
Screen questionScreen(const QuizState& state, qint64 elapsedSeconds);

// The answer box's title.
QString questionTitle(const QuizState& state);

// The feedback screen of a judgement: a message on black for a right or a wrong answer, nothing
// for an answer that names no choice.
Screen feedbackScreen(Judgement judgement);

// What the exercise's side file says after the verdict on question q of state, for the choice
// the pupil typed as shownChoice (a number of the order shown): that choice's feedback, then the
// question's, one paragraph each. Nothing for an answer out of the choices; only the question's
// for one that names no choice (1.5).
QStringList feedbackFor(const QuizState& state, int q, std::optional<double> shownChoice);

// What read-aloud reads while the verdict's feedback is on the canvas: the verdict, then the
// feedback; empty when none is shown.
QString feedbackToRead(const QuizState& state);

// The width left of Text1 that the canvas prints the feedback in, so it never hides the text.
inline constexpr double kFeedbackWidth = 4680 / 15.0;
// text cut into lines no wider than width in font, at blanks (a word too long is cut).
QStringList wrapToWidth(const FontMeasures& measures, const QFont& font, const QString& text,
                        double width);

}  // namespace olmaro
