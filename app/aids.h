#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include "access/notice.h"
#include "access/readaloud.h"
#include "access/readingfont.h"

class QAction;
class QMainWindow;
class QMenu;

namespace olmaro {

class AnswerBox;
class CanvasAnnouncer;
class CanvasWidget;
class TextBox;
struct QuestionEntry;
struct Settings;

// The reading aids wired into the window: read-aloud (a menu item and F5), the answer box that
// leaves Text1 readable, names for screen readers and the canvas as text, the reading font and
// high contrast. The window keeps its own behaviour; this only adds around it.
class ReadingAids : public QObject {
    Q_OBJECT

public:
    // The read-aloud item goes into menu, before the item before; the window routes its
    // triggering to pressReadAloud().
    ReadingAids(QMainWindow* window, CanvasWidget* canvas, TextBox* text1, QMenu* menu,
                QAction* before, const Settings& settings);

    // Once the window first shows, never before the sign-in box: labels, the canvas's text.
    void windowShown();
    // Asks a question's answer in the answer box while Text1 stays readable. The boxes of one
    // run (the same run text, whose questions are runEntries) keep the first one's width and
    // place, where the tallest of them fits.
    QString askAnswer(const QuestionEntry& entry, const QString& title, const QString& defaultText,
                      const QString& run = QString(), const QList<QuestionEntry>& runEntries = {});

    // What the verdict's feedback on the canvas says, read while Text1 has no selection; empty
    // when none is shown.
    void setFeedbackSource(std::function<QString()> feedback) { feedback_ = std::move(feedback); }
    // The voices read-aloud makes; the system's voice unless a test gives another.
    void setVoiceFactory(ReadAloud::VoiceFactory factory);
    ReadAloud& readAloud() { return *readAloud_; }
    QAction* readAloudAction() const { return readAction_; }
    // High contrast for this run (a menu item and F7, which the window routes to
    // setHighContrast): the classroom's setting is where it starts.
    QAction* contrastAction() const { return contrastAction_; }
    void setHighContrast(bool on);
    // Ctrl + and Ctrl − (menu items too), which the window routes to its zoom.
    QAction* zoomInAction() const { return zoomIn_; }
    QAction* zoomOutAction() const { return zoomOut_; }
    // After the window took a new zoom: Text1's line spacing and an open answer box follow it,
    // and screen readers are told the new size.
    void zoomChanged();
    // The window could not zoom further that way: said, and the key beeps.
    void zoomRefused(bool larger);
    // Text1's face and size at factor 1 when the classroom chose one; otherwise the window's own.
    std::optional<QFont> readingFace() const;
    // The read-aloud item or F5: reads what textToReadNow() gives, or stops reading.
    void pressReadAloud();
    // What the read-aloud key would read now.
    QString textToReadNow() const;
    bool answering() const { return answering_.has_value(); }
    // What screen readers were last told of the canvas, once the window has shown.
    const ScreenReaderNotice* notice() const { return notice_; }

private:
    void becameUnavailable(const QString& reason);
    void checkEngineInstalled();
    QList<QRect> keepClear() const;
    // Where an answer box goes, clear of clear (what keepClear gives).
    QPoint boxAnchor(const QList<QRect>& clear) const;

    QMainWindow* window_;
    CanvasWidget* canvas_;
    TextBox* text1_;
    QAction* readAction_;
    QAction* contrastAction_;
    QAction* zoomIn_;
    QAction* zoomOut_;
    // The answer box while it is open, laid out again when the zoom changes.
    AnswerBox* openBox_ = nullptr;
    QString openBoxTitle_;
    ReadAloud* readAloud_;
    CanvasAnnouncer* announcer_ = nullptr;
    ScreenReaderNotice* notice_ = nullptr;
    CanvasNotices notices_;
    ReadAloud::VoiceFactory voices_;
    bool systemVoice_ = true;
    std::optional<AnswerPrompt> answering_;
    std::function<QString()> feedback_;
    // Where the run's first answer box went, and how wide it was, on which screen.
    struct BoxPlace {
        QString run;
        QString screen;
        int width = 0;
        QPoint topLeft;
    };
    std::optional<BoxPlace> boxPlace_;
    std::optional<ReadingFont> readingFont_;
};

}  // namespace olmaro
