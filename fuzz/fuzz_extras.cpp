// Side files of exercises: any bytes are read, refused with a reason, or left for a later version;
// what is read, written again, reads back to the same bytes.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "library/extras.h"

using namespace olmaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const ExtrasRead read = parseExtras(bytes);
    switch (read.kind) {
        case ExtrasRead::Kind::Absent:
            if (!bytes.isEmpty()) std::abort();
            return 0;
        case ExtrasRead::Kind::Damaged:
        case ExtrasRead::Kind::Newer:
            if (read.problem.isEmpty()) std::abort();
            return 0;
        case ExtrasRead::Kind::Read:
            break;
    }
    const QByteArray written = serializeExtras(read.extras);
    const ExtrasRead back = parseExtras(written);
    if (back.kind != ExtrasRead::Kind::Read) std::abort();
    if (serializeExtras(back.extras) != written) std::abort();
    if (back.extras.shuffleChoices != read.extras.shuffleChoices ||
        back.extras.draft != read.extras.draft)
        std::abort();
    for (int q = 1; q <= Questionnaire::kMaxQuestions; ++q)
        for (int j = 1; j <= QuestionEntry::kMaxChoices; ++j)
            if (back.extras.questions[q].choiceFeedback[j] !=
                read.extras.questions[q].choiceFeedback[j])
                std::abort();
    return 0;
}
