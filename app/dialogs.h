#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace olmaro {

class Clock;

// Message and prompt texts separate their lines with a carriage return alone; widgets want "\n".
QString displayLines(const QString& text);

// The input box: a prompt of one or more lines, a field preset with a default text, and the
// buttons OK and Cancel (translated). The prompt is plain text, never markup.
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

    QLabel* prompt_;
    QLineEdit* field_;
    QPushButton* ok_;
    QLabel* wait_ = nullptr;
    QTimer* waitTimer_ = nullptr;
    QDateTime notBefore_;
    const Clock* clock_ = nullptr;
};

// The line under a password box that must wait: the seconds left, rounded up.
QString waitText(qint64 msecondsLeft);

// A modal question with one button per label (the last one Escape's); the index of the chosen.
int askQuestion(QWidget* parent, const QString& text, const QString& title,
                const QStringList& buttons, int defaultButton);

// A modal message box with its text as plain lines and an OK button only.
void showMessage(QWidget* parent, const QString& text, const QString& title);

}  // namespace olmaro
