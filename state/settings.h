#pragma once

#include <utility>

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

// Reads the settings, with their defaults.
Settings loadSettings(QSettings& store);

// Where the settings come from. The window reads them once at start; each sign-in reads them
// again, so that a teacher password set while the program runs counts at once.
class SettingsSource {
public:
    virtual ~SettingsSource() = default;
    virtual Settings load() const = 0;
};

// The settings file, read afresh at each load.
class QSettingsSource : public SettingsSource {
public:
    explicit QSettingsSource(QSettings& store) : store_(store) {}
    Settings load() const override;

private:
    QSettings& store_;
};

// Settings held in memory, for tests and benchmarks.
class StoredSettings : public SettingsSource {
public:
    explicit StoredSettings(Settings settings = {}) : stored(std::move(settings)) {}
    Settings load() const override { return stored; }
    Settings stored;
};

// Folders and files below the library root.
QString textsFolder(const Settings& settings);  // <root>/textes
QString manualPath(const Settings& settings);   // <root>/manuel.txt

}  // namespace olmaro
