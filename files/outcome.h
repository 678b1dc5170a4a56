#pragma once

#include <utility>

#include <QString>

// What an operation that may fail gives: its value, or the reason there is none.
namespace olmaro {

// A value of type T, or, when ok is false, the reason in French (each function says whether it
// is a sentence or words to follow "… : " in a sentence that names the file). The value's own
// fields are read directly (read.text), so a result reads as the value it carries; T has no
// field named ok or reason.
template <class T = void>
struct Outcome : T {
    bool ok = false;
    QString reason;

    static Outcome success(T value) {
        Outcome outcome;
        static_cast<T&>(outcome) = std::move(value);
        outcome.ok = true;
        return outcome;
    }
    static Outcome failure(QString why) {
        Outcome outcome;
        outcome.reason = std::move(why);
        return outcome;
    }
};

// An operation that gives nothing but whether it was done.
template <>
struct Outcome<void> {
    bool ok = false;
    QString reason;

    static Outcome success() {
        Outcome outcome;
        outcome.ok = true;
        return outcome;
    }
    static Outcome failure(QString why) {
        Outcome outcome;
        outcome.reason = std::move(why);
        return outcome;
    }
};

}  // namespace olmaro
