#pragma once

namespace olmaro {

class Window;
class TextCanvas;
class Clock;
struct QuizState;
struct Settings;

// What every handler works on: the window, its canvas, the clock, the state and the settings.
struct Context {
    Window& window;
    TextCanvas& canvas;
    const Clock& clock;
    QuizState& state;
    const Settings& settings;
};

}  // namespace olmaro
