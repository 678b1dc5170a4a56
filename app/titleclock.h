#pragma once

#include <QString>

namespace olmaro {

struct Context;
struct QuizState;

// The title bar as the clock writes it for the state at time of day now.
QString clockCaption(const QuizState& state, int now);

// Every 100 ms: rewrites the window caption.
void Timer1_Timer(Context& context);

}  // namespace olmaro
