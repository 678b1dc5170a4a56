/*
 * Exports makeSpeechEngine and speechEngineInstalled under plain C names, so that a loader can
 * look them up by name.
 */
#include "access/speechlibrary.h"

olmaro::SpeechEngineMade olmaro_make_speech_engine(const QString& engine, double rate,
                                                   const olmaro::SpeechEngine::Events& events) {
    return olmaro::makeSpeechEngine(engine, rate, events);
}

bool olmaro_speech_engine_installed() {
    return olmaro::speechEngineInstalled();
}
