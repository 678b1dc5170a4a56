#pragma once

#include <QColor>

namespace olmaro {

// Palette indices the program uses, from the classic 16-colour palette.
namespace Palette {
constexpr int Black = 0;
constexpr int Blue = 1;
constexpr int LightBlue = 9;
constexpr int LightGreen = 10;
constexpr int LightCyan = 11;
constexpr int LightRed = 12;
constexpr int LightMagenta = 13;
constexpr int White = 15;
}  // namespace Palette

// The colour of a classic 16-colour palette index (0 to 15).
QColor paletteColor(int index);

}  // namespace olmaro
