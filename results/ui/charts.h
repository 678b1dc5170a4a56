#pragma once

#include <functional>

#include <QList>

#include "results/summary.h"

class QChart;
class QPainter;
class QRectF;

namespace olmaro::results {

// A pupil's runs over the dates: the score (left axis, 0 to 100) and, where the record kept it,
// the reading speed in words per minute (right axis). The chart is the caller's.
QChart* progressChart(const PupilSummary& pupil);

// Each question's share of right answers of a text, as bars from 0 to 100, the most missed one
// in another colour. The chart is the caller's.
QChart* questionsChart(const TextSummary& text);

// The printed summary's pages of charts: the texts' bars, then the pupils' progress, laid out in
// a grid of small charts, as many pages as they need.
QList<std::function<void(QPainter&, const QRectF&)>> chartPages(const QList<TextSummary>& texts,
                                                                const QList<PupilSummary>& pupils);

}  // namespace olmaro::results
