/*
 * Turns the bytes of a question bank, in Aiken or GIFT format, into questions, and on import into
 * the bytes of a question file. The format can be guessed from the path and the content, and plain
 * reading hands the bytes to the reader for that format. An import also passes each question
 * through a filter that keeps those a question file can hold and give back unchanged, up to its
 * limit. GIFT questions reach the filter while the bank is being read, Aiken ones after the whole
 * bank is read. What is left out is reported with its line in the bank, in line order.
 */
#include "workshop/bank.h"

#include <algorithm>
#include <optional>

#include "files/textfile.h"
#include "library/lookalike.h"
#include "library/questionfile.h"

namespace olmaro {

namespace bank {

// The result is a view into the caller's characters, so it must not outlive them. Text made only
// of blanks gives an empty view, because start stops at end.
QStringView trimBlanks(QStringView text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start])) ++start;
    while (end > start && isBlank(text[end - 1])) --end;
    return text.sliced(start, end - start);
}

// A bank of exactly the limit passes. On success the result comes back with ok set and is the one
// a reader goes on to fill.
BankRead refuseIfTooLarge(const QByteArray& bytes) {
    BankRead read;
    if (bytes.size() > kMaxBankBytes) {
        // The size is rounded up to whole units: three times 1024 * 1024 bytes plus one is shown
        // as 4, not 3.
        read.reason = QStringLiteral(
                          "la banque de questions est trop grande (%1 Mo, alors que le programme "
                          "n'en lit que de %2 Mo au plus)")
                          .arg((bytes.size() + 1024 * 1024 - 1) / (1024 * 1024))
                          .arg(kMaxBankBytes / (1024 * 1024));
        return read;
    }
    read.ok = true;
    return read;
}

namespace {

// The test for empty text must come first, since front() and back() may not be called on an empty
// string.
bool blankAtAnEnd(const QString& text) {
    return !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
}

}  // namespace

// Empty text gets the first warning only, as blankAtAnEnd is false for it. number is the caller's
// number for the question.
void warnOfLostText(const QString& text, int number, QList<BankProblem>& warnings) {
    if (text.isEmpty()) warnings.append({number, QStringLiteral("la question n'a pas de texte")});
    if (blankAtAnEnd(text))
        warnings.append(
            {number, QStringLiteral("les espaces au début ou à la fin de la question se perdent")});
}

void warnOfLostChoice(const QString& choice, int n, int number, QList<BankProblem>& warnings) {
    if (choice.isEmpty()) warnings.append({number, QStringLiteral("le choix %1 est vide").arg(n)});
    if (blankAtAnEnd(choice))
        warnings.append(
            {number,
             QStringLiteral("les espaces au début ou à la fin du choix %1 se perdent").arg(n)});
}

}  // namespace bank

BankRead readBank(const QByteArray& bytes, BankFormat format) {
    return format == BankFormat::Aiken ? readAiken(bytes) : readGift(bytes);
}

// A known extension decides alone and the bytes are not looked at. Otherwise one line that looks
// like an Aiken answer settles it, and GIFT is the fallback.
BankFormat guessBankFormat(const QString& path, const QByteArray& bytes) {
    if (path.endsWith(QLatin1String(".gift"), Qt::CaseInsensitive)) return BankFormat::Gift;
    if (path.endsWith(QLatin1String(".aiken"), Qt::CaseInsensitive)) return BankFormat::Aiken;
    // "ANSWER:" at the start of a line, then blanks and one letter.
    const QByteArray needle = QByteArrayLiteral("ANSWER:");
    for (qsizetype at = bytes.indexOf(needle); at >= 0; at = bytes.indexOf(needle, at + 1)) {
        // A match in the middle of a line does not count, and the search goes on after it.
        if (at > 0 && bytes[at - 1] != '\n' && bytes[at - 1] != '\r') continue;
        qsizetype i = at + needle.size();
        while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
        // "ANSWER:  B" is enough for Aiken. With "ANSWER: 4" the loop looks for a later match.
        if (i < bytes.size() && bytes[i] >= 'A' && bytes[i] <= 'Z') return BankFormat::Aiken;
    }
    return BankFormat::Gift;
}

namespace {

QString unwritableReason(const QString& where, char32_t character) {
    return QStringLiteral(
               "%1 contient le caractère %2, qu'un fichier de questions ne peut pas "
               "contenir ; elle n'est pas importée")
        .arg(where, describeCharacter(character));
}

// The first character that a question file cannot hold: one Windows-1252 cannot write, or a NUL,
// for which the reader takes the file for something else than a text.
std::optional<char32_t> firstRefused(const QString& text) {
    // NUL needs its own test: the check below takes a result of zero to mean that nothing was
    // found, so it could not report this character.
    if (text.contains(QChar(0))) return U'\0';
    if (const char32_t bad = firstUnwritable(text)) return bad;
    return std::nullopt;
}

// Whether the question, written alone as a question file, is read back by the question file
// reader whole and the same: whatever the import writes, pupils can then use.
bool readsBack(const Question& question) {
    const QuestionFileBytes file = questionFileBytes({question});
    if (!file.ok || file.bytes.contains('\0')) return false;
    const QuestionFileResult read = parseQuestionFile(file.bytes, QString());
    if (!read.ok) return false;
    const Questions back = questionsOf(read.questionnaire);
    return back.size() == 1 && back.front() == question;
}

// Keeps what a question file holds, question by question in the order of the bank.
class Importer : public bank::BankSink {
public:
    // Keeps a reference to the result and adds to it directly, so the result must outlive the
    // importer.
    explicit Importer(BankImport& result)
        : result_(result),
          overLimit_(QStringLiteral("un fichier de questions contient au plus %1 "
                                    "questions ; celle-ci n'est pas importée")
                         .arg(Questionnaire::kMaxQuestions)) {}

