// The record file: what is written, and which files are refused and why.
#include <QDirIterator>
#include <QtTest>

#include "results/record.h"

using namespace olmaro::results;

// Pins down how a run is written to bytes and how bytes are read back or refused. One small run,
// built in code and spelled out as JSON for versions 1 and 2, is the base of nearly each case: a
// data function edits its bytes, and the matching test decodes them and compares the refusal. The
// quick reader, decodeRecord, is held to decodeRecordGeneral, so both must give the same refusal
// and the same record at each level of detail. The metatype stands outside the anonymous namespace
// and before its first use, since the test tables carry Refusal values as a column.
Q_DECLARE_METATYPE(olmaro::results::Refusal)

namespace {

// Builds a run whose figures agree with one another, because the reader cross-checks them: one
// invalid answer then a right one gives followUp "?V", right 1, invalid 1, wrong 0. Changing one
// figure here means changing the others and both JSON constants.
RunRecord smallRun() {
    RunRecord r;
    r.pupil = QStringLiteral("Léa");
    r.textFile = QStringLiteral("conte.txt");
    r.textTitle = QStringLiteral("Le loup \"gris\"");
    r.date = QDate(2026, 3, 2);
    r.start = QTime(9, 0, 0);
    r.end = QTime(9, 1, 20);
    // Matches the clock times above: 09:00:00 to 09:01:20 is 80 seconds.
    r.workingSeconds = 80;
    // Stays false because the second question has no verdict; the reader refuses a finished run
    // that still has a question left.
    r.finished = false;
    r.questionCount = 2;
    r.right = 1;
    r.wrong = 0;
    r.invalid = 1;
    // One right and none wrong make 100: the invalid answer and the question not reached do not
    // lower the figure.
    r.percent = 100;
    r.followUp = QStringLiteral("?V");
    // Each entry gives the text, what was typed, the choice taken and its text, the right choice
    // and its text, then the verdict. Choices count from 1, so 0 with an empty text means none was
    // taken, and the null QChar stands for no verdict, written as an empty string.
    r.questions = {
        {QStringLiteral("Qui ?"), QStringLiteral("2)"), 2, QStringLiteral("Le loup"), 2,
         QStringLiteral("Le loup"), u'V'},
        {QStringLiteral("Où ?"), QString(), 0, QString(), 1, QStringLiteral("Au bois"), QChar()},
    };
    return r;
}

// The same run as version 2 keeps it: with the reading time, the text's words and each answer
// typed, the one that named no choice too.
RunRecord smallRunV2() {
    RunRecord r = smallRun();
    r.readingSeconds = 35;
    r.words = 120;
    // Both answers belong to question 1, counted from 1: "deux" named no choice and got '?', then
    // "2)" got 'V'. Read in order, their letters must spell followUp, "?V", and their seconds may
    // not go down, here 40 then 62.
    r.answers = {{1, QStringLiteral("deux"), u'?', 40}, {1, QStringLiteral("2)"), u'V', 62}};
    return r;
}

// The exact bytes the writer must give: keys in alphabetical order at each level, no blanks
// between tokens, one newline at the end. The literal is broken after \xC3\xA9 because the "a"
// that follows is a hex digit and would otherwise be taken into the escape.
const QByteArray kSmallRunJsonV2 =
    "{\"answers\":[{\"question\":1,\"seconds\":40,\"typed\":\"deux\",\"verdict\":\"?\"},"
    "{\"question\":1,\"seconds\":62,\"typed\":\"2)\",\"verdict\":\"V\"}],"
    "\"date\":\"2026-03-02\",\"end\":\"09:01:20\",\"finished\":false,\"followUp\":\"?V\","
    "\"format\":\"olmaro-run\",\"invalid\":1,\"percent\":100,\"pupil\":\"L\xC3\xA9"
    "a\","
    "\"questionCount\":2,\"questions\":[{\"chosen\":2,\"chosenText\":\"Le loup\",\"rightChoice\":2,"
    "\"rightText\":\"Le loup\",\"text\":\"Qui ?\",\"typed\":\"2)\",\"verdict\":\"V\"},"
    "{\"chosen\":0,\"chosenText\":\"\",\"rightChoice\":1,\"rightText\":\"Au "
    "bois\",\"text\":\"O\xC3\xB9 ?\","
    "\"typed\":\"\",\"verdict\":\"\"}],\"readingSeconds\":35,\"right\":1,\"start\":\"09:00:00\","
    "\"textFile\":\"conte.txt\",\"textTitle\":\"Le loup \\\"gris\\\"\",\"version\":2,"
    "\"words\":120,\"workingSeconds\":80,\"wrong\":0}\n";

// The same run as version 1 kept it, key by key: older records are still read.
const QByteArray kSmallRunJson =
    "{\"date\":\"2026-03-02\",\"end\":\"09:01:20\",\"finished\":false,\"followUp\":\"?V\","
    "\"format\":\"olmaro-run\",\"invalid\":1,\"percent\":100,\"pupil\":\"L\xC3\xA9"
    "a\","
    "\"questionCount\":2,\"questions\":[{\"chosen\":2,\"chosenText\":\"Le loup\",\"rightChoice\":2,"
    "\"rightText\":\"Le loup\",\"text\":\"Qui ?\",\"typed\":\"2)\",\"verdict\":\"V\"},"
    "{\"chosen\":0,\"chosenText\":\"\",\"rightChoice\":1,\"rightText\":\"Au "
    "bois\",\"text\":\"O\xC3\xB9 ?\","
    "\"typed\":\"\",\"verdict\":\"\"}],\"right\":1,\"start\":\"09:00:00\",\"textFile\":\"conte."
    "txt\","
    "\"textTitle\":\"Le loup \\\"gris\\\"\",\"version\":1,\"workingSeconds\":80,\"wrong\":0}\n";

// Both readers refuse bytes for refusal, in every detail, or read the same record.
void readAlike(const QByteArray& bytes, Refusal refusal) {
    // A failed check leaves this helper, not the test that called it. The records are compared for
    // refused bytes too, so the two readers must also agree on what they hand back beside a
    // refusal.
    for (Detail detail : {Detail::Full, Detail::Figures, Detail::Numbers}) {
        const DecodedRecord quick = decodeRecord(bytes, detail);
        const DecodedRecord general = decodeRecordGeneral(bytes, detail);
        QCOMPARE(quick.refusal, refusal);
        QCOMPARE(general.refusal, refusal);
        QVERIFY(quick.record == general.record);
    }
}

}  // namespace

