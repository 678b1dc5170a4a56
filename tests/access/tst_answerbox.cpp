// The answer box of a question: a choice picked by click or arrow keys, typing as before, and the
// window around it: the text still scrolls, nothing else takes input, the read-aloud key works.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>

#include "access/answerbox.h"

using namespace olmaro;

namespace {

// Drives the answer box with made-up key, mouse and wheel events and reads back its field, its
// list and its answer. The parts inside the box are reached by object name with findChild, so
// renaming one there breaks the tests here. Some tests show the box and send events to it
// directly; the two that need a window around it call ask(), which returns only once the box is
// closed, so their events are set on a timer beforehand and run inside that call. The prompt built
// here has three short choices, which is why the arrow keys end at 3.
AnswerPrompt castorPrompt() {
    return AnswerPrompt{QStringLiteral("Où vit le castor ?"),
                        {QStringLiteral("Dans la forêt"), QStringLiteral("Près de l'eau"),
                         QStringLiteral("En ville")}};
}

// A window like the real one: a long text, a file list and two actions with keys.
struct Window {
    // The widgets and actions are children of the window member and are deleted with it, so the
    // raw pointers below stay valid as long as this object lives.
    Window() {
        window.resize(800, 560);
        text = new QPlainTextEdit(&window);
        text->setGeometry(310, 50, 480, 300);
        QStringList lines;
        // Two hundred lines are far more than a view 300 pixels high can show, which gives the
        // scroll bar a range to move in.
        for (int i = 1; i <= 200; ++i) lines << QStringLiteral("Ligne %1 du texte.").arg(i);
        text->setPlainText(lines.join(QLatin1Char('\n')));
        files = new QListWidget(&window);
        files->setGeometry(0, 50, 300, 300);
        files->addItems({QStringLiteral("castor.txt"), QStringLiteral("herisson.txt")});
        open = new QAction(QStringLiteral("Ouvrir"), &window);
        // The default context ties F1 to its own window, unlike F5 below, which is to work while
        // another window of the application, such as the box, is active.
        open->setShortcut(Qt::Key_F1);
        read = new QAction(QStringLiteral("Lire à voix haute"), &window);
        read->setShortcut(Qt::Key_F5);
        read->setShortcutContext(Qt::ApplicationShortcut);
        // Having the window as parent is not enough: a shortcut is live only once its action has
        // been added to a widget.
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

// One notch of a wheel is 120 units, and a negative value turns towards the user, which scrolls
// down. Three steps arrive as a single event of -360, handled before this function returns.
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
    void frenchDigitRow_data();
    void frenchDigitRow();
    void clickAndDoubleClickOnChoice();
    void cancelGivesEmptyText();
    void textScrollsAndNothingElseTakesInput();
    void keysOfTheTextScrollIt();
    void promptWithoutChoices();
    void everyChoiceWholeOnTheScreen_data();
    void everyChoiceWholeOnTheScreen();
    void oneWidthWhateverTheQuestion();
    void choicesNamedWithTheirPlace();
};

// The rows start from a field that holds "0" with no choice picked, so Down goes to the first
// choice and Up to the last. Down stops at the last one instead of starting over.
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
    // Down puts 1, End moves the cursor behind it and drops any selection, and 3 is added: 13. The
    // field takes a number that no choice has, and the test then gets it back as the answer.
    QTest::newRow("arrow then a typed digit after it")
        << QList<int>{Qt::Key_Down, Qt::Key_End, Qt::Key_3} << "13";
}

// The signs are turned into digits one by one, in the order of the row, with à as 0. A sign
// outside it, such as the closing bracket, is left alone.
void AnswerBoxTest::frenchDigitRow_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::newRow("the key marked 4: '") << "'"
                                         << "4";
    QTest::newRow("the key marked 1: &") << "&"
                                         << "1";
    QTest::newRow("the key marked 2, then 0: é à") << "éà"
                                                   << "20";
    QTest::newRow("the whole row") << "&é\"'(-è_çà"
                                   << "1234567890";
    QTest::newRow("digits stay digits") << "3"
                                        << "3";
    QTest::newRow("other signs stay") << "3)"
                                      << "3)";
}

