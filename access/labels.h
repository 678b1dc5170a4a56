#pragma once

#include <QString>

class QWidget;

namespace olmaro {

// What a screen reader says for a control or a menu: a name and what it is for.
struct AccessibleLabel {
    QString name;  // empty: the control's own caption is its name
    QString description;
};

// The label of the control, menu or menu item of that object name; empty for an unknown name.
AccessibleLabel accessibleLabel(const QString& objectName);

// Gives every control, menu and menu item of the window its label.
void labelForScreenReaders(QWidget* window);

}  // namespace olmaro
