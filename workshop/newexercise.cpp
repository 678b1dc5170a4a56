/*
 * Turns an exercise's title into a file name and makes the exercise's files from it: the text, the
 * question file and the side file that marks it a draft. Planning comes first and writes nothing.
 * createExercise then looks for clashing names, makes the question folder if it is missing, and
 * creates the files one after another through createFileOnce. The order matters, since a failure
 * part way removes the files made before it.
 */
#include "workshop/newexercise.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "files/fileerror.h"
#include "files/textfile.h"
#include "library/extras.h"
#include "library/lookalike.h"
#include "library/paths.h"
#include "workshop/questions.h"

namespace olmaro {

namespace {

// Counted in UTF-16 units, before any suffix. A unit takes at most three bytes in UTF-8, so a name
// stays within 240 bytes and ".txt" still fits under the usual limit of 255.
constexpr qsizetype kMaxNameLength = 80;

// Judges one UTF-16 unit at a time. The halves of a surrogate pair are not of category
// Other_Format, so characters outside the basic plane pass; invisible format characters such as a
// zero-width space do not.
bool isForbidden(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7F ||
           (c.unicode() >= 0x80 && c.unicode() < 0xA0) || QStringView(u"/\\:*?\"<>|").contains(c) ||
           c.category() == QChar::Other_Format;
}

// A file in folder whose name is name in any case.
bool existsInAnyCase(const QString& folder, const QString& name) {
    // The exact name is tried first, which spares listing the folder when it is there.
    if (QFileInfo::exists(joinPath(folder, name))) return true;
    // Hidden and system entries are listed too: a dangling link, for one, occupies its name
    // although exists() says no.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                       QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

// For example « Le chat : ... ? » becomes "Le chat": the colon and the question mark turn into
// blanks, the word of dots is dropped, and the split and join leave single blanks.
ExerciseName exerciseName(const QString& title) {
    ExerciseName result;
    QString spaced;
    // Composed first, so that an e followed by a combining acute accent and a ready-made é give
    // the same file name and count the same towards the length limit.
    const QString composed = title.normalized(QString::NormalizationForm_C);
    for (QChar c : composed) spaced += (isForbidden(c) || c.isSpace()) ? QChar(u' ') : c;

    QStringList words;
    for (const QString& word : spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool onlyDots = true;
        for (QChar c : word)
            if (c != QLatin1Char('.')) onlyDots = false;
        if (!onlyDots) words.append(word);
    }
    QString name = words.join(QLatin1Char(' '));
    // The cut comes before the ends are stripped, because it can itself leave a blank or a dot as
    // the last character.
    if (name.size() > kMaxNameLength) {
        name.truncate(kMaxNameLength);
        // Never cut a character written as two halves in two.
        if (name.back().isHighSurrogate()) name.chop(1);
    }
    // No hidden file, and no name ending with a dot or a blank, which shared drives refuse.
    while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) name.chop(1);
    name = name.trimmed();
    if (name.isEmpty()) {
        // A title that was blank from the start and one that lost everything on the way get
        // different messages, since only the second needs an explanation.
        result.reason = title.trimmed().isEmpty()
                            ? QStringLiteral("Le titre est vide : donnez un titre à l'exercice.")
                            : QStringLiteral(
                                  "Le titre « %1 » ne donne aucun nom de fichier : il ne "
                                  "contient que des signes qu'un nom de fichier ne peut pas "
                                  "contenir. Donnez un titre avec des lettres ou des chiffres.")
                                  .arg(title.trimmed());
        return result;
    }
    result.ok = true;
    result.baseName = name;
    return result;
}

// The bytes go to a temporary file, are forced to disk, and only then does a rename give them
// their final name, so a reader never finds a half-written file at path. On each failure the
// temporary's destructor deletes it.
NewFile createFileOnce(const QString& path, const QByteArray& bytes) {
    NewFile result;
    const QFileInfo info(path);
    // Made in the target's own folder because a rename cannot cross file systems.
    QTemporaryFile temporary(joinPath(info.path(), QStringLiteral(".olmaro-XXXXXX")));
    temporary.setAutoRemove(true);
    if (!temporary.open()) {
        result.reason = QStringLiteral(
                            "vous n'avez pas le droit d'écrire dans son dossier, ou il "
                            "n'existe pas (%1)")
                            .arg(temporary.errorString());
        return result;
    }
    // The order counts: flush hands Qt's buffer to the system, and fsync then waits for the disk.
    // Swapped, fsync could miss bytes still held in the buffer.
    if (temporary.write(bytes) != bytes.size() || !temporary.flush() ||
        ::fsync(temporary.handle()) != 0) {
        // Kept at once, before another call can change errno. A short write may leave no error
        // code, hence the second message.
        const int error = errno;
        result.reason = error != 0 ? fileErrorReason(error)
                                   : QStringLiteral(
                                         "tout n'a pas pu être écrit (le disque est "
                                         "peut-être plein)");
        return result;
    }
    // Closing does not delete the file, which lives as long as the object. The mask can only be
    // read by setting it, so it is put back at once; with a mask of 022 the mode becomes 0644.
    temporary.close();
    // Default permissions of a new file, as an editor makes them, not the temporary's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(temporary.fileName()).constData(), 0666 & ~mask);

    const QByteArray from = QFile::encodeName(temporary.fileName());
    const QByteArray to = QFile::encodeName(path);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        // The file now lives under its final name and is no longer the temporary's to delete.
        temporary.setAutoRemove(false);
        result.ok = true;
        return result;
    }
    int error = errno;
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        // A file system that cannot refuse to replace in the same step (a shared drive): look
        // first, then rename.
        if (QFileInfo::exists(path)) {
            error = EEXIST;
        } else if (::rename(from.constData(), to.constData()) == 0) {
            temporary.setAutoRemove(false);
            result.ok = true;
            return result;
        } else {
            error = errno;
        }
    }
    // Told apart from other failures so that createExercise can ask for another title rather than
    // report a disk error.
    result.existed = error == EEXIST;
    result.reason = result.existed ? QStringLiteral("un fichier de ce nom existe déjà")
                                   : fileErrorReason(error);
    return result;
}

