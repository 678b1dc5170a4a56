/*
 * Reads text aloud by two routes: a direct link, and an engine made in a worker thread. prepare()
 * starts both at once; say() then goes to the engine once it is made, else to the link if it is
 * ready, else into waiting_, which the engine reads when it comes. Requests reach the worker as
 * queued calls and its signals come back queued, so the window's thread waits for the worker only
 * at destruction.
 */
#include "access/speechvoice.h"

#include "access/speechlink.h"

#include <algorithm>
#include <utility>

#include <QPointer>
#include <QThread>

#include "access/speechengine.h"

namespace olmaro {

// Lives in the voice's thread and owns the engine there.
class SpeechWorker : public QObject {
    Q_OBJECT

public:
    SpeechWorker(double rate, const QString& engine) : rate_(rate), engine_(engine) {}

    // Runs in the voice's thread, where prepare() posts it. When no engine can be made, speech_
    // stays null and later calls of say() and stop() do nothing.
    void create() {
        SpeechEngine::Events events;
        events.started = [this] { emit started(); };
        events.finished = [this] { emit finished(); };
        SpeechEngineMade made = makeSpeechEngine(engine_, rate_, events);
        if (!made.engine) {
            emit unavailable(made.reason);
            return;
        }
        speech_ = std::move(made.engine);
        emit ready();
    }

    void say(const QString& text) {
        if (speech_) speech_->say(text);
    }
    void stop() {
        if (speech_) speech_->stop();
    }

signals:
    void ready();
    void unavailable(const QString& reason);
    void started();
    void finished();

private:
    double rate_;
    QString engine_;
    std::unique_ptr<SpeechEngine> speech_;
};

SystemVoice::SystemVoice(double rate, QObject* parent, const QString& engine)
    : Voice(parent), rate_(rate), engine_(engine) {}

SystemVoice::~SystemVoice() {
    if (!thread_) return;
    QMetaObject::invokeMethod(worker_, &SpeechWorker::stop, Qt::QueuedConnection);
    thread_->quit();
    // The engine may still be starting; the program must end even so. A thread that does not end
    // in time is left to the process's end rather than waited for.
    if (thread_->wait(QDeadlineTimer(4000))) {
        // Destroying a QThread that still runs ends the program, so it is deleted only after
        // wait() saw it finish.
        delete thread_;
    } else {
        thread_->setParent(nullptr);
    }
}

// thread_ also marks that this has run: a second call does nothing.
void SystemVoice::prepare() {
    if (thread_) return;
    link_ = new SpeechLink(this);
    connect(link_, &SpeechLink::ready, this, &SystemVoice::linkReady);
    connect(link_, &SpeechLink::speakingStarted, this, [this] {
        linkSpeaking_ = true;
        emit speakingStarted();
    });
    connect(link_, &SpeechLink::speakingFinished, this, [this] {
        linkSpeaking_ = false;
        emit speakingFinished();
        if (engineReady_) dropLinkWhenIdle();
    });
    // The link is the sender here, so its deletion is put off until the signal has returned. With
    // link_ null, say() turns to the engine, or to waiting_ until that is made.
    connect(link_, &SpeechLink::failed, this, [this] {
        link_->deleteLater();
        link_ = nullptr;
    });
    link_->open(SpeechLink::serverPath(), rate_);

    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("voice"));
    worker_ = new SpeechWorker(rate_, engine_);
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &SpeechWorker::ready, this, &SystemVoice::workerReady);
    connect(worker_, &SpeechWorker::unavailable, this, [this](const QString& reason) {
        if (link_) link_->stop();
        emit unavailable(reason);
    });
    connect(worker_, &SpeechWorker::started, this, &Voice::speakingStarted);
    connect(worker_, &SpeechWorker::finished, this, &Voice::speakingFinished);
    thread_->start(QThread::LowPriority);
    // Stays queued until the new thread's event loop runs; a direct call would make the engine in
    // the window's thread and block it.
    QMetaObject::invokeMethod(worker_, &SpeechWorker::create, Qt::QueuedConnection);
}

// The first of the link and the engine to be ready emits ready(); announcedReady_ keeps the other
// from repeating it.
void SystemVoice::linkReady() {
    if (announcedReady_) return;
    announcedReady_ = true;
    emit ready();
}

void SystemVoice::workerReady() {
    // Set before the waiting text is said below, so that say() passes it to the engine instead of
    // storing it again.
    engineReady_ = true;
    emit engineReady();
    dropLinkWhenIdle();
    if (!waiting_.isEmpty()) say(std::exchange(waiting_, {}));
    if (announcedReady_) return;
    announcedReady_ = true;
    emit ready();
}

// A link still speaking is kept, so that the engine's arrival does not cut its text short; its
// speakingFinished calls this again.
void SystemVoice::dropLinkWhenIdle() {
    if (!link_ || linkSpeaking_) return;
    link_->close();
    link_->deleteLater();
    link_ = nullptr;
}

// waiting_ holds a single text: a newer one replaces it.
void SystemVoice::say(const QString& text) {
    if (engineReady_) {
        QMetaObject::invokeMethod(
            worker_, [worker = worker_, text] { worker->say(text); }, Qt::QueuedConnection);
    } else if (link_ && link_->isReady()) {
        link_->say(text);
    } else {
        // The direct line went away: the engine reads it once made.
        waiting_ = text;
    }
}

// Both routes are told, as the link may still be reading after the engine is made. waiting_ is
// emptied too, or the engine would read that text later despite the stop.
void SystemVoice::stop() {
    waiting_.clear();
    if (link_) link_->stop();
    if (worker_) QMetaObject::invokeMethod(worker_, &SpeechWorker::stop, Qt::QueuedConnection);
}

}  // namespace olmaro

#include "speechvoice.moc"