// Qt Test runs the private slots in the order declared and feeds each slot that has a twin ending
// in _data once per row of that twin's table. The slots without a twin check fixed cases of
// writing and reading; the others check tables of edited bytes or files. The slots share no
// members, so each one can run alone. Q_OBJECT in a source file is why the generated moc file is
// included at the end.
class RecordTest : public QObject {
    Q_OBJECT

private slots:
    void writtenBytes();
    void readsBack();
    void figuresOnly();
    void orderAndSkill();
    void refused_data();
    void refused();
    void quickAsGeneral_data();
    void quickAsGeneral();
    void quickAsGeneralOnFiles_data();
    void quickAsGeneralOnFiles();
    void quickShortcuts_data();
    void quickShortcuts();
};

// Compares whole byte strings, so a change in key order, spacing, escaping or the final newline
// fails here even when the result would still read back.
void RecordTest::writtenBytes() {
    QCOMPARE(encodeRecord(smallRunV2()), kSmallRunJsonV2);
}

void RecordTest::readsBack() {
    const DecodedRecord v2 = decodeRecord(kSmallRunJsonV2);
    QCOMPARE(v2.refusal, Refusal::None);
    QCOMPARE(v2.record.readingSeconds, 35);
    QCOMPARE(v2.record.answers.size(), 2);
    QCOMPARE(v2.record.answers[0].typed, QStringLiteral("deux"));
    // Compares the whole record, which catches a field that is lost in reading but not named in
    // the checks above.
    QVERIFY(v2.record == smallRunV2());
    // The class's tables and the runs' spreadsheet keep none of the answers typed, once checked
    // (an answer sheet reads its record whole).
    for (Detail detail : {Detail::Figures, Detail::Numbers}) {
        const DecodedRecord part = decodeRecord(kSmallRunJsonV2, detail);
        QCOMPARE(part.refusal, Refusal::None);
        QVERIFY(part.record.answers.isEmpty());
        QCOMPARE(part.record.readingSeconds, 35);
        // Turns the seconds from 40, 62 into 70, 62. The answers are dropped at this level of
        // detail, yet the refusal must still come, so a reader may not skip checking what it does
        // not keep.
        QByteArray backInTime = kSmallRunJsonV2;
        backInTime.replace("\"seconds\":40", "\"seconds\":70");
        QCOMPARE(decodeRecord(backInTime, detail).refusal, Refusal::Damaged);
    }

    // A record of version 1: no reading time, no words, no answers typed.
    const DecodedRecord decoded = decodeRecord(kSmallRunJson);
    QCOMPARE(decoded.refusal, Refusal::None);
    const RunRecord& r = decoded.record;
    QCOMPARE(r.pupil, QStringLiteral("Léa"));
    QCOMPARE(r.textTitle, QStringLiteral("Le loup \"gris\""));
    QCOMPARE(r.date, QDate(2026, 3, 2));
    QCOMPARE(r.end, QTime(9, 1, 20));
    QCOMPARE(r.questions.size(), 2);
    QCOMPARE(r.questions[0].typed, QStringLiteral("2)"));
    QCOMPARE(r.questions[0].verdict, QChar(u'V'));
    // An empty string in the file reads back as a null QChar, the same form smallRun uses for a
    // question without verdict.
    QVERIFY(r.questions[1].verdict.isNull());
    // In both numbers -1 means unknown, which keeps an older record apart from a run that took 0
    // seconds or a text of 0 words.
    QCOMPARE(r.readingSeconds, -1);
    QCOMPARE(r.words, -1);
    QVERIFY(r.answers.isEmpty());
    QVERIFY(r == smallRun());
}

