#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "files/outcome.h"

// « Renommer »: a text, its question file and its side file change name together.
namespace olmaro {

struct RenameStep {
    QString from;
    QString to;
};

// What renaming an exercise would do: the renames in order, or why it cannot be done.
struct Renames {
    QString newFileName;  // the text's new name, « Le castor.txt »
    QList<RenameStep> steps;
};
using RenamePlan = Outcome<Renames>;  // on refusal, the reason in French

// What is on disk for the plan: the names in the texts folder and in its question folder, and
// the paths of the text's question file and side file (empty when the exercise has none).
struct ExerciseOnDisk {
    QString textsFolder;
    QString textFileName;  // « castor.txt »
    QString questionPath;
    QString extrasPath;
    QStringList textNames;      // every name in textsFolder
    QStringList questionNames;  // every name in the question folder
};

// Plans the renaming of files to the name made from newTitle (as a new exercise's). A name that
// another file already bears, in any case, is refused; the exercise's own files may change the
// case of their name.
RenamePlan planRename(const ExerciseOnDisk& files, const QString& newTitle);

// What renaming gave.
// On failure, the reason in French; every file then bears its old name again.
struct Renamed {
    QString newFileName;
};
using RenameDone = Outcome<Renamed>;

// Renames from to to, never over another file: 0, or the system's error number. Tests stand in
// for a file system that refuses.
using RenameCall = std::function<int(const QString& from, const QString& to)>;
int renameNoReplace(const QString& from, const QString& to);

// Lists the folders, plans, and renames the files one after the other, never over a file that
// appeared meanwhile; when one rename fails, those already made are undone.
RenameDone renameExercise(const QString& textsFolder, const QString& textFileName,
                          const QString& newTitle, const RenameCall& rename = renameNoReplace);

}  // namespace olmaro
