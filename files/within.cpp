/*
 * Keeps a per-thread count of the waits in progress and runs the application's event loop in short
 * slices.
 */
#include "files/within.h"

#include <QCoreApplication>
#include <QThread>

namespace olmaro {

namespace {

// A count rather than a flag, so that ending a nested wait leaves the outer one marked.
thread_local int waits = 0;

}  // namespace

bool waitingForFiles() {
    return waits > 0;
}

namespace detail {

WaitMark::WaitMark() {
    ++waits;
}

WaitMark::~WaitMark() {
    --waits;
}

void keepWindowAlive(std::chrono::milliseconds slice) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app->thread() != QThread::currentThread()) return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, int(slice.count()));
}

}  // namespace detail

}  // namespace olmaro