// The class's tables read records without their question texts but with the choices' texts; the
// runs' spreadsheet without any; both checked all the same.
void RecordTest::figuresOnly() {
    const DecodedRecord decoded = decodeRecord(kSmallRunJson, Detail::Figures);
    QCOMPARE(decoded.refusal, Refusal::None);
    const RunRecord& r = decoded.record;
    QCOMPARE(r.pupil, QStringLiteral("Léa"));
    QCOMPARE(r.percent, 100);
    QCOMPARE(r.questions.size(), 2);
    QCOMPARE(r.questions[0].verdict, QChar(u'V'));
    QCOMPARE(r.questions[0].chosen, 2);
    QVERIFY(r.questions[0].text.isEmpty());
    QVERIFY(r.questions[0].typed.isEmpty());
    QCOMPARE(r.questions[0].chosenText, QStringLiteral("Le loup"));
    QCOMPARE(r.questions[1].rightText, QStringLiteral("Au bois"));
    const DecodedRecord numbers = decodeRecord(kSmallRunJson, Detail::Numbers);
    QCOMPARE(numbers.refusal, Refusal::None);
    QCOMPARE(numbers.record.questions[0].chosen, 2);
    QVERIFY(numbers.record.questions[0].chosenText.isEmpty());
    QVERIFY(numbers.record.questions[1].rightText.isEmpty());
    // Puts a number where the first question's text belongs. Neither level keeps that text, but
    // its type is checked all the same.
    QByteArray badText = kSmallRunJson;
    badText.replace("\"text\":\"Qui ?\"", "\"text\":7");
    QCOMPARE(decodeRecord(badText, Detail::Figures).refusal, Refusal::Damaged);
    QCOMPARE(decodeRecord(badText, Detail::Numbers).refusal, Refusal::Damaged);
}

// A run whose choices were mixed keeps the order shown and the skill; a record without them (as
// every record before) reads with none.
void RecordTest::orderAndSkill() {
    // Sets the two optional fields on the first question and leaves the second without them, so
    // one record shows both forms.
    RunRecord r = smallRun();
    r.questions[0].shownOrder = QStringLiteral("3 1 2");
    r.questions[0].skill = QStringLiteral("Comprendre un mot");
    const QByteArray bytes = encodeRecord(r);
    // The optional keys take their alphabetical place, after rightText and before text.
    QVERIFY(
        bytes.contains("\"shownOrder\":\"3 1 2\",\"skill\":\"Comprendre un mot\","
                       "\"text\":\"Qui ?\""));
    // The second question has no order, and its key must then be left out rather than written
    // empty: one occurrence in all.
    QCOMPARE(bytes.count("shownOrder"), 1);
    QVERIFY(decodeRecord(bytes).record == r);
    // Unlike the question's text, the skill and the order shown survive the reduced reading.
    const RunRecord figures = decodeRecord(bytes, Detail::Figures).record;
    QCOMPARE(figures.questions[0].skill, QStringLiteral("Comprendre un mot"));
    QCOMPARE(figures.questions[0].shownOrder, QStringLiteral("3 1 2"));
    // QString compares null and empty as equal, so this asks for no skill without saying which of
    // the two forms the reader gives.
    QCOMPARE(decodeRecord(kSmallRunJson).record.questions[0].skill, QString());
}

