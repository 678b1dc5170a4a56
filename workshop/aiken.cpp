// Banks in the Aiken format: a question on one line (or several), its choices "A. ..." or
// "A) ...", then "ANSWER: X" with the letter of the right one.
#include <algorithm>

#include "files/textfile.h"
#include "workshop/bank.h"

namespace olmaro {

using bank::isBlank;
using bank::trimBlanks;

namespace {

// "A. text" or "A) text": the letter and the text after it; nothing for another line.
std::optional<std::pair<QChar, QStringView>> choiceLine(QStringView line) {
    // Two characters are the least a choice can have, and the checks below read line[0] and
    // line[1] without looking at the size again.
    if (line.size() < 2) return std::nullopt;
    const QChar letter = line[0];
    // Capitals only: "a. text" is read as question text.
    if (letter < QLatin1Char('A') || letter > QLatin1Char('Z')) return std::nullopt;
    if (line[1] != QLatin1Char('.') && line[1] != QLatin1Char(')')) return std::nullopt;
    // A blank must follow the mark, so "A.5" is no choice. "A." alone is one, with empty text.
    if (line.size() > 2 && !isBlank(line[2])) return std::nullopt;
    return std::make_pair(letter, trimBlanks(line.sliced(2)));
}

// "ANSWER: X": what follows the colon.
std::optional<QStringView> answerLine(QStringView line) {
    if (!line.startsWith(QLatin1String("ANSWER"), Qt::CaseInsensitive)) return std::nullopt;
    // Skips the six letters of "ANSWER". Blanks may stand before the colon, so "Answer : B" gives
    // "B", while "ANSWERS: B" is not an answer line.
    const QStringView rest = trimBlanks(line.sliced(6));
    if (!rest.startsWith(QLatin1Char(':'))) return std::nullopt;
    return trimBlanks(rest.sliced(1));
}

// The question being read. A line of 0 means there is none, which works because lines are counted
// from 1. letters and choices grow together, so an index in one fits the other.
struct Pending {
    int line = 0;
    QString text;
    QList<QChar> letters;
    QStringList choices;
};

}  // namespace

// Goes through the text line by line, gathering a question in pending until its answer line
// completes it. A faulty question is reported and left out and reading goes on, so ok can be true
// with problems listed.
BankRead readAiken(const QByteArray& bytes) {
    BankRead result = bank::refuseIfTooLarge(bytes);
    if (!result.ok) return result;
    const DecodedText decoded = decodeText(bytes);
    result.encoding = decoded.encoding;
    const QStringView text = decoded.text;

    Pending pending;
    // The problem is recorded before the reset, which would otherwise lose the line where the
    // question began.
    auto drop = [&](const QString& reason) {
        result.problems.append({pending.line, reason});
        pending = Pending();
    };

    int lineNumber = 0;
    for (qsizetype pos = 0; pos < text.size();) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != QLatin1Char('\n') &&
               text[end] != QLatin1Char('\r'))
            ++end;
        const QStringView line = trimBlanks(text.sliced(pos, end - pos));
        ++lineNumber;
        // CR LF counts as one line end, as does a CR or LF alone, so line numbers match what an
        // editor shows.
        if (end < text.size() && text[end] == QLatin1Char('\r') && end + 1 < text.size() &&
            text[end + 1] == QLatin1Char('\n'))
            ++end;
        pos = end + 1;
        // Blank lines are counted but end nothing: a question may have them between its text, its
        // choices and its answer.
        if (line.isEmpty()) continue;

