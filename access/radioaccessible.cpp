/*
 * Gives radio buttons an accessible interface that reports the radio button role, their checked
 * state and actions that click them. Once the factory is installed, Qt asks it for an interface
 * and gets a RadioAccessible for class name QRadioButton, null for the rest. What the class does
 * not handle itself goes to QAccessibleWidget.
 */
#include "access/radioaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QRadioButton>

namespace olmaro {

namespace {

class RadioAccessible : public QAccessibleWidget {
public:
    explicit RadioAccessible(QRadioButton* radio)
        : QAccessibleWidget(radio, QAccessible::RadioButton) {}

    // A name set with setAccessibleName wins. Otherwise the label serves without its shortcut
    // mark: "&Oui" is read as "Oui". text() returns a copy, so the button's own label is
    // untouched.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && radio()->accessibleName().isEmpty())
            return radio()->text().remove(QLatin1Char('&'));
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = radio()->isChecked();
        return s;
    }

    // Pressed or toggled, it is clicked, as Space does; focus stays QAccessibleWidget's.
    QStringList actionNames() const override {
        return QStringList{QAccessibleActionInterface::pressAction(),
                           QAccessibleActionInterface::toggleAction()} +
               QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == QAccessibleActionInterface::pressAction() ||
            name == QAccessibleActionInterface::toggleAction()) {
            // On a disabled button the action is dropped, not passed on to the base class.
            if (radio()->isEnabled()) radio()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    // The cast holds because radioFactory passes only objects it has matched to QRadioButton.
    QRadioButton* radio() const { return static_cast<QRadioButton*>(widget()); }
};

// Returning null tells Qt to go on to its other factories.
QAccessibleInterface* radioFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QRadioButton") && object && object->isWidgetType())
        return new RadioAccessible(static_cast<QRadioButton*>(object));
    return nullptr;
}

}  // namespace

// The static flag keeps a second call from registering the factory twice.
void installRadioButtonAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(radioFactory);
}

}  // namespace olmaro
