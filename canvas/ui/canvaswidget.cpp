#include "canvas/ui/canvaswidget.h"

#include <QPainter>
#include <QPointer>

#include "canvas/textcanvas.h"

namespace olmaro {

CanvasWidget::CanvasWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CanvasWidget::setCanvas(TextCanvas* canvas) {
    canvas_ = canvas;
    // The canvas may outlive its view (or be shown by another one later): a guarded pointer keeps
    // a late change from repainting a widget that is gone.
    if (canvas_) {
        canvas_->setChangedCallback([view = QPointer<CanvasWidget>(this)] {
            if (!view) return;
            view->update();
            emit view->canvasChanged();
        });
    }
    update();
}

void CanvasWidget::setZoom(double factor) {
    zoom_ = factor;
    update();
}

QRect CanvasWidget::toWidget(const QRectF& laidOut) const {
    return QRectF(laidOut.topLeft() * zoom_, laidOut.size() * zoom_).toAlignedRect();
}

void CanvasWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!canvas_) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Text is drawn at the larger size, not enlarged from its small drawing.
    painter.scale(zoom_, zoom_);
    canvas_->paint(painter, QRectF(0, 0, width() / zoom_, height() / zoom_));
}

}  // namespace olmaro
