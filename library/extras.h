#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "state/quizstate.h"

// What a question file cannot hold lives beside it, in « NOM.exercice.json »: a feedback for each
// choice and for the question, a skill, the question's name from a bank, whether the choices come
// in a new order for each pupil, and whether the exercise is still a draft. The question file
// keeps its format byte for byte; without its side file an exercise runs as it always did.
namespace olmaro {

// What reading a side file gave.
struct ExtrasRead {
    enum class Kind {
        Absent,   // no side file: the exercise as its question file says
        Read,     // read whole
        Damaged,  // not a side file this program can read: problem says why
        Newer,    // written by a later version: read for nothing, never written over
    };
    Kind kind = Kind::Absent;
    ExerciseExtras extras;  // for Read; empty otherwise
    QString problem;        // for Damaged and Newer, in French, to follow « … : »
};

// The side file's bytes, as UTF-8 JSON. An empty array is a side file that is missing.
ExtrasRead parseExtras(const QByteArray& bytes);
// The side file for extras: UTF-8 JSON with its version, only the keys that say something.
QByteArray serializeExtras(const ExerciseExtras& extras);

// What in extras does not fit the questions (a feedback for a fifth choice of a question that has
// four, a question beyond the last), each in French with the question's number. Nothing of it is
// dropped: a pupil's run only ignores it.
QStringList extrasMismatches(const ExerciseExtras& extras, const Questionnaire& questionnaire);

// The side file of the question file at questionPath: « conte.qst » → « conte.exercice.json ».
QString extrasPathFor(const QString& questionPath);

// Reads the side file at path (missing: Absent).
ExtrasRead readExtras(const QString& path);

}  // namespace olmaro
