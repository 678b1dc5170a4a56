#pragma once

// Files for the library tests: fixtures, bytes on disk, and what a folder holds.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace olmaro::testing {

inline QString fixturePath(const QString& name) {
    return QStringLiteral(OLMARO_FIXTURES "/library/") + name;
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
    return file.readAll();
}

inline QByteArray fixtureBytes(const QString& name) {
    return readBytes(fixturePath(name));
}

// Writes bytes at path, making the folders above it.
inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every entry of folder and below, hidden ones included, as relative paths in order.
inline QStringList listing(const QString& folder) {
    QStringList entries;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(
             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        entries.append(info.fileName());
        if (info.isDir() && !info.isSymLink())
            for (const QString& inside : listing(info.filePath()))
                entries.append(info.fileName() + QLatin1Char('/') + inside);
    }
    return entries;
}

}  // namespace olmaro::testing
