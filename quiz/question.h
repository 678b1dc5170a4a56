#pragma once

#include <QString>

#include "canvas/screen.h"
#include "quiz/answer.h"

namespace olmaro {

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

}  // namespace olmaro
