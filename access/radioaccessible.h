#pragma once

namespace olmaro {

// Has screen readers present every round choice button as a radio button. Qt calls one that is
// not exclusive (the question editor's right-choice buttons, which Tab must reach one by one) a
// check box. Cheap; installs once.
void installRadioButtonAccessibility();

}  // namespace olmaro
