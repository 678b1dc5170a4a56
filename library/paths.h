#pragma once

#include <QString>

#include "files/joinpath.h"

namespace olmaro {

// The name of the folder that holds the question files, inside the folder of the texts.
inline const QString kQuestionFolderName = QStringLiteral("qcm");
inline const QString kQuestionFileSuffix = QStringLiteral(".qst");

// Where the text named fileName of folder lies.
QString textPathFor(const QString& folder, const QString& fileName);

// The question file of that text: in folder/qcm, the text's name without its last four
// characters, then ".qst". Only the name loses characters, so the result stays in qcm;
// a name of four characters or fewer gives ".qst".
QString questionPathFor(const QString& folder, const QString& fileName);

// questionPathFor when that file exists; otherwise the same name in any case in a question
// folder named "qcm" in any case (libraries copied from another system have CONTE.QST or a
// QCM folder). When nothing matches, questionPathFor, so that a message names the file
// that was looked for.
QString findQuestionFile(const QString& folder, const QString& fileName);

// A file that the teacher edits as a question file: one in a folder named qcm (any case), or
// one whose name ends with ".qst" (any case).
bool isQuestionFilePath(const QString& path);

}  // namespace olmaro
