#pragma once

namespace olmaro {

class Window;
class TextCanvas;
class Clock;
struct QuizState;
struct Settings;
class SettingsSource;

// What every handler works on: the window, its canvas, the clock, the state, the settings and
// where they come from (the sign-in reads them again).
struct Context {
    Window& window;
    TextCanvas& canvas;
    const Clock& clock;
    QuizState& state;
    Settings& settings;
    const SettingsSource& settingsSource;
};

}  // namespace olmaro
