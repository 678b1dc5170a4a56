#include "library/questionfile.h"

#include <limits>

#include "files/textfile.h"

namespace olmaro {

namespace {

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isLineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// A whole number written in decimal, with an optional sign; a longer one than qint64 holds is
// clamped, so that it still reads as a number that is out of range.
std::optional<qint64> wholeNumber(QStringView field) {
    qsizetype i = 0;
    bool negative = false;
    if (!field.isEmpty() && (field[0] == QLatin1Char('+') || field[0] == QLatin1Char('-'))) {
        negative = field[0] == QLatin1Char('-');
        ++i;
    }
    if (i == field.size()) return std::nullopt;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < field.size(); ++i) {
        const char16_t c = field[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c - u'0';
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? -value : value;
}

// What a message shows of a field: not the whole of a very long line.
QString excerpt(const QString& found) {
    constexpr qsizetype kShown = 60;
    if (found.size() <= kShown) return found;
    return found.left(kShown) + QChar(0x2026);
}

}  // namespace

void QuestionFieldReader::endLine() {
    if (position_ >= text_.size()) {
        // The last line had no line end: the next field would start on the line after it.
        ++line_;
        return;
    }
    const QChar c = text_[position_];
    if (c == QLatin1Char('\r')) {
        ++position_;
        if (position_ < text_.size() && text_[position_] == QLatin1Char('\n')) ++position_;
        ++line_;
    } else if (c == QLatin1Char('\n')) {
        ++position_;
        ++line_;
    }
}

QuestionFieldReader::NumberField QuestionFieldReader::ReadNumberField() {
    NumberField field;
    if (position_ >= text_.size()) return field;
    while (position_ < text_.size() && isBlank(text_[position_])) ++position_;
    const qsizetype start = position_;
    while (position_ < text_.size() && text_[position_] != QLatin1Char(',') &&
           !isLineEnd(text_[position_]))
        ++position_;
    const QStringView read = text_.sliced(start, position_ - start).trimmed();
    const bool endsText = position_ >= text_.size();
    if (position_ < text_.size() && text_[position_] == QLatin1Char(','))
        ++position_;
    else
        endLine();

    field.found = read.toString();
    if (read.isEmpty()) {
        field.kind = endsText ? NumberField::Kind::End : NumberField::Kind::Empty;
        return field;
    }
    const std::optional<qint64> value = wholeNumber(read);
    field.kind = value ? NumberField::Kind::Number : NumberField::Kind::NotNumber;
    field.value = value.value_or(0);
    return field;
}

std::optional<QString> QuestionFieldReader::ReadLineField() {
    if (position_ >= text_.size()) return std::nullopt;
    const qsizetype start = position_;
    while (position_ < text_.size() && !isLineEnd(text_[position_])) ++position_;
    QString field = text_.sliced(start, position_ - start).toString();
    endLine();
    return field;
}

namespace {

// The fields of a question file, read one after the other; the first that is not as expected
// makes the result fail with a message naming the file, the line, what was expected and what
// was found instead.
class FieldsOf {
public:
    FieldsOf(QStringView text, const QString& path, QuestionFileResult& result)
        : text_(text), path_(path), result_(result), reader_(text) {}

    // A number field within [low, high]; expected says what it is, for the message.
    template <class Expected>
    std::optional<int> number(qint64 low, qint64 high, const Expected& expected) {
        const int line = reader_.line();
        const QuestionFieldReader::NumberField field = reader_.ReadNumberField();
        switch (field.kind) {
            case QuestionFieldReader::NumberField::Kind::End:
                fail(line, expected, endOfFile());
                return std::nullopt;
            case QuestionFieldReader::NumberField::Kind::Empty:
                fail(line, expected, QStringLiteral("on n'y trouve aucun nombre"));
                return std::nullopt;
            case QuestionFieldReader::NumberField::Kind::NotNumber:
                fail(line, expected,
                     QStringLiteral("on y trouve « %1 »").arg(excerpt(field.found)));
                return std::nullopt;
            case QuestionFieldReader::NumberField::Kind::Number:
                break;
        }
        if (field.value < low || field.value > high) {
            fail(line, expected, QStringLiteral("on y trouve « %1 »").arg(excerpt(field.found)));
            return std::nullopt;
        }
        return int(field.value);
    }

    // A question or a choice is a line read whole, blank or not: a file made elsewhere may hold
    // an empty choice, which shows as its number alone. A blank line is kept in mind, for a fault
    // further on: a stray empty line is what usually puts the fields out of step.
    template <class Expected>
    std::optional<QString> line(const Expected& expected) {
        const int at = reader_.line();
        std::optional<QString> field = reader_.ReadLineField();
        if (!field)
            fail(at, expected, endOfFile());
        else if (QStringView(*field).trimmed().isEmpty())
            result_.blankLines.append(at);
        return field;
    }

