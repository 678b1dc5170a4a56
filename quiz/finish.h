#pragma once

namespace olmaro {

struct Context;

void fin_Click(Context& context);
// The final panel, the pupil's name, "Travail terminé." and the results item enabled.
void FinishQuestionnaire(Context& context);

}  // namespace olmaro
