#pragma once

#include <QDateTime>
#include <QList>

#include "canvas/printitem.h"
#include "results/summary.h"

namespace olmaro::results {

// The class's summary on one printed page: a heading with the day, then two lines per text (its
// name and title; its runs, the class average, the most missed question and its share of right
// answers), no line longer than the page is wide, the texts beyond what a page holds counted on a
// last line.
QList<PrintLine> classSummaryLines(const QList<TextSummary>& texts, const QDateTime& moment);

}  // namespace olmaro::results
