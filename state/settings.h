#pragma once

#include <QByteArray>
#include <QString>

class QSettings;

namespace olmaro {

// What a classroom can configure.
struct Settings {
    QString teacherName = QStringLiteral("Régent");
    QString libraryRoot;             // default ~/olmaro
    QByteArray teacherPasswordHash;  // argon2id, as crypto_pwhash_str writes it; empty when unset
};

inline const QString kTeacherNameKey = QStringLiteral("teacherName");
inline const QString kLibraryRootKey = QStringLiteral("libraryRoot");
inline const QString kTeacherPasswordHashKey = QStringLiteral("teacherPasswordHash");

// Reads the settings, with their defaults. The teacher's name and password hash of the
// classroom-wide file, when it holds them, win over the user's: a pupil's account must not be
// able to set its own teacher.
Settings loadSettings(QSettings& store, const QSettings* classroom = nullptr);

// The library root when none is configured: ~/olmaro.
QString defaultLibraryRoot();

// Folders and files below the library root.
QString textsFolder(const Settings& settings);  // <root>/textes
QString manualPath(const Settings& settings);   // <root>/manuel.txt

}  // namespace olmaro
