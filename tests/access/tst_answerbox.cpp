// The answer box of a question: a choice picked by click or arrow keys, typing as before, and the
// window around it: the text still scrolls, nothing else takes input, the read-aloud key works.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "access/answerbox.h"

using namespace olmaro;

namespace {

AnswerPrompt castorPrompt() {
    return AnswerPrompt{QStringLiteral("Où vit le castor ?"),
                        {QStringLiteral("Dans la forêt"), QStringLiteral("Près de l'eau"),
                         QStringLiteral("En ville")}};
}

// A window like the real one: a long text, a file list and two actions with keys.
struct Window {
    Window() {
        window.resize(800, 560);
        text = new QPlainTextEdit(&window);
        text->setGeometry(310, 50, 480, 300);
        QStringList lines;
        for (int i = 1; i <= 200; ++i) lines << QStringLiteral("Ligne %1 du texte.").arg(i);
        text->setPlainText(lines.join(QLatin1Char('\n')));
        files = new QListWidget(&window);
        files->setGeometry(0, 50, 300, 300);
        files->addItems({QStringLiteral("castor.txt"), QStringLiteral("herisson.txt")});
        open = new QAction(QStringLiteral("Ouvrir"), &window);
        open->setShortcut(Qt::Key_F1);
        read = new QAction(QStringLiteral("Lire à voix haute"), &window);
        read->setShortcut(Qt::Key_F5);
        read->setShortcutContext(Qt::ApplicationShortcut);
        window.addAction(open);
        window.addAction(read);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    QWidget window;
    QPlainTextEdit* text;
    QListWidget* files;
    QAction* open;
    QAction* read;
};

void sendWheel(QWidget* target, int steps) {
    const QPoint at = target->rect().center();
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

}  // namespace

class AnswerBoxTest : public QObject {
    Q_OBJECT

private slots:
    void choicePutsItsNumber_data();
    void choicePutsItsNumber();
    void clickAndDoubleClickOnChoice();
    void cancelGivesEmptyText();
    void textScrollsAndNothingElseTakesInput();
    void keysOfTheTextScrollIt();
    void promptWithoutChoices();
};

void AnswerBoxTest::choicePutsItsNumber_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("field");
    QTest::newRow("down once: the first") << QList<int>{Qt::Key_Down} << "1";
    QTest::newRow("down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down} << "2";
    QTest::newRow("down past the last stays on it")
        << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << "3";
    QTest::newRow("up first: the last") << QList<int>{Qt::Key_Up} << "3";
    QTest::newRow("down then up") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << "1";
    QTest::newRow("typed digit replaces the preset") << QList<int>{Qt::Key_2} << "2";
    QTest::newRow("arrow then a typed digit after it")
        << QList<int>{Qt::Key_Down, Qt::Key_End, Qt::Key_3} << "13";
}

void AnswerBoxTest::choicePutsItsNumber() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, field);
    AnswerBox box(castorPrompt(), QStringLiteral("Question n° 1 de 3"), QStringLiteral("0"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* answer = box.findChild<QLineEdit*>(QStringLiteral("answer"));
    QCOMPARE(answer->text(), QStringLiteral("0"));
    for (int key : keys) QTest::keyClick(answer, Qt::Key(key));
    QCOMPARE(answer->text(), field);
    QTest::keyClick(answer, Qt::Key_Return);
    QCOMPARE(box.answer(), field);
}

void AnswerBoxTest::clickAndDoubleClickOnChoice() {
    AnswerBox box(castorPrompt(), QStringLiteral("Question"), QStringLiteral("0"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* choices = box.findChild<QListWidget*>(QStringLiteral("choices"));
    auto* answer = box.findChild<QLineEdit*>(QStringLiteral("answer"));
    QCOMPARE(choices->count(), 3);
    QCOMPARE(choices->item(1)->text(), QStringLiteral(" 2- Près de l'eau"));
    const QPoint third = choices->visualItemRect(choices->item(2)).center();
    QTest::mouseClick(choices->viewport(), Qt::LeftButton, {}, third);
    QCOMPARE(answer->text(), QStringLiteral("3"));
    QVERIFY(box.isVisible());
    // A double click: a click, then the second press that makes it double.
    const QPoint second = choices->visualItemRect(choices->item(1)).center();
    QTest::mouseClick(choices->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(choices->viewport(), Qt::LeftButton, {}, second);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.answer(), QStringLiteral("2"));
}

void AnswerBoxTest::cancelGivesEmptyText() {
    AnswerBox box(castorPrompt(), QStringLiteral("Question"), QStringLiteral("0"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* answer = box.findChild<QLineEdit*>(QStringLiteral("answer"));
    QTest::keyClicks(answer, QStringLiteral("2"));
    QTest::keyClick(answer, Qt::Key_Escape);
    QCOMPARE(box.answer(), QString());
}

void AnswerBoxTest::textScrollsAndNothingElseTakesInput() {
    Window w;
    QSignalSpy clicked(w.files, &QListWidget::itemClicked);
    QSignalSpy opened(w.open, &QAction::triggered);
    QSignalSpy readAloud(w.read, &QAction::triggered);
    AnswerBox* box =
        new AnswerBox(castorPrompt(), QStringLiteral("Question"), QStringLiteral("0"), &w.window);
    int scrolledTo = -1;
    bool readOnlyMeanwhile = false;
    QString typedInText;
    QTimer::singleShot(50, box, [&] {
        sendWheel(w.text->viewport(), 3);
        scrolledTo = w.text->verticalScrollBar()->value();
        QTest::mouseClick(w.files->viewport(), Qt::LeftButton, {},
                          w.files->visualItemRect(w.files->item(1)).center());
        QTest::keyClick(w.files, Qt::Key_Down);
        readOnlyMeanwhile = w.text->isReadOnly();
        QTest::keyClick(&w.window, Qt::Key_F1);
        QTest::keyClick(box, Qt::Key_F5);
        QTest::keyClick(box->findChild<QLineEdit*>(QStringLiteral("answer")), Qt::Key_Down);
        QTest::keyClick(box->findChild<QLineEdit*>(QStringLiteral("answer")), Qt::Key_Return);
    });
    const QString answer = box->ask(w.text, {w.read});
    QCOMPARE(answer, QStringLiteral("1"));
    QVERIFY2(scrolledTo > 0, "the wheel did not scroll the text");
    QCOMPARE(clicked.size(), 0);
    QCOMPARE(w.files->currentRow(), -1);
    QCOMPARE(opened.size(), 0);
    QCOMPARE(readAloud.size(), 1);
    QVERIFY(readOnlyMeanwhile);
    // Once answered, the window is as it was: the text editable, the list and keys working.
    QVERIFY(!w.text->isReadOnly());
    QTest::mouseClick(w.files->viewport(), Qt::LeftButton, {},
                      w.files->visualItemRect(w.files->item(1)).center());
    QCOMPARE(clicked.size(), 1);
    delete box;
}

void AnswerBoxTest::keysOfTheTextScrollIt() {
    Window w;
    AnswerBox* box =
        new AnswerBox(castorPrompt(), QStringLiteral("Question"), QStringLiteral("0"), &w.window);
    QList<int> values;
    QString textAfterTyping;
    QTimer::singleShot(50, box, [&] {
        QScrollBar* bar = w.text->verticalScrollBar();
        for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_End,
                            Qt::Key_Home}) {
            QTest::keyClick(w.text, key);
            values << bar->value();
        }
        QTest::keyClicks(w.text, QStringLiteral("zz"));
        QTest::keyClick(w.text, Qt::Key_Tab);
        textAfterTyping = w.text->toPlainText().left(8);
        box->reject();
    });
    QCOMPARE(box->ask(w.text, {}), QString());
    QCOMPARE(values.size(), 6);
    const int page = values[0];
    QVERIFY(page > 1);
    QCOMPARE(values[1], page + 1);
    QCOMPARE(values[2], page);
    QCOMPARE(values[3], 0);
    QCOMPARE(values[4], w.text->verticalScrollBar()->maximum());
    QCOMPARE(values[5], 0);
    QCOMPARE(textAfterTyping, QStringLiteral("Ligne 1 "));
    delete box;
}

void AnswerBoxTest::promptWithoutChoices() {
    AnswerBox box(AnswerPrompt{QStringLiteral("Tape ton nom."), {}}, QStringLiteral("Nom"),
                  QString());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* answer = box.findChild<QLineEdit*>(QStringLiteral("answer"));
    QTest::keyClick(answer, Qt::Key_Down);
    QCOMPARE(answer->text(), QString());
    QVERIFY(!box.findChild<QListWidget*>(QStringLiteral("choices"))->isVisible());
}

QTEST_MAIN(AnswerBoxTest)
#include "tst_answerbox.moc"
