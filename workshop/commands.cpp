/*
 * Runs the check, import and export commands on two given streams and turns each outcome into an
 * exit status. Results that another program may read go to out (problem lines, an exported bank),
 * while errors, warnings and the summary of a check go to err through fail. Each command tests
 * what could stop it before it writes a file, and returns at the first step that fails. LineWriter
 * gathers long reports and writes its last lines when destroyed, so it lives in a block that
 * closes before anything else is printed.
 */
#include "workshop/commands.h"

#include <charconv>
#include <string>

#include <QFile>
#include <QFileInfo>

#include "files/outcome.h"
#include "files/replace.h"
#include "files/textfile.h"
#include "library/extras.h"
#include "workshop/bank.h"
#include "workshop/check.h"
#include "workshop/questions.h"

namespace olmaro {

namespace {

// Flushed at once, so that text sent to out and to err in turn appears in that order on a
// terminal.
void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Lines for a stream, written in blocks: a report of 20,000 lines is not 20,000 writes.
class LineWriter {
public:
    // A flush comes as soon as the buffer reaches kBlock, so it exceeds that by less than one
    // line; room for two blocks means no new allocation unless a single line is longer than 64
    // KiB. The stream is borrowed and is not closed here.
    explicit LineWriter(std::FILE* stream) : stream_(stream) { buffer_.reserve(2 * kBlock); }
    ~LineWriter() { flush(); }
    // "PLACE:LINE: reason" and a line end; place is given in UTF-8.
    void line(const QByteArray& place, int number, const QString& reason) {
        // Reports often repeat one reason on many lines in a row: its UTF-8 form is kept and made
        // again only when the reason changes. At the start both are empty, so they agree.
        if (reason != reason_) {
            reason_ = reason;
            reasonBytes_ = reason.toUtf8();
        }
        // The longest int, "-2147483648", takes 11 characters, so 16 are enough and the error from
        // to_chars needs no test.
        char digits[16];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
        buffer_.append(place.constData(), place.size());
        buffer_.push_back(':');
        buffer_.append(digits, size_t(end - digits));
        buffer_.append(": ", 2);
        buffer_.append(reasonBytes_.constData(), size_t(reasonBytes_.size()));
        buffer_.push_back('\n');
        if (buffer_.size() >= kBlock) flush();
    }
    void flush() {
        if (buffer_.empty()) return;
        std::fwrite(buffer_.data(), 1, buffer_.size(), stream_);
        std::fflush(stream_);
        buffer_.clear();
    }

private:
    static constexpr std::size_t kBlock = 64 * 1024;
    std::FILE* stream_;
    std::string buffer_;
    QString reason_;
    QByteArray reasonBytes_;
};

void fail(std::FILE* err, const QString& message) {
    print(err, QStringLiteral("olmaro : ") + message + QLatin1Char('\n'));
}

// French uses the singular for zero as well: 0 and 1 take one ("0 texte"), 2 and above take many
// ("2 textes").
QString plural(int count, const QString& one, const QString& many) {
    return QString::number(count) + QLatin1Char(' ') + (count > 1 ? many : one);
}

struct Bytes {
    QByteArray bytes;
};
using BankBytes = Outcome<Bytes>;

BankBytes readBankFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return BankBytes::failure(QStringLiteral("il n'existe pas"));
    // Folders, pipes and devices are turned away here, before open and read could give a vaguer
    // error or wait for data.
    if (!info.isFile())
        return BankBytes::failure(QStringLiteral("ce n'est pas un fichier ordinaire"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return BankBytes::failure(file.errorString());
    // One byte past the limit tells a bank that is too large, however its size was given.
    QByteArray bytes = file.read(kMaxBankBytes + 1);
    // read returns what it got even when it failed part way, so the error state is tested, or half
    // a bank would pass for a whole one.
    if (file.error() != QFileDevice::NoError) return BankBytes::failure(file.errorString());
    return BankBytes::success({std::move(bytes)});
}

}  // namespace

int runCheck(const QStringList& paths, const QString& library, std::FILE* out, std::FILE* err) {
    // The library stands in only when no path is given; it is not added to given paths.
    const QStringList what = paths.isEmpty() ? QStringList{library} : paths;
    const LibraryCheck check = checkLibraries(what);
    if (!check.ok) {
        fail(err, QStringLiteral("la vérification n'a pas pu se faire : %1.").arg(check.reason));
        return 2;
    }
    {
        // The inner block ends the writer's life here, which flushes the problem lines to out
        // before the summary goes to err.
        LineWriter lines(out);
        for (const LibraryProblem& problem : check.problems)
            lines.line(problem.file.toUtf8(), problem.line, problem.message);
    }
    const QString looked = plural(check.texts, QStringLiteral("texte"), QStringLiteral("textes")) +
                           QStringLiteral(" et ") +
                           plural(check.questionFiles, QStringLiteral("fichier de questions"),
                                  QStringLiteral("fichiers de questions"));
    // The good news goes through fail too, with its "olmaro : " prefix: out then stays empty when
    // there is no problem, and a script can rely on that.
    if (check.problems.isEmpty()) {
        fail(err, QStringLiteral("tout va bien (%1 vérifiés).").arg(looked));
        return 0;
    }
    fail(err, QStringLiteral("%1 pour %2.")
                  .arg(plural(int(check.problems.size()), QStringLiteral("problème trouvé"),
                              QStringLiteral("problèmes trouvés")),
                       looked));
    return 1;
}

int runImport(const QString& bank, const QString& output, const QString& format, bool force,
              std::FILE* out, std::FILE* err) {
    const BankBytes read = readBankFile(bank);
    if (!read.ok) {
        fail(err, QStringLiteral("la banque de questions %1 n'a pas pu être lue : %2.")
                      .arg(bank, read.reason));
        return 2;
    }
    // Asked before the bank is parsed, so that a forgotten --force costs nothing and leaves the
    // output as it was.
    if (QFileInfo::exists(output) && !force) {
        fail(err, QStringLiteral("le fichier de questions %1 existe déjà ; ajoutez « --force » "
                                 "pour le remplacer.")
                      .arg(output));
        return 2;
    }
    // A format other than "aiken" or "gift", the empty one included, leaves the choice to
    // guessBankFormat, which looks at the name and the bytes.
    const BankFormat kind = format == QLatin1String("aiken")  ? BankFormat::Aiken
                            : format == QLatin1String("gift") ? BankFormat::Gift
                                                              : guessBankFormat(bank, read.bytes);
    // The side file of a question file that is replaced keeps the exercise's own settings; one
    // this program cannot read is never written over.
    const QString extrasPath = extrasPathFor(output);
    // Read before the question file is replaced: a side file that cannot be kept must stop the
    // import while both files still match.
    const ExtrasRead oldExtras = readExtras(extrasPath);
    if (oldExtras.kind == ExtrasRead::Kind::Damaged || oldExtras.kind == ExtrasRead::Kind::Newer) {
        fail(err, QStringLiteral("le complément d'exercice %1 ne peut pas être remplacé : %2 ; "
                                 "rien n'est importé.")
                      .arg(extrasPath, oldExtras.problem));
        return 2;
    }
    // From here to the first replaceFile the work is all in memory, so a refused bank leaves the
    // disk untouched.
    const BankImport result = importBank(read.bytes, kind);
    {
        // The questions left out are listed before the result is tested: when nothing could be
        // imported, these lines are what explains it.
        LineWriter lines(out);
        const QByteArray place = bank.toUtf8();
        for (const BankProblem& problem : result.problems)
            lines.line(place, problem.line, problem.reason);
    }
    if (!result.ok) {
        fail(err, QStringLiteral("%1 : %2.").arg(bank, result.reason));
        // A bank over the limit counts as a command that could not run (2), one without a usable
        // question as something found (1). readBankFile stops at 16,777,217 bytes, one more than
        // the limit, which is enough for this test to be true.
        return read.bytes.size() > kMaxBankBytes ? 2 : 1;
    }
    // Built from the imported questions together with the old extras, so the exercise's own
    // settings carry over to the new side file.
    const ExerciseExtras extras = extrasOf(result.questions, oldExtras.extras);
    const FileWrite written = replaceFile(output, result.questionFile);
    if (!written.ok) {
        fail(err, QStringLiteral("le fichier de questions %1 n'a pas pu être écrit : %2.")
                      .arg(output, written.reason));
        return 2;
    }
    // Written right after the question file, so that the two describe the same questions.
    if (!extras.isEmpty()) {
        // A failure here comes after the question file was replaced: the message says that the
        // questions are imported, and the status is 2 all the same.
        const FileWrite side = replaceFile(extrasPath, serializeExtras(extras));
        if (!side.ok) {
            fail(err, QStringLiteral("le complément d'exercice %1 n'a pas pu être écrit : %2 ; "
                                     "les questions sont importées sans leurs retours ni leurs "
                                     "noms.")
                          .arg(extrasPath, side.reason));
            return 2;
        }
        print(out, QStringLiteral("Noms et retours des questions dans %1.\n").arg(extrasPath));
    } else if (oldExtras.kind == ExtrasRead::Kind::Read && !QFile::remove(extrasPath)) {
        // Reached when the new questions need no side file and the old one could not be removed.
        // Left in place, it would go on describing questions that are gone.
        fail(err, QStringLiteral("le complément d'exercice %1, qui décrit les questions "
                                 "remplacées, n'a pas pu être supprimé.")
                      .arg(extrasPath));
        return 2;
    }
    // The five values are put in by one call to arg, which does not search the inserted texts
    // again: a "%4" in the name of the output file stays as it is.
    print(out,
          QStringLiteral("%1 dans %2 (banque %3 en %4, %5).\n")
              .arg(plural(int(result.questions.size()), QStringLiteral("question importée"),
                          QStringLiteral("questions importées")),
                   output,
                   kind == BankFormat::Aiken ? QStringLiteral("Aiken") : QStringLiteral("GIFT"),
                   encodingName(result.encoding),
                   plural(int(result.problems.size()), QStringLiteral("question laissée"),
                          QStringLiteral("questions laissées")) +
                       QStringLiteral(" de côté")));
    // Any entry in problems gives 1, even though the import succeeded, so a script notices that
    // something was left out.
    return result.problems.isEmpty() ? 0 : 1;
}

int runExport(const QString& questionFile, const QString& format, const QString& output,
              std::FILE* out, std::FILE* err) {
    const TextFileRead file = readTextFile(questionFile);
    if (!file.ok) {
        fail(err, QStringLiteral("le fichier de questions %1 n'a pas pu être lu : %2.")
                      .arg(questionFile, file.reason));
        return 2;
    }
    // Not const: takeExtras fills names and feedback into these questions below.
    QuestionsRead read = questionsFromText(file.text, questionFile);
    if (!read.ok) {
        fail(err, read.reason);
        return 2;
    }
    // A side file that is absent changes nothing. One that is damaged or newer does not stop the
    // export either: the questions go out without it, and extrasLost makes the status 1 at the
    // end.
    const QString extrasPath = extrasPathFor(questionFile);
    const ExtrasRead extras = readExtras(extrasPath);
    bool extrasLost = false;
    if (extras.kind == ExtrasRead::Kind::Read) {
        takeExtras(read.questions, extras.extras);
    } else if (extras.kind != ExtrasRead::Kind::Absent) {
        fail(err, QStringLiteral("le complément d'exercice %1 n'est pas lu : %2 ; les questions "
                                 "sont écrites sans leurs noms ni leurs retours.")
                      .arg(extrasPath, extras.problem));
        extrasLost = true;
    }
    // Anything but "aiken" is written as GIFT; an unknown format is not refused here.
    const BankExport bank =
        format == QLatin1String("aiken") ? exportAiken(read.questions) : exportGift(read.questions);
    // For an export, line holds the number of the question, counted from 1. The warnings go to err
    // because out may be receiving the bank itself.
    for (const BankProblem& warning : bank.warnings)
        fail(err, QStringLiteral("question %1 : %2.").arg(warning.line).arg(warning.reason));
    if (output.isEmpty()) {
        print(out, bank.text);
    } else {
        // The text is complete before the file is touched; a failure gives 2, whatever warnings
        // came before.
        const FileWrite written = replaceFile(output, bank.text.toUtf8());
        if (!written.ok) {
            fail(err, QStringLiteral("la banque de questions %1 n'a pas pu être écrite : %2.")
                          .arg(output, written.reason));
            return 2;
        }
    }
    // The bank was written in any case; 1 tells that it does not carry all that the question file
    // and its side file held.
    return bank.warnings.isEmpty() && !extrasLost ? 0 : 1;
}

}  // namespace olmaro