void RecordTest::refused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Refusal>("refusal");

    const QByteArray good = kSmallRunJson;
    // Changes the first occurrence and stops the whole run when the text is not found; otherwise a
    // row expecting None would pass on the untouched record. The return copies the bytes out,
    // since replace gives a reference to the local array.
    auto edited = [&](const char* from, const char* to) {
        QByteArray bytes = good;
        const qsizetype at = bytes.indexOf(from);
        if (at < 0) qFatal("no %s in the record", from);
        return bytes.replace(at, qsizetype(qstrlen(from)), to);
    };

    QTest::newRow("unknown field of the same version")
        << edited("\"wrong\":0", "\"wrong\":0,\"mood\":\"ok\"") << Refusal::None;
    // Adds line breaks and tabs between the tokens, where JSON allows blanks; a raw tab inside a
    // text is refused further down.
    QTest::newRow("laid out by an editor")
        << QByteArray(good).replace(",\"", ",\n    \"").replace("\":", "\" :\t") << Refusal::None;
    // The doubled backslashes put JSON escapes in the file. The emoji needs two of them, a
    // surrogate pair that the reader must join; the next row keeps the first half alone and is
    // refused.
    QTest::newRow("escaped accent and emoji") << edited(
                                                     "\"pupil\":\"L\xC3\xA9"
                                                     "a\"",
                                                     "\"pupil\":\"L\\u00e9a \\ud83d\\ude00\"")
                                              << Refusal::None;
    QTest::newRow("lone surrogate") << edited(
                                           "\"pupil\":\"L\xC3\xA9"
                                           "a\"",
                                           "\"pupil\":\"L\\ud83d\"")
                                    << Refusal::Damaged;
    QTest::newRow("control character in a text") << edited(
                                                        "\"pupil\":\"L\xC3\xA9"
                                                        "a\"",
                                                        "\"pupil\":\"L\ta\"")
                                                 << Refusal::Damaged;
    // The record already ends with a newline, so blanks after the last brace are accepted, but a
    // second value there is not.
    QTest::newRow("something after the record") << QByteArray(good + "{}") << Refusal::Damaged;
    // The forty brackets opened are all closed again, so the text is well formed and its depth is
    // what gets it refused. An unknown field is otherwise skipped.
    QTest::newRow("unknown field nested deep")
        << edited("\"wrong\":0", "\"wrong\":0,\"x\":" + QByteArray(40, '[') + QByteArray(40, ']'))
        << Refusal::Damaged;
    QTest::newRow("cut in the middle") << good.left(good.size() / 2) << Refusal::Damaged;
    // Drops two bytes because the newline comes after the brace.
    QTest::newRow("cut before the last brace") << good.left(good.size() - 2) << Refusal::Damaged;
    // An empty file counts as damaged, while readable content that is not a record, as in the next
    // three rows, counts as foreign.
    QTest::newRow("empty file") << QByteArray() << Refusal::Damaged;
    QTest::newRow("a text file") << QByteArray("Notes de la classe\n") << Refusal::Foreign;
    QTest::newRow("a JSON array") << QByteArray("[1,2,3]") << Refusal::Foreign;
    QTest::newRow("another program's JSON")
        << QByteArray("{\"couleur\":\"bleu\"}") << Refusal::Foreign;
    // Version 2 is the latest one read, so 3 is reported as newer rather than damaged; 0 is
    // refused as damaged below.
    QTest::newRow("newer version") << edited("\"version\":1", "\"version\":3") << Refusal::Newer;
    // To version 1 "answers" is just an unknown field, so even a number there is let through.
    // Version 2 demands the list, as the row without its answers shows.
    QTest::newRow("version 1 knows no answers typed")
        << edited("\"wrong\":0", "\"wrong\":0,\"answers\":7") << Refusal::None;

    auto editedV2 = [&](const char* from, const char* to) {
        QByteArray bytes = kSmallRunJsonV2;
        const qsizetype at = bytes.indexOf(from);
        if (at < 0) qFatal("no %s in the record", from);
        return bytes.replace(at, qsizetype(qstrlen(from)), to);
    };
    QTest::newRow("version 2") << kSmallRunJsonV2 << Refusal::None;
    QTest::newRow("version 2 without its answers")
        << editedV2(
               "\"answers\":[{\"question\":1,\"seconds\":40,\"typed\":\"deux\",\"verdict\":\"?\"},"
               "{\"question\":1,\"seconds\":62,\"typed\":\"2)\",\"verdict\":\"V\"}],",
               "")
        << Refusal::Damaged;
    QTest::newRow("version 2 without its reading time")
        << editedV2("\"readingSeconds\":35,", "") << Refusal::Damaged;
    // The one negative value accepted here, as the mark for unknown; workingSeconds has no such
    // mark, and -80 is refused below.
    QTest::newRow("reading time unknown")
        << editedV2("\"readingSeconds\":35", "\"readingSeconds\":-1") << Refusal::None;
    QTest::newRow("words as text")
        << editedV2("\"words\":120", "\"words\":\"120\"") << Refusal::Damaged;
    // The first answer becomes 'F' while followUp still begins with '?'.
    QTest::newRow("an answer's letter disagrees")
        << editedV2("\"verdict\":\"?\"}", "\"verdict\":\"F\"}") << Refusal::Damaged;
    // Moves the answer that got 'V' to question 2, which has no verdict and no choice.
    QTest::newRow("an answer on the wrong question")
        << editedV2("{\"question\":1,\"seconds\":62", "{\"question\":2,\"seconds\":62")
        << Refusal::Damaged;
    QTest::newRow("answers back in time")
        << editedV2("\"seconds\":40", "\"seconds\":70") << Refusal::Damaged;
    QTest::newRow("an answer that is no object")
        << editedV2("[{\"question\":1,", "[7,{\"question\":1,") << Refusal::Damaged;
    QTest::newRow("version zero") << edited("\"version\":1", "\"version\":0") << Refusal::Damaged;
    QTest::newRow("version as text")
        << edited("\"version\":1", "\"version\":\"1\"") << Refusal::Damaged;
    QTest::newRow("no version") << edited("\"version\":1,", "") << Refusal::Damaged;
    // Two right answers are claimed, but one question alone carries the verdict 'V'.
    QTest::newRow("score raised by hand")
        << edited("\"right\":1", "\"right\":2") << Refusal::Damaged;
    QTest::newRow("percent raised by hand")
        << edited("\"percent\":100", "\"percent\":99") << Refusal::Damaged;
    QTest::newRow("letters disagree")
        << edited("\"followUp\":\"?V\"", "\"followUp\":\"?F\"") << Refusal::Damaged;
    QTest::newRow("finished with a question left")
        << edited("\"finished\":false", "\"finished\":true") << Refusal::Damaged;
    QTest::newRow("question count disagrees")
        << edited("\"questionCount\":2", "\"questionCount\":3") << Refusal::Damaged;
    // The first question then has choice 1 taken and choice 2 right, which cannot go with 'V'.
    QTest::newRow("right verdict on a wrong choice")
        << edited("\"chosen\":2", "\"chosen\":1") << Refusal::Damaged;
    QTest::newRow("negative time")
        << edited("\"workingSeconds\":80", "\"workingSeconds\":-80") << Refusal::Damaged;
    QTest::newRow("fractional count")
        << edited("\"invalid\":1", "\"invalid\":1.5") << Refusal::Damaged;
    QTest::newRow("impossible date") << edited("2026-03-02", "2026-02-30") << Refusal::Damaged;
    QTest::newRow("empty pupil") << edited(
                                        "\"pupil\":\"L\xC3\xA9"
                                        "a\"",
                                        "\"pupil\":\"\"")
                                 << Refusal::Damaged;
    QTest::newRow("name as a number") << edited(
                                             "\"pupil\":\"L\xC3\xA9"
                                             "a\"",
                                             "\"pupil\":7")
                                      << Refusal::Damaged;
    // The first match is in the second question, since the first one's right choice is 2. Ten is
    // the highest number a choice may have.
    QTest::newRow("choice beyond ten")
        << edited("\"rightChoice\":1", "\"rightChoice\":11") << Refusal::Damaged;
    // Removes the closing brace and newline, adds an unknown text of 300 × 1024 = 307200 bytes and
    // closes the object again. The JSON stays well formed, so size is the one reason left to
    // refuse it.
    QTest::newRow("huge") << QByteArray(good.left(good.size() - 2) + ",\"x\":\"" +
                                        QByteArray(300 * 1024, 'a') + "\"}")
                          << Refusal::TooLarge;
}

