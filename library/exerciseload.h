#pragma once

#include <chrono>
#include <optional>

#include <QString>
#include <QStringList>

#include "files/textfile.h"
#include "library/extras.h"
#include "library/questionfile.h"

namespace olmaro {

// The files of one exercise, read away from the window (see runWithin).
struct ExerciseFiles {
    TextFileRead text;
    QString questionPath;                         // found only when the text could be read
    std::optional<QuestionFileResult> questions;  // read only when asked and the text was read
    ExtrasRead extras;  // the question file's side file, read with the questions when they read
};

// Reads the text named fileName of folder and, when withQuestions, its question file and the side
// file beside it. On a
// network file system each file that is missing, cut short or not a whole question file is read
// again for at most settle: another PC may be replacing it.
ExerciseFiles loadExerciseFiles(const QString& folder, const QString& fileName, bool withQuestions,
                                std::chrono::milliseconds settle = kSettleBudget);

// The texts of folder whose question file is there but holds no question yet (a new exercise):
// left out of the pupils' list. Reads the files: run it away from the window.
QStringList textsWithoutQuestions(const QString& folder);

// The texts of folder whose side file says they are drafts: left out of the pupils' list, marked
// in the teacher's. Reads the side files there are: run it away from the window.
QStringList draftTexts(const QString& folder);

// readQuestionFile, read again as above.
QuestionFileResult readSettledQuestionFile(const QString& path,
                                           std::chrono::milliseconds settle = kSettleBudget);

}  // namespace olmaro
