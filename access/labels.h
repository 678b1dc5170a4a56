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

// The window's name for a screen reader: its caption without the working time ("00:42 s"),
// which ticks and would be read again, new, each time the window comes back to the front.
QString windowNameWithoutClock(const QString& caption);

// Gives every control, menu and menu item of the window its label.
void labelForScreenReaders(QWidget* window);

}  // namespace olmaro
