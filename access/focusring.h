#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace olmaro {

// The mark round the control that has the keyboard's focus, drawn over the window: two rings of
// kRingWidth pixels each, black inside and white outside, so that one of them stands out from
// whatever lies around the control (21 : 1 between them; the white one 8.6 : 1 on the blue
// canvas, the black one 18 : 1 on the light grey of a box). The style's own mark, a pixel wide
// in a pale tint, is not enough for a child who sees poorly.
class FocusRing : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRingWidth = 2;
    static inline const QColor kInner = Qt::black;
    static inline const QColor kOuter = Qt::white;

    // Each ring's width at the program's zoom: kRingWidth at factor 1, wider when larger.
    static int ringWidth();

    explicit FocusRing(QWidget* window);
    // Goes round target (a widget of this ring's window), or hides for none.
    void follow(QWidget* target);
    QWidget* target() const { return target_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> target_;
};

// Puts a FocusRing round the focused control of every window of the program. Installs once.
void markFocusEverywhere();

}  // namespace olmaro
