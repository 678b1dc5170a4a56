#pragma once

#include <atomic>

#include <QByteArray>
#include <QString>

#include "files/outcome.h"

namespace olmaro {

// A file name made from an exercise's title.
struct BaseName {
    QString
        baseName;  // without ".txt": the text is baseName + ".txt", its questions baseName + ".qst"
};
using ExerciseName = Outcome<BaseName>;  // on failure, the reason in French
// Accents and letters of every language are kept; the signs that separate folders or that a
// school's shared drive refuses (/ \ : * ? " < > |), control characters and words made only of
// dots become blanks, blanks are run together, and the name is cut to 80 characters. A title left
// with nothing is refused.
ExerciseName exerciseName(const QString& title);

// What a new exercise will be, decided from its title alone: its two files and their bytes, or
// why the title gives none.
struct ExerciseFilesPlan {
    QString baseName;
    QString textPath;      // empty when the title gives no name
    QString questionPath;  // empty when the title gives no name
    QByteArray textBytes;
    QByteArray questionBytes;
};
using ExercisePlan = Outcome<ExerciseFilesPlan>;  // refused: why, in French
ExercisePlan planExercise(const QString& textsFolder, const QString& title);

// What making a new exercise gave.
struct ExerciseMade {
    QString textPath;
    QString questionPath;
    QString extrasPath;  // its side file, which says it is a draft
};
using NewExercise = Outcome<ExerciseMade>;  // on failure, the reason in French names the file
// Makes textsFolder/NAME.txt, holding the title as its first line, and textsFolder/qcm/NAME.qst,
// the question file of an exercise with no questions yet, both Windows-1252 with CR LF line ends,
// and the side file beside it, which says the exercise is a draft. Each file appears whole or not
// at all, and neither replaces a file that exists, whatever the case of its name: the teacher is
// told to choose another title instead. Once cancelled is set (the window stopped waiting for a
// share that did not answer), nothing more is made, and a text already made goes again.
NewExercise createExercise(const QString& textsFolder, const QString& title,
                           const std::atomic<bool>* cancelled = nullptr);

// Writes bytes to a new file at path in one step; a file already there is never replaced.
// On failure, reason says why, to follow "… : " in a sentence that names the file.
struct FileMade {
    bool existed = false;  // on failure: a file was already there
};
using NewFile = Outcome<FileMade>;
NewFile createFileOnce(const QString& path, const QByteArray& bytes);

}  // namespace olmaro
