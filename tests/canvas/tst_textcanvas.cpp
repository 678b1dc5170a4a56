// The print-line engine: where each item lands, how values render, colours, fonts and clearing.

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "canvas/palette.h"
#include "canvas/printitem.h"
#include "canvas/textcanvas.h"
#include "tests/support/fakewindow.h"

using namespace olmaro;
using namespace olmaro::testing;

namespace {

// One expected run: where it starts and what it reads.
struct Expected {
    // The top left corner of the run, in the units of the measures; printLines() derives the
    // baseline from y.
    double x;
    double y;
    // The rendered text, including the blanks a number brings with it.
    QString text;
};

// Short names keep the rows below readable. A semicolon leaves the print position right after the
// item, a comma moves it to the next zone, and an end of line returns it to x = 0 one line lower.
constexpr auto Semi = Separator::Semicolon;
constexpr auto Comma = Separator::Comma;
constexpr auto Eol = Separator::EndOfLine;

// An item given no separator ends its line, so a row shows a separator only where the line goes
// on. The separator of the last item decides whether the next printLine() continues on the same
// line.
PrintItem t(const QString& text, Separator s = Eol) {
    return textItem(text, s);
}
PrintItem n(qint64 number, Separator s = Eol) {
    return numberItem(number, s);
}
// An item with no value: it leaves no run, but its separator still takes effect.
PrintItem u(Separator s = Eol) {
    return unsetItem(s);
}

}  // namespace

// Qt Test keeps table cells by metatype, so the list types used as columns are declared here. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<PrintLine>)
Q_DECLARE_METATYPE(QList<Expected>)

class TextCanvasTest : public QObject {
    Q_OBJECT

private slots:
    // Each slot ending in _data fills the table for the slot of the same name without that ending;
    // renaming one without the other would separate them.
    void printLines_data();
    void printLines();
    void zonesFollowTheFontsAverageWidth();
    void runsKeepColourAndFontOfTheirMoment();
    void fontNameKeepsSizeAndWeight();
    void backgroundChangeErases();
    void clearForgetsContentAndReturnsHome();
    void everyVisibleChangeIsAnnounced();
    void paintFillsAndDrawsInsideTheArea();
    void deviceMeasuresFollowTheFont();
    void rulesAndBlanks();
    void numberText_data();
    void numberText();
    void elapsedText_data();
    void elapsedText();
    void palette_data();
    void palette();
};

