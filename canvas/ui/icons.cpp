#include "canvas/ui/icons.h"

#include <algorithm>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QHash>
#include <QPair>
#include <QWidget>

namespace olmaro {

namespace {

// The icons made so far, by style and kind. A style's icons go with it, so that a new style
// made where an old one was never finds them, and none outlives the application.
QHash<QPair<const QStyle*, int>, QIcon>& madeIcons() {
    static QHash<QPair<const QStyle*, int>, QIcon> icons;
    return icons;
}

// The shared icon of which; made, when given, is the one a box just made for it, which then
// becomes the shared one instead of the style being asked for it again.
QIcon sharedIcon(QStyle::StandardPixmap which, const QWidget* widget, const QIcon& made) {
    const QStyle* style = widget ? widget->style() : nullptr;
    if (style == nullptr) return {};
    auto& icons = madeIcons();
    const auto key = qMakePair(style, int(which));
    auto found = icons.find(key);
    if (found != icons.end()) return found.value();
    const bool firstOfStyle = std::none_of(icons.keyBegin(), icons.keyEnd(),
                                           [style](const auto& k) { return k.first == style; });
    if (firstOfStyle)
        QObject::connect(style, &QObject::destroyed, [style] {
            madeIcons().removeIf([style](const auto& entry) { return entry.key().first == style; });
        });
    return icons.insert(key, made.isNull() ? style->standardIcon(which, nullptr, widget) : made)
        .value();
}

}  // namespace

QIcon sharedStandardIcon(QStyle::StandardPixmap which, const QWidget* widget) {
    return sharedIcon(which, widget, QIcon());
}

void shareButtonIcons(QDialogButtonBox* buttons) {
    for (QAbstractButton* button : buttons->buttons()) {
        if (button->icon().isNull()) continue;  // the desktop shows no icons on buttons
        switch (buttons->standardButton(button)) {
            case QDialogButtonBox::Ok:
                button->setIcon(sharedIcon(QStyle::SP_DialogOkButton, buttons, button->icon()));
                break;
            case QDialogButtonBox::Cancel:
                button->setIcon(sharedIcon(QStyle::SP_DialogCancelButton, buttons, button->icon()));
                break;
            default:
                break;
        }
    }
}

}  // namespace olmaro
