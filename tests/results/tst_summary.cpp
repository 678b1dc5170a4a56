// The class's figures from a small folder of known runs, names folded for grouping, the runs
// kept by a filter, and the spreadsheet export byte for byte.
#include <QtTest>

#include "results/csv.h"
#include "results/journal.h"
#include "results/summary.h"

using namespace olmaro::results;

namespace {

// OLMARO_FIXTURES has to be a string literal set by the build, because it is joined to the path
// when the file is compiled.
const QString kFixture = QStringLiteral(OLMARO_FIXTURES "/results/class");

// Reads the folder again on each call, so a test may change its copy freely. It returns six runs,
// four of le-herisson.txt and two of la-riviere.txt. Their order matters, since tests below pick
// runs and pupils by position.
QList<JournalEntry> fixtureRuns() {
    return readJournal(kFixture).entries;
}

}  // namespace

// Qt Test runs each private slot as a test and takes the rows for a test X from the slot named
// X_data. No test leaves state for another: each reads the folder or builds its own records, so
// any one can be run alone.
class SummaryTest : public QObject {
    Q_OBJECT

private slots:
    void folding_data();
    void folding();
    void perText();
    void latestRecordWins();
    void perPupil();
    void bySkill();
    void progress();
    void filter_data();
    void filter();
    void csvBytes();
    void csvFields();
    void csvRowByRow();
    void csvGuard_data();
    void csvGuard();
    void csvAsFields();
    void csvMinutes();
    void decimals();
    void words_data();
    void words();
    void speed();
};

void SummaryTest::folding_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folded");
    QTest::newRow("accent") << "Léa"
                            << "lea";
    QTest::newRow("capitals with accent") << "LÉA"
                                          << "lea";
    QTest::newRow("blanks around and inside") << "  Jean   Noël "
                                              << "jean noel";
    QTest::newRow("cedilla") << "FRANÇOIS"
                             << "francois";
    QTest::newRow("ligature") << "Cœur"
                              << "coeur";
    // U+0301, the combining acute, is written as its two UTF-8 bytes. The literal is cut after
    // \x81 because the following "a" is a hex digit and would be read as part of the escape.
    QTest::newRow("decomposed accent") << QString::fromUtf8(
                                              "Le\xCC\x81"
                                              "a")
                                       << "lea";
    QTest::newRow("hyphen kept") << "Marie-Ève"
                                 << "marie-eve";
    // Folding drops the accent but no letter, so this name stays distinct from the "lea" of the
    // first row.
    QTest::newRow("different names stay apart") << "Léo"
                                                << "leo";
}

void SummaryTest::folding() {
    QFETCH(QString, name);
    QFETCH(QString, folded);
    QCOMPARE(foldedName(name), folded);
}