// Without Shift, the digit row of a French keyboard gives signs: they count as the digits.
void AnswerBoxTest::frenchDigitRow() {
    QFETCH(QString, typed);
    QFETCH(QString, field);
    // The preset "0" is replaced by the first character typed: the row that types 3 expects "3",
    // not "03".
    AnswerBox box(castorPrompt(), QStringLiteral("Question n° 1 de 3"), QStringLiteral("0"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* answer = box.findChild<QLineEdit*>(QStringLiteral("answer"));
    // As a keyboard sends them: a key event carrying the character (QTest types only ASCII).
    for (const QChar sign : typed) {
        // The key code is 0, so the character is all the box has to go by.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(sign));
        QApplication::sendEvent(answer, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(sign));
        QApplication::sendEvent(answer, &release);
    }
    QCOMPARE(answer->text(), field);
    // The keypad's minus stays a minus.
    QTest::keyClick(answer, Qt::Key_Minus, Qt::KeypadModifier);
    // The same sign typed from the digit row became 6 in the row with all ten keys. Here the event
    // says it comes from the keypad, and it has to stay.
    QCOMPARE(answer->text(), field + QStringLiteral("-"));
}

void AnswerBoxTest::choicePutsItsNumber() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, field);
    AnswerBox box(castorPrompt(), QStringLiteral("Question n° 1 de 3"), QStringLiteral("0"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* answer = box.findChild<QLineEdit*>(QStringLiteral("answer"));
    QCOMPARE(answer->text(), QStringLiteral("0"));
    // The arrows are sent to the field, not to the list: the choice moves while the keyboard stays
    // where digits are typed.
    for (int key : keys) QTest::keyClick(answer, Qt::Key(key));
    QCOMPARE(answer->text(), field);
    // Return closes the box with what the field holds, and answer() is read after that.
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
    // The list shows the number the child has to type, counted from 1, so item 1 carries number 2.
    QCOMPARE(choices->item(1)->text(), QStringLiteral(" 2- Près de l'eau"));
    // visualItemRect() counts from the viewport's corner, so the clicks have to go to the viewport
    // and not to the list widget around it.
    const QPoint third = choices->visualItemRect(choices->item(2)).center();
    QTest::mouseClick(choices->viewport(), Qt::LeftButton, {}, third);
    QCOMPARE(answer->text(), QStringLiteral("3"));
    // A single click only fills the field. The box stays open, so the choice can still be changed.
    QVERIFY(box.isVisible());
    // A double click: a click, then the second press that makes it double.
    const QPoint second = choices->visualItemRect(choices->item(1)).center();
    QTest::mouseClick(choices->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(choices->viewport(), Qt::LeftButton, {}, second);
    // The double click picks and confirms at once, and its choice takes the place of the 3 left by
    // the earlier click.
    QVERIFY(!box.isVisible());
    QCOMPARE(box.answer(), QStringLiteral("2"));
}

// Cancelling drops what was typed: the field holds 2 when Escape comes, but the answer is empty.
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
    // The box is deleted at the end, before the window, and takes itself off the window's list of
    // children. If a check fails and returns early, the window deletes it instead.
    AnswerBox* box =
        new AnswerBox(castorPrompt(), QStringLiteral("Question"), QStringLiteral("0"), &w.window);
    // A value no scroll bar here can have: should the steps below not run, the check for more than
    // 0 fails.
    int scrolledTo = -1;
    bool readOnlyMeanwhile = false;
    QString typedInText;
    // Set before ask() because nothing after that call runs until the box closes. With the box as
    // context, the steps are dropped if it is deleted first.
    QTimer::singleShot(50, box, [&] {
        sendWheel(w.text->viewport(), 3);
        scrolledTo = w.text->verticalScrollBar()->value();
        QTest::mouseClick(w.files->viewport(), Qt::LeftButton, {},
                          w.files->visualItemRect(w.files->item(1)).center());
        // The list is tried with a key as well as with the mouse, since blocking one does not
        // block the other.
        QTest::keyClick(w.files, Qt::Key_Down);
        readOnlyMeanwhile = w.text->isReadOnly();
        // F1 and F5 are a pair: the action behind F5 is handed to ask() and has to run, the one
        // behind F1 is not and has to stay silent.
        QTest::keyClick(&w.window, Qt::Key_F1);
        QTest::keyClick(box, Qt::Key_F5);
        // Down puts 1 in the field and Return confirms it. This also ends ask(); without it the
        // test would hang.
        QTest::keyClick(box->findChild<QLineEdit*>(QStringLiteral("answer")), Qt::Key_Down);
        QTest::keyClick(box->findChild<QLineEdit*>(QStringLiteral("answer")), Qt::Key_Return);
    });
    const QString answer = box->ask(w.text, {w.read});
    QCOMPARE(answer, QStringLiteral("1"));
    QVERIFY2(scrolledTo > 0, "the wheel did not scroll the text");
    QCOMPARE(clicked.size(), 0);
    // No current row means that neither the click nor the Down key reached the list.
    QCOMPARE(w.files->currentRow(), -1);
    QCOMPARE(opened.size(), 0);
    QCOMPARE(readAloud.size(), 1);
    QVERIFY(readOnlyMeanwhile);
    // Once answered, the window is as it was: the text editable, the list and keys working.
    QVERIFY(!w.text->isReadOnly());
    // The very click that was ignored before now counts, which shows that the block was lifted and
    // that the click was aimed at a real row.
    QTest::mouseClick(w.files->viewport(), Qt::LeftButton, {},
                      w.files->visualItemRect(w.files->item(1)).center());
    QCOMPARE(clicked.size(), 1);
    delete box;
}

// While a question is open, the keys pressed in the text move the view and not a text cursor. The
// bar counts in lines, so each key has an exact expected value.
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
        // Letters and Tab must leave the text alone. Typed at its start, they would turn the first
        // eight characters into "zzLigne ".
        QTest::keyClicks(w.text, QStringLiteral("zz"));
        QTest::keyClick(w.text, Qt::Key_Tab);
        textAfterTyping = w.text->toPlainText().left(8);
        // Closes the box as a cancel, so that ask() returns, with an empty answer.
        box->reject();
    });
    QCOMPARE(box->ask(w.text, {}), QString());
    // Checked before the list is indexed: had the steps not run, values[0] would be out of range.
    // QCOMPARE leaves the function when it fails.
    QCOMPARE(values.size(), 6);
    const int page = values[0];
    // A page has to be more than one line, or the steps of Page Down and Down could not be told
    // apart.
    QVERIFY(page > 1);
    // After a page down, a mere cursor move would leave the view where it is. One line more shows
    // that Down scrolls.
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
    // With no choice to go to, an arrow key must not put a number in the field.
    QTest::keyClick(answer, Qt::Key_Down);
    QCOMPARE(answer->text(), QString());
    // The list exists even without choices and is only hidden, so looking it up by name still
    // finds it.
    QVERIFY(!box.findChild<QListWidget*>(QStringLiteral("choices"))->isVisible());
}

