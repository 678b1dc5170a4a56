#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;

namespace olmaro {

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
    // Runs the box; the typed text on OK, an empty text on Cancel or when the box is closed.
    QString ask();

private:
    QLabel* prompt_;
    QLineEdit* field_;
};

// A modal message box with its text as plain lines and an OK button only.
void showMessage(QWidget* parent, const QString& text, const QString& title);
// A modal message box with one button for each choice, the first one the default; the index of
// the choice taken, -1 when the box is closed without one.
int askChoice(QWidget* parent, const QString& text, const QString& title,
              const QStringList& choices);

}  // namespace olmaro
