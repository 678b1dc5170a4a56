#pragma once

#include <functional>

class QAccessibleEvent;

namespace olmaro {

// Keeps every password out of reach of screen readers. A password field tells them of each
// character typed, the character itself included, and they would say it aloud: the news of a
// text change in a masked field goes out with the mask's characters instead, as many as were
// typed. Every other event goes out as it is. Installs once, for the whole program.
void keepPasswordsOffTheBus();

// The rule itself: sends event to forward, or a copy of it whose text is masked when it is a
// text change of a field that does not show what is typed.
void forwardMasked(QAccessibleEvent* event, const std::function<void(QAccessibleEvent*)>& forward);

}  // namespace olmaro
