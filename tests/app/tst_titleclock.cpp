// The title bar as a live status line: file, working time and user; and the quit item.

#include <QTest>

#include "app/titleclock.h"
#include "state/signin.h"
#include "tests/support/fakewindow.h"

using namespace olmaro;
using namespace olmaro::testing;

// Qt Test runs each private slot as a test of its own and calls caption_data() first to supply the
// rows of caption(). The rows test clockCaption() on a bare QuizState; the other two tests call
// the handlers through a Harness and read the outcome from its window. Captions are compared
// whole, so the runs of blanks inside them count too.
class TitleClockTest : public QObject {
    Q_OBJECT

private slots:
    void caption_data();
    void caption();
    void tickWritesTheCaptionFromTheClock();
    void quitEndsTheProgram();
};

void TitleClockTest::caption_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("now");
    QTest::addColumn<QString>("expected");

    // Both start and now are seconds since midnight, so nine o'clock is 32400.
    const int nine = 9 * 3600;
    QTest::newRow("75 seconds of work")
        << "conte.txt"
        << "Léa" << nine << nine + 75
        << "Olmaro: conte.txt       01:15 s          Utilisateur: Léa";
    QTest::newRow("just opened") << "le renard.txt"
                                 << "Tom" << nine << nine
                                 << "Olmaro: le renard.txt       00:00 s          Utilisateur: Tom";
    // 65 * 60 is 3900 seconds; less the full hour of 3600, 300 remain, shown as 05:00.
    QTest::newRow("65 minutes: hours are dropped")
        << "conte.txt"
        << "Léa" << nine << nine + 65 * 60
        << "Olmaro: conte.txt       05:00 s          Utilisateur: Léa";
    // With a start of 0 the elapsed time is the time of day itself: 14:07:42 keeps only 07:42. The
    // empty file name leaves its surrounding blanks in place.
    QTest::newRow("before any file: time of day minutes and seconds")
        << ""
        << "Léa" << 0 << 14 * 3600 + 7 * 60 + 42
        << "Olmaro:        07:42 s          Utilisateur: Léa";
    QTest::newRow("before sign-in: no name")
        << ""
        << "" << 0 << 61 << "Olmaro:        01:01 s          Utilisateur: ";
    // The start is 86370 and now is 45, a difference of -86325; one day of 86400 added gives 75
    // seconds, 01:15.
    QTest::newRow("across midnight counts forward")
        << "conte.txt"
        << "Léa" << 23 * 3600 + 59 * 60 + 30 << 45
        << "Olmaro: conte.txt       01:15 s          Utilisateur: Léa";
    // Now is 0, the smallest clock value, and the start is 86280: 120 seconds remain up to
    // midnight.
    QTest::newRow("at midnight exactly")
        << "conte.txt"
        << "Léa" << 23 * 3600 + 58 * 60 << 0
        << "Olmaro: conte.txt       02:00 s          Utilisateur: Léa";
}

void TitleClockTest::caption() {
    QFETCH(QString, fileName);
    QFETCH(QString, user);
    QFETCH(int, start);
    QFETCH(int, now);
    QFETCH(QString, expected);

    QuizState state;
    state.textFileName = fileName;
    state.userName = user;
    state.startTime = start;
    QCOMPARE(clockCaption(state, now), expected);
}

void TitleClockTest::tickWritesTheCaptionFromTheClock() {
    Harness h;
    h.state.userName = QStringLiteral("Léa");
    h.state.textFileName = QStringLiteral("conte.txt");
    h.state.startTime = 10 * 3600;
    // Two minutes and three seconds after the start of 10:00:00, hence 02:03.
    h.clock.setTime(10, 2, 3);
    Timer1_Timer(h.context);
    QCOMPARE(h.window.windowCaption(),
             QStringLiteral("Olmaro: conte.txt       02:03 s          Utilisateur: Léa"));

    // A caption set by another handler lasts only until the next tick.
    h.window.setWindowCaption(QStringLiteral("Olmaro: autre"));
    // One second more turns 02:03 into 02:04, and the file name and user must come back from the
    // state, not from the caption just overwritten.
    h.clock.advance(1);
    Timer1_Timer(h.context);
    QCOMPARE(h.window.windowCaption(),
             QStringLiteral("Olmaro: conte.txt       02:04 s          Utilisateur: Léa"));
    QVERIFY(h.window.dialogs.isEmpty());
}

void TitleClockTest::quitEndsTheProgram() {
    Harness h;
    quit_Click(h.context);
    QVERIFY(h.window.quitCalled);
    QVERIFY(h.window.dialogs.isEmpty());
}

// No GUI application is created, so the tests here must not build real widgets or measure fonts.
QTEST_GUILESS_MAIN(TitleClockTest)
#include "tst_titleclock.moc"
