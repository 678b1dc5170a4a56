#pragma once

#include "canvas/screen.h"

namespace olmaro {

struct Context;
struct QuizState;

void fin_Click(Context& context);
// The results screen of a finished run, once its tally is up to date: the follow-up panel on
// blue, then the pupil's name under « Résultats de: ».
Screen resultsScreen(const QuizState& state, qint64 elapsedSeconds);
// The final panel, the pupil's name, "Travail terminé." and the results item enabled.
void FinishQuestionnaire(Context& context);

// A pupil's run under way: at least one answer given, its end screen not reached.
bool runUnderWay(const QuizState& state);
// Before the window is closed, or F12 or F1 leave a pupil's run under way, the child is asked
// first, « Non » by default; true when the run may be left (always, for a run not under way).
bool confirmLeavingRun(Context& context);

}  // namespace olmaro
