#include "app/dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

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
    field_->selectAll();

    // As the classic input box has it: prompt on the left, buttons on the right, field below.
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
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

QString InputDialog::ask() {
    return exec() == QDialog::Accepted ? field_->text() : QString();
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
