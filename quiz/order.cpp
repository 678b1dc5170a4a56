#include "quiz/order.h"

#include <QCryptographicHash>

namespace olmaro {

namespace {

// SplitMix64: a small generator whose sequence is fixed by its definition, not by a library's
// version, so an order drawn today is drawn the same on every PC.
quint64 nextRandom(quint64& state) {
    quint64 z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

ChoiceOrder shuffledOrder(int choiceCount, quint64 seed) {
    ChoiceOrder order = ChoiceOrder::inFileOrder(choiceCount);
    const int count = qBound(0, choiceCount, QuestionEntry::kMaxChoices);
    quint64 state = seed;
    // Fisher and Yates; the modulo's bias over at most ten slots is far below anything a pupil
    // could notice.
    for (int k = count; k > 1; --k) {
        const int j = 1 + int(nextRandom(state) % quint64(k));
        std::swap(order.shown[k], order.shown[j]);
    }
    return order;
}

quint64 orderSeed(const QString& pupil, const QString& text, int question, qint64 openedAt) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(pupil.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(text.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QByteArray::number(question) + ':' + QByteArray::number(openedAt));
    const QByteArray digest = hash.result();
    quint64 seed = 0;
    for (int i = 0; i < 8; ++i) seed = (seed << 8) | quint8(digest[i]);
    return seed;
}

QuestionEntry entryInOrder(const QuestionEntry& entry, const ChoiceOrder& order) {
    QuestionEntry shown = entry;
    for (int k = 1; k <= qBound(0, entry.choiceCount, QuestionEntry::kMaxChoices); ++k) {
        const int file = order.fileChoice(k);
        shown.choiceText[k] = file != 0 ? entry.choiceText[file] : entry.choiceText[k];
        if (file == entry.correctChoice) shown.correctChoice = k;
    }
    return shown;
}

ChoiceOrder orderFor(const QuizState& state, int q) {
    const QuestionEntry& entry = state.questionnaire.entries[q];
    if (!state.extras.shuffleChoices) return ChoiceOrder::inFileOrder(entry.choiceCount);
    return shuffledOrder(entry.choiceCount,
                         orderSeed(state.userName, state.textFileName, q, state.openedAt));
}

QuestionEntry shownEntry(const QuizState& state, int q) {
    const QuestionEntry& entry = state.questionnaire.entries[q];
    const ChoiceOrder& order = state.choiceOrders[q];
    return order.shown[1] == 0 ? entry : entryInOrder(entry, order);
}

}  // namespace olmaro
