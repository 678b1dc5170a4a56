#pragma once

#include <optional>
#include <vector>

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>

class QLabel;
class QSize;
class QWidget;

namespace olmaro {

// The program's zoom: one factor for every window, which can change while the program runs
// (Ctrl + and Ctrl −). The program draws itself larger: the application's font, the style's
// sizes (scroll bars, boxes to tick, icons, margins), and the window's controls, pictures and
// canvas, each from its size at factor 1 (see zoomed() and WindowZoom in the window). Fonts are
// drawn at the larger size, not blown up.
double zoomFactor();

// Sets the factor: the application's font and the style's sizes follow at once, and every
// widget is told that its style changed. The first call keeps the application's font of that
// moment as the font at factor 1; call it before the first window, once the application object
// exists and its font is chosen.
void setZoomFactor(double factor);

// A font at factor 1, at the current factor.
QFont zoomed(const QFont& font);
int zoomed(int pixels);

// The factor the `scale` setting asks for on the primary screen, for a window whose client area
// at factor 1 is clientArea; set as the program's zoom, the window not made yet. Returns it. When
// QT_SCALE_FACTOR is set, Qt already scales the whole program: whoever set it meant it, and the
// zoom starts at 1.
double applyWindowScale(const QString& setting, const QSize& clientArea);

}  // namespace olmaro

namespace olmaro {

// A window's controls at the program's zoom: each one's place, font or picture is given here at
// factor 1, set at the current factor, and set again by apply() when the factor changes.
class WindowZoom {
public:
    void place(QWidget* widget, const QRect& atOne);
    void setFont(QWidget* widget, const QFont& atOne);
    // The label shows the picture and takes its size.
    void setPicture(QLabel* label, const QString& resource);
    void apply();

private:
    struct Control {
        QPointer<QWidget> widget;
        std::optional<QRect> place;
        std::optional<QFont> font;
        QString picture;
    };
    Control& entry(QWidget* widget);
    static void applyTo(const Control& control);

    std::vector<Control> controls_;
};

// A picture of the resources drawn at factor times its size: above 1, from its twice-as-large
// drawing ("name@2x.png") when there is one, so that it stays sharp rather than blown up. Its
// logical size is factor times the picture's own.
QPixmap sharpPicture(const QString& resource, qreal factor);

}  // namespace olmaro
