// The reading aids' arithmetic: contrast ratios of the canvas colours, the zoom factor a screen
// gets, and where the answer box goes so that it hides neither the text nor the question.

#include <QTest>

#include "access/contrast.h"
#include "access/placement.h"
#include "access/scale.h"
#include "access/soundcheck.h"
#include "canvas/palette.h"

using namespace olmaro;

// Checks pure functions of the access code against tables of worked figures, without opening a
// window or asking a real screen or sound server. Qt Test runs the slots one by one; where a slot
// has a twin ending in _data, the twin runs first and fills a table, and the slot then runs once
// per row, fetching its columns by name with the type they were added with. The slots share no
// state, so rows can be added without touching other tests. The scale tables do hang together: the
// 810 x 623 window worked out for fittingScale is the one windowScale is given.
class AidsTest : public QObject {
    Q_OBJECT

private slots:
    void contrastRatio_data();
    void contrastRatio();
    void highContrastReadsOnEveryBackground_data();
    void highContrastReadsOnEveryBackground();
    void highContrastKeepsOtherColours();
    void requestedScale_data();
    void requestedScale();
    void fittingScale_data();
    void fittingScale();
    void windowScale_data();
    void windowScale();
    void zoomKeys_data();
    void zoomKeys();
    void placeBox_data();
    void placeBox();
    void noSound_data();
    void noSound();
};

// The ratios can be redone by hand: relative luminance plus 0.05, the larger over the smaller. Red
// has 0.2126 and full blue 0.0722, so 0.2626 / 0.1222 = 2.149, written 2.15. Equal colours give 1,
// the lowest value there is, and white on black gives 1.05 / 0.05 = 21, the highest.
void AidsTest::contrastRatio_data() {
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<double>("ratio");
    QTest::newRow("white on black") << QColor(255, 255, 255) << QColor(0, 0, 0) << 21.0;
    QTest::newRow("same colour") << QColor(0, 0, 255) << QColor(0, 0, 255) << 1.0;
    // Today's canvas: the red F and the magenta texts on light blue read poorly.
    QTest::newRow("red on light blue") << QColor(255, 0, 0) << QColor(0, 0, 255) << 2.15;
    QTest::newRow("magenta on light blue") << QColor(255, 0, 255) << QColor(0, 0, 255) << 2.74;
    QTest::newRow("red on blue") << QColor(255, 0, 0) << QColor(0, 0, 128) << 4.0;
    QTest::newRow("green on light blue") << QColor(0, 255, 0) << QColor(0, 0, 255) << 6.26;
    // The red row with its colours swapped. The lighter colour has to go on top of the fraction
    // whichever argument it comes in; otherwise this row would give 0.47.
    QTest::newRow("order does not count") << QColor(0, 0, 255) << QColor(255, 0, 0) << 2.15;
}

void AidsTest::contrastRatio() {
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QFETCH(double, ratio);
    // The olmaro:: prefix is needed in spite of the using directive: inside the class the plain
    // name finds the slot, which takes no arguments, and the call would not compile. The same
    // holds for the other slots named after the function they check. The table has two decimals,
    // hence the margin of 0.01.
    QVERIFY2(qAbs(olmaro::contrastRatio(text, background) - ratio) < 0.01,
             qPrintable(QString::number(olmaro::contrastRatio(text, background))));
}

void AidsTest::highContrastReadsOnEveryBackground_data() {
    QTest::addColumn<int>("text");
    QTest::addColumn<int>("background");
    QTest::addColumn<double>("atLeast");
    // Every text colour the canvas prints on each background it uses.
    const QList<int> texts = {Palette::LightGreen, Palette::LightCyan, Palette::LightRed,
                              Palette::LightMagenta, Palette::White};
    const QList<int> backgrounds = {Palette::LightBlue, Palette::Blue, Palette::Black};
    // Three backgrounds by five text colours give fifteen rows. A colour added to either list is
    // tried against the whole other list.
    for (int background : backgrounds)
        for (int text : texts)
            QTest::addRow("text %d on %d", text, background) << text << background << 4.5;
    // The two that were worst, with their exact new ratios.
    QTest::newRow("light red on light blue")
        << int(Palette::LightRed) << int(Palette::LightBlue) << 4.95;
    QTest::newRow("light magenta on light blue")
        << int(Palette::LightMagenta) << int(Palette::LightBlue) << 5.28;
}

void AidsTest::highContrastReadsOnEveryBackground() {
    QFETCH(int, text);
    QFETCH(int, background);
    QFETCH(double, atLeast);
    // Only the text goes through the high-contrast mapping. The background keeps its palette
    // colour, so the whole gain has to come from a lighter text.
    const double ratio =
        olmaro::contrastRatio(highContrastTextColor(text), paletteColor(background));
    // The margin covers the rounding of the table: light red on light blue comes to about 4.946,
    // which has to pass the row that says 4.95.
    QVERIFY2(ratio >= atLeast - 0.005, qPrintable(QString::number(ratio)));
}

