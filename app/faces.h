#pragma once

#include <QFont>
#include <QString>

namespace olmaro {

// The face the menus, boxes and lists fall back on: the package brings it (fonts-liberation2).
inline constexpr char kControlsFallbackFace[] = "Liberation Sans";

// A PC with nothing but the package's fonts has no face that fontconfig takes for "sans-serif"
// unless asked by name, and gives a monospaced one instead: the application's font then asks for
// Liberation Sans. A desktop whose font is a proportional face keeps it. Call once the application
// object exists, before the first window.
void askForSansSerifControls();

// What to tell when the reading font the settings ask for is not installed (OpenDyslexic comes
// from a recommended package, which a PC may lack); empty when it is, or for the default face,
// which fontconfig always finds a stand-in for.
QString missingReadingFace(const QString& family, const QString& defaultFamily);

// The lists' face: MS Sans Serif at 7.8 points, or Liberation Sans where it is not installed.
QFont listFont();

}  // namespace olmaro
