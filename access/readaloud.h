#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>

namespace olmaro {

// What the read-aloud key reads in a text: the selection when there is one, otherwise the text
// from the cursor to its end. Positions are character offsets into text.
QString textToRead(const QString& text, int selectionStart, int selectionEnd, int cursor);

// What the answer box shows of a question: its text and its choices, the first choice numbered 1.
struct AnswerPrompt {
    QString question;
    QStringList choices;
};

// What the read-aloud key reads while the answer box is open: the question, then each choice
// after the number the pupil types for it.
QString questionToRead(const AnswerPrompt& prompt);

// A voice that reads French texts aloud. Getting it ready may take seconds, so it says when it is
// ready instead of making anyone wait.
class Voice : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // Gets the engine ready; emits ready() or unavailable(). Called once.
    virtual void prepare() = 0;
    // Reads text aloud, after ready().
    virtual void say(const QString& text) = 0;
    // Stops reading at once.
    virtual void stop() = 0;

signals:
    void ready();
    // The voice cannot speak; reason says why, in French, for the pupil or the teacher.
    void unavailable(const QString& reason);
    void speakingStarted();
    void speakingFinished();
};

// The read-aloud key: the first press creates the voice (never before), each press then starts
// reading or stops what is being read. Nothing here ever waits for the voice.
class ReadAloud : public QObject {
    Q_OBJECT

public:
    using VoiceFactory = std::function<Voice*(QObject* parent)>;
    explicit ReadAloud(VoiceFactory makeVoice, QObject* parent = nullptr);

    // Reads text, or stops when reading (or about to read).
    void toggle(const QString& text);
    void stop();
    // Reading, or waiting for the voice to get ready to read.
    bool isActive() const { return state_ != State::Idle; }
    bool isAvailable() const { return reason_.isEmpty(); }
    // Why reading aloud is not possible; empty while it is.
    QString unavailableReason() const { return reason_; }
    // The voice, once the first press created it.
    Voice* voice() const { return voice_; }

signals:
    void availabilityChanged(bool available, const QString& reason);
    void activeChanged(bool active);
    // The voice began to read: for the benchmark's timing and for tests.
    void speakingStarted();

private:
    enum class State { Idle, Preparing, Speaking };
    void setState(State state);
    void onReady();
    void onUnavailable(const QString& reason);
    void onFinished();

    VoiceFactory makeVoice_;
    Voice* voice_ = nullptr;
    bool voiceReady_ = false;
    State state_ = State::Idle;
    QString pending_;
    QString reason_;
};

}  // namespace olmaro
