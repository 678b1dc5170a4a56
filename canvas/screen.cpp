/*
 * Draws a screen described as data by setting up the canvas and printing its lines in order.
 */
#include "canvas/screen.h"

#include "canvas/textcanvas.h"

namespace olmaro {

void drawScreen(TextCanvas& canvas, const Screen& screen) {
    canvas.setBackground(screen.background);
    canvas.clear();
    // Comes before printing, because each run keeps the font it was printed with.
    if (!screen.fontName.isEmpty()) canvas.setFontName(screen.fontName);
    printLines(canvas, screen.lines);
}

void printLines(TextCanvas& canvas, const QList<ScreenLine>& lines) {
    for (const ScreenLine& line : lines) {
        canvas.setTextColor(line.colour);
        canvas.printLine(line.items);
    }
}

}  // namespace olmaro
