// Typed answers: any text must give a finite value or none, the same whatever blanks it holds, and
// judgements that hang together: among ten questions of ten choices whose right choices are 1 to
// 10, an answer is right for one at most, and either names a choice in all ten or in none.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "quiz/answer.h"
#include "state/quizstate.h"

using namespace olmaro;

namespace {

QuestionEntry question(int choices, int right) {
    QuestionEntry entry;
    entry.choiceCount = choices;
    entry.correctChoice = right;
    return entry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const std::optional<double> value = AnswerValue(text);
    if (value && !std::isfinite(*value)) std::abort();

    // Blanks, tabs and line feeds anywhere are ignored.
    QString bare = text;
    bare.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\n'));
    if (AnswerValue(bare) != value) std::abort();
    if (AnswerValue(QStringLiteral(" \t") + text + QStringLiteral("\n ")) != value) std::abort();

    int right = 0, wrong = 0, invalid = 0;
    for (int k = 1; k <= 10; ++k) {
        switch (judgeAnswer(value, question(10, k))) {
            case Judgement::Right:
                ++right;
                break;
            case Judgement::Wrong:
                ++wrong;
                break;
            case Judgement::Invalid:
                ++invalid;
                break;
        }
    }
    if (right > 1) std::abort();
    if (invalid != 0 && invalid != 10) std::abort();

    // A damaged question, whose right choice is none of its choices, is never answered right.
    for (const QuestionEntry& damaged : {question(10, 0), question(10, 11), question(3, 4)})
        if (judgeAnswer(value, damaged) == Judgement::Right) std::abort();

    // An answer that names no choice among ten names none among fewer.
    if (invalid == 10)
        for (int choices = 1; choices < 10; ++choices)
            if (judgeAnswer(value, question(choices, 1)) != Judgement::Invalid) std::abort();

    // The follow-up's letters.
    if (verdictLetter(Judgement::Right) != QLatin1String("V") ||
        verdictLetter(Judgement::Wrong) != QLatin1String("F") ||
        verdictLetter(Judgement::Invalid) != QLatin1String("?"))
        std::abort();
    return 0;
}