void AidsTest::highContrastKeepsOtherColours() {
    QCOMPARE(highContrastTextColor(Palette::LightGreen), QColor(0, 255, 0));
    QCOMPARE(highContrastTextColor(Palette::White), QColor(255, 255, 255));
    // The replaced colours keep their full channels and get 176 where the plain ones of the
    // contrast table have 0: 255, 0, 0 becomes 255, 176, 176. Green and white above come back
    // unchanged.
    QCOMPARE(highContrastTextColor(Palette::LightRed), QColor(255, 176, 176));
    QCOMPARE(highContrastTextColor(Palette::LightMagenta), QColor(255, 176, 255));
}

// Blanks around a number and the case of "auto" do not count. With an empty setting the screen
// decides, and both its sides matter: 1600 x 1000 gives auto, while one pixel less in height gives
// 1.
void AidsTest::requestedScale_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("scale");  // 0 stands for "auto"
    const QSize small(1024, 768), large(1920, 1080);
    QTest::newRow("1") << "1" << large << 1.0;
    QTest::newRow("1.25") << "1.25" << small << 1.25;
    QTest::newRow("1.5 with blanks") << " 1.5 " << small << 1.5;
    QTest::newRow("2") << "2" << small << 2.0;
    QTest::newRow("2.0") << "2.0" << small << 2.0;
    QTest::newRow("auto") << "auto" << small << 0.0;
    QTest::newRow("Auto") << "Auto" << small << 0.0;
    QTest::newRow("unset, small screen") << "" << small << 1.0;
    QTest::newRow("unset, 1600 x 1000") << "" << QSize(1600, 1000) << 0.0;
    QTest::newRow("unset, 1600 x 999") << "" << QSize(1600, 999) << 1.0;
    QTest::newRow("unset, large screen") << "" << large << 0.0;
    QTest::newRow("2.5") << "2.5" << small << 2.5;
    QTest::newRow("3") << "3" << large << 3.0;
    QTest::newRow("not offered: 4") << "4" << small << 1.0;
    // A setting that cannot be used counts as an empty one: here the large screen leads to auto,
    // and "4" on the small screen gives 1, as "" does on the same screens above.
    QTest::newRow("not a number") << "grand" << large << 0.0;
}

void AidsTest::requestedScale() {
    QFETCH(QString, setting);
    QFETCH(QSize, screen);
    QFETCH(double, scale);
    // An empty optional means auto. It becomes the 0 of the table below, which no row uses as a
    // real factor.
    const std::optional<double> asked = olmaro::requestedScale(setting, screen);
    QCOMPARE(asked.value_or(0.0), scale);
}

// The expected factor is the largest step of 0.25 at which both sides still fit. For 1920 x 1050
// the height decides: 623 x 1.5 = 934.5 fits, 623 x 1.75 = 1090.25 does not. The result does not
// go below 1, even on 800 x 570, which is smaller than the window itself.
void AidsTest::fittingScale_data() {
    QTest::addColumn<QSize>("available");
    QTest::addColumn<double>("scale");
    // The window at factor 1: 794 x 559 of client area, with menu bar and frame 810 x 623.
    QTest::newRow("800 x 600 screen") << QSize(800, 570) << 1.0;
    QTest::newRow("1024 x 768") << QSize(1024, 740) << 1.0;
    QTest::newRow("1280 x 1024") << QSize(1280, 994) << 1.5;
    QTest::newRow("1920 x 1080 with a panel") << QSize(1920, 1050) << 1.5;
    QTest::newRow("2560 x 1440") << QSize(2560, 1400) << 2.0;
    QTest::newRow("3200 x 1800") << QSize(3200, 1770) << 2.75;
    QTest::newRow("3840 x 2160") << QSize(3840, 2130) << 3.25;
    // 810 x 1.25 = 1012.5 and 623 x 1.25 = 778.75, so 1013 x 779 is the smallest whole size that
    // takes 1.25. One pixel less in width costs a full step.
    QTest::newRow("just 1.25") << QSize(1013, 779) << 1.25;
    QTest::newRow("one pixel short of 1.25") << QSize(1012, 779) << 1.0;
}

void AidsTest::fittingScale() {
    QFETCH(QSize, available);
    QFETCH(double, scale);
    // The frame and menu bar add 16 to the width and 64 to the height. The sum is checked first
    // because the expected factors rest on it.
    const QSize window = unscaledWindowSize(QSize(794, 559));
    QCOMPARE(window, QSize(810, 623));
    QCOMPARE(olmaro::fittingScale(window, available), scale);
}

