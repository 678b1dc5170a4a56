#include "access/zoom.h"

#include <QtGui/private/qhighdpiscaling_p.h>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include "access/scale.h"

namespace olmaro {

double applyWindowScale(const QString& setting, const QSize& clientArea) {
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) return 1.0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1.0;
    const double factor =
        windowScale(setting, screen->geometry().size(), unscaledWindowSize(clientArea),
                    screen->availableGeometry().size());
    const std::optional<double> asked = requestedScale(setting, screen->geometry().size());
    if (asked && *asked > factor)
        qWarning(
            "scale=%s : la fenêtre ne tiendrait pas sur cet écran de %d × %d, elle est "
            "agrandie %s fois.",
            qPrintable(setting.trimmed()), screen->availableGeometry().width(),
            screen->availableGeometry().height(),
            qPrintable(QLocale(QLocale::French).toString(factor)));
    if (!qFuzzyCompare(factor, 1.0)) QHighDpiScaling::setGlobalFactor(factor);
    return factor;
}

}  // namespace olmaro

namespace olmaro {

QPixmap sharpPicture(const QString& resource, qreal pixelRatio) {
    if (pixelRatio > 1.0 && resource.endsWith(QLatin1String(".png"))) {
        const QString twice = resource.chopped(4) + QStringLiteral("@2x.png");
        QPixmap large(twice);
        if (!large.isNull()) {
            large.setDevicePixelRatio(2.0);
            return large;
        }
    }
    return QPixmap(resource);
}

}  // namespace olmaro
