/*
 * Shows a text canvas in a widget and repaints whenever the canvas reports a change.
 */
#include "canvas/canvaswidget.h"

#include <QPainter>

#include "canvas/textcanvas.h"

namespace olmaro {

CanvasWidget::CanvasWidget(QWidget* parent) : QWidget(parent) {
    // Qt no longer erases behind the widget, so paintEvent must fill all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CanvasWidget::setCanvas(TextCanvas* canvas) {
    canvas_ = canvas;
    if (canvas_) canvas_->setChangedCallback([this] { update(); });
    update();
}

void CanvasWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (canvas_)
        canvas_->paint(painter, rect());
    else
        painter.fillRect(rect(), Qt::black);
}

}  // namespace olmaro
