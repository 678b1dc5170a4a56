#include "access/scale.h"

#include <algorithm>

namespace olmaro {

const QList<double>& windowScales() {
    static const QList<double> scales = {1.0, 1.25, 1.5, 2.0};
    return scales;
}

std::optional<double> requestedScale(const QString& setting, const QSize& screen) {
    const QString value = setting.trimmed();
    bool number = false;
    const double asked = value.toDouble(&number);
    for (double scale : windowScales())
        if (number && qFuzzyCompare(asked, scale)) return scale;
    if (value.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) return std::nullopt;
    const bool large = screen.width() >= 1600 && screen.height() >= 1000;
    if (large) return std::nullopt;
    return 1.0;
}

double fittingScale(const QSize& window, const QSize& available) {
    double best = 1.0;
    for (double scale : windowScales()) {
        if (window.width() * scale <= available.width() &&
            window.height() * scale <= available.height())
            best = scale;
    }
    return best;
}

double windowScale(const QString& setting, const QSize& screen, const QSize& window,
                   const QSize& available) {
    const double fitting = fittingScale(window, available);
    const std::optional<double> asked = requestedScale(setting, screen);
    return asked ? std::min(*asked, fitting) : fitting;
}

QSize unscaledWindowSize(const QSize& clientArea) {
    // A menu bar of about 25 pixels, a title bar of about 30 and borders of a few pixels.
    return clientArea + QSize(16, 64);
}

}  // namespace olmaro
