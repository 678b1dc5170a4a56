#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include "access/readaloud.h"

class QAbstractScrollArea;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;

namespace olmaro {

// While the answer box is open, the pupil may still read the text: the reading box scrolls (wheel,
// scroll bar, arrows, Page Up and Page Down) and nothing else of the window takes input, apart
// from the actions named. Installed for the life of the object.
class ReadingGate : public QObject {
    Q_OBJECT

public:
    ReadingGate(QWidget* window, QAbstractScrollArea* reading, QWidget* box,
                QList<QAction*> allowed);
    ~ReadingGate() override;

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    bool scrollWithKey(QKeyEvent* event);

    QPointer<QWidget> window_;
    QPointer<QAbstractScrollArea> reading_;
    QPointer<QWidget> box_;
    QList<QAction*> allowed_;
    bool wasReadOnly_ = false;
};

// The answer box of a question: the question, its choices (a click or the arrow keys put a
// choice's number in the field), a line that says what to do, and the field, with OK and Cancel.
// Typing a number works as in any input box; on a French keyboard the digit row's own signs
// (& é " ' ( - è _ ç à) count as the digits 1 to 0. The question and the choices wrap: the box
// is as wide as it is told, and they scroll when they are taller than the screen allows.
class AnswerBox : public QDialog {
    Q_OBJECT

public:
    AnswerBox(const AnswerPrompt& prompt, const QString& title, const QString& defaultText,
              QWidget* parent = nullptr);
    // The typed text on OK, an empty text on Cancel or when the box is closed.
    QString answer() const;
    // Shows the box and waits for OK or Cancel without blocking the window: meanwhile only the
    // box, the reading box and the allowed actions take input.
    QString ask(QAbstractScrollArea* reading, const QList<QAction*>& allowed);
    // Lays the box out for room (the screen's free area) with the question and the choices in
    // reading, its frame width wide at most (the room's width if less; 0: the box's own
    // choice). Called once by the constructor with the application's font.
    void layOut(const QFont& reading, int width, const QRect& room);
    // The width the box of a question titled title takes when nothing else says: room for its
    // title whole and for lines of a comfortable length in reading, within room.
    static int widthFor(const QString& title, const QFont& reading, const QRect& room);
    // Moves the box to where it covers none of keepClear (screen coordinates) if it can, as near
    // to anchor as it can; a box height tall (when taller than this one) would fit there too.
    void placeClearOf(const QList<QRect>& keepClear, const QPoint& anchor, int height = 0);
    // Moves the box's top-left corner to place, or as near as keeps the box on room.
    void placeAt(const QPoint& place, const QRect& room);

    // The words under the choices.
    static const QString kHowToAnswer;

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    void pick(int row);

    QLabel* question_;
    QListWidget* choices_;
    QLabel* howTo_;
    QScrollArea* scroll_;
    QLineEdit* field_;
};

}  // namespace olmaro
