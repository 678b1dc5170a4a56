#pragma once

#include <memory>
#include <vector>

#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QString>
#include <QStringList>

class QLineEdit;
class QTextLayout;
class QPushButton;
class QTimer;

namespace olmaro {

class Clock;

// Message and prompt texts separate their lines with a carriage return alone; widgets want "\n".
QString displayLines(const QString& text);

// The part of the screen that a box opened over near may take (the primary screen without near).
QRect screenRoom(const QWidget* near);

// A prompt of plain text lines, wrapped to the width it is given: at the blanks, and inside a
// word only when the word alone is wider. Its text is shown as it is, character for character and
// line after line.
class PromptLabel : public QLabel {
    Q_OBJECT

public:
    explicit PromptLabel(const QString& text, QWidget* parent = nullptr);
    ~PromptLabel() override;
    // The widest the prompt may be; it is narrower when its longest line is.
    void setWrapWidth(int width);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layOut() const;

    int wrapWidth_ = 600;
    mutable std::vector<std::unique_ptr<QTextLayout>> lines_;
    mutable QString laidOutText_;
    mutable QSize laidOutSize_;
    mutable bool stale_ = true;
};

// The input box: a prompt of one or more lines, a field preset with a default text, and the
// buttons OK and Cancel (translated). The prompt is plain text, never markup. However long the
// prompt, the box fits the screen of its parent and its buttons show.
class InputDialog : public QDialog {
    Q_OBJECT

public:
    enum class Echo { Normal, Masked };
    InputDialog(const QString& prompt, const QString& title, const QString& defaultText, Echo echo,
                QWidget* parent = nullptr);
    // Keeps OK disabled until notBefore by clock, with the seconds left shown under the field.
    void waitUntil(const QDateTime& notBefore, const Clock& clock);
    // Runs the box; the typed text on OK, an empty text on Cancel or when the box is closed.
    QString ask();

    // OK only while it is enabled: Enter in the field must not go round a wait.
    void accept() override;

private:
    void showWait();

    PromptLabel* prompt_;
    QLineEdit* field_;
    QPushButton* ok_;
    QLabel* wait_ = nullptr;
    QTimer* waitTimer_ = nullptr;
    QDateTime notBefore_;
    const Clock* clock_ = nullptr;
};

// The line under a password box that must wait: the seconds left, rounded up.
QString waitText(qint64 msecondsLeft);

// A modal question with one button per label, in their order (the last one Escape's); the index
// of the chosen. It fits the screen of its parent whatever the length of the text.
int askQuestion(QWidget* parent, const QString& text, const QString& title,
                const QStringList& buttons, int defaultButton);

// A modal message box with its text as plain lines and an OK button only; it fits the screen of
// its parent whatever the length of the text.
void showMessage(QWidget* parent, const QString& text, const QString& title);

}  // namespace olmaro
