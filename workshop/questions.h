#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "files/outcome.h"
#include "library/extras.h"
#include "state/quizstate.h"

namespace olmaro {

// One multiple-choice question as the workshop edits it: any number of choices while it is being
// written; the limits of a question file are checked when it is written.
struct Question {
    QString text;
    QStringList choices;
    int right = 0;  // the right choice, counted from 1; 0 while none is chosen
    int line = 0;   // where it was read from (a bank or a question file), for messages

    // What the side file holds for it; a question file never carries these.
    QString name;                // the name a bank gave it
    QString skill;               // one of the library's skill names, or empty
    QString feedback;            // shown after the verdict, whatever the choice
    QStringList choiceFeedback;  // by choice, from the first; may be shorter than choices
    QJsonObject otherKeys;       // the side file's keys this version does not know

    // Only what a question file holds: a question read back from one is the same question.
    bool operator==(const Question& other) const {
        return text == other.text && choices == other.choices && right == other.right;
    }
};
using Questions = QList<Question>;

// The questions of a questionnaire, in order.
Questions questionsOf(const Questionnaire& questionnaire);

// The side file's part of each question put into questions, by number; what describes no question
// of the list is left out (extrasMismatches names it).
void takeExtras(Questions& questions, const ExerciseExtras& extras);
// The side file for questions: the exercise's own settings and unknown keys from base, each
// question's part from questions (a feedback past the tenth choice or a question past the
// twentieth cannot be written and is left out).
ExerciseExtras extrasOf(const Questions& questions, const ExerciseExtras& base = {});

// What writing questions as a question file gave.
// On failure, the reason, in French, names the question.
struct QuestionFileText {
    QByteArray bytes;  // Windows-1252, CR LF line ends
    int line = 0;      // on failure: the line of the question file that cannot be written
};
using QuestionFileBytes = Outcome<QuestionFileText>;

// The question file for questions: the count, then each question's text, its number of choices,
// the choices and the number of the right one. Look-alike characters are replaced by their
// Windows-1252 forms; a character that has none, a count out of the file's limits, a line end
// inside a text, or a question without a right choice refuses the whole file. No questions at
// all give the file of a new exercise, "0" alone, which the editor opens and pupils are told has
// no questions yet.
QuestionFileBytes questionFileBytes(const Questions& questions);

// What opening a question file in the editor gave.
// On failure, the reason is the question file reader's.
struct EditedQuestions {
    Questions questions;
    int line = 0;
    // Lines after the last question that hold more than blanks, as the reader found them.
    int extraFrom = 0;
    int extraTo = 0;
};
using QuestionsRead = Outcome<EditedQuestions>;
// The questions of a question file's bytes for editing: a file that holds only "0" (or nothing
// but blanks) is a new exercise's, with no questions yet; anything else must read whole.
QuestionsRead readQuestionsForEditing(const QByteArray& bytes, const QString& path);
// The same from the file's decoded text.
QuestionsRead questionsFromText(const QString& text, const QString& path);

}  // namespace olmaro