// A factor asked for is kept when it fits, even if a larger one would fit too, and is otherwise
// lowered to the fitting one. Auto takes the fitting one directly. The full screen size serves to
// settle an empty setting, the available size to judge the fit.
void AidsTest::windowScale_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("available");
    QTest::addColumn<double>("scale");
    // The window at factor 1 is 810 x 623 with its frame, as above.
    const QSize hd(1920, 1080), hdFree(1920, 1050);
    QTest::newRow("auto, 1920 x 1080") << "auto" << hd << hdFree << 1.5;
    QTest::newRow("unset, 1920 x 1080") << "" << hd << hdFree << 1.5;
    QTest::newRow("unset, 1024 x 768") << "" << QSize(1024, 768) << QSize(1024, 740) << 1.0;
    QTest::newRow("1.25 that fits") << "1.25" << hd << hdFree << 1.25;
    QTest::newRow("1 on a large screen") << "1" << hd << hdFree << 1.0;
    QTest::newRow("2 on 2560 x 1440") << "2" << QSize(2560, 1440) << QSize(2560, 1400) << 2.0;
    QTest::newRow("auto on 3840 x 2160")
        << "auto" << QSize(3840, 2160) << QSize(3840, 2130) << 3.25;
    QTest::newRow("3 on 3840 x 2160") << "3" << QSize(3840, 2160) << QSize(3840, 2130) << 3.0;
    // 623 x 2.5 = 1557.5 is taller than 1400, and so, by less than two pixels, is 623 x 2.25 =
    // 1401.75. That leaves 2.
    QTest::newRow("2.5 on 2560 x 1440: the largest that fits")
        << "2.5" << QSize(2560, 1440) << QSize(2560, 1400) << 2.0;
    // Twice as large would leave the title bar and the folder list off the screen.
    QTest::newRow("2 on 1920 x 1080: the largest that fits") << "2" << hd << hdFree << 1.5;
    QTest::newRow("1.5 on 1024 x 768: none larger fits")
        << "1.5" << QSize(1024, 768) << QSize(1024, 740) << 1.0;
}

void AidsTest::windowScale() {
    QFETCH(QString, setting);
    QFETCH(QSize, screen);
    QFETCH(QSize, available);
    QFETCH(double, scale);
    QCOMPARE(olmaro::windowScale(setting, screen, QSize(810, 623), available), scale);
}

// The larger step is the next offered factor, capped by what fits; the smaller step is the next
// offered one below, and 1 is the floor. Both have to work from a current factor that is not
// offered itself, since auto can yield 1.75 or 3.25.
void AidsTest::zoomKeys_data() {
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("fitting");
    QTest::addColumn<double>("larger");
    QTest::addColumn<double>("smaller");
    QTest::newRow("1, room for 3") << 1.0 << 3.0 << 1.25 << 1.0;
    QTest::newRow("1.25") << 1.25 << 3.0 << 1.5 << 1.0;
    QTest::newRow("2, room for 3") << 2.0 << 3.0 << 2.5 << 1.5;
    QTest::newRow("3 is the last offered") << 3.0 << 4.0 << 3.0 << 2.5;
    // The largest that fits on a 3840 x 2160 board; the next step down is an offered one.
    QTest::newRow("3.25 from auto") << 3.25 << 3.25 << 3.25 << 3.0;
    QTest::newRow("2, the screen holds no more") << 2.0 << 2.0 << 2.0 << 1.5;
    // The next offered factor, 2.5, does not fit, so the step stops at the 2.25 that does instead
    // of leaving the window at 2.
    QTest::newRow("2, room for 2.25 only") << 2.0 << 2.25 << 2.25 << 1.5;
    QTest::newRow("1.75 between two offered") << 1.75 << 3.0 << 2.0 << 1.5;
    QTest::newRow("1, nothing larger fits") << 1.0 << 1.0 << 1.0 << 1.0;
}

void AidsTest::zoomKeys() {
    QFETCH(double, current);
    QFETCH(double, fitting);
    QFETCH(double, larger);
    QFETCH(double, smaller);
    QCOMPARE(olmaro::largerScale(current, fitting), larger);
    // The step down takes no fitting factor, as shrinking cannot make a window that fits outgrow
    // the screen.
    QCOMPARE(olmaro::smallerScale(current), smaller);
}

