// The feedback screen as the real window draws it: the face picture stands where Picture1 is
// placed, over the black canvas, beside the verdict's message.
#include <QtTest>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/form1.h"
#include "canvas/palette.h"
#include "state/clock.h"
#include "state/settings.h"
#include "tests/support/openbox.h"

using namespace olmaro;

namespace {

// Picture1 and Picture2 at twips 1920, 3600, at 15 twips per pixel; the pictures are 24 x 22.
const QRect kFacePlace(128, 240, 24, 22);

// Answers the next input box with text, as a pupil typing and pressing Enter.
void answerNextInputBox(const QString& text) {
    QTimer::singleShot(0, [text] {
        QWidget* box = testing::openBox();
        QLineEdit* field = box ? box->findChild<QLineEdit*>() : nullptr;
        if (!field) {
            if (box) box->close();
            QFAIL("no input box with a field is open");
        }
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    });
}

bool hasColour(const QImage& image, const QColor& colour, const QRect& outside) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!outside.contains(x, y) && image.pixelColor(x, y) == colour) return true;
    return false;
}

}  // namespace

class FeedbackScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void facePictures_data();
    void facePictures();
    void faceWhereItStands_data();
    void faceWhereItStands();
};

void FeedbackScreenTest::facePictures_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QColor>("faceColour");
    QTest::newRow("smile") << ":/faces/smile.png" << QColor(255, 255, 0);
    QTest::newRow("frown") << ":/faces/frown.png" << QColor(255, 0, 0);
}

void FeedbackScreenTest::facePictures() {
    QFETCH(QString, resource);
    QFETCH(QColor, faceColour);

    const QImage face(resource);
    QVERIFY2(!face.isNull(), qPrintable(resource));
    QCOMPARE(face.size(), kFacePlace.size());
    // A raised square: lit on the top left, shaded on the bottom right, the face in its middle.
    QCOMPARE(face.pixelColor(0, 0), QColor(Qt::white));
    QCOMPARE(face.pixelColor(23, 21), QColor(Qt::black));
    QCOMPARE(face.pixelColor(22, 20), QColor(128, 128, 128));
    QCOMPARE(face.pixelColor(2, 2), QColor(192, 192, 192));
    QCOMPARE(face.pixelColor(11, 5), faceColour);
}

void FeedbackScreenTest::faceWhereItStands_data() {
    QTest::addColumn<QString>("typed");  // to the first of two questions; the right choice is 1
    QTest::addColumn<QString>("face");   // the resource expected at Picture1's place, or none
    QTest::addColumn<int>("messageColour");

    QTest::newRow("right: the smiling face") << "1"
                                             << ":/faces/smile.png" << int(Palette::LightGreen);
    QTest::newRow("wrong: the frowning face") << "2"
                                              << ":/faces/frown.png" << int(Palette::LightRed);
    QTest::newRow("invalid: no face, no message") << "7" << QString() << -1;
}

void FeedbackScreenTest::faceWhereItStands() {
    QFETCH(QString, typed);
    QFETCH(QString, face);
    QFETCH(int, messageColour);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    Settings settings;
    settings.libraryRoot = root.path();
    ManualClock clock;
    const StoredSettings source(settings);
    Form1 form(source, clock, makeSystemReportPrinter);

    QuizState& state = form.state();
    state.userName = QStringLiteral("Léa");
    state.textFileName = QStringLiteral("le-renard.txt");
    state.textContent = QStringLiteral("Le renard et la cigogne");
    state.questionNo = 1;
    state.startTime = secondsSinceMidnight(clock.now());
    state.questionnaire.questionCount = 2;
    for (int q = 1; q <= 2; ++q) {
        QuestionEntry& entry = state.questionnaire.entries[q];
        entry.questionText = QStringLiteral("Qui invite la cigogne ?");
        entry.choiceCount = 2;
        entry.choiceText[1] = QStringLiteral("le renard");
        entry.choiceText[2] = QStringLiteral("le loup");
        entry.correctChoice = 1;
    }
    // As after opening an exercise: the lists are hidden, Question offered.
    Window& window = form;
    for (Control hidden : {Control::File1, Control::Dir1, Control::Drive1, Control::Fin})
        window.showControl(hidden, false);
    window.showControl(Control::Question, true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    auto* question = form.findChild<QPushButton*>(QStringLiteral("Question"));
    auto* picture1 = form.findChild<QLabel*>(QStringLiteral("Picture1"));
    auto* picture2 = form.findChild<QLabel*>(QStringLiteral("Picture2"));
    auto* canvas = form.findChild<QWidget*>(QStringLiteral("canvas"));
    QVERIFY(question && picture1 && picture2 && canvas);
    QCOMPARE(picture1->geometry(), kFacePlace);
    QCOMPARE(picture2->geometry(), kFacePlace);

    answerNextInputBox(typed);
    QTest::mouseClick(question, Qt::LeftButton);
    QCOMPARE(state.verdict, face.isEmpty()           ? QStringLiteral("?")
                            : face.contains("smile") ? QStringLiteral("V")
                                                     : QStringLiteral("F"));

    const QImage screen = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = screen.copy(kFacePlace);
    if (face.isEmpty()) {
        QImage expected(kFacePlace.size(), QImage::Format_RGB32);
        expected.fill(Qt::black);
        QCOMPARE(drawn, expected);
    } else {
        QCOMPARE(drawn, QImage(face).convertToFormat(QImage::Format_RGB32));
    }
    // Around the face the canvas is black; the message is there in its colour, or nothing.
    QCOMPARE(screen.pixelColor(kFacePlace.left() - 1, kFacePlace.top() - 1), QColor(Qt::black));
    QCOMPARE(screen.pixelColor(kFacePlace.right() + 1, kFacePlace.bottom() + 1), QColor(Qt::black));
    const bool green = hasColour(screen, paletteColor(Palette::LightGreen), kFacePlace);
    const bool red = hasColour(screen, paletteColor(Palette::LightRed), kFacePlace);
    QCOMPARE(green, messageColour == Palette::LightGreen);
    QCOMPARE(red, messageColour == Palette::LightRed);
}

QTEST_MAIN(FeedbackScreenTest)
#include "tst_feedbackscreen.moc"
