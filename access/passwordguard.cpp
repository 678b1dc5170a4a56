#include "access/passwordguard.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QLineEdit>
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

void toPlatform(QAccessibleEvent* event) {
    if (!QAccessible::isActive()) return;
    if (QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration())
        if (QPlatformAccessibility* accessibility = integration->accessibility())
            accessibility->notifyAccessibilityUpdate(event);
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

void keepPasswordsOffTheBus() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installUpdateHandler(
        [](QAccessibleEvent* event) { forwardMasked(event, &toPlatform); });
}

}  // namespace olmaro
