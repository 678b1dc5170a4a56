#pragma once

#include <QString>

#include "state/quizstate.h"

namespace olmaro {

struct Context;

// « Nouvel exercice »: asks for a title, makes the text and its empty question file in the texts
// folder, and opens the text for editing, as a double click in edit mode would.
void nouvelExercice_Click(Context& context);

// The text whose question file this is: in the folder above qcm, the file whose name gives this
// question file's name. Empty when there is none.
QString textOfQuestionFile(const QString& questionPath);

// « Essayer »: asks the questions being edited as a pupil's run would, without signing the
// teacher out. textPath, when it names a readable text and Text1 holds no unsaved change, is
// shown to be read. Nothing is saved, and the results cannot be printed.
void StartTrial(Context& context, const Questionnaire& questions, const QString& textPath);

}  // namespace olmaro