// FixedMeasures: 10 per character, lines 20 high, baseline 16 below the top; a zone is 140 wide.
void TextCanvasTest::printLines_data() {
    // Each row gives the lines to print, then the same outcome seen three ways: the runs with
    // their places, the final print position, and the screen as rows of characters.
    QTest::addColumn<QList<PrintLine>>("lines");
    QTest::addColumn<QList<Expected>>("runs");
    QTest::addColumn<QPointF>("position");
    // Gaps between runs appear here as blanks, one for each 10 units, so a wrong zone shows up as
    // a wrong number of blanks.
    QTest::addColumn<QStringList>("screen");

    QTest::newRow("one text, end of line")
        << QList<PrintLine>{{t("Bonjour")}} << QList<Expected>{{0, 0, "Bonjour"}} << QPointF(0, 20)
        << QStringList{"Bonjour"};
    // "Temps= " has 7 characters, so the next item starts at 70.
    QTest::newRow("semicolon: the next item follows at once")
        << QList<PrintLine>{{t("Temps= ", Semi), t("01:15")}}
        << QList<Expected>{{0, 0, "Temps= "}, {70, 0, "01:15"}} << QPointF(0, 20)
        << QStringList{"Temps= 01:15"};
    // "ab" ends at 20 and the next zone starts at 140, which leaves 12 blank columns.
    QTest::newRow("comma: the next item starts at column 14")
        << QList<PrintLine>{{t("ab", Comma), t("cd")}}
        << QList<Expected>{{0, 0, "ab"}, {140, 0, "cd"}} << QPointF(0, 20)
        << QStringList{QStringLiteral("ab") + QString(12, ' ') + "cd"};
    // 14 characters end at exactly 140. The comma must still move on, to 280, or the two texts
    // would touch.
    QTest::newRow("comma on a zone boundary moves a whole zone")
        << QList<PrintLine>{{t("12345678901234", Comma), t("x")}}
        << QList<Expected>{{0, 0, "12345678901234"}, {280, 0, "x"}} << QPointF(0, 20)
        << QStringList{QStringLiteral("12345678901234") + QString(14, ' ') + "x"};
    // 15 characters end at 150, already inside the second zone, so the next start is 280 and 13
    // blanks fill columns 15 to 27.
    QTest::newRow("comma just past a boundary goes to the following one")
        << QList<PrintLine>{{t("123456789012345", Comma), t("x")}}
        << QList<Expected>{{0, 0, "123456789012345"}, {280, 0, "x"}} << QPointF(0, 20)
        << QStringList{QStringLiteral("123456789012345") + QString(13, ' ') + "x"};
    // Only one run is expected: the unset item leaves none, yet its comma moves the position from
    // 0 to 140.
    QTest::newRow("unset then comma from the left edge")
        << QList<PrintLine>{{u(Comma), t("x")}} << QList<Expected>{{140, 0, "x"}} << QPointF(0, 20)
        << QStringList{QString(14, ' ') + "x"};
    // The first comma goes from 10 to 140, the second from 140 to 280; 27 blanks follow the single
    // letter.
    QTest::newRow("two commas skip a zone")
        << QList<PrintLine>{{t("a", Comma), u(Comma), t("b")}}
        << QList<Expected>{{0, 0, "a"}, {280, 0, "b"}} << QPointF(0, 20)
        << QStringList{QStringLiteral("a") + QString(27, ' ') + "b"};
    // " 3 " is three characters wide, so the dash lands at 30 and the letter at 40.
    QTest::newRow("number rule: blank, digits, blank")
        << QList<PrintLine>{{n(3, Semi), t("-", Semi), t("T")}}
        << QList<Expected>{{0, 0, " 3 "}, {30, 0, "-"}, {40, 0, "T"}} << QPointF(0, 20)
        << QStringList{" 3 -T"};
    // The minus sign takes the place of the leading blank, so "-5 " is as wide as " 5 " would be.
    QTest::newRow("negative number: minus sign, no leading blank")
        << QList<PrintLine>{{n(-5, Semi), t("|")}} << QList<Expected>{{0, 0, "-5 "}, {30, 0, "|"}}
        << QPointF(0, 20) << QStringList{"-5 |"};
    QTest::newRow("zero is a number like the others")
        << QList<PrintLine>{{n(0)}} << QList<Expected>{{0, 0, " 0 "}} << QPointF(0, 20)
        << QStringList{" 0 "};
    // The closing unset item adds no run but still ends the line, which takes the position to y =
    // 20.
    QTest::newRow("unset prints nothing and takes no room")
        << QList<PrintLine>{{u(Semi), t("x", Semi), u()}} << QList<Expected>{{0, 0, "x"}}
        << QPointF(0, 20) << QStringList{"x"};
    QTest::newRow("empty text prints no run")
        << QList<PrintLine>{{t("", Semi), t("x")}} << QList<Expected>{{0, 0, "x"}} << QPointF(0, 20)
        << QStringList{"x"};
    // "a" ends its line and leaves the position at y = 20; the empty line moves it to 40, where
    // "b" is printed, and the end of that line gives 60.
    QTest::newRow("empty line at the start of a line leaves a blank line")
        << QList<PrintLine>{{t("a")}, {}, {t("b")}} << QList<Expected>{{0, 0, "a"}, {0, 40, "b"}}
        << QPointF(0, 60) << QStringList{"a", "", "b"};
    QTest::newRow("empty line as the first print")
        << QList<PrintLine>{{}, {t("b")}} << QList<Expected>{{0, 20, "b"}} << QPointF(0, 40)
        << QStringList{"", "b"};
    // The print position outlives the call: "Votre " ends at 60 and the next printLine() starts
    // there.
    QTest::newRow("semicolon leaves the line open for the next print")
        << QList<PrintLine>{{t("Votre ", Semi)}, {t("réponse")}}
        << QList<Expected>{{0, 0, "Votre "}, {60, 0, "réponse"}} << QPointF(0, 20)
        << QStringList{"Votre réponse"};
    // The comma is applied when its own line is printed, so the second call already starts at 140.
    QTest::newRow("comma leaves the line open at the next zone")
        << QList<PrintLine>{{t("a", Comma)}, {t("b")}}
        << QList<Expected>{{0, 0, "a"}, {140, 0, "b"}} << QPointF(0, 20)
        << QStringList{QStringLiteral("a") + QString(13, ' ') + "b"};
    // The line is still open at x = 10, so the empty line only ends it: "b" lands at y = 20.
    // Compare the row where "a" had ended its own line and "b" lands at 40.
    QTest::newRow("empty line closes an open line without a blank line")
        << QList<PrintLine>{{t("a", Semi)}, {}, {t("b")}}
        << QList<Expected>{{0, 0, "a"}, {0, 20, "b"}} << QPointF(0, 40) << QStringList{"a", "b"};
    // "01:15" runs from 70 to 120, the comma moves on to 140, and "Suivi: " puts the "V" at 210.
    // Three separate calls build one screen line, and the empty one closes it.
    QTest::newRow("time and follow-up on one screen line")
        << QList<PrintLine>{{t("Temps= ", Semi), t("01:15", Comma), t("Suivi: ", Semi)},
                            {t("V", Semi)},
                            {}}
        << QList<Expected>{{0, 0, "Temps= "}, {70, 0, "01:15"}, {140, 0, "Suivi: "}, {210, 0, "V"}}
        << QPointF(0, 20) << QStringList{"Temps= 01:15  Suivi: V"};
    // 200 characters at 10 each end at 2000, and the next text goes on from there.
    QTest::newRow("no wrapping: a long text stays on its line")
        << QList<PrintLine>{{t(QString(200, 'x'), Semi)}, {t("y")}}
        << QList<Expected>{{0, 0, QString(200, 'x')}, {2000, 0, "y"}} << QPointF(0, 20)
        << QStringList{QString(200, 'x') + "y"};
    // The top of each line is 20 below the one before, so the last of the 40 is at 780 and the
    // position ends at 800.
    QList<Expected> column;
    for (int line = 0; line < 40; ++line) column.append({0, 20.0 * line, "l"});
    QTest::newRow("no scrolling: lines go on below any height")
        << QList<PrintLine>(40, PrintLine{t("l")}) << column << QPointF(0, 800)
        << QStringList(40, "l");
}

