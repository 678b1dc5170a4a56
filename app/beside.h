#pragma once

#include <QString>

namespace olmaro {

// Opens one of the libraries that lie beside the window's own (olmaro-print.so, ...) and finds
// name in it: what only some days need is loaded on the first of them, not at every start.
// Null, with reason set in French, when it cannot be had.
void* findBesideWindow(const char* library, const char* name, QString* reason);

}  // namespace olmaro
