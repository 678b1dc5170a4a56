#pragma once

#include <QCoreApplication>
#include <QSettings>

namespace olmaro {

inline void nameTheApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("olmaro"));
    QCoreApplication::setApplicationName(QStringLiteral("olmaro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(OLMARO_VERSION));
}

// ~/.config/olmaro/olmaro.conf, with /etc/xdg/olmaro/olmaro.conf for the whole classroom behind
// it. On Linux the native format is the INI format; only it gives the ".conf" name.
inline QSettings* openSettings(QObject* parent) {
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("olmaro"),
                         QStringLiteral("olmaro"), parent);
}

// /etc/xdg/olmaro/olmaro.conf alone (the first folder of XDG_CONFIG_DIRS).
inline QSettings* openClassroomSettings(QObject* parent) {
    return new QSettings(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("olmaro"),
                         QStringLiteral("olmaro"), parent);
}

}  // namespace olmaro
