#pragma once

#include <QPixmap>

class QSize;
class QString;

namespace olmaro {

// Scales every window of the program by the factor the `scale` setting asks for on the primary
// screen, through Qt's device-independent pixels: layout, fonts and pictures are drawn at the
// new size, not blown up. The window's geometry stays the same in logical pixels. Call after the
// application object exists and before the first window is made. Returns the factor applied.
// clientArea is the main window's client area at factor 1. Nothing is changed when
// QT_SCALE_FACTOR is set: whoever set it meant it.
double applyWindowScale(const QString& setting, const QSize& clientArea);

}  // namespace olmaro

namespace olmaro {

// A picture of the resources for a screen of that pixel ratio: above 1, its twice-as-large
// drawing ("name@2x.png") when there is one, marked as such so that it takes the same logical
// size, drawn sharp instead of blown up.
QPixmap sharpPicture(const QString& resource, qreal pixelRatio);

}  // namespace olmaro
