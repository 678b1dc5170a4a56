#pragma once

#include <array>

#include <QString>
#include <QtGlobal>

#include "state/quizstate.h"

// Choices in a new order for each pupil. The pupil sees and types the numbers of the order shown;
// judging, the follow-up, the record and the class results keep the question file's numbers.
namespace olmaro {

// A new order of choiceCount choices drawn from seed: the same seed always gives the same order,
// so a run that is reopened shows the choices as they were.
ChoiceOrder shuffledOrder(int choiceCount, quint64 seed);

// The seed of one pupil's question: the pupil, the text, the question and the moment the text was
// opened, so two pupils, or one pupil on two days, see other orders.
quint64 orderSeed(const QString& pupil, const QString& text, int question, qint64 openedAt);

// The entry as the pupil sees it: its choices in the order shown, the right one renumbered.
QuestionEntry entryInOrder(const QuestionEntry& entry, const ChoiceOrder& order);

// The order question q of the run in state is shown in: the one drawn for it when the exercise
// mixes its choices, the file's otherwise.
ChoiceOrder orderFor(const QuizState& state, int q);
// Question q of the run in state as the pupil is shown it: the order it was asked in, or the
// file's when it was not asked yet.
QuestionEntry shownEntry(const QuizState& state, int q);

}  // namespace olmaro
