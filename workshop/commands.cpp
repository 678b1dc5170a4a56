#include "workshop/commands.h"

#include <QFile>
#include <QFileInfo>

#include "files/replace.h"
#include "files/textfile.h"
#include "library/extras.h"
#include "workshop/bank.h"
#include "workshop/check.h"
#include "workshop/questions.h"

namespace olmaro {

namespace {

void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void fail(std::FILE* err, const QString& message) {
    print(err, QStringLiteral("olmaro : ") + message + QLatin1Char('\n'));
}

QString plural(int count, const QString& one, const QString& many) {
    return QString::number(count) + QLatin1Char(' ') + (count > 1 ? many : one);
}

struct BankBytes {
    bool ok = false;
    QByteArray bytes;
    QString reason;
};

BankBytes readBankFile(const QString& path) {
    BankBytes result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.reason = QStringLiteral("il n'existe pas");
        return result;
    }
    if (!info.isFile()) {
        result.reason = QStringLiteral("ce n'est pas un fichier ordinaire");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.reason = file.errorString();
        return result;
    }
    // One byte past the limit tells a bank that is too large, however its size was given.
    result.bytes = file.read(kMaxBankBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.reason = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace

int runCheck(const QStringList& paths, const QString& library, std::FILE* out, std::FILE* err) {
    const QStringList what = paths.isEmpty() ? QStringList{library} : paths;
    const LibraryCheck check = checkLibraries(what);
    if (!check.ran) {
        fail(err, QStringLiteral("la vérification n'a pas pu se faire : %1.").arg(check.error));
        return 2;
    }
    for (const LibraryProblem& problem : check.problems) print(out, problem.text() + '\n');
    const QString looked = plural(check.texts, QStringLiteral("texte"), QStringLiteral("textes")) +
                           QStringLiteral(" et ") +
                           plural(check.questionFiles, QStringLiteral("fichier de questions"),
                                  QStringLiteral("fichiers de questions"));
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
    if (QFileInfo::exists(output) && !force) {
        fail(err, QStringLiteral("le fichier de questions %1 existe déjà ; ajoutez « --force » "
                                 "pour le remplacer.")
                      .arg(output));
        return 2;
    }
    const BankFormat kind = format == QLatin1String("aiken")  ? BankFormat::Aiken
                            : format == QLatin1String("gift") ? BankFormat::Gift
                                                              : guessBankFormat(bank, read.bytes);
    // The side file of a question file that is replaced keeps the exercise's own settings; one
    // this program cannot read is never written over.
    const QString extrasPath = extrasPathFor(output);
    const ExtrasRead oldExtras = readExtras(extrasPath);
    if (oldExtras.kind == ExtrasRead::Kind::Damaged || oldExtras.kind == ExtrasRead::Kind::Newer) {
        fail(err, QStringLiteral("le complément d'exercice %1 ne peut pas être remplacé : %2 ; "
                                 "rien n'est importé.")
                      .arg(extrasPath, oldExtras.problem));
        return 2;
    }
    const BankImport result = importBank(read.bytes, kind);
    for (const BankProblem& problem : result.problems)
        print(out, QStringLiteral("%1:%2: %3\n").arg(bank).arg(problem.line).arg(problem.reason));
    if (!result.ok) {
        fail(err, QStringLiteral("%1 : %2.").arg(bank, result.error));
        return read.bytes.size() > kMaxBankBytes ? 2 : 1;
    }
    const ExerciseExtras extras = extrasOf(result.questions, oldExtras.extras);
    const FileWrite written = replaceFile(output, result.questionFile);
    if (!written.ok) {
        fail(err, QStringLiteral("le fichier de questions %1 n'a pas pu être écrit : %2.")
                      .arg(output, written.reason));
        return 2;
    }
    // Written right after the question file, so that the two describe the same questions.
    if (!extras.isEmpty()) {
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
        fail(err, QStringLiteral("le complément d'exercice %1, qui décrit les questions "
                                 "remplacées, n'a pas pu être supprimé.")
                      .arg(extrasPath));
        return 2;
    }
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
    QuestionsRead read = questionsFromText(file.text, questionFile);
    if (!read.ok) {
        fail(err, read.message);
        return 2;
    }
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
    const BankExport bank =
        format == QLatin1String("aiken") ? exportAiken(read.questions) : exportGift(read.questions);
    for (const BankProblem& warning : bank.warnings)
        fail(err, QStringLiteral("question %1 : %2.").arg(warning.line).arg(warning.reason));
    if (output.isEmpty()) {
        print(out, bank.text);
    } else {
        const FileWrite written = replaceFile(output, bank.text.toUtf8());
        if (!written.ok) {
            fail(err, QStringLiteral("la banque de questions %1 n'a pas pu être écrite : %2.")
                          .arg(output, written.reason));
            return 2;
        }
    }
    return bank.warnings.isEmpty() && !extrasLost ? 0 : 1;
}

}  // namespace olmaro
