#pragma once

#include <QString>

namespace olmaro {

// folder + "/" + name, without doubling the slash of a folder given as "/" or "a/".
inline QString joinPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

}  // namespace olmaro
