#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "files/outcome.h"
#include "state/quizstate.h"

namespace olmaro {

// One multiple-choice question as the workshop edits it: any number of choices while it is being
// written; the limits of a question file are checked when it is written.
struct Question {
    QString text;
    QStringList choices;
    int right = 0;  // the right choice, counted from 1; 0 while none is chosen
    int line = 0;   // where it was read from (a bank or a question file), for messages

    bool operator==(const Question& other) const {
        return text == other.text && choices == other.choices && right == other.right;
    }
};
using Questions = QList<Question>;

// The questions of a questionnaire, in order.
Questions questionsOf(const Questionnaire& questionnaire);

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
