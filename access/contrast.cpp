/*
 * Computes luminance and contrast from sRGB colours, and trades two palette colours for lighter
 * tints and back. withHighContrast() takes the tints from highContrastTextColor(), so changing one
 * there changes both directions.
 */
#include "access/contrast.h"

#include <cmath>

#include "canvas/palette.h"

namespace olmaro {

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // Black against white gives 1.05 / 0.05 = 21, and the order of the arguments does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor highContrastTextColor(int paletteIndex) {
    // Tints chosen so that the letter keeps its hue: a pupil who knows "F is red" still sees red.
    switch (paletteIndex) {
        case Palette::LightRed:
            return QColor(255, 176, 176);
        case Palette::LightMagenta:
            return QColor(255, 176, 255);
        default:
            return paletteColor(paletteIndex);
    }
}

QColor withHighContrast(const QColor& colour, bool on) {
    // Colours are compared exactly, so one that differs slightly from a palette colour or its tint
    // stays as it is.
    for (int index : {int(Palette::LightRed), int(Palette::LightMagenta)}) {
        const QColor classic = paletteColor(index);
        const QColor tint = highContrastTextColor(index);
        if (on && colour == classic) return tint;
        if (!on && colour == tint) return classic;
    }
    return colour;
}

}  // namespace olmaro
