#pragma once

#include <QWidget>

namespace olmaro {

class TextCanvas;

// Paints a TextCanvas; keeps no state of its own, so uncovering the window repaints it for free.
class CanvasWidget : public QWidget {
    Q_OBJECT

public:
    explicit CanvasWidget(QWidget* parent = nullptr);
    // The model to paint; the widget schedules a repaint whenever it changes.
    void setCanvas(TextCanvas* canvas);
    TextCanvas* canvas() const { return canvas_; }
    // The canvas is laid out at factor 1 and drawn factor times as large; the widget's own size
    // is its owner's to set.
    void setZoom(double factor);
    double zoom() const { return zoom_; }
    // A rectangle of the canvas's layout, in the widget's pixels.
    QRect toWidget(const QRectF& laidOut) const;

signals:
    // The model changed: what the widget shows is about to change too.
    void canvasChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextCanvas* canvas_ = nullptr;
    double zoom_ = 1.0;
};

}  // namespace olmaro