void TextCanvasTest::printLines() {
    QFETCH(QList<PrintLine>, lines);
    QFETCH(QList<Expected>, runs);
    QFETCH(QPointF, position);
    QFETCH(QStringList, screen);

    FixedMeasures measures;
    TextCanvas canvas(measures);
    // One canvas takes all the lines of the row, since many rows depend on the position left by
    // the line before.
    for (const PrintLine& line : lines) canvas.printLine(line);

    const QList<CanvasRun>& actual = canvas.runs();
    QCOMPARE(actual.size(), runs.size());
    // QCOMPARE leaves the test when the sizes differ, so the index is valid in both lists here.
    for (int i = 0; i < runs.size(); ++i) {
        QCOMPARE(actual[i].text, runs[i].text);
        QCOMPARE(actual[i].topLeft, QPointF(runs[i].x, runs[i].y));
        // The baseline is a canvas coordinate, not a distance from the top of its line: a run at y
        // = 40 has its baseline at 56.
        QCOMPARE(actual[i].baseline, runs[i].y + 16);
    }
    QCOMPARE(canvas.printPosition(), position);
    QCOMPARE(canvasLines(canvas), screen);
}

void TextCanvasTest::zonesFollowTheFontsAverageWidth() {
    // With real font metrics a zone is 14 average character widths, whatever the text's width.
    QImage image(800, 600, QImage::Format_RGB32);
    DeviceMeasures measures(&image);
    TextCanvas canvas(measures);
    const double column = measures.averageCharWidth(canvas.font());
    QVERIFY(column > 0);
    // "W" and "i" differ in width but each fits well within a zone, so the items after them must
    // start at exactly 14 and 28 average widths.
    canvas.printLine({t("W", Comma), t("i", Comma), t("fin")});
    QCOMPARE(canvas.runs().size(), 3);
    QCOMPARE(canvas.runs()[1].topLeft.x(), 14 * column);
    QCOMPARE(canvas.runs()[2].topLeft.x(), 28 * column);
    QCOMPARE(canvas.printPosition().y(), measures.lineHeight(canvas.font()));
    // The run starts at y = 0, so its baseline equals the ascent.
    QCOMPARE(canvas.runs()[0].baseline, measures.ascent(canvas.font()));
}

