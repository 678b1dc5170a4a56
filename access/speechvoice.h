#pragma once

#include "access/readaloud.h"

class QThread;

namespace olmaro {

class SpeechLink;
class SpeechWorker;

// The real voice: Qt's speech engine on speech-dispatcher with a French voice. Creating the engine
// takes seconds (its client reads every voice the synthesiser offers), so the engine is created
// and driven in a thread of its own; the window's thread only posts requests and hears back.
// Meanwhile a running speech-dispatcher is reached directly, which takes milliseconds: the first
// readings go that way, the later ones through the engine once it is made.
class SystemVoice : public Voice {
    Q_OBJECT

public:
    // rate from -1 (slow) to 1 (fast), 0 the voice's own pace; engine the Qt engine's name.
    explicit SystemVoice(double rate, QObject* parent = nullptr,
                         const QString& engine = QStringLiteral("speechd"));
    ~SystemVoice() override;

    void prepare() override;
    void say(const QString& text) override;
    void stop() override;

signals:
    // Qt's engine is made and reads from now on.
    void engineReady();

private:
    void linkReady();
    void workerReady();
    void dropLinkWhenIdle();

    double rate_;
    QString engine_;
    QThread* thread_ = nullptr;
    SpeechWorker* worker_ = nullptr;
    SpeechLink* link_ = nullptr;
    bool engineReady_ = false;
    bool announcedReady_ = false;
    bool linkSpeaking_ = false;
    QString waiting_;
};

}  // namespace olmaro
