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

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace olmaro