// Runs the table through the quick reader, whole and with figures alone: dropping the question
// texts must not change why a file is refused.
void RecordTest::refused() {
    QFETCH(QByteArray, bytes);
    QFETCH(Refusal, refusal);
    QCOMPARE(decodeRecord(bytes).refusal, refusal);
    QCOMPARE(decodeRecord(bytes, Detail::Figures).refusal, refusal);
}

// Starts the tests with a QCoreApplication, so they run without a display. The class is declared
// in full above, so the slots defined after this line are run as well.
QTEST_GUILESS_MAIN(RecordTest)
// The quick reader reads the verdicts, the date, the times and the format from the bytes: every
// spelling of them that the general reader refuses, it refuses, and what it reads it reads alike.
void RecordTest::quickAsGeneral_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Refusal>("refusal");

    const QByteArray good = kSmallRunJsonV2;
    // Replaces each occurrence, unlike the helper of the refusal table. An edit of the verdict "V"
    // so reaches both the second answer and the first question, which keeps the two in agreement.
    auto edited = [&](const char* from, const char* to) {
        QByteArray bytes = good;
        bytes.replace(from, to);
        return bytes;
    };
    QTest::newRow("as written") << good << Refusal::None;
    QTest::newRow("verdict escaped")
        << edited("\"verdict\":\"V\"", "\"verdict\":\"\\u0056\"") << Refusal::None;
    QTest::newRow("verdict in lower case")
        << edited("\"verdict\":\"V\"", "\"verdict\":\"v\"") << Refusal::Damaged;
    QTest::newRow("verdict of two letters")
        << edited("\"verdict\":\"V\"", "\"verdict\":\"VV\"") << Refusal::Damaged;
    // The byte C3 opens a two-byte UTF-8 sequence that the closing quote breaks off. Free texts
    // with such bytes are accepted, but here the result is no known letter.
    QTest::newRow("verdict not UTF-8")
        << edited("\"verdict\":\"V\"", "\"verdict\":\"\xC3\"") << Refusal::Damaged;
    QTest::newRow("verdict a number")
        << edited("\"verdict\":\"V\"", "\"verdict\":1") << Refusal::Damaged;
    // Changes the second question, the one with an empty verdict. The '?' is used for answers
    // typed, not for a question's own verdict.
    QTest::newRow("question's verdict ?")
        << edited("\"verdict\":\"\"}", "\"verdict\":\"?\"}") << Refusal::Damaged;
    QTest::newRow("date escaped") << edited("2026-03-02", "2026-03-0\\u0032") << Refusal::None;
    // The last digit is an Arabic-Indic two, a digit in Unicode but two bytes long; the date takes
    // ASCII digits alone.
    QTest::newRow("date with a wide digit")
        << edited("2026-03-02", "2026-03-0\xD9\xA2") << Refusal::Damaged;
    QTest::newRow("date with a slash") << edited("2026-03-02", "2026-03/02") << Refusal::Damaged;
    QTest::newRow("date one short") << edited("2026-03-02", "2026-03-2") << Refusal::Damaged;
    QTest::newRow("no such day") << edited("2026-03-02", "2026-02-30") << Refusal::Damaged;
    QTest::newRow("date a number") << edited("\"2026-03-02\"", "20260302") << Refusal::Damaged;
    QTest::newRow("time of 25 hours")
        << edited("\"start\":\"09:00:00\"", "\"start\":\"25:00:00\"") << Refusal::Damaged;
    QTest::newRow("time with a slash")
        << edited("\"start\":\"09:00:00\"", "\"start\":\"09/00/00\"") << Refusal::Damaged;
    QTest::newRow("format escaped") << edited("olmaro-run", "olmaro\\u002drun") << Refusal::None;
    // One letter more makes it foreign, so the name must match to its end and not just at its
    // start.
    QTest::newRow("format of another program")
        << edited("olmaro-run", "olmaro-runs") << Refusal::Foreign;
    QTest::newRow("format a number") << edited("\"olmaro-run\"", "1") << Refusal::Foreign;
    // When a key is repeated the last value counts, so a good format followed by "x" is foreign.
    // The next row shows the same rule for the date.
    QTest::newRow("format twice, the last not ours")
        << edited("\"format\":\"olmaro-run\"", "\"format\":\"olmaro-run\",\"format\":\"x\"")
        << Refusal::Foreign;
    QTest::newRow("date twice, the last a number")
        << edited("\"date\":\"2026-03-02\"", "\"date\":\"2026-03-02\",\"date\":0")
        << Refusal::Damaged;
}

void RecordTest::quickAsGeneral() {
    QFETCH(QByteArray, bytes);
    QFETCH(Refusal, refusal);
    readAlike(bytes, refusal);
    // The rows accepted are other spellings of the same run, so each must give exactly that run,
    // not merely one on which both readers agree.
    if (refusal == Refusal::None) QVERIFY(decodeRecord(bytes).record == smallRunV2());
}

