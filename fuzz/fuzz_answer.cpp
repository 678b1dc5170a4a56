// Typed answers: any text must give a finite value or none, the same whatever blanks it holds, and
// a judgement that agrees with the value.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "quiz/answer.h"
#include "state/quizstate.h"

using namespace olmaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte, when there is one, shapes the question the answer is judged against.
    int choices = 4, right = 2;
    if (size > 0) {
        choices = 1 + data[0] % QuestionEntry::kMaxChoices;
        right = (data[0] >> 4) % (QuestionEntry::kMaxChoices + 2);  // 0 and 11 are damaged entries
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const std::optional<double> value = AnswerValue(text);
    if (value && !std::isfinite(*value)) std::abort();

    // Blanks, tabs and line feeds anywhere are ignored.
    QString bare = text;
    bare.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\n'));
    if (AnswerValue(bare) != value) std::abort();
    if (AnswerValue(QStringLiteral(" \t") + text + QStringLiteral("\n ")) != value) std::abort();

    QuestionEntry entry;
    entry.choiceCount = choices;
    entry.correctChoice = right;
    const Judgement judgement = judgeAnswer(value, entry);
    const bool names_a_choice = value && *value >= 1 && *value <= choices;
    const bool is_right = names_a_choice && *value == right;
    const Judgement expected =
        !names_a_choice ? Judgement::Invalid : (is_right ? Judgement::Right : Judgement::Wrong);
    if (judgement != expected) std::abort();
    const QString letter = verdictLetter(judgement);
    if (letter != QLatin1String("V") && letter != QLatin1String("F") &&
        letter != QLatin1String("?"))
        std::abort();
    return 0;
}