    // The first and the last of the lines left that hold more than blanks; from stays 0 when
    // there are none.
    void unreadLines(int& from, int& to) {
        for (int at = reader_.line(); const std::optional<QString> rest = reader_.ReadLineField();
             at = reader_.line()) {
            if (QStringView(*rest).trimmed().isEmpty()) continue;
            if (from == 0) from = at;
            to = at;
        }
    }

private:
    // One arg() call for all four: a path holding "%1" must not take the place of what follows.
    // What was expected is described only when the file fails: a well-formed file of 20
    // questions of 10 choices would otherwise build 240 descriptions for nothing.
    template <class Expected>
    void fail(int line, const Expected& describeExpected, const QString& instead) {
        const QString expected = describeExpected();
        result_.ok = false;
        result_.line = line;
        result_.reason = QStringLiteral(
                             "Le fichier de questions %1 est incomplet ou incorrect : à la "
                             "ligne %2, on attendait %3, mais %4.")
                             .arg(path_, QString::number(line), expected, instead);
        if (!result_.blankLines.isEmpty())
            result_.reason +=
                QStringLiteral(" La ligne %1, plus haut, est vide : est-elle de trop ?")
                    .arg(result_.blankLines.last());
    }

    QString endOfFile() const {
        return text_.isEmpty() ? QStringLiteral("le fichier est vide")
                               : QStringLiteral("le fichier se termine là");
    }

    QStringView text_;
    const QString& path_;
    QuestionFileResult& result_;
    QuestionFieldReader reader_;
};

// Question q's text, choices and right answer into entry; false when a field was not as expected.
bool readEntry(FieldsOf& fields, int q, QuestionEntry& entry) {
    const std::optional<QString> question =
        fields.line([q] { return QStringLiteral("le texte de la question %1").arg(q); });
    if (!question) return false;
    entry.questionText = *question;

    const std::optional<int> choices = fields.number(1, QuestionEntry::kMaxChoices, [q] {
        return QStringLiteral("le nombre de choix de la question %1 (un nombre entier de 1 à %2)")
            .arg(q)
            .arg(QuestionEntry::kMaxChoices);
    });
    if (!choices) return false;
    entry.choiceCount = *choices;

    for (int j = 1; j <= *choices; ++j) {
        const std::optional<QString> choice = fields.line(
            [j, q] { return QStringLiteral("le choix %1 de la question %2").arg(j).arg(q); });
        if (!choice) return false;
        entry.choiceText[j] = *choice;
    }

    const int choiceCount = *choices;
    const auto right = [q, choiceCount] {
        return choiceCount == 1 ? QStringLiteral(
                                      "le numéro de la bonne réponse à la question %1 "
                                      "(1, puisqu'elle n'a qu'un choix)")
                                      .arg(q)
                                : QStringLiteral(
                                      "le numéro de la bonne réponse à la question %1 "
                                      "(un nombre entier de 1 à %2, le nombre de ses "
                                      "choix)")
                                      .arg(q)
                                      .arg(choiceCount);
    };
    const std::optional<int> correct = fields.number(1, *choices, right);
    if (!correct) return false;
    entry.correctChoice = *correct;
    return true;
}

}  // namespace

QuestionFileResult parseQuestionnaire(QStringView text, const QString& path) {
    QuestionFileResult result;
    Questionnaire& read = result.questionnaire;
    FieldsOf fields(text, path, result);
    const std::optional<int> count = fields.number(1, Questionnaire::kMaxQuestions, [] {
        return QStringLiteral("le nombre de questions (un nombre entier de 1 à %1)")
            .arg(Questionnaire::kMaxQuestions);
    });
    if (!count) return result;
    read.questionCount = *count;
    for (int q = 1; q <= *count; ++q)
        if (!readEntry(fields, q, read.entries[q])) return result;
    result.ok = true;
    // What follows is read by no one: named, so that a count that is too low is seen.
    fields.unreadLines(result.extraFrom, result.extraTo);
    return result;
}

bool holdsNoQuestionYet(QStringView text) {
    const QStringView trimmed = text.trimmed();
    return trimmed.isEmpty() || trimmed == QLatin1String("0");
}

QuestionFileResult parseQuestionFile(const QByteArray& bytes, const QString& path) {
    return parseQuestionnaire(decodeText(bytes).text, path);
}

QuestionFileResult readQuestionFile(const QString& path) {
    return questionsFromFile(readTextFile(path), path);
}

QuestionFileResult questionsFromFile(const TextFileRead& file, const QString& path) {
    if (!file.ok) {
        QuestionFileResult result;
        result.reason = QStringLiteral("Le fichier de questions %1 n'a pas pu être lu : %2.")
                            .arg(path, file.reason);
        return result;
    }
    return parseQuestionnaire(file.text, path);
}

QuestionFileResult ReadQuestionnaire(const QString& questionPath, Questionnaire& questionnaire) {
    QuestionFileResult result = readQuestionFile(questionPath);
    if (result.ok) copyQuestionSlots(result.questionnaire, questionnaire);
    return result;
}

void copyQuestionSlots(const Questionnaire& read, Questionnaire& questionnaire) {
    questionnaire.questionCount = read.questionCount;
    for (int q = 1; q <= read.questionCount; ++q) {
        const QuestionEntry& from = read.entries[q];
        QuestionEntry& to = questionnaire.entries[q];
        to.questionText = from.questionText;
        to.choiceCount = from.choiceCount;
        for (int j = 1; j <= from.choiceCount; ++j) to.choiceText[j] = from.choiceText[j];
        to.correctChoice = from.correctChoice;
    }
}

}  // namespace olmaro