namespace {

// The phrase has 55 characters. Repeated twice behind "Réponse 1 : " it makes a choice of 122, and
// repeated twelve times one of 672. The question grows with the same factor.
AnswerPrompt longPrompt(int choices, int repeat) {
    const QString phrase =
        QStringLiteral("le castor ronge le tronc du bouleau près de la rivière ");
    AnswerPrompt prompt{QStringLiteral("Pourquoi ") + phrase.repeated(repeat) + QStringLiteral("?"),
                        {}};
    for (int i = 1; i <= choices; ++i)
        prompt.choices.append(QStringLiteral("Réponse %1 : ").arg(i) + phrase.repeated(repeat));
    return prompt;
}

}  // namespace

void AnswerBoxTest::everyChoiceWholeOnTheScreen_data() {
    QTest::addColumn<QRect>("room");  // the screen's free area, in the window's own pixels
    QTest::addColumn<int>("choices");
    QTest::addColumn<int>("repeat");  // how long the question and each choice are
    QTest::addColumn<bool>("scrolls");
    // The screens of a classroom at each scale: 1280 x 1024 at scale 2 is 640 x 512.
    // The second column: whether three choices of some 120 characters scroll there.
    const QList<std::tuple<const char*, QRect, bool>> rooms = {
        {"800x600", QRect(0, 0, 800, 600), false},
        {"1280x1024", QRect(0, 0, 1280, 1024), false},
        {"1920x1080", QRect(0, 0, 1920, 1080), false},
        {"1280x1024 at scale 1.5", QRect(0, 0, 853, 682), false},
        {"1280x1024 at scale 2", QRect(0, 0, 640, 512), false},
        {"1920x1080 at scale 3", QRect(0, 0, 640, 360), true},
        {"a second screen to the right", QRect(1280, 0, 1920, 1080), false},
    };
    // Each room gets two rows, so that the seven rooms give fourteen. Ten choices of some 670
    // characters are expected to scroll in all of them, even on 1920 x 1080.
    for (const auto& [name, room, threeScroll] : rooms) {
        QTest::addRow("%s: three long choices", name) << room << 3 << 2 << threeScroll;
        QTest::addRow("%s: ten very long choices", name) << room << 10 << 12 << true;
    }
    QTest::newRow("800x600: two short choices") << QRect(0, 0, 800, 600) << 2 << 1 << false;
}

