#pragma once

#include <utility>

#include <QByteArray>
#include <QString>

class QObject;
class QSettings;

namespace olmaro {

// What a classroom can configure.
struct Settings {
    QString teacherName = QStringLiteral("Régent");
    QString libraryRoot;             // default ~/olmaro
    QByteArray teacherPasswordHash;  // argon2id, as crypto_pwhash_str writes it; empty when unset
    QString resultsFolder;           // where pupils' runs are kept; empty: nothing is kept
    // Reading aids.
    QString scale;          // "1", "1.25", "1.5", "2" or "auto"; empty: auto on a large screen
    double speechRate = 0;  // read-aloud pace, -1 (slow) to 1 (fast)
    QString readingFont;    // Text1's face; empty: Comic Sans MS
    int readingSize = 12;   // Text1's size in points
    bool highContrast = false;
};

inline const QString kTeacherNameKey = QStringLiteral("teacherName");
inline const QString kLibraryRootKey = QStringLiteral("libraryRoot");
inline const QString kTeacherPasswordHashKey = QStringLiteral("teacherPasswordHash");
inline const QString kResultsFolderKey = QStringLiteral("resultsFolder");
inline const QString kScaleKey = QStringLiteral("scale");
inline const QString kSpeechRateKey = QStringLiteral("speechRate");
inline const QString kReadingFontKey = QStringLiteral("readingFont");
inline const QString kReadingSizeKey = QStringLiteral("readingSize");
inline const QString kHighContrastKey = QStringLiteral("highContrast");

// Reads the settings, with their defaults. The teacher's name and password hash of the
// classroom-wide file, when it holds them, win over the user's: a pupil's account must not be
// able to set its own teacher. The other keys come from the user's file, or from the
// classroom's when the user's has none.
Settings loadSettings(QSettings& store, const QSettings* classroom = nullptr);

// The classroom-wide file, at this path whatever the environment: XDG_CONFIG_DIRS is the
// account's own to set, and with it a pupil's account could name a classroom file of its own.
inline const QString kClassroomSettingsPath = QStringLiteral("/etc/xdg/olmaro/olmaro.conf");

// The user's own file: olmaro/olmaro.conf in $XDG_CONFIG_HOME, by default ~/.config.
QString userSettingsPath();

// Why the settings file at path cannot be read, in French and naming it; empty when it is an
// ordinary file (or a link to one) or does not exist. A named pipe would block the program for
// ever at its first read, a device would be read as settings.
QString settingsFileProblem(const QString& path);

// The user's file and the classroom's, as INI files with no fallbacks, parented to parent.
QSettings* openUserSettings(QObject* parent);
QSettings* openClassroomSettings(QObject* parent);

// The library root when none is configured: ~/olmaro.
QString defaultLibraryRoot();

// Where the settings come from. The window reads them once at start; each sign-in reads them
// again, so that a teacher password set while the program runs counts at once.
class SettingsSource {
public:
    virtual ~SettingsSource() = default;
    virtual Settings load() const = 0;
};

// The settings file, read afresh at each load, with the classroom-wide file whose teacher wins.
class QSettingsSource : public SettingsSource {
public:
    explicit QSettingsSource(QSettings& store, QSettings* classroom = nullptr)
        : store_(store), classroom_(classroom) {}
    Settings load() const override;

private:
    QSettings& store_;
    QSettings* classroom_;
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
