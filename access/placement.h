#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace olmaro {

// Where a box of the given size goes on the screen: wholly on it, covering none of keepClear when
// there is room for that, as little of them as can be otherwise; of the places that cover as
// little, the one nearest to anchor (its top-left corner).
QPoint placeBox(const QSize& box, const QRect& screen, const QList<QRect>& keepClear,
                const QPoint& anchor);

}  // namespace olmaro