// Every record among the fixtures and the fuzzer's corpus, read both ways.
void RecordTest::quickAsGeneralOnFiles_data() {
    QTest::addColumn<QString>("path");
    int files = 0;
    for (const QString& root : {QStringLiteral(OLMARO_FIXTURES "/results"),
                                QStringLiteral(OLMARO_FIXTURES "/../../fuzz/corpus/record")}) {
        // Hidden files and subfolders are taken in too, so a record dropped anywhere below either
        // folder becomes a row without a change here.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QTest::newRow(qPrintable(QDir(root).relativeFilePath(path))) << path;
            ++files;
        }
    }
    // A folder that does not exist gives no entries and no error. This floor makes a wrong path
    // fail instead of leaving an empty table.
    QVERIFY(files >= 15);
}

void RecordTest::quickAsGeneralOnFiles() {
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // No refusal is expected by name, since the files are good and bad alike; what counts is that
    // both readers come to the same result, refused files included.
    for (Detail detail : {Detail::Full, Detail::Figures, Detail::Numbers}) {
        const DecodedRecord quick = decodeRecord(bytes, detail);
        const DecodedRecord general = decodeRecordGeneral(bytes, detail);
        QCOMPARE(quick.refusal, general.refusal);
        QVERIFY(quick.record == general.record);
    }
}

