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

void CanvasWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (canvas_)
        canvas_->paint(painter, rect());
    else
        painter.fillRect(rect(), Qt::black);
}

}  // namespace olmaro
