#pragma once

#include <array>

#include <QString>
#include <QtGlobal>

#include "state/quizstate.h"

// Choices in a new order for each pupil. The pupil sees and types the numbers of the order shown;
// judging, the follow-up, the record and the class results keep the question file's numbers.
namespace olmaro {

// shown[k] is the question file's number of the choice shown as number k (slot 0 unused); the
// slots past the question's choices are 0.
struct ChoiceOrder {
    std::array<int, QuestionEntry::kMaxChoices + 1> shown{};

    // The order of the file: choice k shown as k.
    static ChoiceOrder inFileOrder(int choiceCount);
    // The file's number of the choice shown as number k, or 0 for a number not shown.
    int fileChoice(int shownNumber) const;
    // « 3142 »: the file's numbers in the order shown, for the record.
    QString asText() const;
};

// A new order of choiceCount choices drawn from seed: the same seed always gives the same order,
// so a run that is reopened shows the choices as they were.
ChoiceOrder shuffledOrder(int choiceCount, quint64 seed);

// The seed of one pupil's question: the pupil, the text, the question and the moment the text was
// opened, so two pupils, or one pupil on two days, see other orders.
quint64 orderSeed(const QString& pupil, const QString& text, int question, qint64 openedAt);

// The entry as the pupil sees it: its choices in the order shown, the right one renumbered.
QuestionEntry entryInOrder(const QuestionEntry& entry, const ChoiceOrder& order);

}  // namespace olmaro
