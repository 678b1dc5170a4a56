// Not written yet.
#include "quiz/finish.h"
namespace olmaro {
void fin_Click(Context&) {}
void FinishQuestionnaire(Context&) {}
}
