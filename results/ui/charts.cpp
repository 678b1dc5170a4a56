/*
 * Builds Qt charts from the summaries and lays them out for printing. A chart is made whole from
 * one summary, series first, then axes, then the links between them, and handed to the caller. For
 * paper, the charts are wrapped in functions, one per page, which build and draw their charts only
 * when called with a painter. Names pass through withoutControls before they go into a title.
 */
#include "results/ui/charts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <memory>

#include "results/csv.h"

namespace olmaro::results {

namespace {

const QColor kScoreColour(30, 100, 200);
const QColor kSpeedColour(220, 120, 0);
const QColor kBarColour(90, 160, 90);
const QColor kMissedColour(215, 80, 60);

// Six ticks put the labels at 0, 20, 40, 60, 80 and 100. The axis has no owner until the caller
// adds it to a chart.
QValueAxis* percentAxis(const QString& title) {
    auto* axis = new QValueAxis;
    axis->setRange(0, 100);
    axis->setTickCount(6);
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setTitleText(title);
    return axis;
}

// Without animation a chart shows its final state at once, which matters on paper, where it is
// drawn a single time right after being built.
void quiet(QChart* chart) {
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->legend()->setAlignment(Qt::AlignBottom);
}

// A chart drawn onto a page, within area: laid out at the size of a screen's chart, then scaled,
// so that its letters keep their size beside the chart whatever the page's resolution.
void drawChart(QPainter& painter, const QRectF& area, QChart* chart) {
    // Goes away at the end of this function and takes the chart with it, so each call needs a
    // fresh chart that nobody else holds.
    QGraphicsScene scene;
    scene.addItem(chart);  // the scene owns it now
    const QRectF laidOut(0, 0, 520, 360);
    chart->setGeometry(laidOut);
    scene.setSceneRect(laidOut);
    // One scale serves both directions: an area of 1040 by 1080 takes the chart at twice its size,
    // 1040 by 720, and the rest of the height stays blank.
    scene.render(&painter, area, laidOut, Qt::KeepAspectRatio);
}

}  // namespace

// Both series share the axis of dates, but each has its own vertical axis, since a score and a
// speed have no common scale.
QChart* progressChart(const PupilSummary& pupil) {
    auto* chart = new QChart;
    quiet(chart);
    chart->setTitle(QStringLiteral("Progrès de %1").arg(withoutControls(pupil.name)));
    auto* score = new QLineSeries;
    score->setName(QStringLiteral("Réussite (%)"));
    score->setColor(kScoreColour);
    score->setPointsVisible(true);
    score->setMarkerSize(9);
    auto* speed = new QLineSeries;
    speed->setName(QStringLiteral("Mots par minute"));
    speed->setColor(kSpeedColour);
    speed->setPointsVisible(true);
    speed->setMarkerSize(9);
    int fastest = 0;
    // The ends of the axis of dates. They are taken from the first and last points met, which
    // relies on the progress being oldest first.
    qint64 first = 0, last = 0;
    for (const ProgressPoint& point : pupil.progress) {
        const qint64 x = QDateTime(point.date, point.start).toMSecsSinceEpoch();
        if (first == 0) first = x;
        last = x;
        score->append(double(x), point.score);
        // A run of unknown speed adds no point, so the line goes straight from the known speed
        // before it to the next one.
        if (point.speed) {
            speed->append(double(x), *point.speed);
            fastest = std::max(fastest, *point.speed);
        }
    }
    chart->addSeries(score);
    chart->addSeries(speed);
    auto* dates = new QDateTimeAxis;
    dates->setFormat(QStringLiteral("dd/MM"));
    // One tick more than there are runs, within limits: 1 run gives 2 ticks, 4 give 5, and 20 give
    // 6, so that the labels do not crowd.
    dates->setTickCount(std::clamp(int(pupil.progress.size()) + 1, 2, 6));
    // A single run, or runs of one moment, still get a span to be drawn in.
    constexpr qint64 kDay = 24 * 3600 * 1000;
    // The half day on each side also keeps the first and last markers off the chart's edges.
    dates->setRange(QDateTime::fromMSecsSinceEpoch(first - kDay / 2),
                    QDateTime::fromMSecsSinceEpoch(last + kDay / 2));
    chart->addAxis(dates, Qt::AlignBottom);
    QValueAxis* scores = percentAxis(QStringLiteral("%"));
    chart->addAxis(scores, Qt::AlignLeft);
    auto* speeds = new QValueAxis;
    // Reaching at least 100 keeps the range from being empty when no speed is known. The rounding
    // to nice numbers works on the range already set, so it comes after.
    speeds->setRange(0, std::max(100, fastest));
    speeds->applyNiceNumbers();
    speeds->setLabelFormat(QStringLiteral("%d"));
    speeds->setTitleText(QStringLiteral("mots/min"));
    chart->addAxis(speeds, Qt::AlignRight);
    // A series can be attached only to an axis of the same chart, so this waits until both have
    // been added.
    score->attachAxis(dates);
    score->attachAxis(scores);
    speed->attachAxis(dates);
    speed->attachAxis(speeds);
    return chart;
}

QChart* questionsChart(const TextSummary& text) {
    auto* chart = new QChart;
    quiet(chart);
    chart->setTitle(
        QStringLiteral("Réponses justes par question : %1").arg(withoutControls(text.textFile)));
    // Two sets stacked: every question in one, the most missed one in the other, so that it
    // stands out in its own colour at its own place.
    auto* right = new QBarSet(QStringLiteral("Réponses justes (%)"));
    right->setColor(kBarColour);
    auto* missed = new QBarSet(QStringLiteral("La question la plus manquée"));
    missed->setColor(kMissedColour);
    QStringList labels;
    // Each question gives a value to both sets, one of them 0, so the stacked bar is as high as
    // its share. With shares of 0.8 and 0.25 and question 2 most missed, the sets are 80, 0 and 0,
    // 25.
    for (const QuestionShare& q : text.questions) {
        const double share = q.answered > 0 ? 100 * q.share : 0;
        // Question numbers start at 1, so a missedQuestion of 0 matches none and no bar takes the
        // second colour.
        const bool most = q.number == text.missedQuestion;
        *right << (most ? 0 : share);
        *missed << (most ? share : 0);
        labels << QStringLiteral("Q%1").arg(q.number);
    }
    auto* series = new QStackedBarSeries;
    series->append(right);
    series->append(missed);
    chart->addSeries(series);
    auto* questions = new QBarCategoryAxis;
    questions->append(labels);
    chart->addAxis(questions, Qt::AlignBottom);
    QValueAxis* shares = percentAxis(QStringLiteral("%"));
    chart->addAxis(shares, Qt::AlignLeft);
    series->attachAxis(questions);
    series->attachAxis(shares);
    return chart;
}

// Nothing is drawn here. The functions hold their own copies of the lists, so they can be called
// after the caller's lists are gone.
QList<std::function<void(QPainter&, const QRectF&)>> chartPages(const QList<TextSummary>& texts,
                                                                const QList<PupilSummary>& pupils) {
    // Six charts a page, in two columns of three.
    constexpr int kPerPage = 6;
    QList<std::function<void(QPainter&, const QRectF&)>> pages;
    auto addPages = [&pages](int count, std::function<QChart*(int)> make) {
        // Eight charts make two pages, starting at 0 and 6, the second with two charts; a count of
        // 0 makes none.
        for (int from = 0; from < count; from += kPerPage) {
            pages.append([from, count, make](QPainter& painter, const QRectF& area) {
                const double w = area.width() / 2, h = area.height() / 3;
                for (int i = from; i < count && i < from + kPerPage; ++i) {
                    // The place on the page, filled row by row: the fifth chart has at = 4, so the
                    // left column and the third row.
                    const int at = i - from;
                    drawChart(painter,
                              QRectF(area.left() + (at % 2) * w, area.top() + (at / 2) * h, w, h)
                                  .adjusted(4, 4, -4, -4),
                              make(i));
                }
            });
        }
    };
    // Texts and pupils are paged apart, so the first pupil starts a new page even when the last
    // page of texts has room.
    addPages(int(texts.size()), [texts](int i) { return questionsChart(texts[i]); });
    addPages(int(pupils.size()), [pupils](int i) { return progressChart(pupils[i]); });
    return pages;
}

}  // namespace olmaro::results
