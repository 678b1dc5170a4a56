#include "access/notice.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace olmaro {

namespace {

bool isQuestionScreen(const QStringList& lines) {
    for (const QString& line : lines)
        if (line.contains(QStringLiteral("Question numéro:"))) return true;
    return false;
}

// The letters and the score of a question screen, without its clock (which changes every time).
QString followUpOf(const QStringList& lines) {
    QStringList said;
    for (const QString& line : lines) {
        const qsizetype letters = line.indexOf(QStringLiteral("Suivi:"));
        if (letters >= 0)
            said.append(line.mid(letters).trimmed());
        else if (line.contains(QStringLiteral("Réussite:")))
            said.append(line.simplified());
    }
    return said.join(QLatin1Char('\n'));
}

// A line that only draws: a rule of underscores, which a reader would spell out.
bool saysNothing(const QString& line) {
    for (const QChar c : line)
        if (c.isLetterOrNumber()) return false;
    return true;
}

// The screen as it is said: its lines without the blanks that only place them, nor its rules.
QString spoken(const QStringList& lines) {
    QStringList said;
    for (const QString& line : lines)
        if (!saysNothing(line)) said.append(line.simplified());
    return said.join(QLatin1Char('\n'));
}

}  // namespace

QString CanvasNotices::next(const QString& screen) {
    const QStringList lines = screen.split(QLatin1Char('\n'));
    if (isQuestionScreen(lines)) {
        lastWasQuestion_ = true;
        const QString followUp = followUpOf(lines);
        const bool answered = !followUp.section(QLatin1Char('\n'), 0, 0)
                                   .mid(QStringLiteral("Suivi:").size())
                                   .trimmed()
                                   .isEmpty();
        if (followUp == followUp_ || !answered) {
            followUp_ = followUp;
            return {};
        }
        followUp_ = followUp;
        return followUp;
    }
    const bool afterQuestion = lastWasQuestion_;
    lastWasQuestion_ = false;
    const QString said = spoken(lines);
    if (said.isEmpty()) return afterQuestion ? kNoChoiceNotice : QString();
    // A new run starts its follow-up afresh.
    if (said.contains(QStringLiteral("Résultats de:"))) followUp_.clear();
    return said;
}

ScreenReaderNotice::ScreenReaderNotice(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(settle_, &QTimer::timeout, this, &ScreenReaderNotice::send);
    qApp->installEventFilter(this);
}

ScreenReaderNotice::~ScreenReaderNotice() {
    qApp->removeEventFilter(this);
}

void ScreenReaderNotice::say(const QString& text) {
    if (text.isEmpty()) return;
    waiting_ = text;
    settle_->start();
}

bool ScreenReaderNotice::eventFilter(QObject* watched, QEvent* event) {
    // A window coming to the front, or a control taking focus, is spoken first; the notice
    // waits until that is over.
    if (!waiting_.isEmpty() &&
        (event->type() == QEvent::WindowActivate || event->type() == QEvent::FocusIn))
        settle_->start();
    return QWidget::eventFilter(watched, event);
}

void ScreenReaderNotice::send() {
    if (waiting_.isEmpty()) return;
    sent_ = waiting_;
    waiting_.clear();
    setAccessibleName(sent_);
    // A notification is said when it shows: hidden, then shown again, for each text.
    QAccessibleEvent hidden(this, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hidden);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    emit notified(sent_);
}

namespace {

class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* noticeFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("olmaro::ScreenReaderNotice") && object &&
        object->isWidgetType())
        return new NoticeAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

void installNoticeAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(noticeFactory);
}

}  // namespace olmaro
