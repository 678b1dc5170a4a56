// Starts a program and watches the X server from outside until a top-level window with the given
// title is mapped; prints the time from just before the program started to that moment, and the
// program's peak resident memory up to then. Run on a display without a window manager, so that
// top-level windows are children of the root window.
//
//   olmaro_xwait TITLE TIMEOUT_SECONDS -- PROGRAM ARGS...
//   prints: ms=123.4 maxrss_kib=45678 cpu_ms=98.7 (user and system time up to then)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// The window's title: _NET_WM_NAME (UTF-8) when set, else WM_NAME.
std::string windowTitle(Display* display, Window window) {
    Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}  // a window may vanish while we look

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: %s TITLE TIMEOUT_SECONDS -- PROGRAM ARGS...\n", argv[0]);
        return 2;
    }
    const std::string wanted = argv[1];
    const double timeoutMs = std::atof(argv[2]) * 1000.0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = nowMs();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[4], argv + 4);
        _exit(127);
    }

    double shownMs = -1;
    const int fd = ConnectionNumber(display);
    while (shownMs < 0) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && windowTitle(display, event.xmap.window) == wanted) {
                shownMs = nowMs() - start;
                break;
            }
        }
        if (shownMs >= 0) break;
        const double left = timeoutMs - (nowMs() - start);
        if (left <= 0) break;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "the program ended before its window was shown\n");
            return 1;
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        timeval tv{0, 20000};  // wake up now and then to notice a program that died
        select(fd + 1, &fds, nullptr, nullptr, &tv);
    }

    kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    XCloseDisplay(display);
    if (shownMs < 0) {
        std::fprintf(stderr, "no window titled \"%s\" within %s s\n", wanted.c_str(), argv[2]);
        return 1;
    }
    const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    std::printf("ms=%.1f maxrss_kib=%ld cpu_ms=%.1f\n", shownMs, usage.ru_maxrss, cpuMs);
    return 0;
}
