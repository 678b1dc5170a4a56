#include "access/answerbox.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QShortcutEvent>

#include "access/placement.h"
#include "canvas/printitem.h"
#include "canvas/ui/icons.h"

namespace olmaro {

namespace {

bool isInside(const QWidget* outer, const QObject* target) {
    if (!outer || !target || !target->isWidgetType()) return false;
    const auto* widget = static_cast<const QWidget*>(target);
    return widget == outer || outer->isAncestorOf(widget);
}

bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::DragEnter:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

ReadingGate::ReadingGate(QWidget* window, QAbstractScrollArea* reading, QWidget* box,
                         QList<QAction*> allowed)
    : window_(window), reading_(reading), box_(box), allowed_(std::move(allowed)) {
    // The pupil reads, and does not type into the text, while answering.
    // A text that is read-only already (a pupil's) keeps its own way of being read.
    if (auto* text = qobject_cast<QPlainTextEdit*>(reading)) {
        wasReadOnly_ = text->isReadOnly();
        if (!wasReadOnly_) text->setReadOnly(true);
    }
    qApp->installEventFilter(this);
}

ReadingGate::~ReadingGate() {
    qApp->removeEventFilter(this);
    auto* text = qobject_cast<QPlainTextEdit*>(reading_.data());
    if (text && !wasReadOnly_) text->setReadOnly(false);
}

bool ReadingGate::scrollWithKey(QKeyEvent* event) {
    QScrollBar* bar = reading_->verticalScrollBar();
    switch (event->key()) {
        case Qt::Key_Up:
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return true;
        case Qt::Key_Down:
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return true;
        case Qt::Key_PageUp:
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            return true;
        case Qt::Key_PageDown:
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            return true;
        case Qt::Key_Home:
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            return true;
        case Qt::Key_End:
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            return true;
        default:
            return false;
    }
}

bool ReadingGate::eventFilter(QObject* target, QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        // Menu keys (F1, F12...) wait until the answer is given; read-aloud does not.
        if (auto* action = qobject_cast<QAction*>(target)) return !allowed_.contains(action);
        return isInside(window_, target);
    }
    if (!isUserInput(event->type())) return false;
    if (isInside(box_, target)) return false;
    if (isInside(reading_, target)) {
        if (event->type() == QEvent::KeyPress) {
            // The keys that move through the text scroll it; the others (Tab, letters) do nothing.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll))
                return false;
            scrollWithKey(key);
            return true;
        }
        if (event->type() == QEvent::ShortcutOverride) return false;
        return false;
    }
    return isInside(window_, target);
}

AnswerBox::AnswerBox(const AnswerPrompt& prompt, const QString& title, const QString& defaultText,
                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setObjectName(QStringLiteral("answerBox"));
    question_ = new QLabel(prompt.question, this);
    question_->setObjectName(QStringLiteral("prompt"));
    question_->setTextFormat(Qt::PlainText);
    question_->setWordWrap(true);
    question_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    choices_ = new QListWidget(this);
    choices_->setObjectName(QStringLiteral("choices"));
    choices_->setAccessibleName(QStringLiteral("Réponses"));
    choices_->setAccessibleDescription(
        QStringLiteral("Un clic ou les flèches mettent le numéro de la réponse dans la case."));
    for (int i = 0; i < prompt.choices.size(); ++i)
        choices_->addItem(NumberText(i + 1) + QStringLiteral("- ") + prompt.choices[i]);
    choices_->setFocusPolicy(Qt::NoFocus);
    // As many rows as there are choices: nothing to scroll.
    const int rows = std::max(1, int(prompt.choices.size()));
    choices_->setFixedHeight(rows * choices_->sizeHintForRow(0) + 2 * choices_->frameWidth() + 2);
    choices_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    field_ = new QLineEdit(defaultText, this);
    field_->setObjectName(QStringLiteral("answer"));
    field_->setAccessibleName(QStringLiteral("Réponse"));
    field_->setAccessibleDescription(QStringLiteral("Le numéro de la réponse choisie."));
    field_->selectAll();
    field_->installEventFilter(this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    shareButtonIcons(buttons);
    connect(choices_, &QListWidget::currentRowChanged, this, &AnswerBox::pick);
    connect(choices_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { pick(choices_->row(item)); });
    connect(choices_, &QListWidget::doubleClicked, this, [this](const QModelIndex& index) {
        pick(index.row());
        accept();
    });

    auto* layout = new QGridLayout(this);
    layout->addWidget(question_, 0, 0, 1, 2);
    layout->addWidget(choices_, 1, 0, 1, 2);
    layout->addWidget(field_, 2, 0);
    layout->addWidget(buttons, 2, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    question_->setFixedWidth(std::max(280, choices_->sizeHintForColumn(0) + 8));
    if (prompt.choices.isEmpty()) choices_->hide();
    field_->setFocus();
}

QString AnswerBox::answer() const {
    return result() == QDialog::Accepted ? field_->text() : QString();
}

void AnswerBox::pick(int row) {
    if (row < 0 || row >= choices_->count()) return;
    if (choices_->currentRow() != row) choices_->setCurrentRow(row);
    field_->setText(QString::number(row + 1));
    field_->selectAll();
    field_->setFocus();
}

bool AnswerBox::eventFilter(QObject* target, QEvent* event) {
    if (target == field_ && event->type() == QEvent::KeyPress && choices_->count() > 0) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const int row = choices_->currentRow();
            int next = 0;
            if (row < 0)
                next = key == Qt::Key_Down ? 0 : choices_->count() - 1;
            else
                next = std::clamp(row + (key == Qt::Key_Down ? 1 : -1), 0, choices_->count() - 1);
            pick(next);
            return true;
        }
    }
    return QDialog::eventFilter(target, event);
}

QString AnswerBox::ask(QAbstractScrollArea* reading, const QList<QAction*>& allowed) {
    setResult(QDialog::Rejected);
    ReadingGate gate(parentWidget(), reading, this, allowed);
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    // Ended by OK, Cancel or closing the box; the program's end also ends it (as Cancel).
    if (isVisible()) loop.exec(QEventLoop::DialogExec);
    hide();
    return answer();
}

}  // namespace olmaro

namespace olmaro {

void AnswerBox::placeClearOf(const QList<QRect>& keepClear, const QPoint& anchor) {
    const QScreen* where = parentWidget() ? parentWidget()->screen() : screen();
    if (!where) return;
    adjustSize();
    // The frame is known only once the box is shown: allow for a title bar and borders.
    const QSize outer = size() + QSize(8, 32);
    const QPoint place = placeBox(outer, where->availableGeometry(), keepClear, anchor);
    move(place);
}

}  // namespace olmaro
