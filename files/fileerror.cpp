/*
 * Turns system error numbers into French clauses that callers put into their own messages. One
 * function is a plain lookup by number; the other takes a path too, tests first for a lost
 * connection to a network file system, and hands all other cases to the lookup.
 */
#include "files/fileerror.h"

#include <cerrno>
#include <cstring>

#include <QFileInfo>

#include "files/sharedfiles.h"
#include "files/within.h"

namespace olmaro {

// Works from its argument and not from errno, so a caller must save errno before another call
// overwrites it.
QString fileErrorReason(int error) {
    switch (error) {
        case ENOENT:
            return QStringLiteral("il n'existe pas");
        case EACCES:
        case EPERM:
            return QStringLiteral("vous n'avez pas le droit d'y accéder");
        case EEXIST:
            return QStringLiteral("un fichier porte déjà ce nom");
        case EISDIR:
            return QStringLiteral("c'est un dossier, pas un fichier");
        case ENOTDIR:
            return QStringLiteral("un élément de son chemin n'est pas un dossier");
        case ENOSPC:
            return QStringLiteral("le disque est plein");
        case EDQUOT:
            return QStringLiteral("le quota de disque est dépassé");
        case EROFS:
            return QStringLiteral("le support est en lecture seule");
        case ENAMETOOLONG:
            return QStringLiteral("son nom est trop long");
        case ELOOP:
            return QStringLiteral("trop de liens symboliques dans son chemin");
        case EIO:
            return QStringLiteral("erreur de lecture ou d'écriture sur le disque");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("trop de fichiers sont ouverts");
        case ENXIO:
        case ENODEV:
            return QStringLiteral("le périphérique n'est pas disponible");
        case ETXTBSY:
        case EBUSY:
            return QStringLiteral("il est occupé par un autre programme");
        case EFBIG:
            return QStringLiteral("il est trop grand");
        // Without this case, strerror(0) would put a word like "Success" into a failure message.
        case 0:
            return QStringLiteral("erreur inconnue");
        default:
            // On Linux, EINVAL gives "erreur du système n° 22" followed by strerror's text in
            // brackets.
            return QStringLiteral("erreur du système n° %1 (%2)")
                .arg(error)
                .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString fileErrorReason(int error, const QString& path) {
    // The folder is examined only when the error number fits; the same number on a local disk
    // keeps its ordinary wording.
    if (isNoAnswerError(error) && isNetworkFileSystem(QFileInfo(path).absolutePath()))
        return QStringLiteral(
            "le serveur de fichiers de l'école ne répond pas (le réseau ou le serveur est "
            "peut-être coupé ; réessayez dans un moment)");
    return fileErrorReason(error);
}

}  // namespace olmaro
