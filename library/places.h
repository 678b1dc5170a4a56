#pragma once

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

}  // namespace olmaro