    // Returns false once the limit is reached, even when this question was the last one accepted,
    // so that the reader knows no more can be kept.
    bool take(Question&& found) override {
        accept(std::move(found));
        return result_.questions.size() < Questionnaire::kMaxQuestions;
    }
    // Every question left out for the limit shares the one reason.
    void skip(int line) override { result_.problems.append({line, overLimit_}); }
    void leaveOut(int line, const QString& reason) override {
        result_.problems.append({line, reason});
    }

private:
    // Each check that fails records one reason and stops, so a question gets at most one problem
    // here.
    void accept(Question&& question) {
        const int line = question.line;
        auto leaveOut = [&](const QString& reason) { result_.problems.append({line, reason}); };
        // Repeated here because a caller may ignore what take returns, as the Aiken import does.
        if (result_.questions.size() >= Questionnaire::kMaxQuestions) {
            skip(line);
            return;
        }
        if (question.choices.size() > QuestionEntry::kMaxChoices) {
            leaveOut(QStringLiteral("la question a %1 choix, alors qu'un fichier de questions en "
                                    "contient au plus %2 ; elle n'est pas importée")
                         .arg(question.choices.size())
                         .arg(QuestionEntry::kMaxChoices));
            return;
        }
        // Done before the checks on characters, so a character that has a writable look-alike is
        // replaced instead of costing the question.
        question.text = replaceLookAlikes(question.text);
        for (QString& choice : question.choices) choice = replaceLookAlikes(choice);
        // The question file reader takes a line of nothing but spaces of any kind for a blank.
        if (QStringView(question.text).trimmed().isEmpty()) {
            leaveOut(QStringLiteral("la question n'a pas de texte ; elle n'est pas importée"));
            return;
        }
        // One empty choice leaves out the whole question: removing just that choice would shift
        // the number of the right one.
        for (const QString& choice : question.choices) {
            if (QStringView(choice).trimmed().isEmpty()) {
                leaveOut(QStringLiteral("un des choix est vide ; la question n'est pas importée"));
                return;
            }
        }
        if (const std::optional<char32_t> bad = firstRefused(question.text)) {
            leaveOut(unwritableReason(QStringLiteral("la question"), *bad));
            return;
        }
        for (qsizetype j = 0; j < question.choices.size(); ++j) {
            if (const std::optional<char32_t> bad = firstRefused(question.choices[j])) {
                leaveOut(unwritableReason(QStringLiteral("le choix %1 de la question").arg(j + 1),
                                          *bad));
                return;
            }
        }
        // Comes last, as a catch-all for whatever the checks above do not name, so that they can
        // give their more precise reasons first.
        if (!readsBack(question)) {
            leaveOut(
                QStringLiteral("écrite dans un fichier de questions, elle ne s'y relirait pas "
                               "telle quelle ; elle n'est pas importée"));
            return;
        }
        result_.questions.append(std::move(question));
    }

    BankImport& result_;
    const QString overLimit_;
};

}  // namespace

BankImport importBank(const QByteArray& bytes, BankFormat format) {
    BankImport result;
    Importer importer(result);
    if (format == BankFormat::Gift) {
        // Read as it is imported: once the file is full, the questions after are only told apart.
        const BankRead read = bank::readGift(bytes, importer);
        // Set before the test for failure, so the encoding is reported even when the bank is
        // refused.
        result.encoding = read.encoding;
        if (!read.ok) {
            result.reason = read.reason;
            return result;
        }
    } else {
        BankRead read = readAiken(bytes);
        result.encoding = read.encoding;
        if (!read.ok) {
            result.reason = read.reason;
            return result;
        }
        // Must come before the loop: the importer appends to the same list, and assigning it
        // afterwards would wipe out its problems.
        result.problems = std::move(read.problems);
        for (Question& found : read.questions) importer.take(std::move(found));
    }
    const auto byLine = [](const BankProblem& a, const BankProblem& b) { return a.line < b.line; };
    if (!std::is_sorted(result.problems.begin(), result.problems.end(), byLine))
        std::stable_sort(result.problems.begin(), result.problems.end(), byLine);

    // ok is still false here, and the problems stay in the result to explain why nothing was kept.
    if (result.questions.isEmpty()) {
        result.reason = QStringLiteral("aucune question à choix multiple n'a pu être importée");
        return result;
    }
    // Each question was written alone before. This writes them all together, which can still fail,
    // and then the reason is passed on.
    const QuestionFileBytes file = questionFileBytes(result.questions);
    if (!file.ok) {
        result.reason = file.reason;
        return result;
    }
    result.ok = true;
    result.questionFile = file.bytes;
    return result;
}

}  // namespace olmaro
