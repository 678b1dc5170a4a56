#pragma once

#include <QDateTime>
#include <QFont>
#include <QList>

#include "canvas/printitem.h"

namespace olmaro {

struct Context;
struct QuizState;
class ReportPrinter;
class FontMeasures;
class TextCanvas;

// The 19 print lines of the results report for the run in state, asked for at moment.
QList<PrintLine> reportLines(const QuizState& state, const QDateTime& moment);

// The page font: a plain serif at 12 points, not bold.
QFont reportFont();

// The lines laid out from the top-left corner of a page measured by measures: black on white, in
// the report font.
TextCanvas layoutReport(const FontMeasures& measures, const QList<PrintLine>& lines);

// « imprésultats_Click »: prints the results report of the finished run.
void impresultats_Click(Context& context, ReportPrinter& printer);

}  // namespace olmaro
