#pragma once

#include <QList>
#include <QString>

#include "canvas/printitem.h"

namespace olmaro {

class TextCanvas;

// One print line of a screen, in the colour it is printed in (a palette index). A line whose last
// item is not ended by EndOfLine stays open for the next one, as the follow-up's letters are.
struct ScreenLine {
    int colour = 0;
    PrintLine items;  // no items: an empty line
};

// A whole screen as data, the way the report's lines are: the background it is drawn on, the face
// of its font (empty: the canvas keeps its own), and its lines from the top. The canvas draws it;
// tests read it.
struct Screen {
    int background = 0;
    QString fontName;
    QList<ScreenLine> lines;
};

// Paints the canvas in the screen's background, forgets what it showed and prints the screen's
// lines from the top-left corner.
void drawScreen(TextCanvas& canvas, const Screen& screen);

// Prints the lines from the print position, each in its colour.
void printLines(TextCanvas& canvas, const QList<ScreenLine>& lines);

}  // namespace olmaro
