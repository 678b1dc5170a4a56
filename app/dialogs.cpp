#include "app/dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "state/clock.h"
#include "state/window.h"

namespace olmaro {

namespace {
// The narrowest prompt of an input box, in pixels.
constexpr int kPromptMinimumWidth = 260;
// Room beside a message box's title for the window manager's buttons, in pixels.
constexpr int kTitleMargin = 140;
}  // namespace

QString displayLines(const QString& text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

InputDialog::InputDialog(const QString& prompt, const QString& title, const QString& defaultText,
                         Echo echo, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title.isEmpty() ? kApplicationTitle : title);
    setModal(true);

    prompt_ = new QLabel(displayLines(prompt), this);
    prompt_->setObjectName(QStringLiteral("prompt"));
    prompt_->setTextFormat(Qt::PlainText);
    prompt_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    prompt_->setMinimumWidth(kPromptMinimumWidth);

    field_ = new QLineEdit(defaultText, this);
    field_->setObjectName(QStringLiteral("answer"));
    if (echo == Echo::Masked) field_->setEchoMode(QLineEdit::Password);
    // A screen reader names the field after the prompt's last line ("Tapez votre nom:").
    const QStringList promptLines = displayLines(prompt).trimmed().split(QLatin1Char('\n'));
    field_->setAccessibleName(promptLines.last().trimmed());
    field_->setAccessibleDescription(displayLines(prompt).trimmed());
    field_->selectAll();

    // As the classic input box has it: prompt on the left, buttons on the right, field below.
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(prompt_, 0, 0);
    layout->addWidget(buttons, 0, 1, Qt::AlignTop);
    layout->addWidget(field_, 1, 0, 1, 2);
    layout->setRowStretch(0, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    field_->setFocus();
}

void InputDialog::waitUntil(const QDateTime& notBefore, const Clock& clock) {
    notBefore_ = notBefore;
    clock_ = &clock;
    if (!wait_) {
        wait_ = new QLabel(this);
        wait_->setObjectName(QStringLiteral("wait"));
        wait_->setTextFormat(Qt::PlainText);
        static_cast<QGridLayout*>(layout())->addWidget(wait_, 2, 0, 1, 2);
        // The box stays live while it waits: a timer, never a sleep.
        waitTimer_ = new QTimer(this);
        waitTimer_->setInterval(200);
        connect(waitTimer_, &QTimer::timeout, this, &InputDialog::showWait);
    }
    showWait();
}

void InputDialog::showWait() {
    const qint64 left = clock_ ? clock_->now().msecsTo(notBefore_) : 0;
    const bool waiting = notBefore_.isValid() && left > 0;
    ok_->setEnabled(!waiting);
    wait_->setText(waiting ? waitText(left) : QString());
    wait_->setVisible(waiting);
    if (waiting)
        waitTimer_->start();
    else
        waitTimer_->stop();
}

QString waitText(qint64 msecondsLeft) {
    const qint64 seconds = (msecondsLeft + 999) / 1000;
    return QStringLiteral("Trop d'essais manqués : patientez encore %1 s.").arg(seconds);
}

void InputDialog::accept() {
    if (ok_->isEnabled()) QDialog::accept();
}

QString InputDialog::ask() {
    return exec() == QDialog::Accepted ? field_->text() : QString();
}

int askQuestion(QWidget* parent, const QString& text, const QString& title,
                const QStringList& buttons, int defaultButton) {
    QMessageBox box(QMessageBox::Question, title.isEmpty() ? kApplicationTitle : title,
                    displayLines(text), QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QList<QPushButton*> pushed;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const bool last = i + 1 == buttons.size();
        const QMessageBox::ButtonRole role = last     ? QMessageBox::RejectRole
                                             : i == 0 ? QMessageBox::AcceptRole
                                                      : QMessageBox::DestructiveRole;
        pushed.append(box.addButton(buttons[i], role));
    }
    if (pushed.isEmpty()) return -1;
    box.setEscapeButton(pushed.last());
    box.setDefaultButton(pushed.value(defaultButton, pushed.first()));
    box.exec();
    const qsizetype chosen = pushed.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    // Closed some other way: as Escape.
    return chosen < 0 ? int(pushed.size() - 1) : int(chosen);
}

void showMessage(QWidget* parent, const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? kApplicationTitle : title,
                    displayLines(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    // A short text makes a narrow box whose title the window manager cuts ("Fin ... aire"):
    // keep the box wide enough for its title.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int titleWidth =
            box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleMargin;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

}  // namespace olmaro
