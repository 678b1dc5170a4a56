#include "state/settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include "files/joinpath.h"

namespace olmaro {

namespace {

// A value as text. QSettings reads an unquoted INI value that holds commas as a list of texts;
// an argon2id hash always holds commas, so a hand-copied line must still read back whole.
QString textValue(const QSettings& store, const QString& key) {
    const QVariant value = store.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// "~" and "~/..." stand for the home folder, as in a shell; the path is cleaned of doubled
// or trailing slashes.
QString expandedFolder(const QString& folder) {
    QString path = folder;
    if (path == QLatin1String("~"))
        path = QDir::homePath();
    else if (path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    return QDir::cleanPath(path);
}

}  // namespace

Settings loadSettings(QSettings& store, const QSettings* classroom) {
    Settings settings;
    // The user's value, or the classroom's when the user's file has none.
    const auto value = [&store, classroom](const QString& key) {
        return textValue(classroom && !store.contains(key) ? *classroom : store, key);
    };

    // The teacher name is compared character for character, so it is taken as written.
    QString teacherName = classroom ? textValue(*classroom, kTeacherNameKey) : QString();
    if (teacherName.isEmpty()) teacherName = textValue(store, kTeacherNameKey);
    if (!teacherName.isEmpty()) settings.teacherName = teacherName;

    const QString root = value(kLibraryRootKey).trimmed();
    settings.libraryRoot = root.isEmpty() ? defaultLibraryRoot() : expandedFolder(root);

    QString hash = classroom ? textValue(*classroom, kTeacherPasswordHashKey).trimmed() : QString();
    if (hash.isEmpty()) hash = textValue(store, kTeacherPasswordHashKey).trimmed();
    settings.teacherPasswordHash = hash.toUtf8();

    const QString results = value(kResultsFolderKey).trimmed();
    if (!results.isEmpty()) settings.resultsFolder = expandedFolder(results);
    settings.scale = value(kScaleKey).trimmed();
    bool ok = false;
    const double rate = value(kSpeechRateKey).trimmed().toDouble(&ok);
    if (ok) settings.speechRate = std::clamp(rate, -1.0, 1.0);
    settings.readingFont = value(kReadingFontKey).trimmed();
    const int size = value(kReadingSizeKey).trimmed().toInt(&ok);
    if (ok) settings.readingSize = std::clamp(size, 8, 48);
    const QString contrast = value(kHighContrastKey).trimmed().toLower();
    settings.highContrast = contrast == QLatin1String("true") || contrast == QLatin1String("1") ||
                            contrast == QLatin1String("oui") || contrast == QLatin1String("yes");
    return settings;
}

QString userSettingsPath() {
    return joinPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                    QStringLiteral("olmaro/olmaro.conf"));
}

QString settingsFileProblem(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        // Missing: no settings, the defaults. A file that cannot be looked at is told by
        // QSettings when read.
        return {};
    }
    if (S_ISREG(info.st_mode)) return {};
    const QString what = S_ISDIR(info.st_mode)    ? QStringLiteral("un dossier")
                         : S_ISFIFO(info.st_mode) ? QStringLiteral("un tube nommé")
                         : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)
                             ? QStringLiteral("un périphérique")
                             : QStringLiteral("une prise de communication");
    return QStringLiteral(
               "Le fichier de réglages « %1 » n'est pas un fichier ordinaire (c'est %2) "
               ": il n'est pas lu. Remplacez-le par un fichier de réglages ou "
               "supprimez-le.")
        .arg(QDir::toNativeSeparators(path), what);
}

QSettings* openUserSettings(QObject* parent) {
    return new QSettings(userSettingsPath(), QSettings::IniFormat, parent);
}

QSettings* openClassroomSettings(QObject* parent) {
    return new QSettings(kClassroomSettingsPath, QSettings::IniFormat, parent);
}

QString defaultLibraryRoot() {
    return joinPath(QDir::homePath(), QStringLiteral("olmaro"));
}

Settings QSettingsSource::load() const {
    store_.sync();
    if (classroom_) classroom_->sync();
    return loadSettings(store_, classroom_);
}

QString textsFolder(const Settings& settings) {
    return joinPath(settings.libraryRoot, QStringLiteral("textes"));
}

QString manualPath(const Settings& settings) {
    return joinPath(settings.libraryRoot, QStringLiteral("manuel.txt"));
}

}  // namespace olmaro
