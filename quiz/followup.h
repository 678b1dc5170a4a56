#pragma once

#include <QList>

#include "canvas/screen.h"

namespace olmaro {

struct QuizState;

// Brings the run's tally up to date: the previous verdict joins the follow-up (unless the last
// question was answered, which the end of the run adds itself), the right answers are counted
// and the success rate is worked out over the questions answered.
void tallyFollowUp(QuizState& state);

// The follow-up panel: the working time and the letters, each in its colour, a rule, and the
// score. Its first line is printed in firstColour.
QList<ScreenLine> followUpLines(const QuizState& state, qint64 elapsedSeconds, int firstColour);

}  // namespace olmaro