// Creates nothing. The paths are filled in before the later refusals, so a plan refused for a
// character in its title still carries them.
ExercisePlan planExercise(const QString& textsFolder, const QString& title) {
    ExercisePlan plan;
    const ExerciseName name = exerciseName(title);
    if (!name.ok) {
        plan.reason = name.reason;
        return plan;
    }
    plan.baseName = name.baseName;
    const QString textName = name.baseName + QStringLiteral(".txt");
    plan.textPath = joinPath(textsFolder, textName);
    plan.questionPath =
        joinPath(joinPath(textsFolder, kQuestionFolderName), name.baseName + kQuestionFileSuffix);

    // The name holds no slash and is no "." or "..": both files lie right inside the texts
    // folder and its qcm. Checked all the same, since a file written elsewhere would be lost.
    if (QFileInfo(plan.textPath).absolutePath() != QFileInfo(textsFolder).absoluteFilePath() ||
        QFileInfo(plan.textPath).fileName() != textName) {
        plan.reason = QStringLiteral("Le titre « %1 » ne donne pas un nom de fichier sûr.")
                          .arg(title.trimmed());
        return plan;
    }

    // Look-alikes are replaced before encoding because Windows-1252 has no place for many of them:
    // a narrow no-break space, for one, goes in as an ordinary no-break space. The file name keeps
    // the title's own characters.
    const EncodedText text = encodeText(replaceLookAlikes(title.trimmed()) + QLatin1String("\r\n"),
                                        TextEncoding::Windows1252);
    if (!text.ok) {
        plan.reason = QStringLiteral(
                          "Le titre contient le caractère %1, que les textes de la "
                          "bibliothèque ne peuvent pas contenir. Changez-le.")
                          .arg(describeCharacter(text.badCharacter));
        return plan;
    }
    plan.ok = true;
    plan.textBytes = text.bytes;
    // An empty list gives just "0" and a line end, which has nothing to refuse, so only the bytes
    // are taken.
    plan.questionBytes = questionFileBytes({}).bytes;
    return plan;
}

