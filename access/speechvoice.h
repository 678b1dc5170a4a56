#pragma once

#include "access/readaloud.h"

class QThread;

namespace olmaro {

class SpeechWorker;

// The real voice: Qt's speech engine on speech-dispatcher with a French voice. Creating the engine
// takes seconds (its client reads every voice the synthesiser offers), so the engine is created
// and driven in a thread of its own; the window's thread only posts requests and hears back.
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

private:
    double rate_;
    QString engine_;
    QThread* thread_ = nullptr;
    SpeechWorker* worker_ = nullptr;
};

}  // namespace olmaro