void SummaryTest::perText() {
    // The river text comes first although the first run read is on the hedgehog, so the summaries
    // do not follow the order of the runs.
    const QList<TextSummary> texts = summariseTexts(fixtureRuns());
    QCOMPARE(texts.size(), 2);

    const TextSummary& river = texts[0];
    QCOMPARE(river.textFile, QStringLiteral("la-riviere.txt"));
    QCOMPARE(river.textTitle, QStringLiteral("La rivière en crue"));
    QCOMPARE(river.runs, 2);
    // An unfinished run is left out here but still counts in runs, in pupils and in the average
    // below.
    QCOMPARE(river.finishedRuns, 1);
    QCOMPARE(river.pupils, 2);
    QCOMPARE(river.averagePercent, 50.0);  // Léa 1 of 2, Tom left after 1 right of 2
    QCOMPARE(river.questions.size(), 2);
    QCOMPARE(river.questions[0].answered, 2);
    QCOMPARE(river.questions[0].right, 2);
    // The share is right answers over answers given, not over runs: 2 / 2 here, and 0 / 1 for the
    // second question.
    QCOMPARE(river.questions[0].share, 1.0);
    // Tom left before the second question: it counts only Léa's answer.
    QCOMPARE(river.questions[1].answered, 1);
    QCOMPARE(river.questions[1].share, 0.0);
    // This is the question's number, counted from 1, so it points to questions[1], whose share of
    // 0.0 is the lowest.
    QCOMPARE(river.missedQuestion, 2);

    const TextSummary& hedgehog = texts[1];
    QCOMPARE(hedgehog.textFile, QStringLiteral("le-herisson.txt"));
    QCOMPARE(hedgehog.runs, 4);
    QCOMPARE(hedgehog.finishedRuns, 4);
    QCOMPARE(hedgehog.pupils, 3);             // Léa twice as « lea », Tom, Zoé
    // Each run's percentage is cut to a whole number before averaging: 2 of 3 gives 66 and 1 of 3
    // gives 33. Exact thirds would average 58.33 instead.
    QCOMPARE(hedgehog.averagePercent, 58.0);  // (66 + 100 + 33 + 33) / 4
    QList<double> shares;
    for (const QuestionShare& q : hedgehog.questions) shares << q.share;
    // All four runs answered the three questions, so the shares stand for 3, 1 and 3 right
    // answers. Their sum of 7 agrees with the runs' 2 + 3 + 1 + 1. The extra parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    QCOMPARE(shares, (QList<double>{0.75, 0.25, 0.75}));
    QCOMPARE(hedgehog.questions[1].number, 2);
    QCOMPARE(hedgehog.questions[1].text, QStringLiteral("Que fait le hérisson de la pomme ?"));
    QCOMPARE(hedgehog.missedQuestion, 2);
    // Which choice each run gave: three took « Il la mange », one the right one.
    const QuestionShare& apple = hedgehog.questions[1];
    QCOMPARE(apple.rightChoice, 3);
    QCOMPARE(apple.choices, 3);
    // The index is the choice's own number, so the eleven slots reach choice 10 and slot 0 stays
    // at zero here. The counts add up to the four answers.
    QCOMPARE(QList<int>(apple.chosen.begin(), apple.chosen.end()),
             (QList<int>{0, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(apple.choiceText[1], QStringLiteral("Il la mange"));
    QCOMPARE(apple.choiceText[3], QStringLiteral("Il la roule jusqu'au terrier"));
    QVERIFY(apple.choiceText[2].isEmpty());  // nobody gave it: no record holds its text
    QCOMPARE(apple.mostGivenWrong, 1);
    // Three of the four answers to this question were right, so a single wrong answer is enough to
    // name its choice.
    QCOMPARE(hedgehog.questions[2].mostGivenWrong, 2);
    // The river's second question: Tom left before it, Léa gave the wrong choice 2.
    QCOMPARE(river.questions[1].chosen[2], 1);
    QCOMPARE(river.questions[1].mostGivenWrong, 2);
    // Both pupils got this question right, and 0 stands for no wrong choice given.
    QCOMPARE(river.questions[0].mostGivenWrong, 0);
}

// A text's title, its questions' texts and right choices, and each choice's text are the latest
// record's that gives them, whatever the earlier ones said: within one record, the text of the
// choice given before its right one's, and an empty text never.
void SummaryTest::latestRecordWins() {
    // Builds a finished run of one question whose verdict follows from the two choice numbers. No
    // date is set, so the latest record in this test is simply the last in the list.
    const auto run = [](const QString& title, const QString& question, int rightChoice,
                        const QString& rightText, int chosen, const QString& chosenText) {
        RunRecord r;
        r.pupil = QStringLiteral("Léa");
        r.textFile = QStringLiteral("le-renard.txt");
        r.textTitle = title;
        r.finished = true;
        r.questionCount = 1;
        AnsweredQuestion a;
        a.text = question;
        a.rightChoice = rightChoice;
        a.rightText = rightText;
        a.chosen = chosen;
        a.chosenText = chosenText;
        a.verdict = chosen == rightChoice ? u'V' : u'F';
        r.questions = {a};
        return JournalEntry{r, QByteArray()};
    };
    // Choice 3 takes its text from the first record, then from the second. Choice 1 is given only
    // with an empty text and so keeps none. Choice 2 gets two texts from the third record, and "Au
    // terrier", the one stored with the given choice, wins over "Dans sa tanière".
    const QList<JournalEntry> entries = {
        run("Le renard", "Où dort le renard ?", 3, "Dans son terrier", 4, "Dans un arbre"),
        run("Le renard", "Où dort le renard ?", 3, "Sous la terre", 1, QString()),
        run("Le renard roux", "Où le renard dort-il ?", 2, "Dans sa tanière", 2, "Au terrier"),
    };
    const QList<TextSummary> texts = summariseTexts(entries);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts[0].textTitle, QStringLiteral("Le renard roux"));
    QCOMPARE(texts[0].runs, 3);
    const QuestionShare& q = texts[0].questions.at(0);
    QCOMPARE(q.number, 1);
    QCOMPARE(q.text, QStringLiteral("Où le renard dort-il ?"));
    QCOMPARE(q.rightChoice, 2);
    // The records hold no count of choices. The 4 can only come from the highest choice number
    // met, given in the first record, and it remains although later records stop at 3.
    QCOMPARE(q.choices, 4);
    QCOMPARE(QList<QString>(q.choiceText.begin(), q.choiceText.end()),
             (QList<QString>{"", "", "Au terrier", "Sous la terre", "Dans un arbre", "", "", "", "",
                             "", ""}));
    QCOMPARE(QList<int>(q.chosen.begin(), q.chosen.end()),
             (QList<int>{0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(q.answered, 3);
    // Each answer is judged by its own record's verdict, not against the latest right choice. The
    // first two runs were wrong when 3 was right, and the third was right with 2.
    QCOMPARE(q.right, 1);
    // Choices 1 and 4 were each given once as wrong answers. The lower number wins the tie, even
    // though 4 was given first.
    QCOMPARE(q.mostGivenWrong, 1);
}

void SummaryTest::perPupil() {
    const QList<PupilSummary> pupils = summarisePupils(fixtureRuns());
    QCOMPARE(pupils.size(), 3);

    // « Léa », « lea » and « LÉA » are one pupil, shown as first typed.
    QCOMPARE(pupils[0].name, QStringLiteral("Léa"));
    QCOMPARE(pupils[0].runs, 3);
    QCOMPARE(pupils[0].finishedRuns, 3);
    QCOMPARE(pupils[0].averagePercent, 72.0);  // (66 + 100 + 50) / 3
    // Each text is listed once, in the order the pupil first ran it, though Léa ran the hedgehog
    // twice.
    QCOMPARE(pupils[0].texts, (QStringList{"le-herisson.txt", "la-riviere.txt"}));
    QCOMPARE(pupils[0].lastDate, QDate(2026, 3, 4));

    QCOMPARE(pupils[1].name, QStringLiteral("Tom"));
    QCOMPARE(pupils[1].runs, 2);
    QCOMPARE(pupils[1].finishedRuns, 1);
    // The unfinished run scores its one right answer over the text's two questions.
    QCOMPARE(pupils[1].averagePercent, 41.5);  // (33 + 50) / 2

    QCOMPARE(pupils[2].name, QStringLiteral("Zoé"));
    QCOMPARE(pupils[2].lastDate, QDate(2026, 3, 5));
}

// Right answers by skill, per pupil (names folded) and for the class; questions without a skill,
// and questions not answered, count for none.
void SummaryTest::bySkill() {
    // Builds a run from pairs of skill and verdict. A null QChar as verdict stands for a question
    // the pupil did not answer.
    auto run = [](const char* pupil, QList<std::pair<const char*, QChar>> questions) {
        JournalEntry entry;
        entry.record.pupil = QString::fromUtf8(pupil);
        for (const auto& [skill, verdict] : questions) {
            AnsweredQuestion question;
            question.skill = QString::fromUtf8(skill);
            question.verdict = verdict;
            entry.record.questions.append(question);
        }
        return entry;
    };
    const QList<JournalEntry> entries = {
        run("Léa", {{"Repérer une information", u'V'}, {"Comprendre un mot", u'F'}, {"", u'V'}}),
        run("Tom", {{"Repérer une information", u'F'}, {"Faire une inférence", QChar()}}),
        run("LÉA", {{"Repérer une information", u'V'}, {"Comprendre un mot", u'V'}}),
    };
    const SkillTable table = summariseSkills(entries);
    // The skills are sorted rather than kept in the order met. "Faire une inférence" gets no
    // column, because its only question was not answered.
    QCOMPARE(table.skills, (QStringList{"Comprendre un mot", "Repérer une information"}));
    QCOMPARE(table.pupils.size(), 2);
    QCOMPARE(table.pupils[0].name, QStringLiteral("Léa"));
    // Each pair is right answers, then answers given, in the order of table.skills. Léa's two runs
    // add up to F and V for the first skill, and V and V for the second.
    QCOMPARE(table.pupils[0].bySkill, (QList<SkillCount>{{1, 2}, {2, 2}}));
    QCOMPARE(table.pupils[1].name, QStringLiteral("Tom"));
    // A skill the pupil never answered keeps a {0, 0} entry, so that each pupil's list lines up
    // with table.skills.
    QCOMPARE(table.pupils[1].bySkill, (QList<SkillCount>{{0, 0}, {0, 1}}));
    // The class is the sum of the pupils: {1 + 0, 2 + 0} and {2 + 0, 2 + 1}.
    QCOMPARE(table.classBySkill, (QList<SkillCount>{{1, 2}, {2, 3}}));
    // The percentage is cut, not rounded: 2 / 3 is 66.67 and shows as 66.
    QCOMPARE(skillShareText({2, 3}), QStringLiteral("2 / 3 (66 %)"));
    // With no answers the text is empty, so nothing is divided by zero.
    QCOMPARE(skillShareText({0, 0}), QString());
}

// A pupil's runs over the dates, with the reading speed where the record kept it.
void SummaryTest::progress() {
    QList<JournalEntry> entries = fixtureRuns();
    RunRecord later = entries[0].record;  // Léa's first run, 66
    later.date = QDate(2026, 3, 10);
    later.readingSeconds = 60;
    later.words = 100;
    // The entry takes a copy of the record, so the changes made to later below do not reach this
    // run.
    entries.append({later, "a.json"});
    later.date = QDate(2026, 3, 12);
    later.readingSeconds = 40;
    entries.append({later, "b.json"});

    const QList<PupilSummary> pupils = summarisePupils(entries);
    const PupilSummary& lea = pupils[0];
    QCOMPARE(lea.progress.size(), 5);
    QList<int> scores;
    QList<std::optional<int>> speeds;
    for (const ProgressPoint& point : lea.progress) {
        scores << point.score;
        speeds << point.speed;
    }
    // The three runs of the folder come first, then the two added ones, which keep the 66 of the
    // run they were copied from.
    QCOMPARE(scores, (QList<int>{66, 100, 50, 66, 66}));
    // 100 words in 60 s make 100 a minute, and in 40 s they make 150. The folder's runs have no
    // speed rather than a speed of zero.
    QCOMPARE(speeds,
             (QList<std::optional<int>>{std::nullopt, std::nullopt, std::nullopt, 100, 150}));
    QCOMPARE(lea.progress[4].date, QDate(2026, 3, 12));
    // Only runs with a speed count: (100 + 150) / 2. Taking the other three as zero would give 50.
    QCOMPARE(lea.averageSpeed, std::optional<double>(125));
    QCOMPARE(lea.speedChange, std::optional<int>(50));
    // Tom's records kept no reading time: no speed, no trend.
    QCOMPARE(pupils[1].averageSpeed, std::nullopt);
    QCOMPARE(pupils[1].speedChange, std::nullopt);
}

void SummaryTest::filter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("since");
    QTest::addColumn<int>("kept");
    // An empty text and a null date each set no limit.
    QTest::newRow("everything") << QString() << QDate() << 6;
    QTest::newRow("one text") << "le-herisson.txt" << QDate() << 4;
    QTest::newRow("case ignored, no extension") << "LA-RIVIERE" << QDate() << 2;
    QTest::newRow("unknown text") << "conte.txt" << QDate() << 0;
    // Kept are the two river runs of 4 March and Zoé's run of 5 March.
    QTest::newRow("since a day, that day counted") << QString() << QDate(2026, 3, 4) << 3;
    // A run has to pass both limits: of the four hedgehog runs, two are from 3 March or later.
    QTest::newRow("both") << "le-herisson" << QDate(2026, 3, 3) << 2;
}

void SummaryTest::filter() {
    QFETCH(QString, text);
    QFETCH(QDate, since);
    QFETCH(int, kept);
    QCOMPARE(filtered(fixtureRuns(), RunFilter{text, since}).size(), kept);
}

void SummaryTest::csvBytes() {
    const QList<JournalEntry> river = filtered(fixtureRuns(), {QStringLiteral("la-riviere"), {}});
    // The file starts with the UTF-8 byte order mark, by which a spreadsheet can tell the
    // encoding. Fields are parted by semicolons because the comma is the decimal sign: 45 s is
    // 0,75 min. The pupil appears as typed in that run, not folded, and Q1 and Q2 hold the numbers
    // of the choices given. Literals are cut wherever a hex digit follows an escape.
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "\xC3\x89l\xC3\xA8ve;Texte;Titre;Date;D\xC3\xA9"
        "but;Fin;Temps de travail (min);Questions;"
        "Justes;Erreurs;R\xC3\xA9ponses non valables;R\xC3\xA9ussite "
        "(%);Termin\xC3\xA9;Suivi;R\xC3\xA9pondues;Lecture (s);Mots/min;Q1;Q2\r\n"
        "L\xC3\x89"
        "A;la-riviere.txt;La rivi\xC3\xA8re en crue;04/03/2026;14:00:00;14:00:45;0,75;2;1;1;"
        "0;50;oui;VF;2;;;1;2\r\n"
        "Tom;la-riviere.txt;La rivi\xC3\xA8re en "
        "crue;04/03/2026;14:10:00;14:10:30;0,50;2;1;0;1;50;"
        "non;?V;1;;;1;\r\n";
    QCOMPARE(runsCsv(river), expected);
}

void SummaryTest::csvFields() {
    RunRecord r;
    r.pupil = QStringLiteral("=SOMME(A1)");
    r.textFile = QStringLiteral("a;b.txt");
    r.textTitle = QStringLiteral("Le \"grand\" loup");
    r.date = QDate(2026, 12, 1);
    r.start = QTime(8, 5, 3);
    r.end = QTime(8, 6, 33);
    r.workingSeconds = 90;
    r.questionCount = 1;
    r.followUp = QString();
    // The question exists but is left at its defaults, which is how an unanswered question looks
    // to the export.
    r.questions.resize(1);
    r.readingSeconds = 40;
    r.words = 150;
    const QByteArray line = runsCsv({{r, "x.json"}}).split('\n').at(1);
    // A name is never taken for a formula; separators and quotes are quoted. The question got no
    // answer: its column is empty.
    QCOMPARE(line, QByteArray("'=SOMME(A1);\"a;b.txt\";\"Le \"\"grand\"\" loup\";01/12/2026;"
                              "08:05:03;08:06:33;1,50;1;0;0;0;0;non;;0;40;225;\r"));
}

// The command makes each run's line as it reads it: the file is the one the view exports, the
// lines of runs with fewer questions filled with empty answer columns.
void SummaryTest::csvRowByRow() {
    // runRow takes the filter and makes what readJournalRows applies to each run. An empty filter
    // keeps all six.
    const JournalRows rows = readJournalRows(kFixture, Detail::Numbers, runRow({}));
    QCOMPARE(rows.rows.size(), 6);
    const QByteArray csv = runsCsv(rows);
    QCOMPARE(csv, runsCsv(fixtureRuns()));
    // The widest run sets the number of answer columns, here the hedgehog's three questions. Tom's
    // river line below therefore ends with one more empty field than in csvBytes.
    QVERIFY(csv.contains("Mots/min;Q1;Q2;Q3\r\n"));
    QVERIFY(
        csv.contains("\r\nTom;la-riviere.txt;La rivi\xC3\xA8re en crue;04/03/2026;14:10:00;"
                     "14:10:30;0,50;2;1;0;1;50;non;?V;1;;;1;;\r\n"));
    const JournalRows river =
        readJournalRows(kFixture, Detail::Numbers, runRow({QStringLiteral("la-riviere"), {}}));
    QCOMPARE(river.rows.size(), 2);
    QCOMPARE(runsCsv(river), runsCsv(filtered(fixtureRuns(), {QStringLiteral("la-riviere"), {}})));
    // Runs dropped by the filter do not count as skipped: the result is the same as for a reading
    // of the whole folder.
    QCOMPARE(river.skipped, readJournal(kFixture).skipped);
}

// The rows fix the order of the steps. Control characters go first, with tabs and line ends turned
// into blanks. Then an apostrophe is put in front if the first character that is not blank or
// invisible could start a formula. Last, a field holding a semicolon or a quote is quoted.
void SummaryTest::csvGuard_data() {
    QTest::addColumn<QString>("pupil");
    QTest::addColumn<QByteArray>("field");
    // Dropping the NUL brings the equals sign to the front, so the test for a formula has to come
    // after the removal. The apostrophe ends up inside the quotes, and the inner quotes are
    // doubled.
    QTest::newRow("NUL before a link")
        << QStringLiteral("%1=HYPERLINK(\"http://x.fr\")").arg(QChar(0))
        << QByteArray("\"'=HYPERLINK(\"\"http://x.fr\"\")\"");
    QTest::newRow("NUL before a sum")
        << QStringLiteral("%1=1+1").arg(QChar(0)) << QByteArray("'=1+1");
    QTest::newRow("bell and delete inside") << QStringLiteral("L\u00e9a\u0007\u007f")
                                            << QByteArray(
                                                   "L\xC3\xA9"
                                                   "a");
    QTest::newRow("C1 control before") << QStringLiteral("\u0085@A1") << QByteArray("'@A1");
    // The tab becomes a blank that is kept, and the apostrophe goes before it, not before the
    // minus.
    QTest::newRow("tab before minus") << QStringLiteral("\t-2+3") << QByteArray("' -2+3");
    QTest::newRow("line end inside")
        << QStringLiteral("Jean\nNo\u00ebl") << QByteArray("Jean No\xC3\xABl");
    QTest::newRow("blank before") << QStringLiteral("  =1+1") << QByteArray("'  =1+1");
    QTest::newRow("no-break space before")
        << QStringLiteral("\u00a0+1") << QByteArray("'\xC2\xA0+1");
    QTest::newRow("zero-width space before")
        << QStringLiteral("\u200b=1") << QByteArray("'\xE2\x80\x8B=1");
    QTest::newRow("plus") << QStringLiteral("+33 6") << QByteArray("'+33 6");
    QTest::newRow("plain name") << QStringLiteral("Zo\u00e9") << QByteArray("Zo\xC3\xA9");
    QTest::newRow("equals later") << QStringLiteral("a=b") << QByteArray("a=b");
    QTest::newRow("minus") << QStringLiteral("-1") << QByteArray("'-1");
    QTest::newRow("at after a space") << QStringLiteral(" @A1") << QByteArray("' @A1");
    QTest::newRow("delete in plain letters") << QStringLiteral("Tom\u007f") << QByteArray("Tom");
    QTest::newRow("semicolon") << QStringLiteral("a;b") << QByteArray("\"a;b\"");
    QTest::newRow("quote") << QStringLiteral("a\"b") << QByteArray("\"a\"\"b\"");
    // Nothing follows the blanks, so no apostrophe is added.
    QTest::newRow("spaces only") << QStringLiteral("  ") << QByteArray("  ");
    // Names and titles written straight, and those that go through csvField.
    QTest::newRow("accent first") << QStringLiteral("\u00c9milie") << QByteArray("\xC3\x89milie");
    QTest::newRow("last of Latin-1 first")
        << QStringLiteral("\u00ffves") << QByteArray("\xC3\xBFves");
    QTest::newRow("times sign first") << QStringLiteral("\u00d72")
                                      << QByteArray(
                                             "\xC3\x97"
                                             "2");
    QTest::newRow("inverted question mark first")
        << QStringLiteral("\u00bfQu\u00e9 ?") << QByteArray("\xC2\xBFQu\xC3\xA9 ?");
    // The soft hyphen is normally not displayed, so it is passed over like a blank when looking
    // for the first character, yet it stays in the field.
    QTest::newRow("soft hyphen before a minus")
        << QStringLiteral("\u00ad-1") << QByteArray("'\xC2\xAD-1");
    // The first character is a letter, so the equals sign after it is harmless.
    QTest::newRow("Greek first") << QStringLiteral("\u03a9=1") << QByteArray("\xCE\xA9=1");
    // The full-width form U+FF1D counts as an equals sign at the start; the next row shows it left
    // alone further on.
    QTest::newRow("full-width equals first") << QStringLiteral("\uff1d1")
                                             << QByteArray(
                                                    "'\xEF\xBC\x9D"
                                                    "1");
    QTest::newRow("full-width equals later") << QStringLiteral("a\uff1d1")
                                             << QByteArray(
                                                    "a\xEF\xBC\x9D"
                                                    "1");
    QTest::newRow("C1 control inside")
        << QStringLiteral("Zo\u0085\u00e9") << QByteArray("Zo\xC3\xA9");
    QTest::newRow("last C1 control inside") << QStringLiteral("a\u009fb") << QByteArray("ab");
    QTest::newRow("no-break space inside") << QStringLiteral("L\u00e9a\u00a0M.")
                                           << QByteArray(
                                                  "L\xC3\xA9"
                                                  "a\xC2\xA0M.");
    QTest::newRow("three-byte letters")
        << QStringLiteral("a\u65e5\u672c") << QByteArray("a\xE6\x97\xA5\xE6\x9C\xAC");
    QTest::newRow("a pair of surrogates")
        << QStringLiteral("a\U0001F600") << QByteArray("a\xF0\x9F\x98\x80");
    QTest::newRow("a lone surrogate")
        << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")) << QByteArray("a?b");
    QTest::newRow("last character of the plane")
        << QStringLiteral("a\uffff") << QByteArray("a\xEF\xBF\xBF");
    QTest::newRow("accent and semicolon")
        << QStringLiteral("\u00e9;") << QByteArray("\"\xC3\xA9;\"");
    QTest::newRow("accent and quote")
        << QStringLiteral("\u00e9\"") << QByteArray("\"\xC3\xA9\"\"\"");
    QTest::newRow("at sign before an accent")
        << QStringLiteral("@\u00e9") << QByteArray("'@\xC3\xA9");
}

void SummaryTest::csvGuard() {
    QFETCH(QString, pupil);
    QFETCH(QByteArray, field);
    RunRecord r;
    r.pupil = pupil;
    r.textFile = QStringLiteral("t.txt");
    r.date = QDate(2026, 12, 1);
    r.start = QTime(8, 0);
    r.end = QTime(8, 1);
    r.questionCount = 1;
    r.questions.resize(1);
    const QByteArray line = runsCsv({{r, "x.json"}}).split('\n').at(1);
    // Only the start of the line is compared, and the added semicolon proves that the field ends
    // there. Without it, a longer field with the same beginning would pass.
    QCOMPARE(line.left(field.size() + 1), field + ';');
}

// Every character of the first plane, first in a name and inside it, gives the field csvField
// makes of the name.
void SummaryTest::csvAsFields() {
    QList<JournalEntry> entries;
    QStringList names;
    // The counter is an int because a char16_t would wrap from 0xFFFF back to 0 and the loop would
    // not end.
    for (int c = 0; c <= 0xFFFF; ++c) {
        const QChar character{char16_t(c)};
        for (const QString& name :
             {QString(character) + QStringLiteral("b\u00e9"), QStringLiteral("a") + character}) {
            JournalEntry e;
            e.record.pupil = name;
            e.record.questionCount = 1;
            e.record.questions.resize(1);
            entries.append(e);
            names.append(name);
        }
    }
    const QList<QByteArray> lines = runsCsv(entries).split('\n');
    // The two extra pieces are the header and the empty one after the last line end. The count
    // also shows that no character, a line feed included, breaks a name over two lines.
    QCOMPARE(lines.size(), names.size() + 2);
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The text file and title are empty in these records, so the name is followed directly by
        // further separators.
        const QByteArray expected = csvField(names[i]).toUtf8() + ";;";
        if (!lines[i + 1].startsWith(expected))
            QFAIL(qPrintable(QStringLiteral("U+%1: %2")
                                 .arg(names[i].back().unicode(), 4, 16, QLatin1Char('0'))
                                 .arg(QString::fromUtf8(lines[i + 1].left(40)))));
    }
}

// The working time in minutes, as decimalText gives it, to the week.
void SummaryTest::csvMinutes() {
    QList<JournalEntry> entries;
    QList<int> seconds;
    for (int s = 0; s <= 2 * 3600; ++s) seconds.append(s);
    // These lie on either side of a day and of a week, and the last is the largest 32-bit int,
    // where careless arithmetic would overflow.
    for (int s : {86399, 86400, 604799, 604800, 2147483647}) seconds.append(s);
    for (int s : seconds) {
        JournalEntry e;
        e.record.pupil = QStringLiteral("a");
        e.record.workingSeconds = s;
        entries.append(e);
    }
    const QList<QByteArray> lines = runsCsv(entries).split('\n');
    QCOMPARE(lines[1].split(';').at(6), QByteArray("0,00"));
    QCOMPARE(lines[2].split(';').at(6), QByteArray("0,02"));
    QCOMPARE(lines[91].split(';').at(6), QByteArray("1,50"));
    QCOMPARE(lines[7201].split(';').at(6), QByteArray("120,00"));
    QCOMPARE(lines[7203].split(';').at(6), QByteArray("1440,00"));
    for (qsizetype i = 0; i < seconds.size(); ++i)
        QCOMPARE(QString::fromUtf8(lines[i + 1].split(';').at(6)),
                 decimalText(seconds[i] / 60.0, 2));
}

void SummaryTest::decimals() {
    QCOMPARE(decimalText(12.5, 2), QStringLiteral("12,50"));
    // Rounds to the nearest, unlike the percentages of skillShareText, and always writes the
    // digits asked for, as the 0,0 below shows.
    QCOMPARE(decimalText(66.6666, 1), QStringLiteral("66,7"));
    QCOMPARE(decimalText(0, 1), QStringLiteral("0,0"));
}

void SummaryTest::words_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("words");
    QTest::newRow("nothing") << "" << 0;
    QTest::newRow("apostrophe joins") << "C'est l'heure." << 2;
    QTest::newRow("typographic apostrophe") << "Aujourd\u2019hui" << 1;
    QTest::newRow("hyphens join") << "un arc-en-ciel, dit-il" << 3;
    // A hyphen joins only when it stands between letters; alone between blanks it is no word.
    QTest::newRow("a dash between blanks does not") << "un - deux" << 2;
    QTest::newRow("numbers count") << "Il a 12 ans." << 4;
    // The comma between two digits keeps "3,5" as one word, while the comma in the next row parts
    // "chat" from "le".
    QTest::newRow("decimal comma") << "3,5 kg" << 2;
    QTest::newRow("comma after a word") << "Le chat, le chien." << 4;
    // Signs without a letter or digit count for nothing, which leaves only "Oui".
    QTest::newRow("quotes and dialogue dash") << "\u2014 \u00ab Oui ! \u00bb" << 1;
    QTest::newRow("line ends") << "Le loup\r\nsort" << 3;
    // The combining accents belong to the word, so the first one is not cut after each "e".
    QTest::newRow("decomposed accent") << "e\u0301te\u0301 chaud" << 2;
}

void SummaryTest::words() {
    QFETCH(QString, text);
    QFETCH(int, words);
    QCOMPARE(wordCount(text), words);
}

void SummaryTest::speed() {
    RunRecord r;
    QCOMPARE(wordsPerMinute(r), std::nullopt);  // a record of version 1
    r.words = 150;
    r.readingSeconds = 40;
    // 150 words × 60 / 40 s = 225.
    QCOMPARE(wordsPerMinute(r), std::optional<int>(225));
    r.readingSeconds = 0;
    // A time of zero gives no speed instead of a division by zero, even though the word count is
    // known.
    QCOMPARE(wordsPerMinute(r), std::nullopt);
}

// Makes a main with a QCoreApplication, so the tests run without a display. The .moc file has to
// be included here because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(SummaryTest)
#include "tst_summary.moc"