// The quick reader looks for a text's end sixteen bytes at a time, takes short whole numbers
// without the number reader, and expects each key where the program writes it: texts whose signs
// fall on each side of sixteen bytes, numbers of every spelling, keys escaped, repeated, out of
// order, unknown or cut short are refused or read as the general reader does.
void RecordTest::quickShortcuts_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Refusal>("refusal");

    const QByteArray good = kSmallRunJsonV2;
    // Takes byte arrays because many replacements are put together from parts. Each occurrence is
    // replaced.
    auto edited = [&](const QByteArray& from, const QByteArray& to) {
        QByteArray bytes = good;
        bytes.replace(from, to);
        return bytes;
    };
    const QByteArray title = "\"textTitle\":\"Le loup \\\"gris\\\"\"";
    // Puts the text between the quotes as it is, so each row must write its own JSON escapes, and
    // can also place raw bytes there.
    auto titled = [&](const QByteArray& text) {
        return edited(title, "\"textTitle\":\"" + text + "\"");
    };
    const QByteArray sixteen = "Le loup et la ch";  // sixteen bytes
    QTest::newRow("long title") << titled(sixteen + sixteen + "evre") << Refusal::None;
    // Offsets from the title's first byte, just before and after the edges at 16 and 32. With 15
    // the backslash is the last byte of the first sixteen and the quote it escapes is the first of
    // the next; taking that quote for the end would cut the title short.
    for (int at : {14, 15, 16, 17, 31, 32}) {
        const QByteArray before = (sixteen + sixteen + sixteen).left(at);
        QTest::newRow(qPrintable(QStringLiteral("escaped quote at %1").arg(at)))
            << titled(before + "\\\"x") << Refusal::None;
        // Has one escape with lower-case and one with upper-case hex digits; both spell the same
        // accent.
        QTest::newRow(qPrintable(QStringLiteral("unicode escape at %1").arg(at)))
            << titled(before + "\\u00e9t\\u00E9") << Refusal::None;
        QTest::newRow(qPrintable(QStringLiteral("tab at %1").arg(at)))
            << titled(before + "\tx") << Refusal::Damaged;
        // 1F is the highest of the control characters refused in a text; 7F, delete, is accepted
        // in the next row, so the test on bytes must stop below the blank.
        QTest::newRow(qPrintable(QStringLiteral("unit separator at %1").arg(at)))
            << titled(before + "\x1F") << Refusal::Damaged;
        QTest::newRow(qPrintable(QStringLiteral("delete and accents at %1").arg(at)))
            << titled(before + "\x7F\xC3\xA9\xE2\x80\x99") << Refusal::None;
        // Bytes that are not UTF-8 do not make a free text damaged, but both readers must turn
        // them into the same string.
        QTest::newRow(qPrintable(QStringLiteral("not UTF-8 at %1").arg(at)))
            << titled(before + "\xFF\xC3") << Refusal::None;
        // The 13 is the length of "textTitle":" with its quotes and colon, so the cut falls
        // exactly that many bytes into the title. With 16 the data ends on a full block with no
        // closing quote, and the search must not run past it.
        QTest::newRow(qPrintable(QStringLiteral("cut short in the title at %1").arg(at)))
            << titled(sixteen + sixteen + sixteen).left(good.indexOf(title) + 13 + at)
            << Refusal::Damaged;
    }
    QTest::newRow("pupil's name not UTF-8")
        << edited("\"pupil\":\"L\xC3\xA9", "\"pupil\":\"L\xE9") << Refusal::None;

    const QByteArray working = "\"workingSeconds\":80";
    auto worked = [&](const QByteArray& number) {
        return edited(working, "\"workingSeconds\":" + number);
    };
    // What counts is the value, not the spelling: 80.0, 8e1 and 8E+1 are all the whole number 80,
    // whereas 80.5 is refused.
    QTest::newRow("seconds with a fraction of zero") << worked("80.0") << Refusal::None;
    QTest::newRow("seconds with an exponent") << worked("8e1") << Refusal::None;
    QTest::newRow("seconds with a capital exponent") << worked("8E+1") << Refusal::None;
    QTest::newRow("seconds with a fraction") << worked("80.5") << Refusal::Damaged;
    // Reads as zero and is accepted although the answers go up to 62 seconds, so the working time
    // is not checked against them.
    QTest::newRow("seconds minus zero") << worked("-0") << Refusal::None;
    QTest::newRow("seconds negative") << worked("-80") << Refusal::Damaged;
    // JSON allows no leading zeros. The row of fifteen digits below has the value 80 as well and
    // is refused for the same reason, however short the way taken to read it.
    QTest::newRow("seconds with a leading zero") << worked("080") << Refusal::Damaged;
    QTest::newRow("seconds a lone minus") << worked("-") << Refusal::Damaged;
    QTest::newRow("seconds of fifteen digits") << worked("000000000000080") << Refusal::Damaged;
    QTest::newRow("fifteen digits, too many seconds")
        << worked("100000000000000") << Refusal::Damaged;
    QTest::newRow("sixteen digits") << worked("1000000000000000") << Refusal::Damaged;
    // This is 2 to the power 64, plus 1: in unsigned 64-bit arithmetic it would wrap round to 1
    // and pass for a likely number of seconds.
    QTest::newRow("twenty digits") << worked("18446744073709551617") << Refusal::Damaged;
    // Larger than a double can hold, so reading it as a floating-point number gives no finite
    // value either.
    QTest::newRow("four hundred digits") << worked(QByteArray(400, '9')) << Refusal::Damaged;
    // The key with its quotes and colon takes 17 bytes, so 18 leaves the digit 8 as the very last
    // byte: reading digits must stop at the end of the data.
    QTest::newRow("seconds last, cut short")
        << worked("8").left(good.indexOf(working) + 18) << Refusal::Damaged;
    QTest::newRow("reading time unknown")
        << edited("\"readingSeconds\":35", "\"readingSeconds\":-1") << Refusal::None;
    QTest::newRow("words of fifteen digits")
        << edited("\"words\":120", "\"words\":999999999999999") << Refusal::Damaged;
    QTest::newRow("words of seven digits")
        << edited("\"words\":120", "\"words\":1234567") << Refusal::None;

    QTest::newRow("key escaped") << edited("\"chosen\":2,", "\"\\u0063hosen\":2,") << Refusal::None;
    QTest::newRow("key escaped at its end")
        << edited("\"version\":2", "\"versio\\u006E\":2") << Refusal::None;
    // The unknown key begins with the whole of the expected name. Matching must go on to the
    // closing quote, or its value 1 would be taken for the choice's text.
    QTest::newRow("key longer than the one expected")
        << edited("\"chosenText\":\"Le loup\"", "\"chosenTextX\":1,\"chosenText\":\"Le loup\"")
        << Refusal::None;
    QTest::newRow("key shorter than the one expected")
        << edited("\"date\":", "\"dat\":1,\"date\":") << Refusal::None;
    // The second "question" replaces the first, so the answer '?' moves to question 2 and the
    // record no longer agrees with itself.
    QTest::newRow("key of a member inside out of its place")
        << edited("\"seconds\":40,", "\"seconds\":40,\"question\":2,") << Refusal::Damaged;
    QTest::newRow("keys out of order")
        << edited("\"version\":2,", "").replace("{\"answers\"", "{\"version\":2,\"answers\"")
        << Refusal::None;
    // The first value, 0, would not agree with the verdicts, so the figures can be checked only
    // once the whole object is read. The next row swaps the two and is refused.
    QTest::newRow("key twice, the last kept")
        << edited("\"right\":1,", "\"right\":0,\"right\":1,") << Refusal::None;
    QTest::newRow("key twice, the last wrong")
        << edited("\"right\":1,", "\"right\":1,\"right\":0,") << Refusal::Damaged;
    // Gives the optional keys of a question and of the run in their alphabetical places; the next
    // row leaves out the first of a question's two, so finding the second may not depend on it.
    QTest::newRow("optional keys given")
        << edited("\"rightText\":\"Le loup\",",
                  "\"rightText\":\"Le loup\",\"shownOrder\":\"2 1\",\"skill\":\"lire\",")
               .replace("\"right\":1,", "\"right\":1,\"signedInAs\":\"lea\",")
        << Refusal::None;
    QTest::newRow("only the second optional key")
        << edited("\"rightText\":\"Le loup\",", "\"rightText\":\"Le loup\",\"skill\":\"lire\",")
        << Refusal::None;
    QTest::newRow("key with blanks around its colon")
        << edited("\"percent\":100", "\"percent\" : 100") << Refusal::None;
    QTest::newRow("key without its colon")
        << edited("\"percent\":100", "\"percent\"100") << Refusal::Damaged;
    QTest::newRow("key without its closing quote")
        << edited("\"percent\":100", "\"percent:100") << Refusal::Damaged;
    QTest::newRow("a question without its verdict")
        << edited(",\"verdict\":\"V\"}", "}") << Refusal::Damaged;
    // Questions and answers are read whole as the program writes them, and any other form of
    // them from the object's start: each way out of that form, at each of its members.
    const QByteArray question =
        "{\"chosen\":2,\"chosenText\":\"Le loup\",\"rightChoice\":2,"
        "\"rightText\":\"Le loup\",\"text\":\"Qui ?\",\"typed\":\"2)\","
        "\"verdict\":\"V\"}";
    // Edits a copy of the first question and then puts it in place of the original. Short patterns
    // such as "{" or "typed" therefore stay inside that question, though they occur elsewhere in
    // the record.
    auto asked = [&](const QByteArray& from, const QByteArray& to) {
        QByteArray changed = question;
        changed.replace(from, to);
        return edited(question, changed);
    };
    QTest::newRow("question: a blank after its brace") << asked("{", "{ ") << Refusal::None;
    QTest::newRow("question: a blank before a value")
        << asked("\"text\":", "\"text\": ") << Refusal::None;
    QTest::newRow("question: a blank before its brace")
        << asked("\"V\"}", "\"V\" }") << Refusal::None;
    // Takes the verdict from the end and puts it before the choices it is judged by, so the check
    // of one against the other must wait until all members are read.
    QTest::newRow("question: its verdict first")
        << asked(",\"verdict\":\"V\"}", "}")
               .replace("{\"chosen\":2,\"chosenText",
                        "{\"verdict\":\"V\",\"chosen\":2,\"chosenText")
        << Refusal::None;
    QTest::newRow("question: a choice as a text")
        << asked("\"chosen\":2", "\"chosen\":\"2\"") << Refusal::Damaged;
    QTest::newRow("question: a choice of a fraction of zero")
        << asked("\"rightChoice\":2", "\"rightChoice\":2.0") << Refusal::None;
    QTest::newRow("question: a choice's text as a number")
        << asked("\"chosenText\":\"Le loup\"", "\"chosenText\":7") << Refusal::Damaged;
    QTest::newRow("question: its text an object")
        << asked("\"text\":\"Qui ?\"", "\"text\":{\"a\":1}") << Refusal::Damaged;
    QTest::newRow("question: without what was typed")
        << asked(",\"typed\":\"2)\"", "") << Refusal::Damaged;
    QTest::newRow("question: a member after its verdict")
        << asked("\"V\"}", "\"V\",\"x\":[1]}") << Refusal::None;
    // The first verdict fits the choice, the second does not, and the last one counts even after
    // the object has seemed complete.
    QTest::newRow("question: its verdict twice, the last wrong")
        << asked("\"V\"}", "\"V\",\"verdict\":\"F\"}") << Refusal::Damaged;
    QTest::newRow("question: only its order shown")
        << asked(",\"text\"", ",\"shownOrder\":\"2 1\",\"text\"") << Refusal::None;
    // An optional key of the wrong type does not damage the record, whereas a required text given
    // as a number does, as with chosenText above.
    QTest::newRow("question: its order shown not a text")
        << asked(",\"text\"", ",\"shownOrder\":21,\"text\"") << Refusal::None;
    QTest::newRow("question: a skill before its order")
        << asked(",\"text\"", ",\"skill\":\"lire\",\"shownOrder\":\"2 1\",\"text\"")
        << Refusal::None;
    QTest::newRow("question: a key escaped")
        << asked("\"typed\"", "\"typ\\u0065d\"") << Refusal::None;
    QTest::newRow("question: not an object") << asked(question, "[2]") << Refusal::Damaged;
    const QByteArray answer = "{\"question\":1,\"seconds\":62,\"typed\":\"2)\",\"verdict\":\"V\"}";
    // Does for the second answer what the helper above does for the first question.
    auto answered = [&](const QByteArray& from, const QByteArray& to) {
        QByteArray changed = answer;
        changed.replace(from, to);
        return edited(answer, changed);
    };
    QTest::newRow("answer: a blank inside") << answered(",\"typed", ", \"typed") << Refusal::None;
    QTest::newRow("answer: its seconds first")
        << answered("{\"question\":1,\"seconds\":62,", "{\"seconds\":62,\"question\":1,")
        << Refusal::None;
    QTest::newRow("answer: its seconds as a text")
        << answered("\"seconds\":62", "\"seconds\":\"62\"") << Refusal::Damaged;
    QTest::newRow("answer: without its verdict")
        << answered(",\"verdict\":\"V\"", "") << Refusal::Damaged;
    QTest::newRow("answer: a member after its verdict")
        << answered("\"V\"}", "\"V\",\"x\":null}") << Refusal::None;
    for (const QByteArray key : {"\"chosenText\"", "\"rightChoice\"", "\"text\"", "\"typed\""}) {
        // The search starts at "questions" because "typed" also occurs in the answers, which come
        // earlier in the file.
        const qsizetype at = good.indexOf(key, good.indexOf("\"questions\""));
        QTest::newRow(
            qPrintable(QStringLiteral("question cut short at %1").arg(QString::fromLatin1(key))))
            << good.left(at + 1) << Refusal::Damaged;
    }
    // After the format's name: a record of ours cut short.
    for (const QByteArray key : {"\"version\"", "\"verdict\"", "\"workingSeconds\"", "\"wrong\""}) {
        // Takes the last occurrence, which for "verdict" is the one in the second question. All
        // four lie after the format, so the cut bytes are known as a record and are damaged, not
        // foreign.
        const qsizetype at = good.lastIndexOf(key);
        // The cuts leave the opening quote, a part of the name, the name without its closing
        // quote, the whole key, and the key with its colon but no value. For "version", 9 bytes
        // with its quotes, that is 1, 4, 8, 9 and 10.
        for (qsizetype cut :
             {qsizetype(1), qsizetype(4), key.size() - 1, key.size(), key.size() + 1})
            QTest::newRow(qPrintable(QStringLiteral("cut short %1 bytes into %2")
                                         .arg(cut)
                                         .arg(QString::fromLatin1(key))))
                << good.left(at + cut) << Refusal::Damaged;
    }
}

// Does not compare with smallRunV2, since many accepted rows change the title, the seconds or the
// words; agreement with the general reader is the measure here.
void RecordTest::quickShortcuts() {
    QFETCH(QByteArray, bytes);
    QFETCH(Refusal, refusal);
    readAlike(bytes, refusal);
}

#include "tst_record.moc"
