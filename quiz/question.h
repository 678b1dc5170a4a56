#pragma once

namespace olmaro {

struct Context;

// Asks question questionNo, judges the answer and shows the feedback screen.
void Question_Click(Context& context);

}  // namespace olmaro
