#include "access/passwordguard.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>

namespace olmaro {

namespace {

const QLineEdit* maskedField(QObject* object) {
    const auto* field = qobject_cast<const QLineEdit*>(object);
    return field && field->echoMode() != QLineEdit::Normal ? field : nullptr;
}

QString masked(const QLineEdit* field, qsizetype length) {
    // Nothing at all for a field that echoes nothing; else the field's own mask.
    if (field->echoMode() == QLineEdit::NoEcho) return {};
    const QChar mask(
        field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field));
    return QString(length, mask);
}

// The handler that was there before the guard, if any: it, not the guard, sends on to the platform.
QAccessible::UpdateHandler before = nullptr;

// Sends event on as Qt would have without the guard. Qt hands an event to the platform's screen
// reader bridge itself only while no handler is installed, so the guard steps aside for that one
// call. While sending, the AT-SPI bridge only reads the object (its name, state, text, children)
// and never calls back into Qt's accessibility updates; an update it did send would pass unguarded.
//
// A table's model change is the one event Qt acts on before any handler: it moves the table's
// accessible headers to their new rows and columns. Sent round again it would move them twice (the
// header that was « Ana » would answer « Bob », the object a screen reader knew as one row's would
// be another's), and the AT-SPI bridge does nothing with it: it has reached all that use it.
void passOn(QAccessibleEvent* event) {
    if (before) {
        before(event);
        return;
    }
    if (event->type() == QAccessible::TableModelChanged) return;
    const QAccessible::UpdateHandler mine = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(mine);
}

void guard(QAccessibleEvent* event) {
    if (!movesInEmptyFieldBeforeFocus(event)) forwardMasked(event, &passOn);
}

}  // namespace

void forwardMasked(QAccessibleEvent* event, const std::function<void(QAccessibleEvent*)>& forward) {
    const QLineEdit* field = maskedField(event->object());
    if (!field) {
        forward(event);
        return;
    }
    switch (event->type()) {
        case QAccessible::TextInserted: {
            auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
            QAccessibleTextInsertEvent copy(event->object(), inserted->changePosition(),
                                            masked(field, inserted->textInserted().size()));
            forward(&copy);
            return;
        }
        case QAccessible::TextRemoved: {
            auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
            QAccessibleTextRemoveEvent copy(event->object(), removed->changePosition(),
                                            masked(field, removed->textRemoved().size()));
            forward(&copy);
            return;
        }
        case QAccessible::TextUpdated: {
            auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
            QAccessibleTextUpdateEvent copy(event->object(), updated->changePosition(),
                                            masked(field, updated->textRemoved().size()),
                                            masked(field, updated->textInserted().size()));
            forward(&copy);
            return;
        }
        default:
            forward(event);
            return;
    }
}

bool movesInEmptyFieldBeforeFocus(const QAccessibleEvent* event) {
    static QPointer<QObject> focused;  // the object of the last focus event
    if (event->type() == QAccessible::Focus) {
        focused = event->object();
        return false;
    }
    if (event->type() != QAccessible::TextSelectionChanged &&
        event->type() != QAccessible::TextCaretMoved)
        return false;
    const auto* field = qobject_cast<const QLineEdit*>(event->object());
    return field && field->text().isEmpty() && focused != field;
}

void keepPasswordsOffTheBus() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    before = QAccessible::installUpdateHandler(&guard);
}

}  // namespace olmaro
