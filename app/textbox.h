#pragma once

#include <optional>

#include <QPlainTextEdit>

namespace olmaro {

// Text1: a plain multi-line text box that gives back exactly the characters it holds. No-break
// spaces stay no-break spaces and every line break is a plain line end, so that a teacher's file
// saved unchanged is the file it was.
class TextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TextBox(QWidget* parent = nullptr);
    // Replaces the whole text. Until the box is first shown the text is only kept: the sign-in
    // box, which comes first, need not wait while the box lays it out.
    void setText(const QString& text);
    // The whole text, lines separated by "\n".
    QString rawText() const;
    // Shows text; when the box already shows exactly that, untouched since, it is left as it is,
    // so that the pupil's place in it (scroll position, cursor) stays.
    void showText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void takePendingText();

    std::optional<QString> pending_;
    QString shown_;
    bool showing_ = false;
};

}  // namespace olmaro
