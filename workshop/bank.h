#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "files/outcome.h"
#include "state/quizstate.h"
#include "workshop/questions.h"

namespace olmaro {

// The largest bank the workshop reads: as large as the largest text.
inline constexpr qint64 kMaxBankBytes = 16 * 1024 * 1024;

enum class BankFormat { Gift, Aiken };

// A question of a bank that was not taken, or a remark about one: its line in the bank (for an
// export, the number of the question) and why, in French.
struct BankProblem {
    int line = 0;
    QString reason;

    bool operator==(const BankProblem& other) const {
        return line == other.line && reason == other.reason;
    }
};

// What a bank reader found: the multiple-choice questions it could read, each with the line it
// starts on, and every other question with its line and the reason it was left out.
// Not ok: the bank was refused whole (the reason says why).
struct Bank {
    TextEncoding encoding = TextEncoding::Windows1252;
    Questions questions;
    QList<BankProblem> problems;
};
using BankRead = Outcome<Bank>;

// The questions of a bank in the GIFT format, and of one in the Aiken format. The encoding is
// detected as for texts: UTF-8 with or without its mark, otherwise Windows-1252.
BankRead readGift(const QByteArray& bytes);
BankRead readAiken(const QByteArray& bytes);
BankRead readBank(const QByteArray& bytes, BankFormat format);

// The format of a bank: a name ending in ".gift" is GIFT, one ending in ".aiken" is Aiken;
// otherwise a line "ANSWER: X" makes it Aiken, and anything else is taken for GIFT.
BankFormat guessBankFormat(const QString& path, const QByteArray& bytes);

// What importing a bank into a question file gave: the questions that a question file can hold,
// and, sorted by line, every question left out.
// Not ok: nothing could be imported, or the bank was refused (the reason says why).
struct BankImported {
    TextEncoding encoding = TextEncoding::Windows1252;
    Questions questions;
    QList<BankProblem> problems;
    QByteArray questionFile;  // the question file's bytes when ok
};
using BankImport = Outcome<BankImported>;
// Reads the bank, then keeps what a question file holds: at most 20 questions of 1 to 10 choices,
// texts that are not empty and that Windows-1252 can write once look-alikes are replaced.
BankImport importBank(const QByteArray& bytes, BankFormat format);

// A bank written from questions, and the questions it could not carry exactly (their number
// and why); those are written all the same, as near as the format allows.
struct BankExport {
    QString text;
    QList<BankProblem> warnings;
};
BankExport exportGift(const Questions& questions);
BankExport exportAiken(const Questions& questions);

namespace bank {
// Where a reader puts what it reads, one question at a time in the order of the bank.
class BankSink {
public:
    virtual ~BankSink() = default;
    // A multiple-choice question read whole. Returns whether the next ones are still wanted
    // whole; once they are not, each is only told apart from what is not a multiple-choice
    // question and handed to skip.
    virtual bool take(Question&& question) = 0;
    // A multiple-choice question that starts on line and was not read whole.
    virtual void skip(int line) = 0;
    // A question that is not a multiple-choice question, and why.
    virtual void leaveOut(int line, const QString& reason) = 0;
};
// Reads a GIFT bank into sink; the result holds whether it was read, why not, and its encoding.
BankRead readGift(const QByteArray& bytes, BankSink& sink);

// Shared by the readers.
BankRead refuseIfTooLarge(const QByteArray& bytes);
// ' ' and '\t' only: a no-break space at either end is part of the text.
QStringView trimBlanks(QStringView text);
inline bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Shared by the writers: the warnings, for question number, of what a bank cannot carry of a
// question's text (there is none, or blanks at an end that a reader trims), and likewise of its
// choice n (from 1).
void warnOfLostText(const QString& text, int number, QList<BankProblem>& warnings);
void warnOfLostChoice(const QString& choice, int n, int number, QList<BankProblem>& warnings);
}  // namespace bank

}  // namespace olmaro