void TextCanvasTest::runsKeepColourAndFontOfTheirMoment() {
    FixedMeasures measures;
    TextCanvas canvas(measures);
    // The semicolon keeps the line open, so the colour and font change in the middle of a screen
    // line.
    canvas.printLine({t("blanc", Semi)});
    canvas.setTextColor(Palette::LightRed);
    canvas.setFontName(QStringLiteral("comic sans ms"));
    canvas.printLine({t("rouge")});
    // Set after the last print: it must show in textColor() but leave both runs as they were.
    canvas.setTextColor(Palette::LightGreen);

    QCOMPARE(canvas.runs().size(), 2);
    // Nothing was set before the first print, so white and Times New Roman are what a new canvas
    // starts with.
    QCOMPARE(canvas.runs()[0].colour, QColor(255, 255, 255));
    QCOMPARE(canvas.runs()[0].font.family(), QStringLiteral("Times New Roman"));
    QCOMPARE(canvas.runs()[1].colour, QColor(255, 0, 0));
    QCOMPARE(canvas.runs()[1].font.family(), QStringLiteral("comic sans ms"));
    QCOMPARE(canvas.textColor(), QColor(0, 255, 0));
}

void TextCanvasTest::fontNameKeepsSizeAndWeight() {
    FixedMeasures measures;
    TextCanvas canvas(measures);
    QCOMPARE(canvas.font().family(), QStringLiteral("Times New Roman"));
    // The second name is applied to a font already changed once, so size and weight have to
    // survive repeated changes. The family comes back spelled as it was given, lower case
    // included.
    for (const QString& name :
         {QStringLiteral("comic sans ms"), QStringLiteral("times new roman")}) {
        canvas.setFontName(name);
        QCOMPARE(canvas.font().family(), name);
        QCOMPARE(canvas.font().pointSize(), 12);
        QVERIFY(canvas.font().bold());
        QVERIFY(!canvas.font().italic());
    }
}

void TextCanvasTest::backgroundChangeErases() {
    FixedMeasures measures;
    TextCanvas canvas(measures);
    QCOMPARE(canvas.background(), QColor(0, 0, 255));
    canvas.printLine({t("effacé")});
    canvas.setBackground(Palette::Black);
    QVERIFY(canvas.runs().isEmpty());
    // Something is printed again before the second change, so each change of background has a run
    // to erase.
    canvas.printLine({t("aussi")});
    canvas.setBackground(Palette::LightCyan);
    QVERIFY(canvas.runs().isEmpty());
    QCOMPARE(canvas.background(), QColor(0, 255, 255));

    // What shows is a blank canvas of the second colour.
    QImage image(200, 100, QImage::Format_RGB32);
    // Red appears nowhere in the expected image, so a pixel that paint() failed to cover would
    // make the comparison fail.
    image.fill(Qt::red);
    QPainter painter(&image);
    canvas.paint(painter, image.rect());
    painter.end();
    QImage expected(200, 100, QImage::Format_RGB32);
    expected.fill(QColor(0, 255, 255));
    QCOMPARE(image, expected);
}

void TextCanvasTest::clearForgetsContentAndReturnsHome() {
    FixedMeasures measures;
    TextCanvas canvas(measures);
    canvas.setBackground(Palette::LightBlue);
    canvas.setTextColor(Palette::LightMagenta);
    canvas.setFontName(QStringLiteral("comic sans ms"));
    canvas.printLine({t("un")});
    // The comma leaves the position at x = 140 on the second line, so clear() has both coordinates
    // to bring back to 0.
    canvas.printLine({t("deux", Comma)});
    canvas.clear();
    QVERIFY(canvas.runs().isEmpty());
    QCOMPARE(canvas.printPosition(), QPointF(0, 0));
    // Colours and font stay as they were set.
    QCOMPARE(canvas.background(), QColor(0, 0, 255));
    QCOMPARE(canvas.textColor(), QColor(255, 0, 255));
    QCOMPARE(canvas.font().family(), QStringLiteral("comic sans ms"));

    canvas.printLine({t("trois")});
    QCOMPARE(canvas.runs().size(), 1);
    QCOMPARE(canvas.runs()[0].topLeft, QPointF(0, 0));
    // The new run takes the colour set before clear(), not the colour of a new canvas.
    QCOMPARE(canvas.runs()[0].colour, QColor(255, 0, 255));
}

