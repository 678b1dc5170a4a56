#pragma once

#include <QString>

namespace olmaro {

struct Context;

// The 14-line sign-in prompt, lines joined by "\r".
QString signInPrompt();

// Asks who is working, grants or withdraws the teacher's rights, points the lists at the texts
// folder and resets the run.
void SignIn(Context& context);

// Window load and F1 both sign in.
void Form_Load(Context& context);
void open_Click(Context& context);
// F12: ends the program at once.
void quit_Click(Context& context);

}  // namespace olmaro
