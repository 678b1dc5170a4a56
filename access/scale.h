#pragma once

#include <optional>

#include <QList>
#include <QSize>
#include <QString>

namespace olmaro {

// The zoom factors a classroom may choose.
const QList<double>& windowScales();

// The factor a `scale` setting asks for: "1", "1.25", "1.5", "2", "2.5" or "3"; nullopt for
// "auto". An empty
// or unknown value is nullopt too when the screen is large (1600 x 1000 or more), 1 otherwise.
std::optional<double> requestedScale(const QString& setting, const QSize& screen);

// The largest factor, in quarter steps, whose window, its frame included, fits the screen's
// free area; 1 when none does. window is the window's size at factor 1, frame and menu bar
// included.
double fittingScale(const QSize& window, const QSize& available);

// The factor the window gets: the one the setting asks for, or for "auto" the largest that fits;
// a factor asked for that would push the window off the screen gives way to the largest that fits,
// so that no button or list is out of reach. window and available as for fittingScale, screen the
// screen's whole size.
double windowScale(const QString& setting, const QSize& screen, const QSize& window,
                   const QSize& available);

// The factor Ctrl + goes to from current: the next one offered, or the largest that fits
// (fitting, as fittingScale gives it) when that is less; current when nothing larger fits.
double largerScale(double current, double fitting);
// The factor Ctrl − goes to: the offered one just below current; 1 stays 1.
double smallerScale(double current);

// The window's outer size at factor 1, as fittingScale wants it: the client area, the menu bar
// and a window manager's frame (known only once the window is shown, so a generous allowance).
QSize unscaledWindowSize(const QSize& clientArea);

}  // namespace olmaro