void TextCanvasTest::everyVisibleChangeIsAnnounced() {
    FixedMeasures measures;
    TextCanvas canvas(measures);
    int changes = 0;
    // The callback is set before anything is printed, and the exact counts below require one
    // announcement for each operation, neither more nor fewer.
    canvas.setChangedCallback([&] { ++changes; });
    canvas.printLine({t("a")});
    QCOMPARE(changes, 1);
    // An empty line leaves no run but moves the print position, and it is announced all the same.
    canvas.printEmptyLine();
    QCOMPARE(changes, 2);
    canvas.setBackground(Palette::Blue);
    QCOMPARE(changes, 3);
    canvas.clear();
    QCOMPARE(changes, 4);
}

void TextCanvasTest::paintFillsAndDrawsInsideTheArea() {
    QImage image(300, 120, QImage::Format_RGB32);
    DeviceMeasures measures(&image);
    TextCanvas canvas(measures);
    canvas.printLine({t(QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"))});
    // Black differs from the canvas's blue and from its white text, so whatever is painted outside
    // the area can be told apart.
    image.fill(Qt::black);
    QPainter painter(&image);
    // The area starts away from the image's corner, and the text is far wider than its 100 pixels:
    // drawing must be cut off at the edges as well as placed inside.
    const QRect area(50, 40, 100, 40);
    canvas.paint(painter, area);
    painter.end();

    int white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (!area.contains(x, y)) {
                // Checked for each pixel; the first one that differs ends the test.
                QCOMPARE(pixel, QColor(Qt::black));  // nothing outside the area
            } else if (pixel.red() > 200 && pixel.green() > 200) {
                // The background is (0, 0, 255), so red and green separate text from background.
                // The threshold of 200 also lets in edge pixels that smoothing has left slightly
                // off white.
                ++white;
            }
        }
    QVERIFY2(white > 50, "the white text shows inside the area");
    // QRect::bottomRight() is the last pixel inside, here (149, 79): the background must reach the
    // far corner of the area.
    QCOMPARE(image.pixelColor(area.bottomRight()), QColor(0, 0, 255));
}

// The real measures keep the last two fonts' metrics and short widths: a change of font, even of
// its size or weight alone, must never give another font's figures, with three fonts in turn.
void TextCanvasTest::deviceMeasuresFollowTheFont() {
    QImage image(200, 100, QImage::Format_RGB32);
    DeviceMeasures measures(&image);
    QFont small(QStringLiteral("DejaVu Sans"), 10);
    QFont large = small;
    large.setPointSize(30);
    QFont bold = small;
    bold.setBold(true);
    // The reference metrics are made for the same image, because the resolution of the device
    // affects the figures.
    const QFontMetricsF smallMetrics(small, &image), largeMetrics(large, &image);
    // The two sizes must really differ in width, or figures mixed up between fonts would go
    // unnoticed.
    QVERIFY(largeMetrics.horizontalAdvance(QStringLiteral("V")) >
            smallMetrics.horizontalAdvance(QStringLiteral("V")));

    // In the second round each font comes back after others were measured, so figures kept from
    // the first round are put to the test.
    for (int round = 0; round < 2; ++round) {
        // "bold" differs from "small" in weight alone, and "large" returns right after it. Three
        // fonts cannot all be kept in two places, so some must be measured afresh.
        for (const QFont& font : {small, large, bold, large}) {
            const QFontMetricsF expected(font, &image);
            QCOMPARE(measures.textWidth(font, QStringLiteral("V")),
                     expected.horizontalAdvance(QStringLiteral("V")));
            // Asked twice: the kept width is the same.
            QCOMPARE(measures.textWidth(font, QStringLiteral("V")),
                     expected.horizontalAdvance(QStringLiteral("V")));
            // Only short widths are kept, so a long text checks the path that measures directly.
            const QString longText = QStringLiteral("Question numéro: vingt, et ses choix");
            QCOMPARE(measures.textWidth(font, longText), expected.horizontalAdvance(longText));
            QCOMPARE(measures.ascent(font), expected.ascent());
            QCOMPARE(measures.lineHeight(font), expected.height());
            QCOMPARE(measures.averageCharWidth(font), expected.averageCharWidth());
        }
    }
}

void TextCanvasTest::rulesAndBlanks() {
    QCOMPARE(rule(5), QStringLiteral("_____"));
    QCOMPARE(blanks(3), QStringLiteral("   "));
    // A length of zero gives an empty text; QString compares null and empty as equal.
    QCOMPARE(rule(0), QString());
}

void TextCanvasTest::numberText_data() {
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("text");
    // The casts matter: Qt Test requires the type of each cell to match its column, and a plain 0
    // would be an int.
    QTest::newRow("zero") << qint64(0) << " 0";
    QTest::newRow("positive") << qint64(7) << " 7";
    QTest::newRow("several digits") << qint64(100) << " 100";
    QTest::newRow("negative") << qint64(-7) << "-7";
    // This value does not fit in 32 bits, so a narrowing to int along the way would show.
    QTest::newRow("large negative") << qint64(-123456789012) << "-123456789012";
}

void TextCanvasTest::numberText() {
    QFETCH(qint64, number);
    QFETCH(QString, text);
    QCOMPARE(NumberText(number), text);
    // The trailing blank belongs to the printed item, not to NumberText(): 7 gives " 7" there and
    // " 7 " when rendered.
    QCOMPARE(renderedValue(numberItem(number)), text + QLatin1Char(' '));
}

void TextCanvasTest::elapsedText_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing yet") << qint64(0) << "00:00";
    QTest::newRow("seconds only") << qint64(9) << "00:09";
    QTest::newRow("last second of a minute") << qint64(59) << "00:59";
    QTest::newRow("one minute") << qint64(60) << "01:00";
    QTest::newRow("75 seconds") << qint64(75) << "01:15";
    QTest::newRow("last second of an hour") << qint64(3599) << "59:59";
    // Only minutes and seconds are shown, so whole hours vanish: 3600 leaves 0.
    QTest::newRow("one hour shows as nothing") << qint64(3600) << "00:00";
    // 3725 less 3600 is 125 seconds, that is 02:05.
    QTest::newRow("1 h 2 min 5 s") << qint64(3725) << "02:05";
    QTest::newRow("65 minutes") << qint64(65 * 60) << "05:00";
    // 86399 is 23 hours and 3599 seconds, and the remainder reads 59:59.
    QTest::newRow("last second of a day") << qint64(86399) << "59:59";
}

void TextCanvasTest::elapsedText() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(ElapsedText(seconds), text);
}

