// Not written yet.
#include "quiz/question.h"
namespace olmaro {
void Question_Click(Context&) {}
}
