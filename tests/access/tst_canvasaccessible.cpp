// The canvas as a screen reader sees it: its lines as text, and one change announced per screen.

#include <QAccessible>
#include <QTest>

#include "access/canvasaccessible.h"
#include "canvas/textcanvas.h"
#include "canvas/ui/canvaswidget.h"
#include "tests/support/fakewindow.h"

using namespace olmaro;

namespace {

struct Seen {
    QString oldText;
    QString newText;
};
QList<Seen> seen;

}  // namespace

class CanvasAccessibleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readsLinesTopToBottom();
    void announcesEachScreenOnce();
    void silentWithoutScreenReader();
};

void CanvasAccessibleTest::initTestCase() {
    installCanvasAccessibility();
}

void CanvasAccessibleTest::readsLinesTopToBottom() {
    CanvasWidget view;
    view.resize(400, 300);
    DeviceMeasures measures(&view);
    TextCanvas canvas(measures);
    view.setCanvas(&canvas);
    canvas.printLine({textItem(QStringLiteral("Temps= "), Separator::Semicolon),
                      textItem(QStringLiteral("00:05"), Separator::Comma),
                      textItem(QStringLiteral("Suivi: "), Separator::Semicolon),
                      textItem(QStringLiteral("V"), Separator::Semicolon),
                      textItem(QStringLiteral("F"), Separator::Semicolon)});
    canvas.printEmptyLine();
    canvas.printEmptyLine();
    canvas.printText(QStringLiteral("               ERREUR !"));

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::StaticText);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Tableau"));
    QAccessibleTextInterface* text = face->textInterface();
    QVERIFY(text);
    // The open first line ends at the empty line; the blank line between prints nothing. The
    // time and "Suivi" stand in two print zones: a blank parts them; V and F touch.
    const QString expected = QStringLiteral("Temps= 00:05 Suivi: VF\n               ERREUR !");
    QCOMPARE(text->characterCount(), int(expected.size()));
    QCOMPARE(text->text(0, text->characterCount()), expected);
    int start = 0, end = 0;
    const QString second =
        text->textAtOffset(text->characterCount() - 3, QAccessible::LineBoundary, &start, &end);
    QCOMPARE(second, QStringLiteral("               ERREUR !"));
}

void CanvasAccessibleTest::announcesEachScreenOnce() {
    testing::FixedMeasures measures;
    TextCanvas canvas(measures);
    CanvasWidget view;
    view.setCanvas(&canvas);
    // Offscreen there is no screen reader: the announcer is told that one listens.
    CanvasAnnouncer announcer(&view, [] { return true; });
    seen.clear();
    // Offscreen, Qt delivers no accessibility event at all; what would go is checked here, and
    // its delivery through the real bus by the screen-reader test of the real program.
    connect(&announcer, &CanvasAnnouncer::announcing, this,
            [](const QString& before, const QString& after) {
                seen.append({before, after});
            });

    // One handler's worth of printing: a question screen.
    canvas.clear();
    canvas.printText(QStringLiteral("     Question numéro: 1 "));
    canvas.printText(QStringLiteral("Où vit le castor ?"));
    QVERIFY(seen.isEmpty());  // gathered until the event loop runs
    QTRY_COMPARE(seen.size(), 1);
    QCOMPARE(seen[0].oldText, QString());
    QCOMPARE(seen[0].newText, QStringLiteral("     Question numéro: 1 \nOù vit le castor ?"));

    // The feedback screen replaces it.
    canvas.clear();
    for (int i = 0; i < 5; ++i) canvas.printEmptyLine();
    canvas.printText(QStringLiteral("               ERREUR !"));
    QTRY_COMPARE(seen.size(), 2);
    QCOMPARE(seen[1].oldText, QStringLiteral("     Question numéro: 1 \nOù vit le castor ?"));
    QCOMPARE(seen[1].newText, QStringLiteral("               ERREUR !"));

    // A change that leaves the same text says nothing.
    canvas.clear();
    for (int i = 0; i < 5; ++i) canvas.printEmptyLine();
    canvas.printText(QStringLiteral("               ERREUR !"));
    QTest::qWait(50);
    QCOMPARE(seen.size(), 2);
}

void CanvasAccessibleTest::silentWithoutScreenReader() {
    testing::FixedMeasures measures;
    TextCanvas canvas(measures);
    CanvasWidget view;
    view.setCanvas(&canvas);
    CanvasAnnouncer announcer(&view, [] { return false; });
    seen.clear();
    connect(&announcer, &CanvasAnnouncer::announcing, this,
            [](const QString& before, const QString& after) {
                seen.append({before, after});
            });
    canvas.printText(QStringLiteral("Bonjour"));
    QTest::qWait(50);
    QCOMPARE(seen.size(), 0);
    QCOMPARE(announcer.announced(), QString());
}

QTEST_MAIN(CanvasAccessibleTest)
#include "tst_canvasaccessible.moc"