namespace {

QString alreadyThere(const ExercisePlan& plan, const QString& textsFolder) {
    return QStringLiteral(
               "Un exercice nommé « %1 » existe déjà dans %2. Choisissez un autre titre.")
        .arg(plan.baseName, textsFolder);
}

// Why the exercise cannot be made in textsFolder as it is now; empty when it can.
QString folderRefusal(const ExercisePlan& plan, const QString& textsFolder) {
    // stat is called directly because its errno tells a missing folder from one that cannot be
    // reached.
    struct stat folder {};
    const bool found = ::stat(QFile::encodeName(textsFolder).constData(), &folder) == 0;
    const int error = found ? 0 : errno;
    if (!found || !S_ISDIR(folder.st_mode)) {
        // A share that does not answer is said as such, not taken for a missing folder.
        return !found && error != ENOENT && error != ENOTDIR
                   ? QStringLiteral("Le dossier des textes %1 ne peut pas être lu : %2.")
                         .arg(textsFolder, fileErrorReason(error, textsFolder))
                   : QStringLiteral("Le dossier des textes %1 n'existe pas.").arg(textsFolder);
    }
    const QString questionFolder = joinPath(textsFolder, kQuestionFolderName);
    // The side file's name is checked as well: one left behind without its question file would
    // otherwise stop the creation only at its last step.
    const QString extrasName = QFileInfo(extrasPathFor(plan.questionPath)).fileName();
    const bool clash = existsInAnyCase(textsFolder, QFileInfo(plan.textPath).fileName()) ||
                       (QFileInfo(questionFolder).isDir() &&
                        (existsInAnyCase(questionFolder, QFileInfo(plan.questionPath).fileName()) ||
                         existsInAnyCase(questionFolder, extrasName)));
    return clash ? alreadyThere(plan, textsFolder) : QString();
}

}  // namespace

// The two planned paths are returned even on failure, extrasPath only on success. A question
// folder made on the way stays when the files are removed.
NewExercise createExercise(const QString& textsFolder, const QString& title,
                           const std::atomic<bool>* cancelled) {
    NewExercise result;
    // Fills in the reason itself, so a caller only has to return result. Without a flag nothing
    // can call the creation off.
    const auto calledOff = [cancelled, &result] {
        if (cancelled == nullptr || !cancelled->load()) return false;
        result.reason = QStringLiteral("La création du nouvel exercice a été abandonnée.");
        return true;
    };
    const ExercisePlan plan = planExercise(textsFolder, title);
    result.textPath = plan.textPath;
    result.questionPath = plan.questionPath;
    result.reason = plan.ok ? folderRefusal(plan, textsFolder) : plan.reason;
    // A refusal is tested first, so a cancellation does not overwrite its reason.
    if (!result.reason.isEmpty() || calledOff()) return result;
    const QString questionFolder = joinPath(textsFolder, kQuestionFolderName);
    // mkdir makes a single level, which is enough since folderRefusal has found textsFolder to be
    // a directory.
    if (!QFileInfo(questionFolder).isDir() && !QDir(textsFolder).mkdir(kQuestionFolderName)) {
        result.reason =
            QStringLiteral("Le dossier des questions %1 n'a pas pu être créé.").arg(questionFolder);
        return result;
    }

    if (calledOff()) return result;
    const NewFile textFile = createFileOnce(plan.textPath, plan.textBytes);
    if (!textFile.ok) {
        result.reason = textFile.existed ? alreadyThere(plan, textsFolder)
                                         : QStringLiteral("Le texte %1 n'a pas pu être créé : %2.")
                                               .arg(plan.textPath, textFile.reason);
        return result;
    }
    if (calledOff()) {
        QFile::remove(plan.textPath);
        return result;
    }
    const NewFile questionFile = createFileOnce(plan.questionPath, plan.questionBytes);
    if (!questionFile.ok) {
        // The exercise comes whole or not at all: the text just made goes again.
        QFile::remove(plan.textPath);
        result.reason =
            questionFile.existed
                ? alreadyThere(plan, textsFolder)
                : QStringLiteral("Le fichier de questions %1 n'a pas pu être créé : %2.")
                      .arg(plan.questionPath, questionFile.reason);
        return result;
    }
    // A draft until the teacher publishes it: pupils are not offered it before.
    const QString extrasPath = extrasPathFor(plan.questionPath);
    ExerciseExtras draft;
    draft.draft = true;
    const NewFile extrasFile = createFileOnce(extrasPath, serializeExtras(draft));
    if (!extrasFile.ok) {
        // Both earlier files were made by this very call, so removing them cannot take away an
        // exercise that existed before.
        QFile::remove(plan.questionPath);
        QFile::remove(plan.textPath);
        result.reason =
            extrasFile.existed
                ? alreadyThere(plan, textsFolder)
                : QStringLiteral("Le complément d'exercice %1 n'a pas pu être créé : %2.")
                      .arg(extrasPath, extrasFile.reason);
        return result;
    }
    result.extrasPath = extrasPath;
    result.ok = true;
    return result;
}

}  // namespace olmaro
