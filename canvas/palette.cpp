/*
 * Turns a palette index into its colour through a fixed table of sixteen entries.
 */
#include "canvas/palette.h"

#include <array>

namespace olmaro {

QColor paletteColor(int index) {
    static constexpr std::array<QRgb, 16> kPalette = {
        qRgb(0, 0, 0),       qRgb(0, 0, 128),   qRgb(0, 128, 0),   qRgb(0, 128, 128),
        qRgb(128, 0, 0),     qRgb(128, 0, 128), qRgb(128, 128, 0), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
        qRgb(255, 0, 0),     qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255),
    };
    // An index outside 0 to 15, such as -1 or 16, gives black instead of reading past the table.
    if (index < 0 || index >= int(kPalette.size())) return QColor(kPalette[0]);
    return QColor(kPalette[index]);
}

}  // namespace olmaro
