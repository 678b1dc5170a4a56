#pragma once

#include <functional>

class QAccessibleEvent;

namespace olmaro {

// Keeps every password out of reach of screen readers. A password field tells them of each
// character typed, the character itself included, and they would say it aloud: the news of a
// text change in a masked field goes out with the mask's characters instead, as many as were
// typed. Every other event goes out as it is, to the handler installed before, if any, else to the
// platform as Qt sends it. Installs once, for the whole program.
void keepPasswordsOffTheBus();

// The rule itself: sends event to forward, or a copy of it whose text is masked when it is a
// text change of a field that does not show what is typed.
void forwardMasked(QAccessibleEvent* event, const std::function<void(QAccessibleEvent*)>& forward);

// Whether event is the caret or the selection of an empty field that has not yet been told to
// have focus. Qt sends them as Tab enters the field, just before its focus: a screen reader then
// takes the field as already focused and never says its name (« Filtrer les séances », Tab from
// the class view's tabs, was silent). Such an event is not sent. Follows the focus events it is
// shown.
bool movesInEmptyFieldBeforeFocus(const QAccessibleEvent* event);

}  // namespace olmaro
