/*
 * Renames an exercise's text together with its question file and side file, so that they keep a
 * common base name. renameExercise lists what is on disk, planRename turns that and the new title
 * into an ordered list of steps or a refusal, and the steps are then carried out one by one. If
 * one fails, those already done are undone. Names are compared without regard to case, except
 * where a change of case is itself the wish.
 */
#include "workshop/rename.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "files/fileerror.h"
#include "library/extras.h"
#include "library/paths.h"
#include "workshop/newexercise.h"

namespace olmaro {

namespace {

// Whether name is taken in names by a file other than own, whatever the case.
bool takenByAnother(const QStringList& names, const QString& name, const QString& own) {
    // The exercise's own file does not count as a clash, so "chat.txt" can become "Chat.txt",
    // while a "Chien.txt" already there blocks "chien.txt".
    for (const QString& existing : names)
        if (existing.compare(name, Qt::CaseInsensitive) == 0 &&
            existing.compare(own, Qt::CaseInsensitive) != 0)
            return true;
    return false;
}

QString nameIn(const QString& path) {
    return QFileInfo(path).fileName();
}

QString folderOf(const QString& path) {
    return QFileInfo(path).path();
}

RenamePlan refusal(const QString& reason) {
    RenamePlan plan;
    plan.reason = reason;
    return plan;
}

}  // namespace

// Returns 0 or the errno of the failed call, the form in which renameExercise expects its callback
// to answer.
int renameNoReplace(const QString& from, const QString& to) {
    // The exercise's own file may only change case: on a disk that ignores case the name is
    // then « taken » by itself, so such a rename goes without the no-replace guard.
    const bool sameFile = from.compare(to, Qt::CaseInsensitive) == 0;
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    const int done =
        sameFile ? ::rename(a.constData(), b.constData())
                 : ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE);
    return done == 0 ? 0 : errno;
}

// Works only from the names in files and does not touch the disk. All clashes are looked for
// before the first rename, so a refusal leaves nothing to undo.
RenamePlan planRename(const ExerciseOnDisk& files, const QString& newTitle) {
    const ExerciseName name = exerciseName(newTitle);
    if (!name.ok) return refusal(name.reason);
    RenamePlan plan;
    plan.newFileName = name.baseName + QStringLiteral(".txt");
    // Compared exactly, unlike the checks below: a title that differs only in case is a real
    // rename and must get through.
    if (plan.newFileName == files.textFileName)
        return refusal(QStringLiteral("l'exercice porte déjà ce nom"));
    if (takenByAnother(files.textNames, plan.newFileName, files.textFileName))
        return refusal(QStringLiteral("un texte « %1 » existe déjà (peut-être avec d'autres "
                                      "majuscules) ; choisissez un autre nom")
                           .arg(plan.newFileName));
    plan.steps << RenameStep{joinPath(files.textsFolder, files.textFileName),
                             joinPath(files.textsFolder, plan.newFileName)};
    // Each file stays in its own folder; only its name changes.
    const QString newQuestion = name.baseName + kQuestionFileSuffix;
    if (!files.questionPath.isEmpty()) {
        if (takenByAnother(files.questionNames, newQuestion, nameIn(files.questionPath)))
            return refusal(QStringLiteral("un fichier de questions « %1 » existe déjà (peut-être "
                                          "avec d'autres majuscules) ; choisissez un autre nom")
                               .arg(newQuestion));
        plan.steps << RenameStep{files.questionPath,
                                 joinPath(folderOf(files.questionPath), newQuestion)};
    }
    if (!files.extrasPath.isEmpty()) {
        // Derived from the new question file's name by the same function that finds side files, so
        // the pair still belongs together afterwards. It is looked up in questionNames because
        // both lie in one folder.
        const QString newExtras = nameIn(extrasPathFor(newQuestion));
        if (takenByAnother(files.questionNames, newExtras, nameIn(files.extrasPath)))
            return refusal(QStringLiteral("un fichier « %1 » existe déjà (peut-être avec "
                                          "d'autres majuscules) ; choisissez un autre nom")
                               .arg(newExtras));
        plan.steps << RenameStep{files.extrasPath, joinPath(folderOf(files.extrasPath), newExtras)};
    }
    plan.ok = true;
    return plan;
}

// The renaming itself is passed in, so a caller can supply its own way of carrying out a step;
// undoing goes through renameNoReplace directly.
RenameDone renameExercise(const QString& textsFolder, const QString& textFileName,
                          const QString& newTitle, const RenameCall& rename) {
    RenameDone done;
    ExerciseOnDisk files;
    files.textsFolder = textsFolder;
    files.textFileName = textFileName;
    // Hidden and system entries are included since they occupy their names too.
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    files.textNames = QDir(textsFolder).entryList(all);
    if (!files.textNames.contains(textFileName)) {
        done.reason = QStringLiteral("Le texte %1 n'a pas pu être renommé : il n'existe plus.")
                          .arg(joinPath(textsFolder, textFileName));
        return done;
    }
    const QString questionPath = findQuestionFile(textsFolder, textFileName);
    // The path found is used only if a file is really there. The side file is considered only
    // beside a question file, so a text alone gives a plan of one step.
    if (QFileInfo(questionPath).isFile()) {
        files.questionPath = questionPath;
        files.questionNames = QDir(folderOf(questionPath)).entryList(all);
        const QString extrasPath = extrasPathFor(questionPath);
        if (QFileInfo(extrasPath).exists()) files.extrasPath = extrasPath;
    } else {
        files.questionNames = QDir(joinPath(textsFolder, kQuestionFolderName)).entryList(all);
    }
    const RenamePlan plan = planRename(files, newTitle);
    if (!plan.ok) {
        done.reason = QStringLiteral("Le texte %1 n'a pas été renommé : %2.")
                          .arg(joinPath(textsFolder, textFileName), plan.reason);
        return done;
    }
    for (qsizetype i = 0; i < plan.steps.size(); ++i) {
        // If the second step fails, i is 1 and the loop below undoes step 0, giving the text its
        // old name back. Going backwards restores the files in the reverse of the order in which
        // they were moved.
        const int error = rename(plan.steps[i].from, plan.steps[i].to);
        if (error == 0) continue;
        // Back as it was: the renames made so far are undone, last first.
        for (qsizetype k = i - 1; k >= 0; --k)
            renameNoReplace(plan.steps[k].to, plan.steps[k].from);
        // EEXIST gets its own wording: the plan found the name free, so the file must have
        // appeared since the folder was listed.
        done.reason = QStringLiteral(
                          "Le fichier %1 n'a pas pu être renommé : %2. Rien n'a "
                          "changé.")
                          .arg(plan.steps[i].from,
                               error == EEXIST ? QStringLiteral("un fichier de ce nom vient "
                                                                "d'apparaître")
                                               : fileErrorReason(error, plan.steps[i].from));
        return done;
    }
    done.ok = true;
    // Handed back because it can differ from the title typed, once exerciseName has cleaned and
    // shortened it.
    done.newFileName = plan.newFileName;
    return done;
}

}  // namespace olmaro
