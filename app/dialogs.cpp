#include "app/dialogs.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "access/zoom.h"
#include "canvas/ui/icons.h"
#include "state/clock.h"
#include "state/window.h"

namespace olmaro {

namespace {

// Lines much wider than this are hard to follow for a child: a prompt wraps at this width even
// on a wide screen.
constexpr int kReadableWidth = 600;
// What the window manager's frame and title bar take around a box.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;
// Lines longer than this wrap anywhere: finding word ends in them would take too long.
constexpr qsizetype kWordWrapLimit = 4096;
// The narrowest prompt of an input box, in pixels.
constexpr int kPromptMinimumWidth = 260;
// Room beside a message box's title for the window manager's buttons, in pixels.
constexpr int kTitleMargin = 140;

// The prompt as it is when it fits in height, else in an area that scrolls it.
QWidget* fitted(PromptLabel* prompt, int maxWidth, int maxHeight, QWidget* parent) {
    prompt->setWrapWidth(maxWidth);
    if (prompt->sizeHint().height() <= maxHeight) return prompt;
    auto* area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("promptArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int bar = area->verticalScrollBar()->sizeHint().width();
    prompt->setWrapWidth(qMax(1, maxWidth - bar));
    prompt->resize(prompt->sizeHint());
    area->setWidget(prompt);
    area->setFixedSize(prompt->width() + bar, qMax(1, maxHeight));
    return area;
}

int margins(const QLayout* layout) {
    const QMargins m = layout->contentsMargins();
    return qMax(m.left() + m.right(), m.top() + m.bottom());
}

}  // namespace

QString displayLines(const QString& text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

QRect screenRoom(const QWidget* near) {
    const QScreen* screen = near ? near->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

// PromptLabel ---------------------------------------------------------------------------------

PromptLabel::PromptLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

PromptLabel::~PromptLabel() = default;

void PromptLabel::setWrapWidth(int width) {
    wrapWidth_ = qMax(1, width);
    stale_ = true;
    updateGeometry();
}

void PromptLabel::layOut() const {
    if (!stale_ && laidOutText_ == text()) return;
    laidOutText_ = text();
    stale_ = false;
    lines_.clear();
    const QFont font = this->font();
    const QFontMetricsF metrics(font, const_cast<PromptLabel*>(this));
    const QStringList parts = laidOutText_.split(QLatin1Char('\n'));
    qreal natural = 0;
    for (const QString& part : parts) {
        natural = qMax(natural, metrics.horizontalAdvance(part));
        if (natural >= wrapWidth_) break;
    }
    const qreal width = qMax<qreal>(1, qMin<qreal>(natural, wrapWidth_));
    qreal y = 0;
    for (const QString& part : parts) {
        auto layout = std::make_unique<QTextLayout>(part, font, const_cast<PromptLabel*>(this));
        QTextOption option;
        option.setWrapMode(part.size() > kWordWrapLimit
                               ? QTextOption::WrapAnywhere
                               : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->beginLayout();
        bool any = false;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            any = true;
        }
        layout->endLayout();
        if (!any) y += metrics.height();
        lines_.push_back(std::move(layout));
    }
    laidOutSize_ = QSize(qCeil(width), qCeil(y));
}

QSize PromptLabel::sizeHint() const {
    layOut();
    const QMargins m = contentsMargins();
    return laidOutSize_ + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize PromptLabel::minimumSizeHint() const {
    return sizeHint();
}

void PromptLabel::paintEvent(QPaintEvent*) {
    layOut();
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QPointF origin = contentsRect().topLeft();
    for (const auto& layout : lines_) layout->draw(&painter, origin);
}

void PromptLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        stale_ = true;
        updateGeometry();
    }
    QLabel::changeEvent(event);
}

// A screen reader says a box's text only from three words on (« Travail terminé. » has two): a
// shorter one is the box's description, which it says instead. A longer one would be said twice.
static void describeShortText(QDialog* box, const QString& text) {
    const QString lines = displayLines(text).trimmed();
    if (lines.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size() < 3)
        box->setAccessibleDescription(lines);
}

// InputDialog ---------------------------------------------------------------------------------

InputDialog::InputDialog(const QString& prompt, const QString& title, const QString& defaultText,
                         Echo echo, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title.isEmpty() ? kApplicationTitle : title);
    setModal(true);

    prompt_ = new PromptLabel(displayLines(prompt), this);
    prompt_->setObjectName(QStringLiteral("prompt"));

    field_ = new QLineEdit(defaultText, this);
    field_->setObjectName(QStringLiteral("answer"));
    if (echo == Echo::Masked) field_->setEchoMode(QLineEdit::Password);
    // A screen reader names the field after the prompt's last line ("Tapez votre nom:"). The
    // whole prompt it reads with the box: the field does not repeat it as its description.
    const QStringList promptLines = displayLines(prompt).trimmed().split(QLatin1Char('\n'));
    field_->setAccessibleName(promptLines.last().trimmed());
    field_->selectAll();

    // As the classic input box has it: prompt on the left, buttons on the right, field below.
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    shareButtonIcons(buttons);

    auto* layout = new QGridLayout(this);
    // However long the prompt, the box stays on its screen with its buttons and field in view.
    const QRect room = screenRoom(parent);
    const int spacing = qMax(6, layout->spacing());
    const int maxWidth = qMin(zoomed(kReadableWidth), room.width() - kFrameWidth - margins(layout) -
                                                          spacing - buttons->sizeHint().width());
    const int maxHeight =
        room.height() - kFrameHeight - margins(layout) - spacing - field_->sizeHint().height();
    prompt_->setMinimumWidth(qMin(zoomed(kPromptMinimumWidth), qMax(1, maxWidth)));
    layout->addWidget(fitted(prompt_, qMax(120, maxWidth), qMax(40, maxHeight), this), 0, 0);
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

// Question box --------------------------------------------------------------------------------

int askQuestion(QWidget* parent, const QString& text, const QString& title,
                const QStringList& buttons, int defaultButton) {
    if (buttons.isEmpty()) return -1;
    QDialog box(parent);
    box.setObjectName(QStringLiteral("question"));
    box.setWindowTitle(title.isEmpty() ? kApplicationTitle : title);
    box.setModal(true);
    box.setProperty("text", displayLines(text));
    describeShortText(&box, text);

    auto* prompt = new PromptLabel(displayLines(text), &box);
    prompt->setObjectName(QStringLiteral("prompt"));
    // The buttons in the order given; Escape and the close box reject the box, as the last one.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    int chosen = int(buttons.size()) - 1;
    QList<QPushButton*> pushed;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(buttons[i], &box);
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, &box, [&box, &chosen, i] {
            chosen = int(i);
            box.done(QDialog::Accepted);
        });
        row->addWidget(button);
        pushed.append(button);
    }

