#include "quiz/answer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "state/quizstate.h"

namespace olmaro {

namespace {

// Decimal exponents beyond these give no double (overflow) or zero (underflow); a parsed
// exponent is clamped to them so that an absurdly long exponent cannot overflow an integer.
constexpr long kExponentLimit = 100000;
constexpr long kLargestDecimalOrder = 309;    // DBL_MAX is about 1.8e308
constexpr long kSmallestDecimalOrder = -330;  // the smallest denormal is about 4.9e-324

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int hexDigit(QChar c) {
    if (isDigit(c)) return c.unicode() - '0';
    const char16_t lower = c.toLower().unicode();
    if (lower >= u'a' && lower <= u'f') return lower - u'a' + 10;
    return -1;
}

int octalDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('7') ? c.unicode() - '0' : -1;
}

// A whole number in the given base from position i; digits that give a value above 32 bits make
// the answer unusable, as leading zeros do not.
std::optional<double> wholeNumber(const QString& s, qsizetype i, int base,
                                  int (*digitValue)(QChar)) {
    quint64 value = 0;
    for (; i < s.size(); ++i) {
        const int digit = digitValue(s[i]);
        if (digit < 0) break;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return double(value);
}

std::optional<double> decimalNumber(const QString& s) {
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    std::string integerDigits, fractionDigits;
    while (i < s.size() && isDigit(s[i])) integerDigits += char(s[i++].unicode());
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < s.size() && isDigit(s[i])) fractionDigits += char(s[i++].unicode());
    }
    // "1." is the number 1; a point with no digit on either side is no number.
    if (integerDigits.empty() && fractionDigits.empty()) return 0.0;

    // The exponent counts only when at least one digit follows the letter and its sign.
    long exponent = 0;
    if (i < s.size()) {
        const QChar letter = s[i].toUpper();
        if (letter == QLatin1Char('E') || letter == QLatin1Char('D')) {
            qsizetype j = i + 1;
            bool negativeExponent = false;
            if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) {
                negativeExponent = s[j] == QLatin1Char('-');
                ++j;
            }
            if (j < s.size() && isDigit(s[j])) {
                for (; j < s.size() && isDigit(s[j]); ++j)
                    exponent = std::min(kExponentLimit, exponent * 10 + (s[j].unicode() - '0'));
                if (negativeExponent) exponent = -exponent;
            }
        }
    }

    // Where the first significant digit stands decides overflow and underflow before any
    // conversion, whatever the number of digits typed.
    const auto firstSignificant = [](const std::string& digits) {
        return digits.find_first_not_of('0');
    };
    long order;  // the value lies in [10^(order-1), 10^order)
    if (const auto p = firstSignificant(integerDigits); p != std::string::npos) {
        order = long(integerDigits.size() - p);
    } else if (const auto q = firstSignificant(fractionDigits); q != std::string::npos) {
        order = -long(q);
    } else {
        return 0.0;
    }
    order += exponent;
    if (order > kLargestDecimalOrder) return std::nullopt;
    if (order < kSmallestDecimalOrder) return 0.0;

    std::string normalized = (integerDigits.empty() ? std::string("0") : integerDigits) + '.' +
                             (fractionDigits.empty() ? std::string("0") : fractionDigits) + 'e' +
                             std::to_string(exponent);
    double value = 0;
    const auto [end, error] =
        std::from_chars(normalized.data(), normalized.data() + normalized.size(), value);
    Q_UNUSED(end);
    if (error == std::errc::result_out_of_range) {
        // Only at the very edges of the double range.
        if (order > 0) return std::nullopt;
        value = 0;
    } else if (error != std::errc() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace

std::optional<double> AnswerValue(const QString& text) {
    QString s;
    s.reserve(text.size());
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')) s += c;

    if (s.size() >= 2 && s[0] == QLatin1Char('&')) {
        const QChar base = s[1].toUpper();
        if (base == QLatin1Char('H')) return wholeNumber(s, 2, 16, hexDigit);
        if (base == QLatin1Char('O')) return wholeNumber(s, 2, 8, octalDigit);
    }
    return decimalNumber(s);
}

Judgement judgeAnswer(std::optional<double> value, const QuestionEntry& entry) {
    const int choiceCount = std::min(entry.choiceCount, QuestionEntry::kMaxChoices);
    if (!value || *value < 1 || *value > choiceCount) return Judgement::Invalid;
    return *value == entry.correctChoice ? Judgement::Right : Judgement::Wrong;
}

QString verdictLetter(Judgement judgement) {
    switch (judgement) {
        case Judgement::Right:
            return QStringLiteral("V");
        case Judgement::Wrong:
            return QStringLiteral("F");
        case Judgement::Invalid:
            break;
    }
    return QStringLiteral("?");
}

}  // namespace olmaro
