#include "app/faces.h"

#include <QApplication>
#include <QFontInfo>
#include <QStringList>

namespace olmaro {

void askForSansSerifControls() {
    QFont font = QApplication::font();
    if (!QFontInfo(font).fixedPitch()) return;
    font.setFamilies({QString::fromLatin1(kControlsFallbackFace)});
    QApplication::setFont(font);
}

QFont listFont() {
    QFont font;
    // Without the second family fontconfig would give its sans-serif, monospaced on a bare PC.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QString::fromLatin1(kControlsFallbackFace)});
    font.setPointSizeF(7.8);
    return font;
}

}  // namespace olmaro
