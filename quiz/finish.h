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

}  // namespace olmaro
