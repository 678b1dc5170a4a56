/*
 * Ends an exercise's draft state by reading its side file, clearing the one flag and replacing the
 * file; the question file itself is not touched.
 */
#include "workshop/publish.h"

#include "files/replace.h"
#include "library/extras.h"

namespace olmaro {

PublishDone publishExercise(const QString& questionPath) {
    const QString path = extrasPathFor(questionPath);
    ExtrasRead read = readExtras(path);
    switch (read.kind) {
        case ExtrasRead::Kind::Absent:
            // Without a side file nothing marks the exercise as a draft, so there is nothing to
            // clear.
            return {PublishDone::Kind::NotADraft, QString()};
        case ExtrasRead::Kind::Damaged:
        case ExtrasRead::Kind::Newer:
            return {PublishDone::Kind::Refused,
                    QStringLiteral("son complément d'exercice %1 n'est pas lu : %2")
                        .arg(path, read.problem)};
        case ExtrasRead::Kind::Read:
            break;
    }
    if (!read.extras.draft) return {PublishDone::Kind::NotADraft, QString()};
    // The other settings go back as readExtras gave them.
    read.extras.draft = false;
    const FileWrite written = replaceFile(path, serializeExtras(read.extras));
    if (!written.ok)
        return {PublishDone::Kind::Refused,
                QStringLiteral("son complément d'exercice %1 n'a pas pu être écrit : %2")
                    .arg(path, written.reason)};
    return {PublishDone::Kind::Published, QString()};
}

}  // namespace olmaro