void AidsTest::placeBox_data() {
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QList<QRect>>("keepClear");
    QTest::addColumn<QPoint>("anchor");
    QTest::addColumn<QPoint>("place");
    const QRect screen(0, 0, 1024, 768);
    // The window at (115, 100): Text1 on its right, the question at the top of its left part.
    const QRect text1(427, 148, 481, 497);
    const QRect question(115, 124, 794, 300);
    // The question ends at y = 424 and the box, 300 wide from x = 115, ends at 415, short of the
    // text at 427. The anchor is free and is kept as it is.
    QTest::newRow("room below the question")
        << QSize(300, 200) << screen << QList<QRect>{text1, question} << QPoint(115, 432)
        << QPoint(115, 432);
    // From x = 300 the box would reach 600 and lie over the text. It moves left just far enough to
    // touch it: 427 - 300 = 127, at the same height.
    QTest::newRow("anchor would cover the text: moved left of it")
        << QSize(300, 200) << screen << QList<QRect>{text1, question} << QPoint(300, 432)
        << QPoint(127, 432);
    // Below the question only 768 - 424 = 344 pixels are left for a height of 360. At y = 408 the
    // box overlaps the question by 16 rows, and x = 0 keeps that overlap 185 pixels wide instead
    // of 300.
    QTest::newRow("too tall for any free place: covers the least")
        << QSize(300, 360) << screen << QList<QRect>{text1, question} << QPoint(115, 432)
        << QPoint(0, 408);
    QTest::newRow("no room anywhere: covers the least, stays on screen")
        << QSize(500, 700) << QRect(0, 0, 800, 700) << QList<QRect>{QRect(0, 0, 800, 400)}
        << QPoint(0, 0) << QPoint(0, 0);
    // No position holds this box, so the anchor is dropped for the corner, which keeps the start
    // of its content in view.
    QTest::newRow("box larger than the screen: top-left corner")
        << QSize(900, 900) << QRect(0, 0, 800, 600) << QList<QRect>{} << QPoint(50, 50)
        << QPoint(0, 0);
}

void AidsTest::placeBox() {
    QFETCH(QSize, box);
    QFETCH(QRect, screen);
    QFETCH(QList<QRect>, keepClear);
    QFETCH(QPoint, anchor);
    QFETCH(QPoint, place);
    QCOMPARE(olmaro::placeBox(box, screen, keepClear, anchor), place);
}

// PULSE_SERVER, when set, decides alone; otherwise a PulseAudio or PipeWire socket in the runtime
// folder is enough.
void AidsTest::noSound_data() {
    QTest::addColumn<QStringList>("environment");  // NAME=value
    QTest::addColumn<QStringList>("sockets");      // the paths that are there
    QTest::addColumn<bool>("heard");
    const QString runtime = QStringLiteral("XDG_RUNTIME_DIR=/run/user/1000");
    QTest::newRow("the session's PulseAudio")
        << QStringList{runtime} << QStringList{"/run/user/1000/pulse/native"} << true;
    QTest::newRow("PipeWire in its place")
        << QStringList{runtime} << QStringList{"/run/user/1000/pipewire-0"} << true;
    QTest::newRow("no sound server") << QStringList{runtime} << QStringList{} << false;
    QTest::newRow("no runtime folder") << QStringList{} << QStringList{} << false;
    QTest::newRow("a server named by its socket")
        << QStringList{runtime, "PULSE_SERVER=unix:/tmp/t/native"} << QStringList{"/tmp/t/native"}
        << true;
    // The session's own socket is there, yet it does not count: programs would follow the variable
    // to the missing one.
    QTest::newRow("a server named whose socket is gone")
        << QStringList{runtime, "PULSE_SERVER=unix:/tmp/t/native"}
        << QStringList{"/run/user/1000/pulse/native"} << false;
    // A server reached over TCP has no socket file to look for, so it counts as heard without any
    // check.
    QTest::newRow("a server on the network")
        << QStringList{"PULSE_SERVER=tcp:salle-info:4713"} << QStringList{} << true;
}

void AidsTest::noSound() {
    QFETCH(QStringList, environment);
    QFETCH(QStringList, sockets);
    QFETCH(bool, heard);
    QProcessEnvironment env;
    // The value is everything after the first equals sign, so one that contains another sign stays
    // whole.
    for (const QString& pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    // The lambda stands in for the file system: a path exists when the row lists it, so the result
    // does not depend on the machine running the test.
    const QString reason =
        noSoundReason(env, [&sockets](const QString& path) { return sockets.contains(path); });
    QCOMPARE(reason, heard ? QString()
                           : QStringLiteral("Aucun son ne peut sortir : le serveur de son de "
                                            "l'ordinateur ne fonctionne pas. La lecture à voix "
                                            "haute reviendra quand le son marchera."));
}

// No GUI application is created: QColor, QRect and QSize are plain values. A test that needs fonts
// or widgets cannot run under this main.
QTEST_GUILESS_MAIN(AidsTest)
#include "tst_aids.moc"