        if (const std::optional<QStringView> answer = answerLine(line)) {
            if (pending.line == 0) {
                result.problems.append(
                    {lineNumber, QStringLiteral("une ligne « ANSWER: » sans question avant elle")});
                continue;
            }
            if (pending.choices.isEmpty()) {
                drop(QStringLiteral("la question n'a pas de choix « A. »"));
                continue;
            }
            // One capital letter exactly: "A, C" and "b" are both refused, and the message quotes
            // what was found.
            if (answer->size() != 1 || (*answer)[0] < QLatin1Char('A') ||
                (*answer)[0] > QLatin1Char('Z')) {
                drop(QStringLiteral("sa ligne « ANSWER: » doit donner la lettre d'une seule "
                                    "bonne réponse, mais on y trouve « %1 »")
                         .arg(answer->toString()));
                continue;
            }
            const QChar letter = (*answer)[0];
            // A repeated letter matters only when the answer names it, for then the right choice
            // cannot be told.
            if (pending.letters.count(letter) > 1) {
                drop(QStringLiteral("plusieurs choix portent la lettre %1").arg(letter));
                continue;
            }
            const qsizetype index = pending.letters.indexOf(letter);
            if (index < 0) {
                drop(
                    QStringLiteral("la réponse %1 ne correspond à aucun de ses choix").arg(letter));
                continue;
            }
            Question question;
            question.line = pending.line;
            question.text = pending.text;
            question.choices = pending.choices;
            // The right choice is its position, not its letter: with choices A, C and D, "ANSWER:
            // C" has index 1 and gives 2.
            question.right = int(index + 1);
            result.questions.append(question);
            pending = Pending();
            continue;
        }

        if (const auto choice = choiceLine(line)) {
            if (pending.line == 0) {
                result.problems.append(
                    {lineNumber, QStringLiteral("un choix « %1. » sans question avant lui")
                                     .arg(choice->first)});
                continue;
            }
            pending.letters.append(choice->first);
            pending.choices.append(choice->second.toString());
            continue;
        }

        // Question text: a new question, or the next line of the one being read.
        if (!pending.choices.isEmpty())
            drop(QStringLiteral("la question n'a pas de ligne « ANSWER: » après ses choix"));
        if (pending.line == 0) {
            pending.line = lineNumber;
            pending.text = line.toString();
        } else {
            pending.text += QLatin1Char(' ') + line.toString();
        }
    }
    // The last question has no later line to close it, so one still pending at the end is reported
    // here.
    if (pending.line != 0)
        drop(QStringLiteral("la question n'a pas de ligne « ANSWER: » après ses choix"));
    return result;
}

// Writes all the questions, including those with warnings: a warning tells what the format loses
// or would read otherwise, and does not hold the question back.
BankExport exportAiken(const Questions& questions) {
    BankExport result;
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const Question& question = questions[i];
        const int number = int(i + 1);
        auto warn = [&](const QString& reason) { result.warnings.append({number, reason}); };
        bank::warnOfLostText(question.text, number, result.warnings);
        // Uses the reader's own tests, so a text such as "A. Dumas est né où ?" is flagged because
        // readAiken would take it for a choice.
        if (choiceLine(question.text) || answerLine(question.text))
            warn(
                QStringLiteral("le texte de la question se lirait comme un choix ou une ligne "
                               "« ANSWER: »"));
        for (qsizetype j = 0; j < question.choices.size(); ++j)
            bank::warnOfLostChoice(question.choices[j], int(j + 1), number, result.warnings);
        if (question.choices.size() > 26)
            warn(QStringLiteral("plus de 26 choix ne peuvent pas porter de lettre"));
        const bool hasFeedback =
            !question.feedback.isEmpty() ||
            std::any_of(question.choiceFeedback.begin(), question.choiceFeedback.end(),
                        [](const QString& text) { return !text.isEmpty(); });
        if (hasFeedback) warn(QStringLiteral("ses retours ne s'écrivent pas en Aiken"));

        result.text += question.text + QLatin1Char('\n');
        // Stops at 26 choices, where the letter reaches Z.
        for (qsizetype j = 0; j < question.choices.size() && j < 26; ++j)
            result.text += QChar(char16_t(u'A' + j)) + QLatin1String(". ") + question.choices[j] +
                           QLatin1Char('\n');
        const int right = question.right >= 1 && question.right <= 26 ? question.right : 1;
        // right counts from 1, so 3 gives the letter C. The empty line after it separates the
        // questions.
        result.text += QStringLiteral("ANSWER: %1\n\n").arg(QChar(u'A' + right - 1));
    }
    return result;
}

}  // namespace olmaro