void TextCanvasTest::palette_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("colour");
    // A colour's place in this list is its index, 0 to 15, so the order must not change.
    const QList<QColor> classic = {
        {0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
        {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
        {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
        {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
    };
    for (int i = 0; i < classic.size(); ++i) QTest::addRow("index %d", i) << i << classic[i];
    // The names the handlers use.
    QTest::newRow("Black") << Palette::Black << QColor(0, 0, 0);
    // Blue is the dark one, index 1, while LightBlue is index 9, the colour a new canvas has as
    // background.
    QTest::newRow("Blue") << Palette::Blue << QColor(0, 0, 128);
    QTest::newRow("LightBlue") << Palette::LightBlue << QColor(0, 0, 255);
    QTest::newRow("LightGreen") << Palette::LightGreen << QColor(0, 255, 0);
    QTest::newRow("LightCyan") << Palette::LightCyan << QColor(0, 255, 255);
    QTest::newRow("LightRed") << Palette::LightRed << QColor(255, 0, 0);
    QTest::newRow("LightMagenta") << Palette::LightMagenta << QColor(255, 0, 255);
    QTest::newRow("White") << Palette::White << QColor(255, 255, 255);
    // -1 and 16 are the nearest values outside the range; both must give black rather than read
    // past the table.
    QTest::newRow("below the palette gives black") << -1 << QColor(0, 0, 0);
    QTest::newRow("above the palette gives black") << 16 << QColor(0, 0, 0);
}

void TextCanvasTest::palette() {
    QFETCH(int, index);
    QFETCH(QColor, colour);
    QCOMPARE(paletteColor(index), colour);
}

// The font metrics and painting used here need a GUI application, which this macro creates before
// running the tests.
QTEST_MAIN(TextCanvasTest)
#include "tst_textcanvas.moc"
