#pragma once

#include <QString>

// What a save asks when the file on disk is no longer the one that was opened: the same words
// for a text saved from Text1 and for a question file saved from the question editor.
namespace olmaro {

// Asked with « Remplacer » and « Annuler ».
QString changedOnDiskQuestion(const QString& path);
// Asked with « Enregistrer » and « Annuler ».
QString removedFromDiskQuestion(const QString& path);

}  // namespace olmaro
