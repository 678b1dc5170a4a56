/*
 * Chooses the window's zoom factor from the setting, the screen and the room there is, and steps
 * it up or down. windowScale caps the factor from requestedScale with the one from fittingScale,
 * or takes the latter alone when nothing definite is asked.
 */
#include "access/scale.h"

#include <algorithm>
#include <cmath>

namespace olmaro {

// Must stay in ascending order: largerScale stops at the first larger factor, smallerScale keeps
// the last smaller one.
const QList<double>& windowScales() {
    static const QList<double> scales = {1.0, 1.25, 1.5, 2.0, 2.5, 3.0};
    return scales;
}

std::optional<double> requestedScale(const QString& setting, const QSize& screen) {
    const QString value = setting.trimmed();
    bool number = false;
    const double asked = value.toDouble(&number);
    // A number that is not offered, such as "1.7", matches nothing and is treated like an unknown
    // word.
    for (double scale : windowScales())
        if (number && qFuzzyCompare(asked, scale)) return scale;
    if (value.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) return std::nullopt;
    const bool large = screen.width() >= 1600 && screen.height() >= 1000;
    if (large) return std::nullopt;
    return 1.0;
}

double fittingScale(const QSize& window, const QSize& available) {
    // The largest quarter step that fits, past the factors offered too: a 4K board gets more
    // than 3.
    if (window.isEmpty()) return 1.0;
    // A window of 1100 x 640 in 3840 x 2160 has room for min(3.49, 3.375), which rounds down to
    // 3.25.
    const double room = std::min(double(available.width()) / window.width(),
                                 double(available.height()) / window.height());
    return std::max(1.0, std::floor(room * 4.0) / 4.0);
}

double windowScale(const QString& setting, const QSize& screen, const QSize& window,
                   const QSize& available) {
    const double fitting = fittingScale(window, available);
    const std::optional<double> asked = requestedScale(setting, screen);
    return asked ? std::min(*asked, fitting) : fitting;
}

// From 1.5 with 1.75 fitting, the next factor 2 is cut to 1.75. The outer max keeps the step from
// shrinking a window already larger than what fits.
double largerScale(double current, double fitting) {
    for (double scale : windowScales())
        if (scale > current + 1e-9) return std::max(current, std::min(scale, fitting));
    return current;
}

// A factor between two offered ones drops to the lower: 1.75 gives 1.5, and 3.25 gives 3.
double smallerScale(double current) {
    double smaller = 1.0;
    for (double scale : windowScales())
        if (scale < current - 1e-9) smaller = scale;
    return smaller;
}

QSize unscaledWindowSize(const QSize& clientArea) {
    // A menu bar of about 25 pixels, a title bar of about 30 and borders of a few pixels.
    return clientArea + QSize(16, 64);
}

}  // namespace olmaro