    auto* layout = new QVBoxLayout(&box);
    const QRect room = screenRoom(parent);
    const int spacing = qMax(6, layout->spacing());
    const int maxWidth = qMin(zoomed(kReadableWidth), room.width() - kFrameWidth - margins(layout));
    const int maxHeight =
        room.height() - kFrameHeight - margins(layout) - spacing - row->sizeHint().height();
    const int titleWidth = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleMargin;
    prompt->setMinimumWidth(qMax(1, qMin(titleWidth, room.width() - kFrameWidth - 40)));
    layout->addWidget(fitted(prompt, qMax(120, maxWidth), qMax(40, maxHeight), &box));
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QPushButton* preferred = pushed.value(defaultButton, pushed.first());
    preferred->setDefault(true);
    preferred->setFocus();
    box.exec();
    return chosen;
}

// Message box ---------------------------------------------------------------------------------

void showMessage(QWidget* parent, const QString& text, const QString& title) {
    QDialog box(parent);
    box.setObjectName(QStringLiteral("message"));
    box.setWindowTitle(title.isEmpty() ? kApplicationTitle : title);
    box.setModal(true);
    describeShortText(&box, text);

    auto* prompt = new PromptLabel(displayLines(text), &box);
    prompt->setObjectName(QStringLiteral("prompt"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    shareButtonIcons(buttons);

    auto* layout = new QVBoxLayout(&box);
    const QRect room = screenRoom(parent);
    const int spacing = qMax(6, layout->spacing());
    const int maxWidth = qMin(zoomed(kReadableWidth), room.width() - kFrameWidth - margins(layout));
    const int maxHeight =
        room.height() - kFrameHeight - margins(layout) - spacing - buttons->sizeHint().height();
    // A short text makes a narrow box whose title the window manager cuts ("Fin ... aire"):
    // keep the box wide enough for its title, as far as the screen allows.
    const int titleWidth = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleMargin;
    prompt->setMinimumWidth(qMax(1, qMin(titleWidth, room.width() - kFrameWidth - 40)));
    layout->addWidget(fitted(prompt, qMax(120, maxWidth), qMax(40, maxHeight), &box));
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setFocus();
    box.exec();
}

}  // namespace olmaro
