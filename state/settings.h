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
    QString resultsFolder;           // where pupils' runs are kept; empty: nothing is kept
};

inline const QString kTeacherNameKey = QStringLiteral("teacherName");
inline const QString kLibraryRootKey = QStringLiteral("libraryRoot");
inline const QString kTeacherPasswordHashKey = QStringLiteral("teacherPasswordHash");
inline const QString kResultsFolderKey = QStringLiteral("resultsFolder");

// Reads the settings, with their defaults.
Settings loadSettings(QSettings& store);

// Folders and files below the library root.
QString textsFolder(const Settings& settings);  // <root>/textes
QString manualPath(const Settings& settings);   // <root>/manuel.txt

}  // namespace olmaro
