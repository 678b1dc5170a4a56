#pragma once

#include <QIcon>
#include <QStyle>

class QDialogButtonBox;

namespace olmaro {

// The style's standard icon, made once for the whole program. A fresh copy of an icon leaves
// its pictures in the pixmap cache once it is drawn: boxes and lists made anew for every pupil
// would fill it, a little more at each question.
QIcon sharedStandardIcon(QStyle::StandardPixmap which, const QWidget* widget);

// Gives the buttons of a box the shared icons in place of the fresh ones it made.
void shareButtonIcons(QDialogButtonBox* buttons);

}  // namespace olmaro
