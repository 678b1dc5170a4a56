#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace olmaro {

struct Settings;

// One entry of the place list (Drive1): a label to show and the folder it stands for.
struct Place {
    QString label;
    QString path;
};

// The library root first (it plays the part of "c:"), the home folder, then the mounted volumes.
QList<Place> browsePlaces(const Settings& settings);

// A mounted volume as the system describes it.
struct Volume {
    QString rootPath;
    QString name;
    QByteArray fileSystemType;
    bool valid = true;
    bool ready = true;
};

// browsePlaces from given folders and volumes: the volumes that hold the user's files, without
// the system's pseudo file systems, and no folder twice.
QList<Place> placesFrom(const QString& libraryRoot, const QString& home,
                        const QList<Volume>& volumes);

}  // namespace olmaro
