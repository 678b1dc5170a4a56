#include "files/within.h"

#include <QCoreApplication>
#include <QThread>

namespace olmaro {

namespace detail {

void keepWindowAlive(std::chrono::milliseconds slice) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app->thread() != QThread::currentThread()) return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, int(slice.count()));
}

}  // namespace detail

}  // namespace olmaro
