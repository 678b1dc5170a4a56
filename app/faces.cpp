/*
 * Picks the application's and the lists' fonts, both with the same fallback face, and words the
 * French notice for a reading font that is absent.
 */
#include "app/faces.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace olmaro {

void askForSansSerifControls() {
    QFont font = QApplication::font();
    // QFontInfo reports the face really matched, while QFont holds only the request, so a
    // monospaced substitute is noticed here.
    if (!QFontInfo(font).fixedPitch()) return;
    font.setFamilies({QString::fromLatin1(kControlsFallbackFace)});
    QApplication::setFont(font);
}

QString missingReadingFace(const QString& family, const QString& defaultFamily) {
    if (family == defaultFamily || QFontDatabase::hasFamily(family)) return QString();
    const QString package = family == QLatin1String("OpenDyslexic")
                                ? QStringLiteral("fonts-opendyslexic")
                                : QStringLiteral("fonts-liberation2");
    // One arg() call fills all three places in a single pass, so a "%2" inside a family name stays
    // literal.
    return QStringLiteral(
               "readingFont=%1 : cette police n'est pas installée (paquet %2) ; le texte "
               "reste en %3.")
        .arg(family, package, defaultFamily);
}

QFont listFont() {
    QFont font;
    // Without the second family fontconfig would give its sans-serif, monospaced on a bare PC.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QString::fromLatin1(kControlsFallbackFace)});
    // The F variant keeps the fraction; setPointSize takes whole points only.
    font.setPointSizeF(7.8);
    return font;
}

}  // namespace olmaro
