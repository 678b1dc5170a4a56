// Question files: any bytes give either questions within their limits or a message that names
// the file and the line; what was read, written out again, reads back the same.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "library/questionfile.h"

using namespace olmaro;

namespace {

// Folder names may hold per cent signs (a name copied from a web address, "CM1 %1" typed by
// hand); the message must name the file as it is.
const QString kPath = QStringLiteral("/bibliothèque/CM1%1 Mes%20textes/qcm/essai.qst");

// The questions as a question file writes them, with CR LF line ends.
QString written(const Questionnaire& questionnaire) {
    QString text = QString::number(questionnaire.questionCount) + QLatin1String("\r\n");
    for (int q = 1; q <= questionnaire.questionCount; ++q) {
        const QuestionEntry& entry = questionnaire.entries[q];
        text += entry.questionText + QLatin1String("\r\n");
        text += QString::number(entry.choiceCount) + QLatin1String("\r\n");
        for (int j = 1; j <= entry.choiceCount; ++j)
            text += entry.choiceText[j] + QLatin1String("\r\n");
        text += QString::number(entry.correctChoice) + QLatin1String("\r\n");
    }
    return text;
}

bool sameQuestions(const Questionnaire& a, const Questionnaire& b) {
    if (a.questionCount != b.questionCount) return false;
    for (int q = 1; q <= a.questionCount; ++q) {
        const QuestionEntry& x = a.entries[q];
        const QuestionEntry& y = b.entries[q];
        if (x.questionText != y.questionText || x.choiceCount != y.choiceCount ||
            x.correctChoice != y.correctChoice)
            return false;
        for (int j = 1; j <= x.choiceCount; ++j)
            if (x.choiceText[j] != y.choiceText[j]) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QuestionFileResult result = parseQuestionFile(bytes, kPath);
    const Questionnaire& read = result.questionnaire;
    if (!result.ok) {
        if (!result.reason.contains(kPath) || result.line < 1) std::abort();
        if (!result.reason.contains(QString::number(result.line))) std::abort();
        return 0;
    }
    if (!result.reason.isEmpty() && result.line != 0) std::abort();
    if (read.questionCount < 1 || read.questionCount > Questionnaire::kMaxQuestions) std::abort();
    for (int q = 1; q <= read.questionCount; ++q) {
        const QuestionEntry& entry = read.entries[q];
        if (entry.choiceCount < 1 || entry.choiceCount > QuestionEntry::kMaxChoices) std::abort();
        if (entry.correctChoice < 1 || entry.correctChoice > entry.choiceCount) std::abort();
        if (entry.questionText.contains(QLatin1Char('\r')) ||
            entry.questionText.contains(QLatin1Char('\n')))
            std::abort();
    }

    // Written out again, the questions read back the same.
    const QString text = written(read);
    const QuestionFileResult back = parseQuestionnaire(text, kPath);
    if (!back.ok || !sameQuestions(back.questionnaire, read)) std::abort();
    return 0;
}
