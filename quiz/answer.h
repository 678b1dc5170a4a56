#pragma once

#include <optional>

#include <QString>

namespace olmaro {

struct QuestionEntry;

// The numeric value of a typed answer. Blanks, tabs and line feeds are ignored anywhere; the value
// is that of the longest leading decimal number (sign, digits, point and digits, exponent with E or
// D), or of a hexadecimal ("&H") or octal ("&O") whole number at the start. A text with no number
// has the value 0. No value (nullopt) when the number is too large to be represented: such an
// answer names no choice.
std::optional<double> AnswerValue(const QString& text);

// How one answer is judged.
enum class Judgement {
    Right,    // "V": the right choice
    Wrong,    // "F": another choice of the question
    Invalid,  // "?": names no choice; the same question is asked again
};

// Judges an answer value against a question. Anything that is not a choice number from 1 to the
// question's choice count is invalid, so a damaged entry can never be answered right by a number
// that is no choice.
Judgement judgeAnswer(std::optional<double> value, const QuestionEntry& entry);

// The follow-up letter of a judgement: "V", "F" or "?".
QString verdictLetter(Judgement judgement);

}  // namespace olmaro
