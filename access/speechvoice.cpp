#include "access/speechvoice.h"

#include "access/speechlink.h"

#include <algorithm>
#include <utility>

#include <QLocale>
#include <QPointer>
#include <QTextToSpeech>
#include <QThread>
#include <QVoice>

namespace olmaro {

// Lives in the voice's thread and owns the engine there.
class SpeechWorker : public QObject {
    Q_OBJECT

public:
    SpeechWorker(double rate, const QString& engine) : rate_(rate), engine_(engine) {}

    void create() {
        if (!QTextToSpeech::availableEngines().contains(engine_)) {
            emit unavailable(
                QStringLiteral("Aucun moteur de lecture à voix haute n'est installé."));
            return;
        }
        speech_ = new QTextToSpeech(engine_, this);
        if (speech_->state() == QTextToSpeech::Error) {
            emit unavailable(QStringLiteral("Le moteur de lecture à voix haute ne répond pas : ") +
                             speech_->errorString());
            return;
        }
        QLocale french;
        bool found = false;
        for (const QLocale& locale : speech_->availableLocales()) {
            if (locale.language() != QLocale::French) continue;
            // France's French first, any other French otherwise.
            if (!found || locale.territory() == QLocale::France) french = locale;
            found = true;
        }
        if (!found) {
            emit unavailable(QStringLiteral("Aucune voix française n'est installée."));
            return;
        }
        speech_->setLocale(french);
        if (speech_->availableVoices().isEmpty()) {
            emit unavailable(QStringLiteral("Aucune voix française n'est installée."));
            return;
        }
        speech_->setRate(std::clamp(rate_, -1.0, 1.0));
        connect(speech_, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Speaking) {
                emit started();
            } else if (speaking_) {
                speaking_ = false;
                emit finished();
            }
            if (state == QTextToSpeech::Speaking) speaking_ = true;
        });
        // A reading that fails ends like one that is over: the key starts afresh.
        connect(speech_, &QTextToSpeech::errorOccurred, this, [this] {
            speaking_ = false;
            emit finished();
        });
        emit ready();
    }

    void say(const QString& text) {
        if (speech_) speech_->say(text);
    }
    void stop() {
        if (speech_) speech_->stop(QTextToSpeech::BoundaryHint::Immediate);
    }

signals:
    void ready();
    void unavailable(const QString& reason);
    void started();
    void finished();

private:
    double rate_;
    QString engine_;
    QTextToSpeech* speech_ = nullptr;
    bool speaking_ = false;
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
        delete thread_;
    } else {
        thread_->setParent(nullptr);
    }
}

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
    QMetaObject::invokeMethod(worker_, &SpeechWorker::create, Qt::QueuedConnection);
}

void SystemVoice::linkReady() {
    if (announcedReady_) return;
    announcedReady_ = true;
    emit ready();
}

void SystemVoice::workerReady() {
    engineReady_ = true;
    emit engineReady();
    dropLinkWhenIdle();
    if (!waiting_.isEmpty()) say(std::exchange(waiting_, {}));
    if (announcedReady_) return;
    announcedReady_ = true;
    emit ready();
}

void SystemVoice::dropLinkWhenIdle() {
    if (!link_ || linkSpeaking_) return;
    link_->close();
    link_->deleteLater();
    link_ = nullptr;
}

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

void SystemVoice::stop() {
    waiting_.clear();
    if (link_) link_->stop();
    if (worker_) QMetaObject::invokeMethod(worker_, &SpeechWorker::stop, Qt::QueuedConnection);
}

}  // namespace olmaro

#include "speechvoice.moc"
