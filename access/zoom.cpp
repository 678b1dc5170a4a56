#include "access/zoom.h"

#include <QtGui/private/qhighdpiscaling_p.h>
#include <QGuiApplication>
#include <QScreen>

#include "access/scale.h"

namespace olmaro {

double applyWindowScale(const QString& setting, const QSize& clientArea) {
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) return 1.0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1.0;
    const std::optional<double> asked = requestedScale(setting, screen->geometry().size());
    const double factor =
        asked ? *asked
              : fittingScale(unscaledWindowSize(clientArea), screen->availableGeometry().size());
    if (!qFuzzyCompare(factor, 1.0)) QHighDpiScaling::setGlobalFactor(factor);
    return factor;
}

}  // namespace olmaro
