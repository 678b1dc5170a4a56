/*
 * Draws a ring in two colours round the control that has the keyboard focus. markFocusEverywhere()
 * listens to the application's focus changes and hands the control to its window's ring, made on
 * first need. follow() watches that control, place() puts the ring over it, and paintEvent()
 * leaves the control's own area unpainted.
 */
#include "access/focusring.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include "access/zoom.h"

namespace olmaro {

FocusRing::FocusRing(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("focusRing"));
    // The ring lies on top of the control, so clicks must go through it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

int FocusRing::ringWidth() {
    return std::max(kRingWidth, zoomed(kRingWidth));
}

void FocusRing::follow(QWidget* target) {
    // One control is watched at a time; without this the former one would still move the ring.
    if (target_) target_->removeEventFilter(this);
    target_ = target;
    if (!target_) {
        hide();
        return;
    }
    target_->installEventFilter(this);
    place();
}

void FocusRing::place() {
    QWidget* window = parentWidget();
    // mapTo() below needs the window to be an ancestor of the control, so one that has moved to
    // another window hides the ring.
    if (!target_ || !window || !target_->isVisible() || target_->window() != window) {
        hide();
        return;
    }
    const int margin = 2 * ringWidth();
    const QRect around(target_->mapTo(window, QPoint(0, 0)), target_->size());
    // Cut to the window: a control at its edge loses that side of the ring, and the ring's corner
    // is then no longer a full margin away. paintEvent() therefore works from pos().
    setGeometry(around.adjusted(-margin, -margin, margin, margin).intersected(window->rect()));
    raise();
    show();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                place();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    if (!target_) return;
    QPainter painter(this);
    // The rings lie outside the control, whose own drawing stays whole.
    const QRect control(target_->mapTo(parentWidget(), QPoint(0, 0)) - pos(), target_->size());
    const int width = ringWidth();
    QRect inner = control.adjusted(-width, -width, width, width);
    QRect outer = inner.adjusted(-width, -width, width, width);
    QRegion ring = QRegion(outer).subtracted(QRegion(inner));
    // The clip keeps the fill to a band: with a width of 3, the outer colour covers 3 to 6 pixels
    // from the control and the inner one 0 to 3.
    painter.setClipRegion(ring);
    painter.fillRect(outer, kOuter);
    painter.setClipRegion(QRegion(inner).subtracted(QRegion(control)));
    painter.fillRect(inner, kInner);
}

namespace {

bool takesRing(const QWidget* widget) {
    // Menus show their own highlight; a window itself has no control to go round.
    return widget && !widget->isWindow() && !qobject_cast<const QMenu*>(widget) &&
           !qobject_cast<const QMenuBar*>(widget);
}

FocusRing* ringOf(QWidget* window) {
    for (QObject* child : window->children())
        if (auto* ring = qobject_cast<FocusRing*>(child)) return ring;
    return new FocusRing(window);
}

}  // namespace

void markFocusEverywhere() {
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
        // When focus stays in the window nothing is cleared here; follow() moves the ring if the
        // new control takes one.
        if (old && old->window() && (!now || old->window() != now->window()))
            if (FocusRing* ring = ringOf(old->window()); ring->target() == old)
                ring->follow(nullptr);
        if (takesRing(now)) ringOf(now->window())->follow(now);
    });
}

}  // namespace olmaro
