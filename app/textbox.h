#pragma once

#include <QPlainTextEdit>

namespace olmaro {

// Text1: a plain multi-line text box that gives back exactly the characters it holds. No-break
// spaces stay no-break spaces and every line break is a plain line end, so that a teacher's file
// saved unchanged is the file it was.
class TextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TextBox(QWidget* parent = nullptr);
    // The whole text, lines separated by "\n".
    QString rawText() const;
    // Shows text; when the box already shows exactly that, untouched since, it is left as it is,
    // so that the pupil's place in it (scroll position, cursor) stays.
    void showText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString shown_;
    bool showing_ = false;
};

}  // namespace olmaro
