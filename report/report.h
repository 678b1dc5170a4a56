#pragma once

#include <QDateTime>
#include <QFont>
#include <QList>

#include "canvas/printitem.h"

namespace olmaro {

struct Context;
struct QuizState;
class ReportPrinter;
class TextCanvas;

// The 19 print lines of the results report for the run in state, asked for at moment.
QList<PrintLine> reportLines(const QuizState& state, const QDateTime& moment);

// The page font: a plain serif at 12 points, not bold.
QFont reportFont();

// Lays the lines out on a page canvas from its top-left corner, black on white.
void layoutReport(TextCanvas& canvas, const QList<PrintLine>& lines);

// Prints the results report of the finished run.
void imprésultats_Click(Context& context, ReportPrinter& printer);

}  // namespace olmaro
