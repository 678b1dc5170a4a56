#pragma once

#include <functional>

#include <QProcessEnvironment>
#include <QString>

namespace olmaro {

// Why read-aloud could not be heard, or an empty text when it can: the speech server speaks
// through the desktop's sound server (PulseAudio, or PipeWire in its place), and without one it
// reads in silence, with no error. exists tells whether a path is there (a socket).
QString noSoundReason(const QProcessEnvironment& environment,
                      const std::function<bool(const QString&)>& exists);

// The same, for this computer now.
QString noSoundReasonHere();

}  // namespace olmaro
