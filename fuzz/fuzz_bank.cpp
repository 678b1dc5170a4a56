// Question banks, GIFT or Aiken (chosen at build time): any bytes give questions that a question
// file can hold or questions left out with a line inside the bank and a reason; whatever the
// import writes, the question file reader (the pupils') takes whole and as the same questions;
// what was imported, exported again and imported, gives back the same question file.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include "library/questionfile.h"
#include "workshop/bank.h"
#include "workshop/questions.h"

using namespace olmaro;

#ifndef OLMARO_BANK_AIKEN
constexpr BankFormat kFormat = BankFormat::Gift;
#else
constexpr BankFormat kFormat = BankFormat::Aiken;
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const BankImport result = importBank(bytes, kFormat);
    const int lines = int(bytes.count('\n') + bytes.count('\r')) + 1;
    for (const BankProblem& problem : result.problems)
        if (problem.line < 1 || problem.line > lines || problem.reason.isEmpty()) std::abort();
#ifndef OLMARO_BANK_AIKEN
    // The import reads only what it keeps whole: read whole, the bank gives the same reasons for
    // what is not a multiple-choice question, and each other question left out is one read.
    const BankRead whole = readGift(bytes);
    if (whole.ok) {
        if (result.questions.size() + result.problems.size() !=
            whole.questions.size() + whole.problems.size())
            std::abort();
        QSet<int> read;
        for (const Question& question : whole.questions) read.insert(question.line);
        qsizetype same = 0;
        for (const BankProblem& problem : result.problems) {
            if (whole.problems.contains(problem))
                ++same;
            else if (!read.contains(problem.line))
                std::abort();
        }
        if (same != whole.problems.size()) std::abort();
    }
#endif
    if (!result.ok) {
        if (result.reason.isEmpty() || !result.questionFile.isEmpty()) std::abort();
        return 0;
    }
    if (result.questions.isEmpty() || result.questions.size() > 20) std::abort();
    for (const Question& question : result.questions) {
        if (question.choices.isEmpty() || question.choices.size() > 10) std::abort();
        if (question.right < 1 || question.right > question.choices.size()) std::abort();
        if (question.line < 1 || question.line > lines) std::abort();
    }

    // The pupils' program reads the file from disk, as it would any question file.
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("import.qst"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(result.questionFile) != result.questionFile.size())
            std::abort();
    }
    const QuestionFileResult read = readQuestionFile(path);
    if (!read.ok || questionsOf(read.questionnaire) != result.questions) std::abort();

    // The way back: what the export can carry comes back byte for byte.
    const BankExport again =
        kFormat == BankFormat::Gift ? exportGift(result.questions) : exportAiken(result.questions);
    if (!again.warnings.isEmpty()) return 0;
    const BankImport back = importBank(again.text.toUtf8(), kFormat);
    if (!back.ok || !back.problems.isEmpty() || back.questionFile != result.questionFile)
        std::abort();
#ifndef OLMARO_BANK_AIKEN
    // GIFT carries the names and the feedback back too.
    for (qsizetype i = 0; i < back.questions.size(); ++i) {
        const Question& before = result.questions[i];
        const Question& after = back.questions[i];
        QStringList feedbackBefore = before.choiceFeedback;
        while (!feedbackBefore.isEmpty() && feedbackBefore.back().isEmpty())
            feedbackBefore.removeLast();
        QStringList feedbackAfter = after.choiceFeedback;
        while (!feedbackAfter.isEmpty() && feedbackAfter.back().isEmpty())
            feedbackAfter.removeLast();
        if ((!before.name.isEmpty() && after.name != before.name) ||
            after.feedback != before.feedback || feedbackAfter != feedbackBefore)
            std::abort();
    }
#endif
    return 0;
}
