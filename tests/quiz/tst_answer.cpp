// The value of a typed answer and how it is judged against a question.
#include <QtTest>

#include "quiz/answer.h"
#include "state/quizstate.h"

using namespace olmaro;

namespace {

// No usable value: the answer is judged invalid.
constexpr double kUnusable = std::numeric_limits<double>::quiet_NaN();

// Builds the long runs of digits that test limits on the value rather than on the length typed.
QString repeated(QChar c, int count) {
    return QString(count, c);
}

}  // namespace

// value() checks AnswerValue alone, from typed text to a number or to none. judgement() sends that
// result on through judgeAnswer and verdictLetter, so its rows cover the whole path from typed
// text to the letter.
class AnswerTest : public QObject {
    Q_OBJECT

private slots:
    void value_data();
    void value();
    void judgement_data();
    void judgement();
};

// Two outcomes must not be mixed up: text with no number in it gives 0, a real value, while a
// number too large to hold gives no value at all.
void AnswerTest::value_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("expected");  // NaN: no usable value

    QTest::newRow("a digit") << "2" << 2.0;
    QTest::newRow("the default answer") << "0" << 0.0;
    QTest::newRow("empty text, as Cancel gives") << "" << 0.0;
    QTest::newRow("only blanks") << "   " << 0.0;
    // Reading stops at the first character that cannot continue the number; what was read so far
    // counts.
    QTest::newRow("a digit followed by a letter") << "2a" << 2.0;
    QTest::newRow("a letter followed by a digit") << "a2" << 0.0;
    // Blanks are skipped even between digits, so this is ten and not one.
    QTest::newRow("a blank between two digits") << "1 0" << 10.0;
    QTest::newRow("tab and line feed between digits") << "1\t2\n3" << 123.0;
    QTest::newRow("blanks around") << "  3  " << 3.0;
    QTest::newRow("closing parenthesis") << "3)" << 3.0;
    // Unlike tab and line feed, a carriage return ends the number.
    QTest::newRow("carriage return is not ignored") << "1\r2" << 1.0;
    QTest::newRow("plus sign") << "+3" << 3.0;
    QTest::newRow("minus sign") << "-2" << -2.0;
    QTest::newRow("blank after the sign") << "- 2" << -2.0;
    QTest::newRow("a sign alone") << "-" << 0.0;
    // The second sign stops the reading before any digit, which leaves 0.
    QTest::newRow("two signs") << "--1" << 0.0;
    QTest::newRow("fraction") << "1.5" << 1.5;
    QTest::newRow("point with no fraction") << "1." << 1.0;
    QTest::newRow("fraction with no whole part") << ".5" << 0.5;
    QTest::newRow("negative fraction") << "-.25" << -0.25;
    QTest::newRow("a point alone") << "." << 0.0;
    QTest::newRow("second point ends the number") << "1.2.3" << 1.2;
    // The comma ends the number, so 1,5 gives 1 and not 1.5.
    QTest::newRow("comma is no decimal point") << "1,5" << 1.0;
    QTest::newRow("exponent E") << "2E1" << 20.0;
    QTest::newRow("exponent e, negative") << "25e-1" << 2.5;
    // D marks an exponent just as E does: 1 times 10 to the power 2.
    QTest::newRow("exponent D") << "1D2" << 100.0;
    QTest::newRow("exponent d with plus") << "15d+0" << 15.0;
    QTest::newRow("fraction and exponent") << "0.3e1" << 3.0;
    QTest::newRow("blanks inside the exponent") << "1 e - 1" << 0.1;
    // An exponent letter with no digits after it is dropped, and the 1 before it stands.
    QTest::newRow("exponent letter without digits") << "1e" << 1.0;
    QTest::newRow("exponent sign without digits") << "1e+" << 1.0;
    QTest::newRow("exponent followed by a letter") << "1.5e1x" << 15.0;
    QTest::newRow("exponent with no mantissa") << "e5" << 0.0;
    // 1 times 16 plus 15 is 31.
    QTest::newRow("hexadecimal") << "&H1F" << 31.0;
    QTest::newRow("hexadecimal, small letters") << "&h1f" << 31.0;
    QTest::newRow("hexadecimal with blanks") << "& H 2" << 2.0;
    QTest::newRow("hexadecimal stops at a non-digit") << "&H1G" << 1.0;
    QTest::newRow("hexadecimal without digits") << "&H" << 0.0;
    // The largest value is read as unsigned: 4294967295, not -1.
    QTest::newRow("hexadecimal, largest 32-bit") << "&HFFFFFFFF" << 4294967295.0;
    // Forty zeros add nothing, so the limit is on the value and not on the count of digits.
    QTest::newRow("hexadecimal, leading zeros") << "&H" + repeated('0', 40) + "3" << 3.0;
    QTest::newRow("hexadecimal beyond 32 bits") << "&H100000000" << kUnusable;
    QTest::newRow("hexadecimal, very many digits") << "&H" + repeated('F', 1000) << kUnusable;
    // 1 times 8 plus 7 is 15.
    QTest::newRow("octal") << "&O17" << 15.0;
    QTest::newRow("octal, small letter") << "&o7" << 7.0;
    QTest::newRow("octal stops at 8") << "&O18" << 1.0;
    // Twelve octal sevens fill 36 bits, four more than allowed.
    QTest::newRow("octal beyond 32 bits") << "&O" + repeated('7', 12) << kUnusable;
    // Without H or O after it the ampersand starts no number, and the digits behind it are not
    // read.
    QTest::newRow("ampersand without base") << "&17" << 0.0;
    // A double ends near 1.8E308.
    QTest::newRow("overflow by exponent E") << "1E400" << kUnusable;
    QTest::newRow("overflow by exponent D") << "1D400" << kUnusable;
    QTest::newRow("negative overflow") << "-1E400" << kUnusable;
    // The exponent itself does not fit a signed 64-bit integer, so gathering its digits must not
    // wrap round to a small number.
    QTest::newRow("overflow by a huge exponent") << "1E99999999999999999999" << kUnusable;
    // A 1 and 399 zeros make 1E399, too large with no exponent typed; the next row, 1E299, still
    // fits.
    QTest::newRow("overflow by 400 digits") << "1" + repeated('0', 399) << kUnusable;
    QTest::newRow("300 digits still a number") << "1" + repeated('0', 299) << 1e299;
    // Too small is not unusable: it rounds to 0 and has a value.
    QTest::newRow("underflow gives zero") << "1E-400" << 0.0;
    // Zero times any power of ten is zero, so a huge exponent alone is no overflow.
    QTest::newRow("zero with a huge exponent") << "0E99999" << 0.0;
    QTest::newRow("leading zeros do not overflow") << repeated('0', 500) + "2" << 2.0;
    // The 1 is in the 400th decimal place, so the value is 1E-400 times 1E400, which is 1. Taken
    // separately the first would become 0 and the second would overflow; the two have to be
    // combined before converting.
    QTest::newRow("tiny mantissa, huge exponent") << "0." + repeated('0', 399) + "1E400" << 1.0;
}

