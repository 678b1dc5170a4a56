/*
 * Tells from environment variables and socket paths whether a sound server seems to be there, and
 * gives a French reason when not. The path test is passed in, so the decision itself never touches
 * the disk; noSoundReasonHere supplies the real environment and file check.
 */
#include "access/soundcheck.h"

#include <QFileInfo>

namespace olmaro {

QString noSoundReason(const QProcessEnvironment& environment,
                      const std::function<bool(const QString&)>& exists) {
    // When set, this variable alone decides and the runtime directory is not looked at.
    // "unix:/run/p" needs /run/p to exist.
    const QString server = environment.value(QStringLiteral("PULSE_SERVER"));
    bool heard = false;
    if (!server.isEmpty()) {
        // A server named by a socket must be there; one on the network is taken at its word.
        heard = !server.startsWith(QLatin1String("unix:")) || exists(server.mid(5));
    } else {
        const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
        heard = !runtime.isEmpty() && (exists(runtime + QStringLiteral("/pulse/native")) ||
                                       exists(runtime + QStringLiteral("/pipewire-0")));
    }
    if (heard) return {};
    return QStringLiteral(
        "Aucun son ne peut sortir : le serveur de son de l'ordinateur ne fonctionne pas. "
        "La lecture à voix haute reviendra quand le son marchera.");
}

QString noSoundReasonHere() {
    return noSoundReason(QProcessEnvironment::systemEnvironment(),
                         [](const QString& path) { return QFileInfo::exists(path); });
}

}  // namespace olmaro
