/*
 * Keeps one zoom factor for the program and derives fonts, style metrics, control geometry and
 * pictures from their sizes at factor 1. applyWindowScale() picks the starting factor and hands it
 * to setZoomFactor(), which updates the application's font and has the widgets ask the style
 * again. WindowZoom remembers the unzoomed values of a window's controls; setZoomFactor() does not
 * reach it, so its apply() has to be called after a change. Since results are computed from the
 * unzoomed values, repeated zooming does not build up rounding errors.
 */
#include "access/zoom.h"

#include <cmath>

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QProxyStyle>
#include <QScreen>
#include <QWidget>

#include "access/scale.h"

namespace olmaro {

namespace {

// A static inside the function is set up at its first use, so the factor is 1 for whoever asks
// before setZoomFactor() runs.
double& factorNow() {
    static double factor = 1.0;
    return factor;
}

// The style of the program, whose sizes grow with the zoom: what a control is drawn with or
// leaves around itself, not what its text needs (the fonts grow on their own).
class ZoomStyle : public QProxyStyle {
public:
    // The factor is read at each call, so one style object serves every zoom: a base of 16 gives
    // 24 at factor 1.5. Metrics not listed keep the base style's value.
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        const int base = QProxyStyle::pixelMetric(metric, option, widget);
        switch (metric) {
            case PM_ScrollBarExtent:
            case PM_ScrollBarSliderMin:
            case PM_IndicatorWidth:
            case PM_IndicatorHeight:
            case PM_ExclusiveIndicatorWidth:
            case PM_ExclusiveIndicatorHeight:
            case PM_SmallIconSize:
            case PM_LargeIconSize:
            case PM_ButtonIconSize:
            case PM_MessageBoxIconSize:
            case PM_ListViewIconSize:
            case PM_IconViewIconSize:
            case PM_TabBarIconSize:
            case PM_ToolBarIconSize:
            case PM_ButtonMargin:
            case PM_DefaultFrameWidth:
            case PM_LayoutLeftMargin:
            case PM_LayoutTopMargin:
            case PM_LayoutRightMargin:
            case PM_LayoutBottomMargin:
            case PM_LayoutHorizontalSpacing:
            case PM_LayoutVerticalSpacing:
            case PM_MenuHMargin:
            case PM_MenuVMargin:
            case PM_MenuBarItemSpacing:
            case PM_MenuBarHMargin:
            case PM_MenuBarVMargin:
            case PM_HeaderMargin:
            case PM_TabBarTabHSpace:
            case PM_TabBarTabVSpace:
            case PM_SliderThickness:
            case PM_SliderLength:
                return zoomed(base);
            default:
                return base;
        }
    }
};

}  // namespace

double zoomFactor() {
    return factorNow();
}

// Rounds to the nearest pixel, halves away from zero: 5 at factor 1.5 is 7.5 and gives 8.
int zoomed(int pixels) {
    return int(std::lround(pixels * factorNow()));
}

// A QFont holds its size in points or in pixels, and the unit not in use reads as -1; the font is
// scaled in the unit it was given. Points keep their fraction, pixels are rounded.
QFont zoomed(const QFont& font) {
    QFont larger = font;
    if (font.pointSizeF() > 0)
        larger.setPointSizeF(font.pointSizeF() * factorNow());
    else if (font.pixelSize() > 0)
        larger.setPixelSize(zoomed(font.pixelSize()));
    return larger;
}

void setZoomFactor(double factor) {
    // The application's font and style as they were before the first zoom, kept for every other.
    static bool first = true;
    static QFont unzoomed;
    // The first call goes through even at factor 1, since it has to keep the font and install the
    // style; later calls with an unchanged factor end here.
    if (first) {
        first = false;
        unzoomed = QApplication::font();
        QApplication::setStyle(new ZoomStyle);
    } else if (qFuzzyCompare(factor, factorNow())) {
        return;
    }
    // Set before the font and the events below, because zoomed() and ZoomStyle read it. The font
    // starts from the unzoomed one each time: 12 points taken to 1.5 and then to 2 end at 24, not
    // 36.
    factorNow() = factor;
    QApplication::setFont(zoomed(unzoomed));
    // The style's sizes are asked anew once each widget is told of the change.
    for (QWidget* widget : QApplication::allWidgets()) {
        // sendEvent() delivers at once, so the event can live on the stack.
        QEvent changed(QEvent::StyleChange);
        QCoreApplication::sendEvent(widget, &changed);
    }
}

