// The program's entry, on the C library alone: the commands and the window are libraries that it
// loads when they are wanted (olmaro-commands.so when it is given arguments, olmaro-window.so when
// the window is to open), so that a script running a command a thousand times never loads the
// toolkit's window libraries, and the window's libraries are looked up as in a program that links
// them, with nothing of the commands' ahead of them.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "app/commands.h"
#include "app/startwindow.h"

namespace {

// The folder of the program's own file, as the kernel has it (not argv[0], which the caller
// chooses), with its last "/"; empty when it cannot be had.
struct Folder {
    char path[4096] = {};
    bool found = false;
};
Folder programFolder() {
    Folder folder;
    const ssize_t length = ::readlink("/proc/self/exe", folder.path, sizeof folder.path - 1);
    if (length <= 0 || length >= ssize_t(sizeof folder.path) - 1) return folder;
    folder.path[length] = '\0';
    char* slash = std::strrchr(folder.path, '/');
    if (slash == nullptr) return folder;
    slash[1] = '\0';
    folder.found = true;
    return folder;
}

// name in one of the program's libraries. The library is where the package puts it
// (OLMARO_LIBRARY_FOLDER from the program's folder: ../lib/x86_64-linux-gnu/olmaro) or, in a
// build tree, beside the program: both are found from the program's own place, never from the
// environment or the working folder. Null, with the reason on stderr, when it cannot be had.
void* find(const char* library, const char* name) {
    const Folder folder = programFolder();
    const char* reason = "le programme ne trouve pas son propre dossier";
    for (const char* below : {OLMARO_LIBRARY_FOLDER "/", ""}) {
        if (!folder.found) break;
        char path[sizeof folder.path + 256];
        std::snprintf(path, sizeof path, "%s%s%s", folder.path, below, library);
        reason = "il est introuvable";
        if (::access(path, F_OK) != 0) continue;
        void* handle = ::dlopen(path, RTLD_LAZY | RTLD_LOCAL);
        void* found = handle != nullptr ? ::dlsym(handle, name) : nullptr;
        if (found != nullptr) return found;
        reason = ::dlerror();
        break;
    }
    std::fprintf(stderr, "olmaro : %s n'a pas pu être chargé (%s) ; réinstallez le programme.\n",
                 library, reason);
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        const auto run =
            reinterpret_cast<RunCommand>(find("olmaro-commands.so", kRunCommandSymbol));
        if (run == nullptr) return 1;
        const int status = run(argc, argv);
        if (status != kOpenTheWindow) return status;
    }
    const auto start = reinterpret_cast<StartWindow>(find("olmaro-window.so", kStartWindowSymbol));
    return start != nullptr ? start(argc, argv) : 1;
}
