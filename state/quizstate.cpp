/*
 * Small helpers for the order in which choices are shown and for telling whether an exercise
 * carries any extras. An order maps each number shown to the question file's number, with 0
 * marking an unused slot.
 */
#include "state/quizstate.h"

namespace olmaro {

ChoiceOrder ChoiceOrder::inFileOrder(int choiceCount) {
    ChoiceOrder order;
    // A count of 4 fills slots 1 to 4; one above kMaxChoices is cut to it, a negative one fills
    // nothing.
    for (int k = 1; k <= qBound(0, choiceCount, QuestionEntry::kMaxChoices); ++k)
        order.shown[k] = k;
    return order;
}

int ChoiceOrder::fileChoice(int shownNumber) const {
    // Typed numbers can lie outside the array, so the bounds come first.
    if (shownNumber < 1 || shownNumber > QuestionEntry::kMaxChoices) return 0;
    return shown[shownNumber];
}

bool ChoiceOrder::isShuffled() const {
    for (int k = 1; k <= QuestionEntry::kMaxChoices; ++k)
        if (shown[k] != 0 && shown[k] != k) return true;
    return false;
}

QString ChoiceOrder::asText() const {
    QString text;
    // Stops at the first 0, so used slots must be contiguous from 1.
    for (int k = 1; k <= QuestionEntry::kMaxChoices && shown[k] != 0; ++k) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += QString::number(shown[k]);
    }
    return text;
}

bool QuestionExtras::isEmpty() const {
    if (!name.isEmpty() || !skill.isEmpty() || !feedback.isEmpty() || !otherKeys.isEmpty())
        return false;
    for (const QString& text : choiceFeedback)
        if (!text.isEmpty()) return false;
    return true;
}

bool ExerciseExtras::isEmpty() const {
    // Either flag alone makes the extras worth keeping, even with no text.
    if (shuffleChoices || draft || !otherKeys.isEmpty()) return false;
    for (const QuestionExtras& question : questions)
        if (!question.isEmpty()) return false;
    return true;
}

}  // namespace olmaro
