#pragma once

#include <QApplication>
#include <QWidget>

namespace olmaro::testing {

// The box the program waits on: the modal one, or else a question's answer box, which leaves the
// window usable (the pupil may scroll and reread the text) and so is not modal.
inline QWidget* openBox() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QLatin1String("answerBox")) return top;
    return nullptr;
}

}  // namespace olmaro::testing
