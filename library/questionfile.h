#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include "files/textfile.h"
#include "state/quizstate.h"

namespace olmaro {

// Reads the fields of a question file one after the other from its decoded text. A line ends
// with CR LF, CR alone or LF alone; a last line without a line end is a whole line too.
class QuestionFieldReader {
public:
    explicit QuestionFieldReader(QStringView text) : text_(text) {}

    struct NumberField {
        enum class Kind { Number, NotNumber, Empty, End };
        Kind kind = Kind::End;
        qint64 value = 0;  // for Number; a longer number than qint64 holds is clamped to it
        QString found;     // what the field holds, without the blanks around it
    };
    // Skips the blanks at the start of the field, reads up to the next comma or line end,
    // consumes that delimiter and converts what it read to a whole number.
    NumberField ReadNumberField();
    // Reads up to the next line end and consumes it; the line end is not part of the field.
    // Nothing when the text is over.
    std::optional<QString> ReadLineField();

    // The line, counted from 1, on which the next field starts.
    int line() const { return line_; }

private:
    // Consumes the line end at the position, or notes that the text ended without one.
    void endLine();

    QStringView text_;
    qsizetype position_ = 0;
    int line_ = 1;
};

// The questions of a question file.
struct QuestionFile {
    Questionnaire questionnaire;  // the questions read; on failure, those read before the fault
    int line = 0;                 // on failure: the line of the fault (0 when it was not read)
    QList<int> blankLines;        // the lines of a question or a choice that are blank
    // On success: the first and the last line after the last question that hold more than
    // blanks (a count too low leaves questions there, unread), 0 when there are none.
    int extraFrom = 0;
    int extraTo = 0;
};
// What reading a question file gave; on failure, the reason names the file, the line and what
// was expected there.
using QuestionFileResult = Outcome<QuestionFile>;

// Whether a question file's text is a new exercise's, with no question yet: "0" alone, or
// nothing but blanks.
bool holdsNoQuestionYet(QStringView text);

// The questions of a question file's text; path only names the file in the reason.
QuestionFileResult parseQuestionnaire(QStringView text, const QString& path);
// The same from the file's bytes, decoded as texts are (Windows-1252 or UTF-8).
QuestionFileResult parseQuestionFile(const QByteArray& bytes, const QString& path);
// Reads the question file at path and parses it.
QuestionFileResult readQuestionFile(const QString& path);
// The questions of a question file already read (a failed read says why in the reason).
QuestionFileResult questionsFromFile(const TextFileRead& file, const QString& path);

// Reads the whole question file at questionPath and, only when it is complete and correct,
// copies the slots it read into questionnaire: slots beyond the new counts keep what an earlier
// load left there. On failure questionnaire is left as it was.
QuestionFileResult ReadQuestionnaire(const QString& questionPath, Questionnaire& questionnaire);
// The copy ReadQuestionnaire makes of a complete, correct questionnaire read.
void copyQuestionSlots(const Questionnaire& read, Questionnaire& questionnaire);

}  // namespace olmaro
