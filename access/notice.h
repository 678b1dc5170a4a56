#pragma once

#include <QString>
#include <QWidget>

class QTimer;

namespace olmaro {

// What a screen reader should say of each new screen of the canvas. A screen reader does not
// present the changes of a label, so the canvas's news (a verdict, the follow-up, the end screen,
// what it prints for the teacher) is said through a notice instead.
class CanvasNotices {
public:
    // What to say now that the canvas shows screen, or nothing. A question screen says only its
    // follow-up and score, and only when they changed (the answer box reads the question); a
    // screen left empty after a question says that the answer named no choice; any other screen
    // is said whole.
    QString next(const QString& screen);

private:
    QString followUp_;
    bool lastWasQuestion_ = false;
};

// What is said when an answer names none of the choices: the canvas then shows nothing.
inline const QString kNoChoiceNotice =
    QStringLiteral("Cette réponse n'est pas le numéro d'une réponse. La même question revient.");

// A notice for screen readers: invisible on the screen, shown to them as a notification, which
// they say without being asked. Each say() is one notification, sent once the window has settled
// (a window or a control that takes focus makes the screen reader speak first, and would cut it).
class ScreenReaderNotice : public QWidget {
    Q_OBJECT

public:
    // How long nothing must take focus before a notice goes out.
    static constexpr int kSettleMs = 350;

    explicit ScreenReaderNotice(QWidget* parent);
    ~ScreenReaderNotice() override;
    // Sends text as a notification once the window has settled; a newer text replaces a waiting
    // one. An empty text sends nothing.
    void say(const QString& text);
    // The text of the notification last sent.
    QString sent() const { return sent_; }

signals:
    // Sent with each notification, with its text.
    void notified(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void send();

    QTimer* settle_;
    QString waiting_;
    QString sent_;
};

// Makes Qt show ScreenReaderNotice as a notification. Cheap; installs once.
void installNoticeAccessibility();

}  // namespace olmaro
