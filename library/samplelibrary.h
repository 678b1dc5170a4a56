#pragma once

#include <QString>

namespace olmaro {

struct Settings;

// Creates root and fills it with the sample library carried in the resources, when root does not
// exist yet. Returns an empty text on success, or a message in French saying what went wrong.
QString installSampleLibrary(const QString& root);

// On a first run, the default library root (~/olmaro) is created and filled with the samples.
// A root the classroom configured is never created or filled: a missing one is a share that did
// not mount, and the sign-in says so. Returns what installSampleLibrary returns.
QString installSampleLibraryOnFirstRun(const Settings& settings);

}  // namespace olmaro
