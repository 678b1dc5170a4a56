#include "state/settings.h"

#include <algorithm>

#include <QDir>
#include <QSettings>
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

    // The teacher name is compared character for character, so it is taken as written.
    QString teacherName = classroom ? textValue(*classroom, kTeacherNameKey) : QString();
    if (teacherName.isEmpty()) teacherName = textValue(store, kTeacherNameKey);
    if (!teacherName.isEmpty()) settings.teacherName = teacherName;

    const QString root = textValue(store, kLibraryRootKey).trimmed();
    settings.libraryRoot = root.isEmpty() ? defaultLibraryRoot() : expandedFolder(root);

    QString hash = classroom ? textValue(*classroom, kTeacherPasswordHashKey).trimmed() : QString();
    if (hash.isEmpty()) hash = textValue(store, kTeacherPasswordHashKey).trimmed();
    settings.teacherPasswordHash = hash.toUtf8();

    const QString results = textValue(store, kResultsFolderKey).trimmed();
    if (!results.isEmpty()) settings.resultsFolder = expandedFolder(results);
    settings.scale = textValue(store, kScaleKey).trimmed();
    bool ok = false;
    const double rate = textValue(store, kSpeechRateKey).trimmed().toDouble(&ok);
    if (ok) settings.speechRate = std::clamp(rate, -1.0, 1.0);
    settings.readingFont = textValue(store, kReadingFontKey).trimmed();
    const int size = textValue(store, kReadingSizeKey).trimmed().toInt(&ok);
    if (ok) settings.readingSize = std::clamp(size, 8, 48);
    const QString contrast = textValue(store, kHighContrastKey).trimmed().toLower();
    settings.highContrast = contrast == QLatin1String("true") || contrast == QLatin1String("1") ||
                            contrast == QLatin1String("oui") || contrast == QLatin1String("yes");
    return settings;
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
