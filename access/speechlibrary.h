#pragma once

#include "access/speechengine.h"

// Reading aloud in a library of its own (olmaro-speech.so), which the window loads the first time
// it is wanted (app/speechloader.cpp): Qt TextToSpeech is not loaded at every start.

inline constexpr char kMakeSpeechEngineSymbol[] = "olmaro_make_speech_engine";
inline constexpr char kSpeechEngineInstalledSymbol[] = "olmaro_speech_engine_installed";

extern "C" {
// makeSpeechEngine and speechEngineInstalled of access/qtspeech.cpp.
__attribute__((visibility("default"))) olmaro::SpeechEngineMade olmaro_make_speech_engine(
    const QString& engine, double rate, const olmaro::SpeechEngine::Events& events);
__attribute__((visibility("default"))) bool olmaro_speech_engine_installed();
}
using MakeSpeechEngine = olmaro::SpeechEngineMade (*)(const QString&, double,
                                                      const olmaro::SpeechEngine::Events&);
using SpeechEngineInstalled = bool (*)();
