#pragma once

#include <QColor>

namespace olmaro {

// Relative luminance of a colour (sRGB), from 0 for black to 1 for white.
double relativeLuminance(const QColor& colour);

// How far two colours stand apart for the eye, from 1 (the same) to 21 (black and white). Text
// reads well from 4.5 on.
double contrastRatio(const QColor& a, const QColor& b);

// The canvas's text colour for a palette index when high contrast is on: light red and light
// magenta, which stand at about 2 : 1 on the light blue canvas, become light tints of themselves
// that read at 4.5 : 1 or more on every canvas background (light blue, blue and black). Every
// other index keeps its classic colour.
QColor highContrastTextColor(int paletteIndex);

// A text colour already on the canvas as it reads with high contrast on (its tint for a colour
// that reads poorly) or off (the classic colour back); every other colour stays.
QColor withHighContrast(const QColor& colour, bool on);

}  // namespace olmaro
