// Shared by the results tests: copying the fixture folder, listing what a folder holds.
#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>

namespace olmaro::testing {

// Copies every file of a folder, hidden ones too.
inline bool copyFiles(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) return false;
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Hidden))
        if (!QFile::copy(entry.filePath(), to + QLatin1Char('/') + entry.fileName())) return false;
    return true;
}

inline QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace olmaro::testing
