#pragma once

#include <QCoreApplication>
#include <QString>

#include "state/settings.h"

// What the commands and the window both do with the application and its settings files before
// anything else.
namespace olmaro {

inline void nameTheApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("olmaro"));
    QCoreApplication::setApplicationName(QStringLiteral("olmaro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(OLMARO_VERSION));
}

// Why the settings cannot be read, naming the file; empty when both files can be. Checked before
// any is opened: reading a named pipe would never end.
inline QString settingsProblem() {
    for (const QString& path : {userSettingsPath(), kClassroomSettingsPath}) {
        const QString problem = settingsFileProblem(path);
        if (!problem.isEmpty()) return problem;
    }
    return {};
}

}  // namespace olmaro
