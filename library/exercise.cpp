// Not written yet.
#include "library/exercise.h"
namespace olmaro {
void File1_Click(Context&) {}
void File1_DblClick(Context&) {}
void OpenExercise(Context&) {}
}
