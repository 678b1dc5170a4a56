#pragma once

#include <QString>

#include "state/quizstate.h"

namespace olmaro {

struct Context;

// « Nouvel exercice »: asks for a title, makes the text and its empty question file in the texts
// folder, and opens the text for editing, as a double click in edit mode would.
void nouvelExercice_Click(Context& context);

// « Publier »: the exercise of the text selected in the file list (or else of the text open) is
// offered to pupils from now on.
void publier_Click(Context& context);

// « Renommer »: asks the text's new title, renames the text, its question file and its side file
// together, and keeps the renaming in the results folder, so that the class's past runs show
// under the new name.
void renommer_Click(Context& context);

// The text whose question file this is: in the folder above qcm, the file whose name gives this
// question file's name. Empty when there is none.
QString textOfQuestionFile(const QString& questionPath);

// « Essayer »: asks the questions being edited as a pupil's run would, without signing the
// teacher out. textPath, when it names a readable text and Text1 holds no unsaved change, is
// shown to be read. Nothing is saved, and the results cannot be printed.
// extras, the form's side file, gives the feedbacks and the order of the choices.
void StartTrial(Context& context, const Questionnaire& questions, const QString& textPath,
                const ExerciseExtras& extras = {});

}  // namespace olmaro
