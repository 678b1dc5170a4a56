// Not written yet.
#include "app/help.h"
namespace olmaro {
void Aide_Click(Context&) {}
void resolution_Click(Context&) {}
void Manuel_Click(Context&) {}
void vers_Click(Context&) {}
}
