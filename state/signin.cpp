// Not written yet.
#include "state/signin.h"
#include "state/context.h"
namespace olmaro {
QString signInPrompt() { return {}; }
void SignIn(Context&) {}
void Form_Load(Context&) {}
void open_Click(Context&) {}
}
