/*
 * Chooses where a box goes on the screen so that it hides as little as possible of the rectangles
 * to keep clear. placeBox gathers candidate columns and rows, tries their pairs that keep within
 * the limits, and scores them with covered(); the distance to the anchor only settles equal
 * covers.
 */
#include "access/placement.h"

#include <algorithm>
#include <limits>

namespace olmaro {

namespace {

// Where two rectangles overlap each other, the shared part counts twice.
qint64 covered(const QRect& box, const QList<QRect>& keepClear) {
    qint64 area = 0;
    for (const QRect& rect : keepClear) {
        const QRect common = box.intersected(rect);
        if (!common.isEmpty()) area += qint64(common.width()) * common.height();
    }
    return area;
}

}  // namespace

QPoint placeBox(const QSize& box, const QRect& screen, const QList<QRect>& keepClear,
                const QPoint& anchor) {
    // QRect's right() is the last pixel inside, hence the + 1: a screen 800 wide from 0 and a box
    // of 300 give 500. A box larger than the screen is held to its left or top edge.
    const int maxX = std::max(screen.left(), screen.right() + 1 - box.width());
    const int maxY = std::max(screen.top(), screen.bottom() + 1 - box.height());
    // Every place on a coarse grid, plus the places flush against each rectangle to keep clear
    // and the anchor itself, where the best place usually is.
    QList<int> xs, ys;
    constexpr int kStep = 8;
    for (int x = screen.left(); x <= maxX; x += kStep) xs.append(x);
    for (int y = screen.top(); y <= maxY; y += kStep) ys.append(y);
    // The steps of 8 can miss the far edge: with a limit of 500 they stop at 496.
    xs.append(maxX);
    ys.append(maxY);
    for (const QRect& rect : keepClear) {
        xs << rect.right() + 1 << rect.left() - box.width() << rect.left();
        ys << rect.bottom() + 1 << rect.top() - box.height() << rect.top();
    }
    xs.append(anchor.x());
    ys.append(anchor.y());

    QPoint best = QPoint(std::clamp(anchor.x(), screen.left(), maxX),
                         std::clamp(anchor.y(), screen.top(), maxY));
    qint64 bestCover = std::numeric_limits<qint64>::max();
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int x : xs) {
        if (x < screen.left() || x > maxX) continue;
        for (int y : ys) {
            if (y < screen.top() || y > maxY) continue;
            const qint64 cover = covered(QRect(QPoint(x, y), box), keepClear);
            const qint64 dx = x - anchor.x(), dy = y - anchor.y();
            const qint64 distance = dx * dx + dy * dy;
            // On a full tie the place tried first stays.
            if (cover < bestCover || (cover == bestCover && distance < bestDistance)) {
                best = QPoint(x, y);
                bestCover = cover;
                bestDistance = distance;
            }
        }
    }
    return best;
}

}  // namespace olmaro
