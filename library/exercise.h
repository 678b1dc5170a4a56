#pragma once

namespace olmaro {

struct Context;

// A click in File1 names the file; a double click opens it.
void File1_Click(Context& context);
void File1_DblClick(Context& context);
// Shows the text, starts the working time and, unless in edit mode, loads its questions.
void OpenExercise(Context& context);

}  // namespace olmaro
