/*
 * Builds the wording of two questions about a changed or missing file by putting the path in place
 * of %1; showing them and acting on the answer is left to the caller.
 */
#include "library/ondisk.h"

namespace olmaro {

QString changedOnDiskQuestion(const QString& path) {
    return QStringLiteral(
               "Le fichier %1 a été modifié sur le disque depuis que vous l'avez ouvert (sur un "
               "autre ordinateur ou par un autre programme). Si vous le remplacez, ces "
               "modifications-là seront perdues.")
        .arg(path);
}

QString removedFromDiskQuestion(const QString& path) {
    return QStringLiteral(
               "Le fichier %1 a été supprimé ou déplacé depuis que vous l'avez ouvert. "
               "L'enregistrer de nouveau à cette place ?")
        .arg(path);
}

}  // namespace olmaro
