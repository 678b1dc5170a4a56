// The speech engine on Qt TextToSpeech (see speechengine.h).
#include <algorithm>

#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>

#include "access/speechengine.h"

namespace olmaro {

namespace {

// Owns the QTextToSpeech it is given and deletes it at the end, so nobody else may keep or delete
// that pointer.
class QtSpeechEngine : public SpeechEngine {
public:
    explicit QtSpeechEngine(QTextToSpeech* speech) : speech_(speech) {}
    ~QtSpeechEngine() override { delete speech_; }
    void say(const QString& text) override { speech_->say(text); }
    // Immediate cuts the voice off at once instead of letting it finish the word or sentence.
    void stop() override { speech_->stop(QTextToSpeech::BoundaryHint::Immediate); }

private:
    QTextToSpeech* speech_;
};

}  // namespace

// Each early return leaves made.engine null with a reason filled in; only the last return carries
// an engine, and its reason is empty.
SpeechEngineMade makeSpeechEngine(const QString& engine, double rate,
                                  const SpeechEngine::Events& events) {
    SpeechEngineMade made;
    if (!QTextToSpeech::availableEngines().contains(engine)) {
        made.reason = QStringLiteral("Aucun moteur de lecture à voix haute n'est installé.");
        return made;
    }
    auto speech = std::make_unique<QTextToSpeech>(engine);
    if (speech->state() == QTextToSpeech::Error) {
        made.reason = QStringLiteral("Le moteur de lecture à voix haute ne répond pas : ") +
                      speech->errorString();
        return made;
    }
    QLocale french;
    // With fr_CA, fr_FR, fr_BE on offer, fr_CA is taken first, fr_FR replaces it, and fr_BE
    // changes nothing.
    bool found = false;
    for (const QLocale& locale : speech->availableLocales()) {
        if (locale.language() != QLocale::French) continue;
        // France's French first, any other French otherwise.
        if (!found || locale.territory() == QLocale::France) french = locale;
        found = true;
    }
    if (!found) {
        made.reason = QStringLiteral("Aucune voix française n'est installée.");
        return made;
    }
    // Set before the voices are listed, because availableVoices() answers for the current locale.
    speech->setLocale(french);
    if (speech->availableVoices().isEmpty()) {
        made.reason = QStringLiteral("Aucune voix française n'est installée.");
        return made;
    }
    speech->setRate(std::clamp(rate, -1.0, 1.0));
    // Shared by both handlers below, which outlive this function. It makes a state change count as
    // an end only after Speaking was seen.
    auto speaking = std::make_shared<bool>(false);
    QObject::connect(speech.get(), &QTextToSpeech::stateChanged, speech.get(),
                     [events, speaking](QTextToSpeech::State state) {
                         if (state == QTextToSpeech::Speaking) {
                             events.started();
                         } else if (*speaking) {
                             *speaking = false;
                             events.finished();
                         }
                         if (state == QTextToSpeech::Speaking) *speaking = true;
                     });
    // A reading that fails ends like one that is over: the key starts afresh.
    QObject::connect(speech.get(), &QTextToSpeech::errorOccurred, speech.get(), [events, speaking] {
        *speaking = false;
        events.finished();
    });
    // The handlers stay connected: the same QTextToSpeech object merely changes owner.
    made.engine = std::make_unique<QtSpeechEngine>(speech.release());
    return made;
}

// Any engine counts here, whereas makeSpeechEngine needs the named one with a French voice, so
// true does not promise that making one succeeds.
bool speechEngineInstalled() {
    return !QTextToSpeech::availableEngines().isEmpty();
}

}  // namespace olmaro
