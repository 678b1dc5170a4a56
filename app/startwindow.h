#pragma once

// The window's start, apart from the command line: main loads the library that holds it only when
// the window is wanted, so that the commands run without the toolkit's window libraries.

// The name main looks the start up by.
inline constexpr char kStartWindowSymbol[] = "olmaro_start_window";

extern "C" {
// Runs the window on the arguments main was given; returns the program's exit status.
__attribute__((visibility("default"))) int olmaro_start_window(int argc, char** argv);
}
using StartWindow = int (*)(int, char**);
