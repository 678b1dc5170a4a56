// The window's own makeSpeechEngine and speechEngineInstalled (see access/speechengine.h): they
// load olmaro-speech.so, beside the window's library, on their first call.
#include <mutex>

#include "access/speechengine.h"
#include "access/speechlibrary.h"
#include "app/beside.h"

namespace olmaro {

namespace {

struct SpeechLibrary {
    MakeSpeechEngine make = nullptr;
    SpeechEngineInstalled installed = nullptr;
    QString reason;
};

// Loaded once, from whichever thread asks first (the engine is made in the voice's own thread).
const SpeechLibrary& speechLibrary() {
    static const SpeechLibrary library = [] {
        SpeechLibrary found;
        found.make = reinterpret_cast<MakeSpeechEngine>(
            findBesideWindow("olmaro-speech.so", kMakeSpeechEngineSymbol, &found.reason));
        if (found.make)
            found.installed = reinterpret_cast<SpeechEngineInstalled>(
                findBesideWindow("olmaro-speech.so", kSpeechEngineInstalledSymbol, &found.reason));
        return found;
    }();
    return library;
}

}  // namespace

SpeechEngineMade makeSpeechEngine(const QString& engine, double rate,
                                  const SpeechEngine::Events& events) {
    const SpeechLibrary& library = speechLibrary();
    if (library.make == nullptr)
        return {nullptr, QStringLiteral("La lecture à voix haute n'a pas pu être chargée (%1).")
                             .arg(library.reason)};
    return library.make(engine, rate, events);
}

bool speechEngineInstalled() {
    const SpeechLibrary& library = speechLibrary();
    return library.installed != nullptr && library.installed();
}

}  // namespace olmaro