void AnswerTest::value() {
    QFETCH(QString, typed);
    QFETCH(double, expected);

    const std::optional<double> value = AnswerValue(typed);
    // NaN equals nothing, not even itself, so the marker is found with isnan and then stands for
    // an empty optional.
    if (std::isnan(expected)) {
        QVERIFY2(!value, qPrintable(QStringLiteral("got %1").arg(value.value_or(0))));
    } else {
        QVERIFY(value.has_value());
        // QCOMPARE allows doubles a tiny relative difference, which suits 0.1 or 1e299; an
        // expected 0 must match exactly.
        QCOMPARE(*value, expected);
    }
}

// V is the right choice, F another value from 1 to the choice count, and ? anything outside that
// range or without a value.
void AnswerTest::judgement_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("choiceCount");
    QTest::addColumn<int>("correctChoice");
    QTest::addColumn<QString>("letter");

    QTest::newRow("right") << "2" << 3 << 2 << "V";
    QTest::newRow("right with blanks around") << " 2 " << 3 << 2 << "V";
    QTest::newRow("right followed by a parenthesis") << "2)" << 3 << 2 << "V";
    QTest::newRow("right as a fraction") << "2.0" << 3 << 2 << "V";
    QTest::newRow("right in hexadecimal") << "&H2" << 3 << 2 << "V";
    QTest::newRow("wrong, first choice") << "1" << 3 << 2 << "F";
    QTest::newRow("wrong, last choice") << "3" << 3 << 2 << "F";
    // 1.5 lies between 1 and 3, so it is wrong rather than invalid, though no choice has that
    // number.
    QTest::newRow("wrong fraction inside the choices") << "1.5" << 3 << 2 << "F";
    // The range ends exactly at the choice count: 3.01 is not rounded down to 3.
    QTest::newRow("just above the last choice") << "3.01" << 3 << 2 << "?";
    QTest::newRow("default answer") << "0" << 3 << 2 << "?";
    QTest::newRow("Cancel") << "" << 3 << 2 << "?";
    QTest::newRow("a word") << "deux" << 3 << 2 << "?";
    QTest::newRow("negative") << "-1" << 3 << 2 << "?";
    QTest::newRow("above the choice count") << "4" << 3 << 2 << "?";
    QTest::newRow("fraction below one") << "0.5" << 3 << 2 << "?";
    // AnswerValue gives no value here, and judgeAnswer turns that into the same letter as an
    // answer out of range.
    QTest::newRow("overflow") << "1E400" << 3 << 2 << "?";
    QTest::newRow("single choice, right") << "1" << 1 << 1 << "V";
    QTest::newRow("ten choices, last right") << "10" << 10 << 10 << "V";
    // A damaged entry whose right number is no choice can never be answered right.
    QTest::newRow("right number beyond the choices") << "5" << 3 << 5 << "?";
    // The typed 0 equals the right number and is still invalid: being in range comes before being
    // equal.
    QTest::newRow("right number zero") << "0" << 3 << 0 << "?";
    // 11 is within the stated count of 12 and equals the right number, but an entry has room for
    // ten choices only.
    QTest::newRow("choice count beyond the ten slots") << "11" << 12 << 11 << "?";
}

void AnswerTest::judgement() {
    QFETCH(QString, typed);
    QFETCH(int, choiceCount);
    QFETCH(int, correctChoice);
    QFETCH(QString, letter);

    // Only the two numbers are set, so no row depends on the texts of the question or its choices.
    QuestionEntry entry;
    entry.choiceCount = choiceCount;
    entry.correctChoice = correctChoice;
    QCOMPARE(verdictLetter(judgeAnswer(AnswerValue(typed), entry)), letter);
}

// No application object is created at all; these tests only call functions on values.
QTEST_APPLESS_MAIN(AnswerTest)
#include "tst_answer.moc"
