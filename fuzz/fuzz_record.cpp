// Record files: any bytes are refused or give a record whose figures agree; a record accepted,
// written out again, reads back the same; the quick reader refuses and reads as the general one.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "results/record.h"

using namespace olmaro::results;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const DecodedRecord decoded = decodeRecord(bytes);
    for (Detail detail : {Detail::Full, Detail::Figures, Detail::Numbers}) {
        const DecodedRecord quick = decodeRecord(bytes, detail);
        const DecodedRecord general = decodeRecordGeneral(bytes, detail);
        if (quick.refusal != general.refusal || !(quick.record == general.record)) std::abort();
    }
    // The class's tables read without the question texts: the same files must pass.
    if (decodeRecord(bytes, Detail::Figures).refusal != decoded.refusal) std::abort();
    if (decoded.refusal != Refusal::None) return 0;
    const RunRecord& r = decoded.record;
    if (r.questionCount < 1 || r.questionCount > 20 || r.questions.size() != r.questionCount)
        std::abort();
    if (r.right + r.wrong > r.questionCount || r.percent < 0 || r.percent > 100) std::abort();
    if (r.pupil.isEmpty() || !r.date.isValid()) std::abort();
    for (const AnsweredQuestion& q : r.questions)
        if (q.rightChoice < 1 || q.rightChoice > 10 || q.chosen < 0 || q.chosen > 10) std::abort();

    const DecodedRecord back = decodeRecord(encodeRecord(r));
    if (back.refusal != Refusal::None || !(back.record == r)) std::abort();
    return 0;
}
