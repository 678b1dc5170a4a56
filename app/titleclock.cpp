// Not written yet.
#include "app/titleclock.h"
namespace olmaro {
QString clockCaption(const QuizState&, int) { return {}; } 
void Timer1_Timer(Context&) {}
void quit_Click(Context&) {}
}
