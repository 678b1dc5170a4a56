#pragma once

#include <functional>
#include <memory>

#include <QString>

namespace olmaro {

// Qt's speech engine as the voice drives it, kept apart from Qt TextToSpeech itself: the program
// loads that library only when reading aloud is first wanted (olmaro-speech.so), not at every
// start.
class SpeechEngine {
public:
    struct Events {
        std::function<void()> started;   // a reading began
        std::function<void()> finished;  // a reading ended, or failed
    };
    virtual ~SpeechEngine() = default;
    virtual void say(const QString& text) = 0;
    virtual void stop() = 0;
};

// The engine, or why there is none, in French.
struct SpeechEngineMade {
    std::unique_ptr<SpeechEngine> engine;
    QString reason;
};

// Makes the engine named engine with a French voice at rate (-1 to 1), in the calling thread,
// where its events then come. It takes seconds.
SpeechEngineMade makeSpeechEngine(const QString& engine, double rate,
                                  const SpeechEngine::Events& events);
// Whether any speech engine is installed.
bool speechEngineInstalled();

// Both are defined twice: on Qt TextToSpeech in access/qtspeech.cpp, which a program linking the
// access library gets; and in the window's library (app/speechlibrary.cpp), where they load
// olmaro-speech.so, which holds the first, on their first call. The linker takes an archive's
// member only for what is still undefined, so the window's own definitions keep it out.

}  // namespace olmaro
