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
// choice's number in the field) and the field, with OK and Cancel. Typing a number works as in
// any input box.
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
    // Moves the box to where it covers none of keepClear (screen coordinates) if it can, as near
    // to anchor as it can.
    void placeClearOf(const QList<QRect>& keepClear, const QPoint& anchor);

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    void pick(int row);

    QLabel* question_;
    QListWidget* choices_;
    QLineEdit* field_;
};

}  // namespace olmaro
