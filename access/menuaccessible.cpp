/*
 * Gives menu items that have a description in the label table their own accessible object. Once
 * installed, the factory is asked by Qt for an action's interface, looks up its label and its
 * menu, and builds a MenuItemAccessible. Caption, state and shortcut are then read from the action
 * at each question, while the description is the one copied at creation.
 */
#include "access/menuaccessible.h"

#include <QAction>
#include <QMenu>

#include "access/labels.h"

namespace olmaro {

MenuItemAccessible::MenuItemAccessible(QMenu* menu, QAction* action, QString description)
    : menu_(menu), action_(action), description_(std::move(description)) {}

// A screen reader may ask after the menu or the action is deleted; the QPointers are then null,
// and the methods here must check before using them.
bool MenuItemAccessible::isValid() const {
    return menu_ && action_;
}

QObject* MenuItemAccessible::object() const {
    return action_;
}

QAccessibleInterface* MenuItemAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(menu_);
}

QString MenuItemAccessible::text(QAccessible::Text t) const {
    if (!action_) return {};
    switch (t) {
        case QAccessible::Name: {
            QString caption = action_->text();
            // "&&" is a shown "&"; a single "&" marks the access key.
            caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
            // The order matters: with "&&" set aside first, "&Lire && noter" becomes "Lire &
            // noter" and not "Lire  noter".
            caption.remove(QLatin1Char('&'));
            caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
            return caption;
        }
        case QAccessible::Description:
            return description_;
        case QAccessible::Accelerator:
            return action_->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
    }
}

// actionGeometry() counts from the menu's corner, but accessibility wants screen coordinates, so
// the corner is mapped and the size kept.
QRect MenuItemAccessible::rect() const {
    if (!isValid()) return {};
    const QRect local = menu_->actionGeometry(action_);
    return QRect(menu_->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role MenuItemAccessible::role() const {
    return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
}

QAccessible::State MenuItemAccessible::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    s.focusable = true;
    s.disabled = !action_->isEnabled();
    s.invisible = !action_->isVisible() || !menu_->isVisible();
    // The highlighted item counts as the focused one.
    s.focused = menu_->activeAction() == action_;
    s.checkable = action_->isCheckable();
    s.checked = action_->isChecked();
    return s;
}

void* MenuItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast matters with two base classes: the void pointer must hold the address of the action
    // interface part, which is not that of the object's first base.
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList MenuItemAccessible::actionNames() const {
    if (!action_ || !action_->isEnabled()) return {};
    return {pressAction()};
}

void MenuItemAccessible::doAction(const QString& actionName) {
    // Checks again that the item is enabled, since it may have changed after actionNames() was
    // read.
    if (actionName == pressAction() && action_ && action_->isEnabled()) action_->trigger();
}

QStringList MenuItemAccessible::keyBindingsForAction(const QString&) const {
    if (!action_ || action_->shortcut().isEmpty()) return {};
    return {action_->shortcut().toString(QKeySequence::NativeText)};
}

namespace {

QAccessibleInterface* menuItemFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QAction")) return nullptr;
    auto* action = qobject_cast<QAction*>(object);
    if (!action) return nullptr;
    const AccessibleLabel label = accessibleLabel(action->objectName());
    // Null leaves the action to Qt's other ways of making an interface.
    if (label.description.isEmpty()) return nullptr;
    // An action can sit in several places, toolbars included; the first menu found becomes the
    // parent.
    for (QObject* owner : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(owner))
            return new MenuItemAccessible(menu, action, label.description);
    return nullptr;
}

}  // namespace

void installMenuItemAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(menuItemFactory);
}

}  // namespace olmaro
