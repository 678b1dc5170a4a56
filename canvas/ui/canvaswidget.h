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

signals:
    // The model changed: what the widget shows is about to change too.
    void canvasChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextCanvas* canvas_ = nullptr;
};

}  // namespace olmaro
