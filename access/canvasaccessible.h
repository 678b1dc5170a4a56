#pragma once

#include <functional>

#include <QAccessibleWidget>
#include <QObject>
#include <QString>

namespace olmaro {

class CanvasWidget;
class TextCanvas;

// What the canvas shows, as text: its screen lines from top to bottom, one per line. Runs that
// stand apart on a line (print zones) are parted by a blank, measured as device draws them.
QString canvasText(const TextCanvas& canvas, QPaintDevice* device);

// The canvas as a screen reader sees it: a text, read line by line, whose every new screen
// (a question, « ERREUR ! », the follow-up panel, the end screen) is announced as a change.
class CanvasAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CanvasAccessible(CanvasWidget* widget);

    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface: the canvas has no cursor or selection a reader could move.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QString shown() const;
    CanvasWidget* canvasWidget() const;
};

// Makes Qt use CanvasAccessible for the canvas widget. Cheap; installs once.
void installCanvasAccessibility();

// Announces each new screen of the canvas to screen readers: the changes of one handler are
// gathered and sent once the event loop runs again, as one text change. Does nothing while no
// screen reader listens.
class CanvasAnnouncer : public QObject {
    Q_OBJECT

public:
    // listening tells whether a screen reader listens; Qt's own answer unless a test gives one.
    explicit CanvasAnnouncer(CanvasWidget* widget,
                             std::function<bool()> listening = &QAccessible::isActive);
    // The text last announced.
    QString announced() const { return announced_; }

signals:
    // Sent with each announcement: the text that went and the text that came.
    void announcing(const QString& before, const QString& after);

private:
    void schedule();
    void announce();

    CanvasWidget* widget_;
    std::function<bool()> listening_;
    QString announced_;
    bool scheduled_ = false;
};

}  // namespace olmaro
