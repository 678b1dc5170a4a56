// The widget that shows the canvas: what was printed stays on screen without being printed again.

#include <cstddef>
#include <cstring>
#include <new>

#include <QTest>

#include "canvas/palette.h"
#include "canvas/textcanvas.h"
#include "canvas/ui/canvaswidget.h"

using namespace olmaro;

namespace {

int countPixels(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) ++count;
    return count;
}

}  // namespace

class CanvasWidgetTest : public QObject {
    Q_OBJECT

private slots:
    void contentPersistsAcrossRepaints();
    void showsEachChange();
    void canvasOutlivingItsViewIsSafe();
};

void CanvasWidgetTest::contentPersistsAcrossRepaints() {
    QWidget window;
    window.resize(400, 200);
    CanvasWidget view(&window);
    view.setGeometry(0, 0, 400, 200);
    DeviceMeasures measures(&view);
    TextCanvas canvas(measures);
    view.setCanvas(&canvas);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    canvas.printText(QStringLiteral("Bonjour Léa"));
    canvas.setTextColor(Palette::LightGreen);
    canvas.printText(QStringLiteral("C'est exact!"));
    int prints = 0;
    canvas.setChangedCallback([&] { ++prints; });  // from here on, any print would be counted

    const QImage first = view.grab().toImage();
    QVERIFY(countPixels(first, QColor(0, 0, 255)) > 0);
    QVERIFY(countPixels(first, QColor(255, 255, 255)) > 0);
    QVERIFY(countPixels(first, QColor(0, 255, 0)) > 0);
    QCOMPARE(view.grab().toImage(), first);

    // Cover the canvas with another widget, then uncover it.
    QWidget cover(&window);
    cover.setAutoFillBackground(true);
    cover.setPalette(QPalette(Qt::red));
    cover.setGeometry(0, 0, 400, 200);
    cover.show();
    QTest::qWait(20);
    cover.hide();
    view.repaint();
    QCOMPARE(view.grab().toImage(), first);
    QCOMPARE(prints, 0);
    QCOMPARE(canvas.runs().size(), 2);
}

void CanvasWidgetTest::showsEachChange() {
    CanvasWidget view;
    view.resize(300, 100);
    DeviceMeasures measures(&view);
    TextCanvas canvas(measures);
    view.setCanvas(&canvas);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QImage blank = view.grab().toImage();
    QCOMPARE(countPixels(blank, QColor(0, 0, 255)), 300 * 100);
    canvas.printText(QStringLiteral("Texte"));
    QVERIFY(view.grab().toImage() != blank);
    canvas.setBackground(Palette::Black);
    QCOMPARE(countPixels(view.grab().toImage(), QColor(0, 0, 0)), 300 * 100);
}

void CanvasWidgetTest::canvasOutlivingItsViewIsSafe() {
    // The report lays out lines on canvases of its own; a canvas once shown must not reach back
    // into a view that was destroyed. The view lives in storage of the test's own, wiped once the
    // view is gone, so that a late repaint request would find nothing valid there and crash.
    QImage image(100, 100, QImage::Format_RGB32);
    DeviceMeasures measures(&image);
    TextCanvas canvas(measures);
    alignas(CanvasWidget) std::byte storage[sizeof(CanvasWidget)];
    auto* view = new (storage) CanvasWidget;
    view->setCanvas(&canvas);
    view->~CanvasWidget();
    std::memset(storage, 0, sizeof storage);

    canvas.printText(QStringLiteral("après"));
    canvas.setBackground(Palette::Black);
    canvas.printText(QStringLiteral("encore"));
    QCOMPARE(canvas.runs().size(), 1);
}

QTEST_MAIN(CanvasWidgetTest)
#include "tst_canvaswidget.moc"