// The box lies on the screen, and every choice shows whole, wrapped to the box's width: their
// rows are as tall as their lines, and when they are taller than the screen they scroll.
void AnswerBoxTest::everyChoiceWholeOnTheScreen() {
    QFETCH(QRect, room);
    QFETCH(int, choices);
    QFETCH(int, repeat);
    QFETCH(bool, scrolls);
    const QString title = QStringLiteral("Question n° 1 de 4    Utilisateur: Léa");
    AnswerBox box(longPrompt(choices, repeat), title, QStringLiteral("0"));
    const QFont reading(QStringLiteral("Comic Sans MS"), 12);
    // The order matters: the layout fixes the size, placing needs that size to keep the box inside
    // the room, and both come before the box is shown.
    box.layOut(reading, AnswerBox::widthFor(title, reading, room), room);
    // The point asked for is the far corner of the room, where no box fits, so it has to be pulled
    // back. For the second screen this is 3200, 1080, which also shows whether the room's own
    // origin of 1280 is respected.
    box.placeAt(room.topLeft() + QPoint(room.width(), room.height()), room);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // pos() includes the window frame but size() does not, so 8 by 32 pixels are added for it
    // before the check.
    const QRect outer(box.pos(), box.size() + QSize(8, 32));
    QVERIFY2(room.contains(outer), qPrintable(QStringLiteral("a box of %1 x %2 at %3,%4")
                                                  .arg(outer.width())
                                                  .arg(outer.height())
                                                  .arg(outer.x())
                                                  .arg(outer.y())));
    auto* list = box.findChild<QListWidget*>(QStringLiteral("choices"));
    QCOMPARE(list->count(), choices);
    int rows = 0;
    for (int i = 0; i < list->count(); ++i) {
        const QRect row = list->visualItemRect(list->item(i));
        // A row wider than the viewport would have its text cut at the right.
        QVERIFY(row.width() <= list->viewport()->width());
        // Its text laid out at the row's width, without a line cut off.
        QTextLayout lines(list->item(i)->text(), reading, list);
        QTextOption option;
        // Breaks between words where it can and inside a word that is too long for a line by
        // itself.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        lines.setTextOption(option);
        lines.beginLayout();
        qreal height = 0;
        // createLine() gives an invalid line once the text is used up. Each line needs its width
        // before the next is created, as the width decides where the following one starts.
        for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
            // Eight pixels of the row are left out as margin, so the text is measured in slightly
            // less room than the row has. The half pixel below allows for fractional text widths.
            line.setLineWidth(row.width() - 8);
            QVERIFY(line.naturalTextWidth() <= row.width() - 8 + 0.5);
            height += line.height();
        }
        lines.endLayout();
        // The row may be taller than its text but not shorter. The message gives the index of the
        // choice that failed.
        QVERIFY2(row.height() >= height, qPrintable(QString::number(i)));
        rows += row.height();
    }
    // The list has to be as tall as all its rows together and never scroll by itself. Scrolling is
    // left to the area around it, which moves the question and the choices as one.
    QVERIFY(list->viewport()->height() >= rows);
    auto* area = box.findChild<QScrollArea*>(QStringLiteral("questionArea"));
    QCOMPARE(area->verticalScrollBar()->isVisible(), scrolls);
    if (scrolls) {
        // Down to the last choice with the arrows: it comes into view.
        auto* answer = box.findChild<QLineEdit*>(QStringLiteral("answer"));
        // From the preset, Up goes straight to the last choice, so one key is enough however many
        // there are.
        QTest::keyClick(answer, Qt::Key_Up);
        QCOMPARE(answer->text(), QString::number(choices));
        const QRect last = list->visualItemRect(list->item(choices - 1));
        // The row's place is worked out in the coordinates of the scrolling area, to compare it
        // with what that area shows. The top alone is checked, because a very long choice may be
        // taller than the view.
        const QPoint top = list->viewport()->mapTo(area->viewport(), last.topLeft());
        QVERIFY(top.y() >= 0 && top.y() < area->viewport()->height());
    }
    auto* howTo = box.findChild<QLabel*>(QStringLiteral("howToAnswer"));
    QCOMPARE(howTo->text(),
             QStringLiteral("Tape le numéro de ta réponse, puis appuie sur Entrée."));
    QVERIFY(howTo->isVisible());
}

