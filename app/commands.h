#pragma once

// The commands, in olmaro-commands.so, which main loads when it is given arguments.

// The name main looks the commands up by.
inline constexpr char kRunCommandSymbol[] = "olmaro_run_command";
// What olmaro_run_command returns when the arguments ask for no command, only the window.
inline constexpr int kOpenTheWindow = -1;

extern "C" {
// Runs the command the arguments ask for and returns the program's exit status, or
// kOpenTheWindow.
__attribute__((visibility("default"))) int olmaro_run_command(int argc, char** argv);
}
using RunCommand = int (*)(int, char**);
