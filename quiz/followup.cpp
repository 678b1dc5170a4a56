// Not written yet.
#include "quiz/followup.h"
namespace olmaro {
void ShowFollowUp(Context&) {}
}