// Laid out with one width, boxes of short and long questions are equally wide.
void AnswerBoxTest::oneWidthWhateverTheQuestion() {
    const QRect room(0, 0, 1280, 1024);
    const QFont reading(QStringLiteral("Comic Sans MS"), 12);
    const QString title = QStringLiteral("Question n° 1 de 4    Utilisateur: Léa");
    // The width is worked out from the title, the font and the room, without the question. One
    // value can therefore serve a whole series, and the box does not change width from one
    // question to the next.
    const int width = AnswerBox::widthFor(title, reading, room);
    QList<int> widths;
    // The three prompts differ widely: two choices of one phrase, four of six phrases, and three
    // of a few words.
    for (const AnswerPrompt& prompt : {longPrompt(2, 1), longPrompt(4, 6), castorPrompt()}) {
        AnswerBox box(prompt, title, QStringLiteral("0"));
        box.layOut(reading, width, room);
        // The box is never shown here: layOut() alone has to set its width.
        widths.append(box.width());
    }
    QCOMPARE(widths.value(1), widths.value(0));
    QCOMPARE(widths.value(2), widths.value(0));
    // Wide enough for the title whole, in the title bar's bold face, beside its buttons.
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The 8 is the frame's share of the width, as in the test above, and 100 pixels are kept for
    // the buttons.
    QVERIFY(widths.value(0) + 8 >= QFontMetrics(bold).horizontalAdvance(title) + 100);
}

// A screen reader hears each choice with its number and its place among them, and the field
// says the whole question.
void AnswerBoxTest::choicesNamedWithTheirPlace() {
    AnswerPrompt prompt = castorPrompt();
    // A fourth, empty choice: it still has to be counted and named, or the places of the others
    // would be out of four with only three read.
    prompt.choices.append(QString());
    AnswerBox box(prompt, QStringLiteral("Question"), QStringLiteral("0"));
    auto* list = box.findChild<QListWidget*>(QStringLiteral("choices"));
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names.append(list->item(i)->data(Qt::AccessibleTextRole).toString());
    // The names differ from the text on screen: no leading blank, and the place at the end. The
    // empty choice has no blank after its hyphen either.
    QCOMPARE(names, (QStringList{"1- Dans la forêt, 1 sur 4", "2- Près de l'eau, 2 sur 4",
                                 "3- En ville, 3 sur 4", "4-, 4 sur 4"}));
    QCOMPARE(list->item(3)->text(), QStringLiteral(" 4-"));  // an empty choice: its number alone
    auto* answer = box.findChild<QLineEdit*>(QStringLiteral("answer"));
    // The description has one line each for the question, the named choices and the instruction,
    // in that order, so a screen reader on the field can give everything without leaving it.
    QCOMPARE(
        answer->accessibleDescription(),
        QStringLiteral("Où vit le castor ?\n1- Dans la forêt, 1 sur 4\n2- Près de l'eau, 2 sur "
                       "4\n3- En ville, 3 sur 4\n4-, 4 sur 4\nTape le numéro de ta réponse, "
                       "puis appuie sur Entrée."));
}

// Creates a full QApplication, which the widgets, fonts and shortcuts of these tests need before
// the first one is built.
QTEST_MAIN(AnswerBoxTest)
#include "tst_answerbox.moc"
