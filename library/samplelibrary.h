#pragma once

#include <QString>

namespace olmaro {

// Creates root and fills it with the sample library carried in the resources, when root does not
// exist yet. Returns an empty text on success, or a message in French saying what went wrong.
QString installSampleLibrary(const QString& root);

}  // namespace olmaro