double applyWindowScale(const QString& setting, const QSize& clientArea) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR") || !screen) {
        // Called even for factor 1, so that the font is kept and the style installed for a later
        // zoom.
        setZoomFactor(1.0);
        return 1.0;
    }
    const double factor =
        windowScale(setting, screen->geometry().size(), unscaledWindowSize(clientArea),
                    screen->availableGeometry().size());
    // Only a request larger than the factor granted is reported; the program goes on with the
    // granted one.
    const std::optional<double> asked = requestedScale(setting, screen->geometry().size());
    if (asked && *asked > factor)
        qWarning(
            "scale=%s : la fenêtre ne tiendrait pas sur cet écran de %d × %d, elle est "
            "agrandie %s fois.",
            qPrintable(setting.trimmed()), screen->availableGeometry().width(),
            screen->availableGeometry().height(),
            qPrintable(QLocale(QLocale::French).toString(factor)));
    setZoomFactor(factor);
    return factor;
}

}  // namespace olmaro

namespace olmaro {

// Finds the widget's entry or adds an empty one. The reference points into controls_ and holds
// only until the next entry is added, so callers use it at once.
WindowZoom::Control& WindowZoom::entry(QWidget* widget) {
    for (Control& control : controls_)
        if (control.widget == widget) return control;
    Control control;
    control.widget = widget;
    controls_.push_back(control);
    return controls_.back();
}

void WindowZoom::applyTo(const Control& control) {
    QWidget* widget = control.widget;
    // The widget has been destroyed since; its entry stays in the list and is passed over.
    if (!widget) return;
    if (control.font) widget->setFont(zoomed(*control.font));
    if (control.place) {
        const double factor = zoomFactor();
        // Scales the corner and the size apart, as QRect's right and bottom lie one pixel inside
        // the true edge. At 1.5, a 100 × 30 control at (10, 20) becomes 150 × 45 at (15, 30).
        widget->setGeometry(QRectF(QPointF(control.place->topLeft()) * factor,
                                   QSizeF(control.place->size()) * factor)
                                .toRect());
    }
    if (!control.picture.isEmpty()) {
        // Only setPicture() fills picture, and it takes a QLabel, so the cast holds.
        auto* label = static_cast<QLabel*>(widget);
        const QPixmap picture = sharpPicture(control.picture, zoomFactor());
        if (picture.isNull()) return;
        label->setPixmap(picture);
        // Comes after the place, so the picture decides the label's size while the place still
        // decides its corner.
        label->resize(picture.deviceIndependentSize().toSize());
    }
}

void WindowZoom::place(QWidget* widget, const QRect& atOne) {
    Control& control = entry(widget);
    control.place = atOne;
    applyTo(control);
}

void WindowZoom::setFont(QWidget* widget, const QFont& atOne) {
    Control& control = entry(widget);
    control.font = atOne;
    applyTo(control);
}

void WindowZoom::setPicture(QLabel* label, const QString& resource) {
    Control& control = entry(label);
    control.picture = resource;
    applyTo(control);
}

void WindowZoom::apply() {
    for (const Control& control : controls_) applyTo(control);
}

QPixmap sharpPicture(const QString& resource, qreal factor) {
    // A picture of device pixel ratio r takes 1/r of its pixels' size on the screen.
    if (factor > 1.0 && resource.endsWith(QLatin1String(".png"))) {
        const QString twice = resource.chopped(4) + QStringLiteral("@2x.png");
        QPixmap large(twice);
        if (!large.isNull()) {
            // The drawing has twice the pixels, hence 2 / factor: for a 100-pixel picture, its 200
            // pixels at factor 1.5 have ratio 1.333 and show 150 wide.
            large.setDevicePixelRatio(2.0 / factor);
            return large;
        }
    }
    QPixmap picture(resource);
    // Without a double drawing, or at factor 1 and below, the plain picture is stretched or
    // shrunk: 100 pixels at factor 1.5 have ratio 0.667 and show 150 wide. A picture that did not
    // load is returned null, which applyTo() checks for.
    if (!picture.isNull() && !qFuzzyCompare(factor, 1.0)) picture.setDevicePixelRatio(1.0 / factor);
    return picture;
}

}  // namespace olmaro
