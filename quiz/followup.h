#pragma once

namespace olmaro {

struct Context;

// Clears the canvas, adds the previous verdict to the follow-up and draws time, letters and score.
void ShowFollowUp(Context& context);

}  // namespace olmaro
