/*
 * Works out what to read aloud and runs the key that starts and stops it. The first usable press
 * creates the voice and leaves the text in pending_; onReady speaks it, and later presses speak
 * directly. A press while active only stops. Once reason_ is set nothing clears it, so the key
 * then starts no more readings.
 */
#include "access/readaloud.h"

#include <algorithm>

namespace olmaro {

// The ends may come in either order and out of range: in a text of 10 characters, a selection from
// 7 to 3 reads characters 3 to 6. Equal ends mean no selection, and the cursor decides.
QString textToRead(const QString& text, int selectionStart, int selectionEnd, int cursor) {
    const int size = int(text.size());
    const int from = std::clamp(std::min(selectionStart, selectionEnd), 0, size);
    const int to = std::clamp(std::max(selectionStart, selectionEnd), 0, size);
    if (to > from) return text.mid(from, to - from);
    return text.mid(std::clamp(cursor, 0, size));
}

// A first choice "4" becomes "Réponse 1 : 4.", on a line of its own after the question.
QString questionToRead(const AnswerPrompt& prompt) {
    // A full stop after each part makes the voice pause, unless the part has its own ending.
    auto sentence = [](const QString& text) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty()) return trimmed;
        const QChar last = trimmed.back();
        if (last == QLatin1Char('.') || last == QLatin1Char('?') || last == QLatin1Char('!') ||
            last == QLatin1Char(':'))
            return trimmed;
        return trimmed + QLatin1Char('.');
    };
    QStringList parts = {sentence(prompt.question)};
    for (int i = 0; i < prompt.choices.size(); ++i)
        parts.append(QStringLiteral("Réponse %1 : %2").arg(i + 1).arg(sentence(prompt.choices[i])));
    return parts.join(QLatin1Char('\n'));
}

ReadAloud::ReadAloud(VoiceFactory makeVoice, QObject* parent)
    : QObject(parent), makeVoice_(std::move(makeVoice)) {}

void ReadAloud::toggle(const QString& text) {
    if (state_ != State::Idle) {
        stop();
        return;
    }
    if (!isAvailable() || text.trimmed().isEmpty()) return;
    if (!voice_) {
        // A factory that returns null makes reading unavailable for good, through the same path as
        // a voice that fails.
        voice_ = makeVoice_(this);
        if (!voice_) {
            onUnavailable(QStringLiteral("La lecture à voix haute n'est pas installée."));
            return;
        }
        connect(voice_, &Voice::ready, this, &ReadAloud::onReady);
        connect(voice_, &Voice::unavailable, this, &ReadAloud::onUnavailable);
        connect(voice_, &Voice::speakingStarted, this, &ReadAloud::speakingStarted);
        connect(voice_, &Voice::speakingFinished, this, &ReadAloud::onFinished);
        // The text and the state come before prepare(), so that a voice which is ready at once
        // finds onReady with something to read.
        pending_ = text;
        setState(State::Preparing);
        voice_->prepare();
        return;
    }
    if (!voiceReady_) {
        // Still getting ready from an earlier press that was cancelled: read this once it is.
        pending_ = text;
        setState(State::Preparing);
        return;
    }
    // The state changes before say(), since onFinished ignores an end that comes in any other
    // state.
    setState(State::Speaking);
    voice_->say(text);
}

// While Preparing, the voice is not told: it goes on getting ready, and onReady then only notes
// that it can be used.
void ReadAloud::stop() {
    if (state_ == State::Speaking && voice_) voice_->stop();
    pending_.clear();
    setState(State::Idle);
}

// Going from Preparing to Speaking emits nothing, as both count as active.
void ReadAloud::setState(State state) {
    const bool wasActive = isActive();
    state_ = state;
    if (wasActive != isActive()) emit activeChanged(isActive());
}

void ReadAloud::onReady() {
    voiceReady_ = true;
    if (state_ != State::Preparing) return;
    const QString text = pending_;
    pending_.clear();
    setState(State::Speaking);
    voice_->say(text);
}

void ReadAloud::onUnavailable(const QString& reason) {
    pending_.clear();
    // Never left empty, because isAvailable() takes an empty reason to mean that reading works. It
    // is set before the signals below, so their listeners already see it.
    reason_ =
        reason.isEmpty() ? QStringLiteral("La lecture à voix haute ne fonctionne pas.") : reason;
    setState(State::Idle);
    emit availabilityChanged(false, reason_);
}

// An end reported after stop() finds the state Idle and changes nothing.
void ReadAloud::onFinished() {
    if (state_ == State::Speaking) setState(State::Idle);
}

}  // namespace olmaro
