// Choices in a new order for each pupil: always the question's choices, each once; the same seed
// gives the same order; the right choice follows its text.
#include <QSet>
#include <QtTest>

#include "quiz/order.h"

using namespace olmaro;

// The tests follow the path of an order: orderSeed makes a number from its four arguments,
// shuffledOrder turns it into a ChoiceOrder, and entryInOrder rearranges a question by it.
// ChoiceOrder maps a place on the screen to a choice number in the file, both counted from 1.
class OrderTest : public QObject {
    Q_OBJECT

private slots:
    void drawnOrders_data();
    void drawnOrders();
    void everyOrderIsAPermutation();
    void everyChoiceComesFirst();
    void entryAsShown();
    void seeds();
};

// The exact orders are written out, so a change to the generator or to the shuffle shows here even
// if its results are still valid orders. "3 1 4 2" reads from the first place shown: the file's
// choice 3 comes first. One choice and none are the smallest cases.
void OrderTest::drawnOrders_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("four, seed 1") << 4 << quint64(1) << "3 1 4 2";
    QTest::newRow("four, seed 2") << 4 << quint64(2) << "1 2 4 3";
    QTest::newRow("ten") << 10 << quint64(12345) << "9 7 8 3 2 4 10 6 1 5";
    QTest::newRow("one choice") << 1 << quint64(99) << "1";
    QTest::newRow("no choice") << 0 << quint64(99) << "";
}

void OrderTest::drawnOrders() {
    QFETCH(int, count);
    QFETCH(quint64, seed);
    QFETCH(QString, expected);
    QCOMPARE(shuffledOrder(count, seed).asText(), expected);
    QCOMPARE(shuffledOrder(count, seed).asText(), expected);  // again: the same
}

// Tries each size up to the maximum with 200 seeds, spaced 7919 apart, from 0 to 1575881.
void OrderTest::everyOrderIsAPermutation() {
    for (int count = 1; count <= QuestionEntry::kMaxChoices; ++count) {
        for (quint64 seed = 0; seed < 200; ++seed) {
            const ChoiceOrder order = shuffledOrder(count, seed * 7919);
            QSet<int> seen;
            for (int k = 1; k <= count; ++k) {
                const int file = order.fileChoice(k);
                // Numbers within 1 to count, together with as many different ones as there are
                // places, prove that each choice appears exactly once.
                QVERIFY2(file >= 1 && file <= count, qPrintable(order.asText()));
                seen.insert(file);
            }
            QCOMPARE(seen.size(), count);
            // A place past the end gives 0, which is no choice number. At the largest size this
            // asks for one place beyond kMaxChoices.
            QCOMPARE(order.fileChoice(count + 1), 0);
        }
    }
    QCOMPARE(ChoiceOrder::inFileOrder(4).asText(), QStringLiteral("1 2 3 4"));
    QCOMPARE(ChoiceOrder::inFileOrder(4).fileChoice(0), 0);
    QCOMPARE(ChoiceOrder::inFileOrder(4).fileChoice(11), 0);
}

void OrderTest::everyChoiceComesFirst() {
    // Over 4,000 pupils, each of four choices is shown first about 1,000 times: an order that
    // never moves the last choice, or never keeps one in place, shows here.
    std::array<int, 5> first{};
    // Five slots let choice numbers 1 to 4 index directly; slot 0 stays unused.
    std::array<int, 5> last{};
    for (quint64 seed = 0; seed < 4000; ++seed) {
        // Only the last argument of orderSeed changes, by one each time, so this also checks that
        // neighbouring seeds give well spread orders.
        const ChoiceOrder order = shuffledOrder(
            4, orderSeed(QStringLiteral("Élève"), QStringLiteral("castor.txt"), 1, qint64(seed)));
        ++first[order.fileChoice(1)];
        ++last[order.fileChoice(4)];
    }
    for (int k = 1; k <= 4; ++k) {
        // 4000 draws over four choices make 1000 each, and 150 either way is over five standard
        // deviations (about 27). The seeds are fixed, so the counts are the same on each run.
        QVERIFY2(first[k] > 850 && first[k] < 1150, qPrintable(QString::number(first[k])));
        QVERIFY2(last[k] > 850 && last[k] < 1150, qPrintable(QString::number(last[k])));
    }
}

// Follows one question through the order 3 1 4 2: the texts move and the right number moves with
// them, while the question text stays.
void OrderTest::entryAsShown() {
    QuestionEntry entry;
    entry.questionText = QStringLiteral("Que mange le castor ?");
    entry.choiceCount = 4;
    entry.choiceText[1] = QStringLiteral("Du poisson");
    entry.choiceText[2] = QStringLiteral("De l'écorce");
    entry.choiceText[3] = QStringLiteral("Des fraises");
    entry.choiceText[4] = QStringLiteral("Du lait");
    entry.correctChoice = 2;
    const QuestionEntry shown = entryInOrder(entry, shuffledOrder(4, 1));  // 3 1 4 2
    QCOMPARE(shown.questionText, entry.questionText);
    QCOMPARE(shown.choiceText[1], QStringLiteral("Des fraises"));
    QCOMPARE(shown.choiceText[2], QStringLiteral("Du poisson"));
    QCOMPARE(shown.choiceText[3], QStringLiteral("Du lait"));
    QCOMPARE(shown.choiceText[4], QStringLiteral("De l'écorce"));
    // The file's choice 2 is in the fourth place shown, so the right answer becomes 4. Left at 2,
    // it would mark « Du poisson » as right.
    QCOMPARE(shown.correctChoice, 4);
    // File order must leave both the texts and the right number as they were.
    const QuestionEntry same = entryInOrder(entry, ChoiceOrder::inFileOrder(4));
    QCOMPARE(same.choiceText[1], QStringLiteral("Du poisson"));
    QCOMPARE(same.correctChoice, 2);
}

// Changes one argument at a time against the same base, so that each of the four is shown to count
// in the seed.
void OrderTest::seeds() {
    const quint64 lea = orderSeed(QStringLiteral("Léa"), QStringLiteral("castor.txt"), 1, 36000);
    QCOMPARE(orderSeed(QStringLiteral("Léa"), QStringLiteral("castor.txt"), 1, 36000), lea);
    QVERIFY(orderSeed(QStringLiteral("Léo"), QStringLiteral("castor.txt"), 1, 36000) != lea);
    QVERIFY(orderSeed(QStringLiteral("Léa"), QStringLiteral("castor.txt"), 2, 36000) != lea);
    QVERIFY(orderSeed(QStringLiteral("Léa"), QStringLiteral("loup.txt"), 1, 36000) != lea);
    // One unit more in the last argument is enough to give another seed.
    QVERIFY(orderSeed(QStringLiteral("Léa"), QStringLiteral("castor.txt"), 1, 36001) != lea);
    // The separator keeps « ab » + « c » apart from « a » + « bc ».
    QVERIFY(orderSeed(QStringLiteral("ab"), QStringLiteral("c"), 1, 0) !=
            orderSeed(QStringLiteral("a"), QStringLiteral("bc"), 1, 0));
}

QTEST_GUILESS_MAIN(OrderTest)
#include "tst_order.moc"
