/*
 * Turns the canvas's runs into plain lines of text for screen readers and reports when that text
 * changes. canvasText() is the common source: CanvasAccessible builds it anew for its queries, and
 * CanvasAnnouncer compares it with what it last announced. Offsets count characters in the joined
 * text, with one newline between lines. installCanvasAccessibility() registers the factory through
 * which Qt gets a CanvasAccessible for a canvas widget.
 */
#include "access/canvasaccessible.h"

#include <QFontMetricsF>
#include <QMap>
#include <QTimer>

#include "canvas/textcanvas.h"
#include "canvas/ui/canvaswidget.h"

namespace olmaro {

QString canvasText(const TextCanvas& canvas, QPaintDevice* device) {
    // The sorted keys put lines from top to bottom and runs from left to right. Runs share a line
    // when their y is exactly equal; of two at the same point, the later one stays.
    QMap<double, QMap<double, const CanvasRun*>> lines;
    for (const CanvasRun& run : canvas.runs()) lines[run.topLeft.y()][run.topLeft.x()] = &run;
    QStringList out;
    for (const auto& line : lines) {
        QString joined;
        double end = 0;
        for (const CanvasRun* run : line) {
            // A gap of more than 1 counts as apart: after a run ending at 40, one at 41 joins on
            // directly and one at 42 gets a blank, unless a blank is already there on either side.
            const bool apart = !joined.isEmpty() && run->topLeft.x() > end + 1 &&
                               !joined.back().isSpace() && !run->text.front().isSpace();
            if (apart) joined += QLatin1Char(' ');
            joined += run->text;
            end = run->topLeft.x() + QFontMetricsF(run->font, device).horizontalAdvance(run->text);
        }
        out.append(joined);
    }
    return out.join(QLatin1Char('\n'));
}

CanvasAccessible::CanvasAccessible(CanvasWidget* widget)
    : QAccessibleWidget(widget, QAccessible::StaticText) {}

CanvasWidget* CanvasAccessible::canvasWidget() const {
    return static_cast<CanvasWidget*>(widget());
}

QString CanvasAccessible::shown() const {
    const TextCanvas* canvas = canvasWidget()->canvas();
    return canvas ? canvasText(*canvas, widget()) : QString();
}

QString CanvasAccessible::text(QAccessible::Text t) const {
    switch (t) {
        case QAccessible::Name:
            if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
            return QStringLiteral("Tableau");
        case QAccessible::Description:
            if (!widget()->accessibleDescription().isEmpty())
                return widget()->accessibleDescription();
            return QStringLiteral(
                "Ce que le programme écrit : les questions, les réponses et "
                "les résultats");
        case QAccessible::Value:
            return shown();
        default:
            return QAccessibleWidget::text(t);
    }
}

void* CanvasAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast has to come before the pointer becomes void*, because with two base classes the
    // text interface lies at another address than the object.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void CanvasAccessible::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

QString CanvasAccessible::text(int startOffset, int endOffset) const {
    const QString all = shown();
    const int from = std::clamp(startOffset, 0, int(all.size()));
    // A negative end means up to the end of the text. Of 10 characters, 4 to -1 gives the last six
    // and 8 to 20 the last two.
    const int to = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, from, int(all.size()));
    return all.mid(from, to - from);
}

int CanvasAccessible::characterCount() const {
    return int(shown().size());
}

QRect CanvasAccessible::characterRect(int offset) const {
    // The line that holds the offset, in screen coordinates; readers use it to show where they are.
    const TextCanvas* canvas = canvasWidget()->canvas();
    if (!canvas) return {};
    const QStringList lines = canvasText(*canvas, widget()).split(QLatin1Char('\n'));
    int start = 0;
    // The distinct heights, sorted, match the lines of canvasText(), which groups runs by the same
    // y; so tops[i] belongs to lines[i].
    QList<double> tops;
    for (const CanvasRun& run : canvas->runs())
        if (!tops.contains(run.topLeft.y())) tops.append(run.topLeft.y());
    std::sort(tops.begin(), tops.end());
    for (int i = 0; i < lines.size() && i < tops.size(); ++i) {
        const int end = start + int(lines[i].size());
        // The newline counts with the line it ends: for "AB" and "CDE", offsets 0 to 2 fall on the
        // first line and 3 to 6 on the second.
        if (offset >= start && offset <= end) {
            const QFontMetricsF metrics(canvas->font(), widget());
            const double zoom = canvasWidget()->zoom();
            const QRect local(0, qRound(tops[i] * zoom), widget()->width(),
                              qRound(metrics.height() * zoom));
            return QRect(widget()->mapToGlobal(local.topLeft()), local.size());
        }
        start = end + 1;
    }
    return {};
}

int CanvasAccessible::offsetAtPoint(const QPoint&) const {
    return -1;
}

QString CanvasAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = offset;
    *endOffset = offset;
    return {};
}

namespace {

// Returning null leaves other widgets to Qt's remaining factories.
QAccessibleInterface* canvasFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("olmaro::CanvasWidget") && object && object->isWidgetType())
        return new CanvasAccessible(static_cast<CanvasWidget*>(object));
    return nullptr;
}

}  // namespace

void installCanvasAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(canvasFactory);
}

CanvasAnnouncer::CanvasAnnouncer(CanvasWidget* widget, std::function<bool()> listening)
    : QObject(widget), widget_(widget), listening_(std::move(listening)) {
    connect(widget, &CanvasWidget::canvasChanged, this, &CanvasAnnouncer::schedule);
}

// The flag makes several changes before the timer fires end in one announcement. Changes made
// while nobody listens leave announced_ as it was, so the next announcement starts from that older
// text.
void CanvasAnnouncer::schedule() {
    if (scheduled_ || !listening_()) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, &CanvasAnnouncer::announce);
}

void CanvasAnnouncer::announce() {
    // Cleared first, so that a change made during the announcement can schedule another.
    scheduled_ = false;
    const TextCanvas* canvas = widget_->canvas();
    const QString now = canvas ? canvasText(*canvas, widget_) : QString();
    if (now == announced_) return;
    QAccessibleTextUpdateEvent event(widget_, 0, announced_, now);
    const QString before = announced_;
    // Updated before the signal, so a slot that asks announced() gets the new text.
    announced_ = now;
    emit announcing(before, now);
    QAccessible::updateAccessibility(&event);
}

}  // namespace olmaro
