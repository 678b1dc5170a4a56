// The real window, offscreen: its geometry, controls, menus, keys, the Window interface on real
// widgets, the routing of user events, and the real dialogs.

#include <chrono>
#include <functional>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "app/form1.h"
#include "app/lists.h"
#include "canvas/ui/canvaswidget.h"
#include "files/within.h"
#include "files/worker.h"
#include "quiz/question.h"
#include "report/printer.h"
#include "state/clock.h"
#include "state/settings.h"
#include "tests/support/nextdialog.h"

using namespace olmaro;
using olmaro::testing::onNextDialog;

// Lets addColumn and QFETCH carry a Qt::Key through QVariant, as shortcutsReachTheirHandlers
// needs. The macro specialises a Qt template, so it stands at global scope, ahead of the first use
// of the type in a table.
Q_DECLARE_METATYPE(Qt::Key)

// How a routing test sets an object off.
enum class Trigger { MenuItem, Key, Click, Signal, Tick };
// Needed for the Trigger column of everyEventReachesItsHandler_data. The macro has to be outside
// any namespace and before the first use of the column type, which is why the enum comes ahead of
// the unnamed namespace below.
Q_DECLARE_METATYPE(Trigger)

namespace {

// Makes or empties the file at path and writes three bytes into it; QFile's destructor closes it.
// The folder must exist already. A failed open is recorded against the running test, but QVERIFY2
// returns from this helper alone, so the caller goes on.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write("x\r\n");
}

// What a modal dialog showed when a test looked at it.
struct SeenDialog {
    // The values are copied out while the dialog is up. The comparisons run after the modal call
    // returned, when the box and its widgets may no longer exist, so no pointer to them is kept.
    QString title;
    QString prompt;
    QString field;
    // Stays Normal, with field empty, for a dialog that has no "answer" line.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QStringList buttons;  // their texts without the access-key "&"
};

// Reads a dialog without changing it. A QMessageBox gives its text itself; another dialog is read
// through its children named "prompt" and "answer", so renaming those objects in the program
// leaves the matching fields empty here.
SeenDialog look(QWidget* dialog) {
    SeenDialog seen;
    seen.title = dialog->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        seen.prompt = box->text();
    } else if (auto* prompt = dialog->findChild<QLabel*>(QStringLiteral("prompt"))) {
        seen.prompt = prompt->text();
    }
    if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("answer"))) {
        seen.field = field->text();
        seen.echo = field->echoMode();
    }
    // The search goes down through nested widgets, so it reaches the buttons inside a button box.
    // The texts come in the order the children are found, and inputBoxShowsPromptLines compares
    // that order: OK, then Annuler.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        seen.buttons.append(button->text().remove(QLatin1Char('&')));
    return seen;
}

// Ends a dialog by clicking a standard button. The dialog must have a QDialogButtonBox holding
// that button: button() returns null for a standard button the box was not given.
void press(QWidget* dialog, QDialogButtonBox::StandardButton which) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    buttons->button(which)->click();
}

// Types text into an input box and presses OK.
void answerWith(const QString& text, SeenDialog* seen = nullptr) {
    // Has to be called before the action that opens the box, since a modal box keeps its caller
    // waiting until it is answered. The text is captured by value because the callback runs after
    // this function returned; what seen points to must still be alive then.
    onNextDialog([text, seen](QWidget* dialog) {
        // Looked at before the answer is typed, so that field holds what the program offered and
        // not the test's own text.
        if (seen) *seen = look(dialog);
        dialog->findChild<QLineEdit*>(QStringLiteral("answer"))->setText(text);
        press(dialog, QDialogButtonBox::Ok);
    });
}

}  // namespace

// Drives a real Form1 and watches it from three sides: the widgets, found by object name; the
// route hook, which reports the handler an event is sent to; and the dialogs, answered by
// callbacks set beforehand. The translator, the temporary library and the settings are shared by
// all tests, while init() makes a new window and empties the two records. The clock and files
// added to the library are not put back, so a test sets the time it needs and keeps its own files
// away from /textes.
class Form1Test : public QObject {
    Q_OBJECT

private slots:
    // Qt Test knows these three by their names: initTestCase runs once before the tests, while
    // init and cleanup run around each test function, and around each row when it has a data
    // table.
    void initTestCase();
    void init();
    void cleanup();

    void windowAndClientArea();
    // A slot whose name ends in _data fills the table for the slot of the same name without the
    // ending, which then runs once per row, with a new window each time.
    void controlRectangles_data();
    void controlRectangles();
    void fontsColoursAndInitialState();
    void menus_data();
    void menus();
    void menuBarOnceSignInBoxShows();
    void tabOrder();
    void everyEventReachesItsHandler_data();
    void everyEventReachesItsHandler();
    void everyMenuItemIsRouted();
    void eventsWaitWhileAHandlerWaitsOnAFile_data();
    void eventsWaitWhileAHandlerWaitsOnAFile();
    void resultsGoToTheGivenPrinter();
    void shortcutsReachTheirHandlers_data();
    void shortcutsReachTheirHandlers();
    void f1SignsInThroughTheRealDialogs();
    void f12AndTheTitleBarButtonEndTheProgram();
    void pupilTypingLeavesTheText();
    void endScreenHandsOver();
    void timerTicksReachTheClock();
    void showHideAndCaptions();
    void text1GivesBackWhatItHolds_data();
    void text1GivesBackWhatItHolds();
    void text1TypingGivesPlainLineEnds();
    void questionKeepsTheTextWhereItWasScrolled();
    void settersRaiseNoEvents();
    void file1ListsEveryFileOfItsFolder();
    void file1ClickThenDoubleClick();
    void dir1ShowsPathThenSubfolders();
    void dir1UserChoiceIsRouted();
    void drive1UserChoiceChainsToDir1AndFile1();
    void inputBoxShowsPromptLines_data();
    void inputBoxShowsPromptLines();
    void passwordBoxIsMasked();
    void messageBoxHasOkOnly();
    void boxesFitTheScreen_data();
    void boxesFitTheScreen();

private:
    // Valid from init() to cleanup(); form_ is null outside them, so initTestCase must not call
    // this.
    Form1& form() { return *form_; }
    template <typename T>
    T* control(const char* name) {
        // Looks through all descendants for both type and object name; the name is read as UTF-8
        // because of "imprésultats". A missing widget stops the whole test program through qFatal,
        // so callers use the result without a null check.
        T* widget = form_->findChild<T*>(QString::fromUtf8(name));
        if (!widget) qFatal("no control %s", name);
        return widget;
    }
    void showAndActivate();
    std::unique_ptr<ReportPrinter> printer();
    // Events the window routed since the last call, timer ticks left out.
    QStringList routed() {
        QStringList handlers;
        // The swap hands the record over and leaves an empty one behind. Two calls with no event
        // between them thus give the events first and an empty list second.
        std::swap(handlers, events_);
        return handlers;
    }
    void recordEventsOnly();

    // Installing a translator does not give the application ownership of it, so it is a member and
    // lives through all the tests.
    QTranslator translator_;
    // The folder and what the tests put in it are deleted when this object is destroyed.
    QTemporaryDir dir_;
    QString library_;
    StoredSettings source_;
    // Filled through a reference held by the printers that printer() makes. It is declared ahead
    // of form_, so it outlives the window that uses them.
    QList<ReportJob> printed_;  // every report sent to the test's printer
    // Handed to every window the tests make. init() does not reset it, so a test that depends on
    // the time sets it first.
    ManualClock clock_;
    std::unique_ptr<Form1> form_;
    // Handler names in the order the events came, appended by the hook of recordEventsOnly() and
    // taken out by routed().
    QStringList events_;
};

void Form1Test::initTestCase() {
    // Qt's standard writable locations now point to test folders, so a run leaves the user's own
    // settings and data alone.
    QStandardPaths::setTestModeEnabled(true);
    // Each test makes and drops its own window: the last one closing must not post a quit that
    // would end the next test's dialogs at once.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's own French texts: the checks for a button called "Annuler" rest on them. If the
    // catalogue cannot be loaded, initTestCase fails and Qt Test runs none of the test functions.
    QVERIFY(translator_.load(QStringLiteral("qtbase_fr"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&translator_);
    QVERIFY(dir_.isValid());
    // One level below the temporary folder, so that other tests can make places beside the
    // library, such as "lieu", "choix" and "ailleurs", that are not inside it.
    library_ = dir_.filePath(QStringLiteral("olmaro"));
    QVERIFY(QDir().mkpath(library_ + QStringLiteral("/textes/qcm")));
    // The one file directly in /textes: several tests expect File1 to show exactly one entry
    // there. The second file sits in the qcm subfolder, which File1 leaves out and Dir1 lists
    // last.
    touch(library_ + QStringLiteral("/textes/conte.txt"));
    touch(library_ + QStringLiteral("/textes/qcm/conte.qst"));
    // Set before init() builds the first window, which gets this source in its constructor.
    source_.stored.libraryRoot = library_;
}

void Form1Test::init() {
    events_.clear();
    printed_.clear();
    // The window receives a function that makes a printer, not a printer. The lambda reaches
    // printed_ through this, so reports land in the list of the test that is running.
    form_ = std::make_unique<Form1>(source_, clock_, [this] { return printer(); });
}

void Form1Test::cleanup() {
    // Destroying the window here stops its 100 ms timer as well, so no tick from one test falls
    // into the next.
    form_.reset();
}

// A printer that keeps each report it is given and says it printed it.
std::unique_ptr<ReportPrinter> Form1Test::printer() {
    // Several of these may be made in one test; as all of them append to the same list, printed_
    // holds the reports in the order they were printed, whichever object took them.
    class Keeping : public ReportPrinter {
    public:
        explicit Keeping(QList<ReportJob>& jobs) : jobs_(jobs) {}
        PrintOutcome print(const ReportJob& job) override {
            jobs_.append(job);
            return {PrintOutcome::Status::Printed, QStringLiteral("test"), {}};
        }

    private:
        QList<ReportJob>& jobs_;
    };
    return std::make_unique<Keeping>(printed_);
}

void Form1Test::showAndActivate() {
    form().show();
    // Being visible is not enough: focusWidget() and the key shortcuts work on the active window.
    // The tests that press keys or ask for the focus therefore begin here and not with show().
    QApplication::setActiveWindow(&form());
    QVERIFY(QTest::qWaitForWindowActive(&form()));
}

// Puts a hook in front of the handlers. Returning true tells the window the event was dealt with,
// so the handler does not run: F12 does not quit and F1 opens no box that would wait for an
// answer. Ticks are left out because Timer1 fires ten times a second and would turn up in exact
// comparisons at random.
void Form1Test::recordEventsOnly() {
    form().setRouteHook([this](const QString& handler) {
        if (handler != QLatin1String("Timer1_Timer")) events_.append(handler);
        return true;
    });
}

void Form1Test::windowAndClientArea() {
    QCOMPARE(form().windowTitle(), QStringLiteral("Olmaro 3.0"));
    showAndActivate();
    // 11916 x 8388 twips at 15 twips per pixel, below the menu bar.
    auto* canvas = qobject_cast<CanvasWidget*>(form().centralWidget());
    QVERIFY(canvas);
    // 11916 / 15 = 794.4 and 8388 / 15 = 559.2, each rounded to the nearest pixel.
    QCOMPARE(canvas->size(), QSize(794, 559));
    QVERIFY(form().menuBar()->isVisible());
    QVERIFY(form().menuBar()->geometry().bottom() < canvas->geometry().top());
    // The window's height is the bar plus the canvas and nothing else, so a status bar or a margin
    // added to the window fails here.
    QCOMPARE(form().height(), form().menuBar()->height() + 559);
    // Fixed size, no maximise button.
    QVERIFY(!(form().windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form().windowFlags() & Qt::WindowCloseButtonHint);
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(form().minimumSize(), form().maximumSize());
    QCOMPARE(form().minimumSize(), form().size());

    // Centred on the screen.
    const QRect screen = form().screen()->availableGeometry();
    // One pixel is allowed because the centre of a rectangle is rounded when its sides are even or
    // odd in number.
    QVERIFY(qAbs(form().frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(form().frameGeometry().center().y() - screen.center().y()) <= 1);

    // The canvas, light blue at first, shows where no control covers it.
    const QImage image = canvas->grab().toImage();
    // Both points are free of controls: (400, 10) is above Text1, which starts at y = 48, and (5,
    // 550) is below Drive1, which ends at 408 + 19 = 427, and left of Dir1, which starts at x =
    // 168.
    QCOMPARE(image.pixelColor(400, 10), QColor(0, 0, 255));
    QCOMPARE(image.pixelColor(5, 550), QColor(0, 0, 255));
}

void Form1Test::controlRectangles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    // Twips divided by 15, rounded; relative to the client area.
    QTest::newRow("Question") << "Question" << QRect(56, 296, 161, 33);
    // These places overlap: the buttons lie at y 296 to 328, within File1's span of 48 to 384, and
    // fin covers the whole of Question. The table fixes where the controls are, not which of them
    // are seen together.
    QTest::newRow("fin") << "fin" << QRect(48, 296, 177, 33);
    QTest::newRow("Dir1") << "Dir1" << QRect(168, 408, 137, 141);
    QTest::newRow("File1") << "File1" << QRect(0, 48, 313, 337);
    QTest::newRow("Drive1") << "Drive1" << QRect(0, 408, 161, 19);
    QTest::newRow("Text1") << "Text1" << QRect(312, 48, 481, 497);
    // For the two pictures the width and height count only while no picture is loaded; otherwise
    // controlRectangles checks the corner (128, 240) and takes the size from the pixmap.
    QTest::newRow("Picture1") << "Picture1" << QRect(128, 240, 22, 21);
    QTest::newRow("Picture2") << "Picture2" << QRect(128, 240, 22, 21);
}

void Form1Test::controlRectangles() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    auto* widget = form().findChild<QWidget*>(name);
    QVERIFY(widget);
    // The rectangles are relative to the parent, so they hold only while the parent is the canvas.
    // With the window as parent, the menu bar's height would shift each y.
    QCOMPARE(widget->parentWidget(), form().centralWidget());
    if (auto* picture = qobject_cast<QLabel*>(widget); picture && !picture->pixmap().isNull()) {
        // A picture box sizes itself to its picture, at its place.
        QCOMPARE(widget->pos(), rect.topLeft());
        QCOMPARE(widget->size(), picture->pixmap().size());
    } else {
        QCOMPARE(widget->geometry(), rect);
    }
}

void Form1Test::fontsColoursAndInitialState() {
    // The controls take their fonts when the window first shows.
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    auto* text1 = control<QPlainTextEdit>("Text1");
    // font() gives the family that was asked for, not the one the system found, so these checks
    // pass on a machine without the Comic Sans MS or MS Sans Serif faces.
    QCOMPARE(text1->font().family(), QStringLiteral("Comic Sans MS"));
    QCOMPARE(text1->font().pointSize(), 12);
    QCOMPARE(text1->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(text1->palette().color(QPalette::Text), QColor(Qt::white));
    QCOMPARE(text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!text1->isReadOnly());
    QCOMPARE(text1->toPlainText(), QStringLiteral("Text1"));
    // Read through the Window interface as well, since the handlers see the text that way and not
    // through the widget.
    QCOMPARE(form().text(), QStringLiteral("Text1"));

    for (const char* name : {"Question", "fin"}) {
        auto* button = control<QPushButton>(name);
        QCOMPARE(button->font().family(), QStringLiteral("Comic Sans MS"));
        QCOMPARE(button->font().pointSize(), 12);
        QVERIFY(!button->isHidden());
    }
    QCOMPARE(control<QPushButton>("Question")->text(), QStringLiteral("Questions"));
    QCOMPARE(control<QPushButton>("fin")->text(), QStringLiteral("Fin"));
    QCOMPARE(form().questionCaption(), QStringLiteral("Questions"));

    for (const char* name : {"File1", "Dir1", "Drive1"}) {
        auto* list = control<QWidget>(name);
        QCOMPARE(list->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(list->font().pointSizeF(), 7.8);
        QVERIFY(!list->isHidden());
    }
    // isHidden() reads the widget's own flag. isVisible() would also be false if just a parent
    // were hidden, and so would prove less.
    QVERIFY(control<QLabel>("Picture1")->isHidden());
    QVERIFY(control<QLabel>("Picture2")->isHidden());

    QVERIFY(!form().windowIcon().pixmap(32).isNull());

    auto* timer = control<QTimer>("Timer1");
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 100);

    // The canvas starts as the window's: light blue, white, Times New Roman 12 point bold.
    QCOMPARE(form().canvas().background(), QColor(0, 0, 255));
    QCOMPARE(form().canvas().textColor(), QColor(255, 255, 255));
    QCOMPARE(form().canvas().font().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(form().canvas().font().pointSize(), 12);
    QVERIFY(form().canvas().font().bold());
}

// A row names a menu and an item by their object names, then gives the texts on screen, with "&"
// before the access key. An empty QKeySequence is a demand too: that item must have no shortcut.
// The full list of items is checked in everyMenuItemIsRouted.
void Form1Test::menus_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("menuTitle");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");

    QTest::newRow("open") << "file"
                          << "&Fichier"
                          << "open"
                          << "&Ouvrir" << QKeySequence(Qt::Key_F1);
    QTest::newRow("edite") << "file"
                           << "&Fichier"
                           << "edite"
                           << "&Parcourir, éditer" << QKeySequence();
    QTest::newRow("save") << "file"
                          << "&Fichier"
                          << "save"
                          << "&Sauver" << QKeySequence();
    QTest::newRow("lire") << "file"
                          << "&Fichier"
                          << "lire"
                          << "&Lire à voix haute" << QKeySequence(Qt::Key_F5);
    QTest::newRow("quit") << "file"
                          << "&Fichier"
                          << "quit"
                          << "&Quitter" << QKeySequence(Qt::Key_F12);
    QTest::newRow("imprésultats") << "imprimer"
                                  << "&Imprimer"
                                  << "imprésultats"
                                  << "Résultats" << QKeySequence();
    QTest::newRow("Aide") << "help"
                          << "?"
                          << "Aide"
                          << "&Aide" << QKeySequence();
    QTest::newRow("resolution") << "help"
                                << "?"
                                << "resolution"
                                << "&Résolution d'écran" << QKeySequence();
    QTest::newRow("Manuel") << "help"
                            << "?"
                            << "Manuel"
                            << "&Manuel" << QKeySequence();
    QTest::newRow("vers") << "help"
                          << "?"
                          << "vers"
                          << "A &propos de..." << QKeySequence();
}

void Form1Test::menus() {
    QFETCH(QString, menu);
    QFETCH(QString, menuTitle);
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);

    // The menu bar holds the three menus in order.
    QStringList titles;
    // Compared as a whole list, so a menu that is added, lost or moved fails each row of the
    // table.
    for (QAction* action : form().menuBar()->actions()) titles.append(action->text());
    QCOMPARE(titles, (QStringList{"&Fichier", "&Imprimer", "?"}));

    auto* owner = form().menuBar()->findChild<QMenu*>(menu);
    QVERIFY(owner);
    QCOMPARE(owner->title(), menuTitle);
    QAction* action = nullptr;
    // The item is sought among the menu's own actions and not with findChild on the window, which
    // would also accept an item hanging in another menu.
    for (QAction* candidate : owner->actions())
        if (candidate->objectName() == item) action = candidate;
    QVERIFY2(action, qPrintable(item));
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
    QVERIFY(action->isEnabled());
    QVERIFY(action->isVisible());
}

// The program's own start: the bar is filled while the first sign-in box is on the screen, with
// the same menus, the bar's children as with the window.
void Form1Test::menuBarOnceSignInBoxShows() {
    // A second window, built with the bar left for later; the one from init() takes no part.
    // Inside this test the local variable hides the member function form().
    Form1 form(
        source_, clock_, [this] { return printer(); }, nullptr, Form1::MenuBar::OnceSignInBoxShows);
    QVERIFY(form.menuBar()->actions().isEmpty());

    QStringList whileBoxUp;
    // inputBox() below does not return while the box is up, so the look at the menu bar has to
    // come from a timer, which the box's own event loop serves every 10 ms.
    QTimer poll;
    poll.setInterval(10);
    QElapsedTimer waited;
    waited.start();
    connect(&poll, &QTimer::timeout, &form, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        const QList<QAction*> menus = form.menuBar()->actions();
        // The box can be up a moment before the menus are, so an empty bar is polled again. After
        // 5 seconds the callback goes on regardless and closes the box: the test then fails on the
        // comparison and does not hang.
        if (menus.isEmpty() && waited.elapsed() < 5000) return;
        for (QAction* menu : menus) whileBoxUp.append(menu->text());
        poll.stop();
        box->reject();
    });
    poll.start();
    // Returns once the poll rejects the box; whileBoxUp is filled by then.
    form.inputBox(QStringLiteral("Quel est ton nom ?"), QStringLiteral("Olmaro 3.0"), QString());
    QCOMPARE(whileBoxUp, (QStringList{"&Fichier", "&Imprimer", "?"}));

    // Once only: the load event (its sign-in kept from running) leaves the bar as it is.
    form.setRouteHook([](const QString&) { return true; });
    form.load();
    // Filling the bar a second time would show here as six menus.
    QCOMPARE(form.menuBar()->actions().size(), 3);
    auto* file = form.menuBar()->findChild<QMenu*>(QStringLiteral("file"));
    QVERIFY(file);
    QStringList items;
    for (QAction* action : file->actions())
        if (!action->isSeparator()) items.append(action->objectName());
    QVERIFY2(items.contains(QStringLiteral("lire")), qPrintable(items.join(u' ')));
    QVERIFY2(items.contains(QStringLiteral("quit")), qPrintable(items.join(u' ')));
}

void Form1Test::tabOrder() {
    showAndActivate();
    // Drive1 stands at both ends, so the six Tab presses also prove that the order closes into a
    // ring.
    const QStringList order{"Drive1", "Text1", "File1", "Dir1", "fin", "Question", "Drive1"};
    control<QWidget>("Drive1")->setFocus();
    QCOMPARE(QApplication::focusWidget()->objectName(), order.first());
    for (qsizetype i = 1; i < order.size(); ++i) {
        // The key goes to whichever widget has the focus. The step from Text1 to File1 shows that
        // Tab leaves the text box and does not type a tab into it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), order[i]);
    }

    // Hidden controls are skipped.
    form().showControl(Control::Fin, false);
    form().showControl(Control::Dir1, false);
    control<QWidget>("File1")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Tab from File1 passes over Dir1 and fin, both hidden above, and Shift+Tab passes over them
    // on the way back.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Question"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("File1"));
}

// The routing table, row by row: each object, set off the way a user does it, reaches its own
// handler and no other.
void Form1Test::everyEventReachesItsHandler_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<QString>("detail");  // the key, or the signal
    QTest::addColumn<QString>("handler");
    // For menu items the row name is the object name, so a failure names the item at once.
    const auto item = [](const char* name, const char* handler) {
        QTest::newRow(name) << name << Trigger::MenuItem << QString() << handler;
    };
    item("open", "open_Click");
    item("edite", "edite_Click");
    item("save", "save_Click");
    item("nouvelExercice", "nouvelExercice_Click");
    item("questionsTexte", "questionsTexte_Click");
    item("verifier", "verifier_Click");
    item("publier", "publier_Click");
    item("renommer", "renommer_Click");
    item("quit", "quit_Click");
    // The object's name has an accent and the handler's has not. The window's routing must map one
    // to the other, as the name cannot simply be put before "_Click".
    item("imprésultats", "impresultats_Click");
    item("Aide", "Aide_Click");
    item("resolution", "resolution_Click");
    item("Manuel", "Manuel_Click");
    item("vers", "vers_Click");
    item("lire", "lire_Click");
    QTest::newRow("F5") << "Text1" << Trigger::Key << "F5"
                        << "lire_Click";
    QTest::newRow("F1") << "Text1" << Trigger::Key << "F1"
                        << "open_Click";
    QTest::newRow("F12") << "Text1" << Trigger::Key << "F12"
                         << "quit_Click";
    QTest::newRow("Question") << "Question" << Trigger::Click << QString() << "Question_Click";
    QTest::newRow("fin") << "fin" << Trigger::Click << QString() << "fin_Click";
    // In the Signal rows the control's own signal is emitted by name, which tests the routing
    // apart from the mouse. That a real click raises these signals is checked in
    // file1ClickThenDoubleClick and the Dir1 and Drive1 tests.
    QTest::newRow("File1 click") << "File1" << Trigger::Signal << "clickedByUser"
                                 << "File1_Click";
    QTest::newRow("File1 double click") << "File1" << Trigger::Signal << "doubleClickedByUser"
                                        << "File1_DblClick";
    QTest::newRow("Dir1") << "Dir1" << Trigger::Signal << "folderChosen"
                          << "Dir1_Change";
    QTest::newRow("Drive1") << "Drive1" << Trigger::Signal << "placeChosen"
                            << "Drive1_Change";
    QTest::newRow("Timer1") << "Timer1" << Trigger::Tick << QString() << "Timer1_Timer";
}

void Form1Test::everyEventReachesItsHandler() {
    QFETCH(QString, object);
    QFETCH(Trigger, trigger);
    QFETCH(QString, detail);
    QFETCH(QString, handler);
    QStringList reached;
    form().setRouteHook([&](const QString& name) {
        // Ticks are kept in the Timer1 row alone; in the others they would add names to a list
        // that must hold exactly one.
        if (trigger == Trigger::Tick || name != QLatin1String("Timer1_Timer")) reached.append(name);
        return true;
    });
    showAndActivate();
    QObject* target = form().findChild<QObject*>(object);
    QVERIFY2(target, qPrintable(object));
    switch (trigger) {
        case Trigger::MenuItem:
            qobject_cast<QAction*>(target)->trigger();
            break;
        case Trigger::Key:
            qobject_cast<QWidget*>(target)->setFocus();
            // The text is turned into a key code, "F5" into Qt::Key_F5, and sent to the focused
            // text box: the shortcut has to work even while the caret is in the text.
            QTest::keyClick(qobject_cast<QWidget*>(target), QKeySequence(detail)[0].key());
            break;
        case Trigger::Click:
            QTest::mouseClick(qobject_cast<QWidget*>(target), Qt::LeftButton);
            break;
        case Trigger::Signal:
            // Emits the signal through the meta-object, with no arguments. invokeMethod returns
            // false when the target has no such signal, so a renamed signal fails here.
            QVERIFY(QMetaObject::invokeMethod(target, qPrintable(detail)));
            break;
        case Trigger::Tick:
            // Nothing sets the timer off by hand: the test waits for a real tick. Several may have
            // come before the wait ends, hence the cut to the first name.
            QTRY_VERIFY(!reached.isEmpty());
            reached = reached.mid(0, 1);
            break;
    }
    // The whole list is compared, so an event that reaches its handler twice, or a second handler
    // as well, fails too.
    QCOMPARE(reached, QStringList{handler});
}

// Every item of every menu reaches one handler, and has its row above: a new item is routed and
// tested.
void Form1Test::everyMenuItemIsRouted() {
    QStringList reached;
    form().setRouteHook([&](const QString& name) {
        if (name != QLatin1String("Timer1_Timer")) reached.append(name);
        return true;
    });
    QStringList items;
    for (QAction* menu : form().menuBar()->actions())
        for (QAction* item : menu->menu()->actions()) {
            // Separators are actions as well, but they have no handler.
            if (item->isSeparator()) continue;
            items.append(item->objectName());
            item->trigger();
            // Compared after every trigger, so the loop stops at the very item that reached no
            // handler or more than one.
            QCOMPARE(reached.size(), items.size());
        }
    // The items in menu order, taken from the window itself. An item added to a menu fails here
    // until it is put into this list.
    QCOMPARE(items,
             (QStringList{"open", "edite", "save", "nouvelExercice", "questionsTexte", "verifier",
                          "publier", "renommer", "lire", "contraste", "agrandir", "reduire", "quit",
                          "imprésultats", "Aide", "resolution", "Manuel", "vers"}));
}

// While a handler waits on a file, its event loop running underneath, an event that comes then (a
// timer's, a screen reader's press of a menu item) starts no other handler: it is taken once the
// handler ended, in the order they came, once however often it came, and the event of the handler
// that waits is not taken again. The clock goes on meanwhile.
void Form1Test::eventsWaitWhileAHandlerWaitsOnAFile_data() {
    QTest::addColumn<QString>("waiting");       // the menu item whose handler waits
    QTest::addColumn<QStringList>("during");    // the menu items pressed meanwhile
    QTest::addColumn<QStringList>("expected");  // the handlers reached; "/": the wait ended
    QTest::newRow("another item waits its turn")
        << "Aide" << QStringList{"save"} << QStringList{"Aide_Click", "/", "save_Click"};
    QTest::newRow("in the order they came")
        << "Aide" << QStringList{"vers", "save"}
        << QStringList{"Aide_Click", "/", "vers_Click", "save_Click"};
    QTest::newRow("twice is taken once")
        << "Aide" << QStringList{"save", "save"} << QStringList{"Aide_Click", "/", "save_Click"};
    QTest::newRow("a second save is not started")
        << "save" << QStringList{"save"} << QStringList{"save_Click", "/"};
}

void Form1Test::eventsWaitWhileAHandlerWaitsOnAFile() {
    QFETCH(QString, waiting);
    QFETCH(QStringList, during);
    QFETCH(QStringList, expected);
    FileWorker files;
    QStringList seen;
    bool inWait = false;
    bool clockWentOn = false;
    // The hook stands in for the handlers. The awaited one runs a real wait on a file job, the
    // others just leave their names in seen, and ticks show whether the clock went on in the
    // meantime.
    form().setRouteHook([&](const QString& handler) {
        if (handler == QLatin1String("Timer1_Timer")) {
            clockWentOn |= inWait;
            return true;
        }
        seen.append(handler);
        // If the event of the waiting handler were taken a second time, it would go through the
        // wait again and add another name and another "/", which the "second save" row would
        // catch.
        if (handler != waiting + QStringLiteral("_Click")) return true;
        // The presses come 20 and 40 ms after the wait begins, well inside the 400 ms the job
        // sleeps. They need this time difference for their order to be certain.
        int delay = 20;
        for (const QString& item : during) {
            QTimer::singleShot(delay, &form(),
                               [this, item] { control<QAction>(qPrintable(item))->trigger(); });
            delay += 20;
        }
        inWait = true;
        // The limit of 5000 ms is far above the job's 400 ms, so the wait ends because the job is
        // done and not because time ran out.
        runWithin(std::chrono::milliseconds(5000), [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            return true;
        });
        inWait = false;
        // Marks the end of the wait in the same list as the handler names. A handler started too
        // early would stand before the "/", where the comparison sees it.
        seen.append(QStringLiteral("/"));
        return true;
    });
    control<QAction>(qPrintable(waiting))->trigger();
    // The events held back are taken after the trigger returned, so the list is awaited here and
    // not compared at once.
    QTRY_COMPARE(seen, expected);
    QTest::qWait(200);  // nothing more comes
    QCOMPARE(seen, expected);
    // Proves that the event loop really ran during the job. Without this, a handler that simply
    // blocked could pass as well, the presses coming after it.
    QVERIFY(clockWentOn);
}

// No hook is set, so the real handler runs. Two prints a minute apart on the test's clock show
// that each report takes the time at which it was asked for, and that one menu choice prints one
// report.
void Form1Test::resultsGoToTheGivenPrinter() {
    form().state().userName = QStringLiteral("Léa");
    form().state().textFileName = QStringLiteral("conte.txt");
    clock_.set(QDateTime(QDate(2026, 3, 2), QTime(10, 30, 0)));
    QAction* results = form().findChild<QAction*>(QStringLiteral("imprésultats"));
    results->trigger();
    clock_.setTime(10, 31, 0);
    results->trigger();
    QCOMPARE(printed_.size(), 2);
    QCOMPARE(printed_[0].userName, QStringLiteral("Léa"));
    QCOMPARE(printed_[0].moment, QDateTime(QDate(2026, 3, 2), QTime(10, 30, 0)));
    QCOMPARE(printed_[1].moment, QDateTime(QDate(2026, 3, 2), QTime(10, 31, 0)));
    QCOMPARE(printed_[0].lines.size(), 19);
}

void Form1Test::shortcutsReachTheirHandlers_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("handler");
    // Five places for the focus times six keys give thirty rows. A list, the drive box or the text
    // could use a key up itself, which is why each key is tried from all of them.
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    for (const char* focus : {"Text1", "File1", "Dir1", "Drive1", "Question"}) {
        QTest::addRow("F1 from %s", focus)
            << focus << Qt::Key_F1 << none << QStringLiteral("open_Click");
        QTest::addRow("F12 from %s", focus)
            << focus << Qt::Key_F12 << none << QStringLiteral("quit_Click");
        QTest::addRow("F7 from %s", focus)
            << focus << Qt::Key_F7 << none << QStringLiteral("contraste_Click");
        QTest::addRow("Ctrl + from %s", focus)
            << focus << Qt::Key_Plus << ctrl << QStringLiteral("agrandir_Click");
        // Many keyboards have + as the shifted =, so Ctrl with the unshifted key must enlarge too.
        QTest::addRow("Ctrl = from %s", focus)
            << focus << Qt::Key_Equal << ctrl << QStringLiteral("agrandir_Click");
        QTest::addRow("Ctrl - from %s", focus)
            << focus << Qt::Key_Minus << ctrl << QStringLiteral("reduire_Click");
    }
}

void Form1Test::shortcutsReachTheirHandlers() {
    QFETCH(QString, focus);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, handler);
    recordEventsOnly();
    showAndActivate();
    auto* widget = form().findChild<QWidget*>(focus);
    widget->setFocus();
    QCOMPARE(QApplication::focusWidget(), widget);
    QTest::keyClick(widget, key, modifiers);
    // One name and no more: the widget with the focus must not turn the key into an event of its
    // own as well.
    QCOMPARE(routed(), QStringList{handler});

    // After the teacher's rights were taken away, the keys still work.
    form().setMenuEnabled(MenuItem::Save, false);
    // Qt ignores the shortcut of a disabled action. None of the three items switched off here owns
    // a key in the table, so the same press must still arrive.
    form().setMenuEnabled(MenuItem::Edite, false);
    form().setMenuEnabled(MenuItem::ImprResultats, false);
    QTest::keyClick(widget, key, modifiers);
    QCOMPARE(routed(), QStringList{handler});
}

void Form1Test::f1SignsInThroughTheRealDialogs() {
    showAndActivate();
    SeenDialog seen;
    // Prepared ahead of the key press, because F1 opens the modal box and keyClick does not return
    // until it has been answered.
    answerWith(QStringLiteral("Léa"), &seen);
    QTest::keyClick(control<QWidget>("Text1"), Qt::Key_F1);

    // The program writes its prompts with carriage returns; the box has to turn them into line
    // feeds before they are shown.
    QVERIFY(seen.prompt.contains(QLatin1Char('\n')));
    QVERIFY(!seen.prompt.contains(QLatin1Char('\r')));
    QCOMPARE(form().state().userName, QStringLiteral("Léa"));
    QVERIFY(!form().state().teacherSignedIn);
    QCOMPARE(form().fileFolder(), QDir::cleanPath(library_ + QStringLiteral("/textes")));
    // One entry: conte.txt. The qcm folder beside it is not a file and so is not listed.
    QCOMPARE(control<QListWidget>("File1")->count(), 1);
    QCOMPARE(control<QListWidget>("File1")->item(0)->text(), QStringLiteral("conte.txt"));
    QVERIFY(!form().quitRequested());
}

void Form1Test::f12AndTheTitleBarButtonEndTheProgram() {
    // Inside the program's own event loop: it must end, with status 0. A stuck loop ends with 1.
    const auto endsTheLoop = [](const std::function<void()>& action) {
        QTimer stuck;
        stuck.setSingleShot(true);
        // A status of its own for the failure: a loop that has to be broken off after 10 seconds
        // gives 1, while an ordinary quit gives 0.
        QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stuck.start(10000);
        // The action is put off until the loop runs, since a quit asked for before exec() would
        // have no effect on it.
        QTimer::singleShot(0, action);
        // initTestCase switched off Qt's quit on the last window closed, so a return of 0 means
        // the program asked to end by itself. The timer named stuck dies with this function and
        // cannot end a later loop.
        return QCoreApplication::exec();
    };

    showAndActivate();
    QCOMPARE(endsTheLoop([this] { QTest::keyClick(control<QWidget>("File1"), Qt::Key_F12); }), 0);
    QVERIFY(form().quitRequested());
    QVERIFY(!form().isVisible());

    // quitRequested() stays true on the first window, so the second way of ending needs a new one.
    form_ = std::make_unique<Form1>(source_, clock_, [this] { return printer(); });
    showAndActivate();
    QVERIFY(!form().quitRequested());
    // close() goes through the window's close event, as the title bar's button does.
    QCOMPARE(endsTheLoop([this] { form().close(); }), 0);
    QVERIFY(form().quitRequested());
}

// For a pupil the text is only read: Enter, Space and letters pressed « to go on » leave it as it
// was, while the keys still move through it and select.
void Form1Test::pupilTypingLeavesTheText() {
    showAndActivate();
    // The sign-in goes through the real box, so that the program itself, and not the test, decides
    // what a pupil may do with the text.
    answerWith(QStringLiteral("Léa"));
    QTest::keyClick(control<QWidget>("Text1"), Qt::Key_F1);
    QVERIFY(!form().state().teacherSignedIn);
    form().setText(QStringLiteral("Le castor construit un barrage.\r\nIl ronge le bois."));
    auto* text1 = control<QPlainTextEdit>("Text1");
    text1->setFocus();
    QTest::keyClicks(text1, QStringLiteral("zz"));
    QTest::keyClick(text1, Qt::Key_Return);
    QTest::keyClick(text1, Qt::Key_Space);
    QTest::keyClick(text1, Qt::Key_Backspace);
    // Nothing typed went in and Backspace took nothing out. The one change is the line end, which
    // text() gives as a line feed.
    QCOMPARE(form().text(), QStringLiteral("Le castor construit un barrage.\nIl ronge le bois."));
    QTest::keyClick(text1, Qt::Key_Home);
    QTest::keyClick(text1, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(text1, Qt::Key_Right, Qt::ShiftModifier);
    // Two steps with Shift from the start of the line select "Le": moving and selecting still work
    // although typing does not.
    QCOMPARE(text1->textCursor().selectedText(), QStringLiteral("Le"));
}

// Once a pupil's run reached its end screen, « Laisse ta place » and a large « Élève suivant »
// show in the column left of the text, below the results; the button does what F1 does.
void Form1Test::endScreenHandsOver() {
    showAndActivate();
    answerWith(QStringLiteral("Léa"));
    QTest::keyClick(control<QWidget>("Text1"), Qt::Key_F1);
    auto* next = control<QPushButton>("eleveSuivant");
    auto* words = control<QLabel>("laisseTaPlace");
    // At 100 ms a tick, this leaves room for at least one. Before the first tick the two widgets
    // would be hidden whatever the state was, and the check would prove nothing.
    QTest::qWait(250);  // a tick of the clock
    QVERIFY(next->isHidden() && words->isHidden());
    // The test sets the flag alone; the widgets follow when a tick finds it, hence the wait on the
    // next line.
    form().state().finished = true;
    QTRY_VERIFY(next->isVisible());
    QVERIFY(words->isVisible());
    QCOMPARE(next->text(), QStringLiteral("Élève suivant"));
    QCOMPARE(words->text(), QStringLiteral("Laisse ta place"));
    const QRect text1 = control<QWidget>("Text1")->geometry();
    QVERIFY(!next->geometry().intersects(text1) && !words->geometry().intersects(text1));
    QVERIFY(next->height() >= 60 && next->width() >= 250);
    QVERIFY(!next->hasFocus());  // Enter pressed to go on does not hand over
    // Set just before the click, so that the button's event is recorded and does not open the
    // sign-in box.
    recordEventsOnly();
    next->click();
    QCOMPARE(routed(), QStringList{QStringLiteral("open_Click")});
}

void Form1Test::timerTicksReachTheClock() {
    form().state().userName = QStringLiteral("Léa");
    form().state().textFileName = QStringLiteral("conte.txt");
    // startTime counts seconds since midnight: 9 * 3600 = 32400. At 09:01:15 the clock stands at
    // 32475, which makes 75 seconds, shown as 01:15.
    form().state().startTime = 9 * 3600;
    clock_.setTime(9, 1, 15);
    // The window was never shown in this test; the timer runs all the same.
    QTRY_COMPARE(form().windowTitle(),
                 QStringLiteral("Olmaro: conte.txt       01:15 s          Utilisateur: Léa"));
    QCOMPARE(form().windowCaption(), form().windowTitle());
}

void Form1Test::showHideAndCaptions() {
    // Before the window is first shown, as during the sign-in: the controls' own flags count.
    const QList<std::pair<Control, const char*>> controls = {
        {Control::Question, "Question"}, {Control::Fin, "fin"},
        {Control::File1, "File1"},       {Control::Dir1, "Dir1"},
        {Control::Drive1, "Drive1"},     {Control::Picture1, "Picture1"},
        {Control::Picture2, "Picture2"},
    };
    // Hidden first and shown after, so both changes are seen whatever state the control started
    // in.
    for (const auto& [which, name] : controls) {
        form().showControl(which, false);
        QVERIFY(!form().isControlShown(which));
        QVERIFY(control<QWidget>(name)->isHidden());
        form().showControl(which, true);
        QVERIFY2(form().isControlShown(which), name);
        QVERIFY(!control<QWidget>(name)->isHidden());
    }
    // Once the window is on the screen, isVisible() tells what the user really sees; before that
    // it is false for every control.
    showAndActivate();
    form().showControl(Control::Picture1, false);
    QVERIFY(!control<QWidget>("Picture1")->isVisible());
    QVERIFY(control<QWidget>("Question")->isVisible());

    form().setQuestionCaption(QStringLiteral("Question suivante"));
    QCOMPARE(control<QPushButton>("Question")->text(), QStringLiteral("Question suivante"));
    form().setWindowCaption(QStringLiteral("Olmaro: conte.txt"));
    QCOMPARE(form().windowTitle(), QStringLiteral("Olmaro: conte.txt"));

    const QList<std::pair<MenuItem, const char*>> items = {
        {MenuItem::Save, "save"},
        {MenuItem::Edite, "edite"},
        {MenuItem::ImprResultats, "imprésultats"},
        {MenuItem::NouvelExercice, "nouvelExercice"},
        {MenuItem::QuestionsTexte, "questionsTexte"},
        {MenuItem::Verifier, "verifier"},
        {MenuItem::Publier, "publier"},
        {MenuItem::Renommer, "renommer"}};
    // Both directions are tried, and at the end of each pass the item is enabled again.
    for (const auto& [item, name] : items) {
        form().setMenuEnabled(item, false);
        QVERIFY(!form().isMenuEnabled(item));
        QVERIFY(!control<QAction>(name)->isEnabled());
        form().setMenuEnabled(item, true);
        QVERIFY(control<QAction>(name)->isEnabled());
    }
}

void Form1Test::text1GivesBackWhatItHolds_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("back");
    QTest::newRow("lines") << "Il était une fois\r\nun renard.\r\n"
                           << "Il était une fois\nun renard.\n";
    // A carriage return with no line feed is a line end as well, and the empty line between "a"
    // and "b" must survive.
    QTest::newRow("blank lines and a lone carriage return") << "a\r\n\r\nb\rc"
                                                            << "a\n\nb\nc";
    // Qt's toPlainText() turns no-break spaces into ordinary ones, and a saved story would lose
    // its French spacing. text() must therefore read the document another way.
    QTest::newRow("no-break spaces before French punctuation")
        << "«\u00A0Bonjour\u00A0!\u00A0» : oui\u00A0?"
        << "«\u00A0Bonjour\u00A0!\u00A0» : oui\u00A0?";
    // U+2028 in a given text comes back as it was, while toPlainText() would make it a line feed.
    // Blanks at the end of a line must not be trimmed.
    QTest::newRow("tabs, trailing blanks, a soft line break") << "\tun  \u2028deux\t"
                                                              << "\tun  \u2028deux\t";
    QTest::newRow("empty") << ""
                           << "";
}

void Form1Test::text1GivesBackWhatItHolds() {
    QFETCH(QString, given);
    QFETCH(QString, back);
    form().setText(given);
    QCOMPARE(form().text(), back);
}

void Form1Test::text1TypingGivesPlainLineEnds() {
    showAndActivate();
    form().setText(QStringLiteral("un"));
    auto* text1 = control<QPlainTextEdit>("Text1");
    text1->setFocus();
    text1->moveCursor(QTextCursor::End);
    // In a Qt text box Shift+Enter puts in a line separator, U+2028, where Enter starts a new
    // paragraph. A user sees no difference, so what is typed either way has to come back as a
    // plain line feed.
    QTest::keyClick(text1, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(text1, QStringLiteral("deux"));
    QTest::keyClick(text1, Qt::Key_Return);
    QTest::keyClicks(text1, QStringLiteral("trois"));
    QCOMPARE(form().text(), QStringLiteral("un\ndeux\ntrois"));
}

void Form1Test::questionKeepsTheTextWhereItWasScrolled() {
    showAndActivate();
    QString story;
    // Far more lines than the 497 pixels of Text1 can hold, so that there is something to scroll.
    for (int i = 1; i <= 200; ++i) story += QStringLiteral("Ligne %1 du conte.\r\n").arg(i);
    QuizState& state = form().state();
    state.userName = QStringLiteral("Léa");
    state.textContent = story;
    state.questionNo = 1;
    state.questionnaire.questionCount = 2;
    // Entries and choices are numbered from 1, and the two questions allow Question to be chosen
    // twice in this test.
    for (int q = 1; q <= 2; ++q) {
        QuestionEntry& entry = state.questionnaire.entries[q];
        entry.questionText = QStringLiteral("Qui parle ?");
        entry.choiceCount = 2;
        entry.choiceText[1] = QStringLiteral("Le renard");
        entry.choiceText[2] = QStringLiteral("Le corbeau");
        entry.correctChoice = 2;
    }
    form().setText(story);
    auto* text1 = control<QPlainTextEdit>("Text1");
    QScrollBar* bar = text1->verticalScrollBar();
    // Lets the layout settle first: the scroll bar's range has to cover the new text, or
    // setValue(120) would be cut down to the old maximum.
    QApplication::processEvents();
    bar->setValue(120);
    // A plain text box scrolls by lines, so 120 is a line number. The check proves that the value
    // was within the range and not cut, without which the comparison after the question would mean
    // little.
    QCOMPARE(bar->value(), 120);

    // The pupil only scrolled: the text stays where it is.
    answerWith(QStringLiteral("2"));
    Question_Click(form().context());
    QApplication::processEvents();
    QCOMPARE(bar->value(), 120);
    // The first 20 characters are the 17 of "Ligne 1 du conte.", the line feed and "Li": the
    // content is unchanged, not just the scroll position.
    QCOMPARE(form().text().left(20), QStringLiteral("Ligne 1 du conte.\nLi"));

    // The pupil typed into it: the text is given again, from its top.
    text1->setFocus();
    QTest::keyClicks(text1, QStringLiteral("zut"));
    answerWith(QStringLiteral("2"));
    Question_Click(form().context());
    QApplication::processEvents();
    QVERIFY(!form().text().contains(QStringLiteral("zut")));
    QCOMPARE(bar->value(), 0);
}

void Form1Test::settersRaiseNoEvents() {
    // Recording starts before the window is shown, so events raised by showing it count as well.
    recordEventsOnly();
    showAndActivate();
    // A setter that raised the control's change event would start its handler, and the handlers
    // call setters themselves: Drive1's sets Dir1, and Dir1's sets File1.
    form().setDrive(library_);
    form().setDirFolder(library_ + QStringLiteral("/textes"));
    form().setFileFolder(library_ + QStringLiteral("/textes"));
    form().setText(QStringLiteral("autre"));
    form().setQuestionCaption(QStringLiteral("Questions"));
    form().showControl(Control::Fin, false);
    form().setMenuEnabled(MenuItem::Save, false);
    // Delivers signals that were queued and not emitted directly, so a late event cannot slip past
    // the check.
    QCoreApplication::processEvents();
    QCOMPARE(routed(), QStringList{});
}

void Form1Test::file1ListsEveryFileOfItsFolder() {
    QTemporaryDir folder;
    for (const char* name : {"b.txt", "A.QST", "c", "été.txt", "Zèbre.doc"})
        touch(folder.filePath(QString::fromUtf8(name)));
    // A folder among the files, to show that it is left out of the list.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sous-dossier")));

    form().setFileFolder(folder.path());
    QCOMPARE(form().fileFolder(), QDir::cleanPath(folder.path()));
    QStringList names;
    auto* list = control<QListWidget>("File1");
    for (int i = 0; i < list->count(); ++i) names.append(list->item(i)->text());
    // Every file whatever its extension, no folder, sorted regardless of case and accents.
    QCOMPARE(names, (QStringList{"A.QST", "b.txt", "c", "été.txt", "Zèbre.doc"}));
    // Filling the list selects nothing, so no handler can take the first file for one the user
    // chose.
    QCOMPARE(form().selectedFileName(), QString());

    // Refilled, not added to; a folder that cannot be read shows an empty list.
    form().setFileFolder(library_ + QStringLiteral("/textes"));
    // One entry and not six: the five names of the other folder are gone.
    QCOMPARE(list->count(), 1);
    form().setFileFolder(folder.filePath(QStringLiteral("absent")));
    QCOMPARE(list->count(), 0);
    QCOMPARE(form().selectedFileName(), QString());
}

void Form1Test::file1ClickThenDoubleClick() {
    QTemporaryDir folder;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        touch(folder.filePath(QString::fromUtf8(name)));
    recordEventsOnly();
    showAndActivate();
    form().setFileFolder(folder.path());
    auto* list = control<QListWidget>("File1");
    // The mouse events of an item view belong to its viewport, and visualItemRect() gives places
    // in the viewport's coordinates.
    QWidget* viewport = list->viewport();
    const QPoint second = list->visualItemRect(list->item(1)).center();

    QTest::mouseClick(viewport, Qt::LeftButton, {}, second);
    QCOMPARE(routed(), QStringList{QStringLiteral("File1_Click")});
    QCOMPARE(form().selectedFileName(), QStringLiteral("b.txt"));

    // A double click comes after the click on the same item.
    const QPoint third = list->visualItemRect(list->item(2)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, third);
    // Qt Test's double click sends presses of its own, so the number of clicks is left open. What
    // is fixed is that a click comes first, that the double click comes last, and that there is
    // just one.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, third);
    const QStringList events = routed();
    QVERIFY(!events.isEmpty());
    QCOMPARE(events.first(), QStringLiteral("File1_Click"));
    QCOMPARE(events.last(), QStringLiteral("File1_DblClick"));
    QCOMPARE(events.count(QStringLiteral("File1_DblClick")), 1);
    QCOMPARE(form().selectedFileName(), QStringLiteral("c.txt"));

    // From the keyboard: an arrow key is a click, Enter opens.
    list->setFocus();
    // From c.txt, chosen by the double click, one step up is b.txt.
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(routed(), QStringList{QStringLiteral("File1_Click")});
    QCOMPARE(form().selectedFileName(), QStringLiteral("b.txt"));
    QTest::keyClick(list, Qt::Key_Return);
    // Enter raises the click before the double click, as the mouse does, so File1_DblClick may
    // count on File1_Click having been handled first.
    QCOMPARE(routed(),
             (QStringList{QStringLiteral("File1_Click"), QStringLiteral("File1_DblClick")}));
    QCOMPARE(form().selectedFileName(), QStringLiteral("b.txt"));
}

void Form1Test::dir1ShowsPathThenSubfolders() {
    const QString place = dir_.filePath(QStringLiteral("lieu"));
    QVERIFY(QDir().mkpath(place + QStringLiteral("/Zoo/profond")));
    QVERIFY(QDir().mkpath(place + QStringLiteral("/animaux")));
    QVERIFY(QDir().mkpath(place + QStringLiteral("/Zoo/bêtes")));
    touch(place + QStringLiteral("/Zoo/un fichier.txt"));

    form().setDrive(place);
    QCOMPARE(form().drive(), QDir::cleanPath(place));
    // The slash at the end is on purpose: dirFolder() must give the path in its clean form,
    // without it.
    form().setDirFolder(place + QStringLiteral("/Zoo/"));
    QCOMPARE(form().dirFolder(), QDir::cleanPath(place + QStringLiteral("/Zoo")));

    auto* list = control<QListWidget>("Dir1");
    QStringList texts, paths;
    for (int i = 0; i < list->count(); ++i) {
        texts.append(list->item(i)->text());
        paths.append(DirList::entryPath(list->item(i)));
    }
    // The path from the place down to the current folder, then its subfolders; no files.
    QCOMPARE(texts, (QStringList{"lieu", "Zoo", "bêtes", "profond"}));
    QCOMPARE(paths.first(), QDir::cleanPath(place));
    QCOMPARE(paths.last(), QDir::cleanPath(place + QStringLiteral("/Zoo/profond")));
    // The current folder is the highlighted row: "lieu" is row 0 and "Zoo" row 1.
    QCOMPARE(list->currentRow(), 1);

    // A folder outside the place is shown from the root of the tree.
    form().setDirFolder(library_ + QStringLiteral("/textes"));
    QCOMPARE(DirList::entryPath(list->item(0)), QDir::rootPath());
    QCOMPARE(DirList::entryPath(list->item(list->count() - 1)),
             QDir::cleanPath(library_ + QStringLiteral("/textes/qcm")));
}

void Form1Test::dir1UserChoiceIsRouted() {
    const QString place = dir_.filePath(QStringLiteral("choix"));
    QVERIFY(QDir().mkpath(place + QStringLiteral("/a/b")));
    recordEventsOnly();
    showAndActivate();
    form().setDrive(place);
    form().setDirFolder(place);
    auto* list = control<QListWidget>("Dir1");
    // The place itself and its one subfolder, "a"; "b" lies one level too deep to be listed.
    QCOMPARE(list->count(), 2);

    // A single click only highlights.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QCOMPARE(routed(), QStringList{});
    QCOMPARE(form().dirFolder(), QDir::cleanPath(place));

    // A double click chooses the folder before its change event.
    QString folderSeen;
    // The hook reads the folder at the moment the event arrives. Reading it after the double click
    // would not show whether the list had changed before or after raising the event.
    form().setRouteHook([&](const QString& handler) {
        if (handler == QLatin1String("Dir1_Change")) folderSeen = form().dirFolder();
        if (handler != QLatin1String("Timer1_Timer")) events_.append(handler);
        return true;
    });
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualItemRect(list->item(1)).center());
    QCOMPARE(routed(), QStringList{QStringLiteral("Dir1_Change")});
    QCOMPARE(folderSeen, QDir::cleanPath(place + QStringLiteral("/a")));
    // "choix", "a" and now "b": the list was filled again for the new folder.
    QCOMPARE(list->count(), 3);

    // Enter on the top entry goes back up; Enter on the current folder reads it again (a file
    // may have been added to it).
    list->setFocus();
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(routed(), QStringList{QStringLiteral("Dir1_Change")});
    QCOMPARE(form().dirFolder(), QDir::cleanPath(place));
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    // The folder is the one already shown, and the event still comes, unlike in Drive1, where
    // choosing the same place raises nothing.
    QCOMPARE(routed(), QStringList{QStringLiteral("Dir1_Change")});
    QCOMPARE(form().dirFolder(), QDir::cleanPath(place));
}

void Form1Test::drive1UserChoiceChainsToDir1AndFile1() {
    // The real handlers: choosing the library place points Dir1 at it and File1 at Dir1.
    const QString other = dir_.filePath(QStringLiteral("ailleurs"));
    QVERIFY(QDir().mkpath(other));
    touch(library_ + QStringLiteral("/manuel.txt"));
    showAndActivate();
    // All three controls are moved away first, so that the library is a real change and what they
    // show afterwards can only come from the chain of handlers.
    form().setDrive(other);
    form().setDirFolder(other);
    form().setFileFolder(other);
    auto* drive1 = control<QComboBox>("Drive1");
    QVERIFY(drive1->count() >= 2);
    // The library is the first entry, which is why the Home key chooses it below.
    QCOMPARE(drive1->itemData(0).toString(), QDir::cleanPath(library_));

    drive1->setFocus();
    QTest::keyClick(drive1, Qt::Key_Home);
    QCOMPARE(form().drive(), QDir::cleanPath(library_));
    QCOMPARE(form().dirFolder(), QDir::cleanPath(library_));
    QCOMPARE(form().fileFolder(), QDir::cleanPath(library_));
    auto* file1 = control<QListWidget>("File1");
    // Only manuel.txt, the file made above, lies directly in the library; conte.txt is one folder
    // further down.
    QCOMPARE(file1->count(), 1);
    QCOMPARE(file1->item(0)->text(), QStringLiteral("manuel.txt"));

    // Choosing the place already shown raises nothing.
    recordEventsOnly();
    QTest::keyClick(drive1, Qt::Key_Home);
    QCOMPARE(routed(), QStringList{});
}

void Form1Test::inputBoxShowsPromptLines_data() {
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");

    QTest::newRow("lines, OK") << "Question 1\r1: oui\r2: non"
                               << "Question 1\n1: oui\n2: non"
                               << "Olmaro"
                               << "Olmaro" << false << "2"
                               << "2";
    // A name is typed and then cancelled: the result must be empty, neither the typed text nor the
    // default that was offered.
    QTest::newRow("Cancel gives an empty text") << "Tapez votre nom:"
                                                << "Tapez votre nom:"
                                                << "Bienvenue"
                                                << "Bienvenue" << true << "Léa"
                                                << "";
    // Two carriage returns in a row give an empty line, which must not be swallowed. The missing
    // title is replaced by the application's name.
    QTest::newRow("no title gives the application's") << "a\r\rb"
                                                      << "a\n\nb"
                                                      << ""
                                                      << "Olmaro 3" << false << "x"
                                                      << "x";
    QTest::newRow("markup is shown as typed") << "<b>gras</b> & co"
                                              << "<b>gras</b> & co"
                                              << "t"
                                              << "t" << false << ""
                                              << "";
}

void Form1Test::inputBoxShowsPromptLines() {
    QFETCH(QString, prompt);
    QFETCH(QString, shown);
    QFETCH(QString, title);
    QFETCH(QString, shownTitle);
    QFETCH(bool, cancel);
    QFETCH(QString, typed);
    QFETCH(QString, result);

    SeenDialog seen;
    // Capturing by reference holds here because inputBox() returns only after the callback has
    // answered the box, while the locals are still in place.
    onNextDialog([&](QWidget* dialog) {
        seen = look(dialog);
        dialog->findChild<QLineEdit*>(QStringLiteral("answer"))->setText(typed);
        press(dialog, cancel ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok);
    });
    QCOMPARE(form().inputBox(prompt, title, QStringLiteral("défaut")), result);
    QCOMPARE(seen.prompt, shown);
    QCOMPARE(seen.title, shownTitle);
    QCOMPARE(seen.field, QStringLiteral("défaut"));
    QCOMPARE(seen.echo, QLineEdit::Normal);
    // "Annuler" comes from the Qt translation installed in initTestCase.
    QCOMPARE(seen.buttons, (QStringList{"OK", "Annuler"}));
    // The box and its label would be found here as descendants of the window if the box were
    // merely hidden after the answer.
    auto* label = form().findChild<QLabel*>(QStringLiteral("prompt"));
    QVERIFY(!label);  // the box is gone once answered
}

void Form1Test::passwordBoxIsMasked() {
    SeenDialog seen;
    answerWith(QStringLiteral("secret"), &seen);
    QCOMPARE(form().passwordBox(QStringLiteral("Mot de passe :"), QStringLiteral("Enseignant")),
             QStringLiteral("secret"));
    QCOMPARE(seen.echo, QLineEdit::Password);
    // No text is offered in a password box: the field starts empty.
    QCOMPARE(seen.field, QString());
    QCOMPARE(seen.title, QStringLiteral("Enseignant"));

    // Escape is Cancel.
    onNextDialog([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("answer"))->setText(QStringLiteral("x"));
        // Sent to the dialog itself. The "x" typed just before must be dropped, as with the
        // Annuler button.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QCOMPARE(form().passwordBox(QStringLiteral("Mot de passe :"), QString()), QString());
}

void Form1Test::messageBoxHasOkOnly() {
    SeenDialog seen;
    onNextDialog([&](QWidget* dialog) {
        seen = look(dialog);
        auto* prompt = dialog->findChild<QLabel*>(QStringLiteral("prompt"));
        QVERIFY(prompt);
        // With the format left to Qt's guess, a text holding <Léa> could be taken for markup and
        // the name would vanish from the screen.
        QCOMPARE(prompt->textFormat(), Qt::PlainText);
        press(dialog, QDialogButtonBox::Ok);
    });
    form().messageBox(QStringLiteral("Travail terminé.\rBravo <Léa>"));
    QCOMPARE(seen.title, QStringLiteral("Olmaro 3"));
    QCOMPARE(seen.prompt, QStringLiteral("Travail terminé.\nBravo <Léa>"));
    QCOMPARE(seen.buttons, QStringList{"OK"});

    // The same box with a title given, which takes the place of the default "Olmaro 3".
    onNextDialog([&](QWidget* dialog) {
        seen = look(dialog);
        press(dialog, QDialogButtonBox::Ok);
    });
    form().messageBox(QStringLiteral("Ce programme affiche un texte."),
                      QStringLiteral("Olmaro: instructions"));
    QCOMPARE(seen.title, QStringLiteral("Olmaro: instructions"));
}

void Form1Test::boxesFitTheScreen_data() {
    QTest::addColumn<QString>("kind");  // input, message or question
    QTest::addColumn<QString>("text");

    const QString question = QStringLiteral(
        "Dans l'histoire, pourquoi le petit castor décide-t-il de quitter la hutte familiale "
        "avant l'hiver, alors que ses parents lui avaient demandé de rester près d'eux, au chaud "
        "?\r");
    QString manyLines;
    // Lines enough to be taller than a screen if the box simply grew with its text.
    for (int i = 1; i <= 300; ++i) manyLines += QStringLiteral("Ligne %1\r").arg(i);
    // One word with no place to break it: ordinary wrapping between words cannot keep the box
    // narrow here.
    const QString oneWord(32767, QLatin1Char('m'));
    for (const char* kind : {"input", "message", "question"}) {
        // With choices, an input box is the question's answer box, which has a test of its own.
        const QString choices =
            qstrcmp(kind, "input") ? QStringLiteral(" 1- Oui\r 2- Non\r") : QString();
        QTest::addRow("%s box: a question of 173 characters", kind) << kind << question + choices;
        QTest::addRow("%s box: three hundred lines", kind) << kind << manyLines;
        QTest::addRow("%s box: one word of 32,767 letters", kind) << kind << oneWord;
        // The long title is not in the row: boxesFitTheScreen makes it when the text has fewer
        // than 10 characters, and "Oui." has 4. Any other short text added to this table would get
        // the long title too.
        QTest::addRow("%s box: a long title, a short text", kind) << kind << QStringLiteral("Oui.");
    }
    QTest::addRow("question box: a file name of 2,000 letters")
        << "question"
        << QStringLiteral("Enregistrer les modifications de %1.txt ?")
               .arg(QString(2000, QLatin1Char('n')));
}

// Whatever the prompt, the box and its buttons lie inside the screen, and the prompt shows every
// character in its order.
void Form1Test::boxesFitTheScreen() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    showAndActivate();
    const QRect screen = form().screen()->availableGeometry();
    const QString title = text.size() < 10 ? QString(400, QLatin1Char('T')) : QStringLiteral("Q");
    QRect box;
    QList<QRect> buttons;
    QString shown;
    onNextDialog([&](QWidget* dialog) {
        // Lets the box finish its layout, so that the geometry read below is the one the user
        // sees.
        QApplication::processEvents();
        // The frame, so the title bar and borders count as part of what must fit.
        box = dialog->frameGeometry();
        shown = look(dialog).prompt;
        QAbstractButton* last = nullptr;
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            // Turned into screen coordinates, the ones the screen's rectangle uses; a button's own
            // position is relative to its parent.
            buttons.append(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
            last = button;
        }
        if (last) last->click();  // Annuler, or OK where it is the only one
    });
    if (kind == QLatin1String("message"))
        form().messageBox(text, title);
    else if (kind == QLatin1String("input"))
        form().inputBox(text, title, QStringLiteral("0"));
    else
        QCOMPARE(form().question(text, title,
                                 {QStringLiteral("Enregistrer"),
                                  QStringLiteral("Ne pas enregistrer"), QStringLiteral("Annuler")}),
                 2);
    // The size is compared here and the place of the buttons below. A box that fits but whose
    // buttons lie off the screen could not be answered with the mouse.
    QVERIFY2(box.width() <= screen.width() && box.height() <= screen.height(),
             qPrintable(QStringLiteral("a box of %1 x %2 on a screen of %3 x %4")
                            .arg(box.width())
                            .arg(box.height())
                            .arg(screen.width())
                            .arg(screen.height())));
    // The counts also guard the loop that follows: with no button found it would check nothing and
    // pass. For a question there are three buttons, and the last, Annuler, gives the result 2, its
    // index from zero.
    QCOMPARE(buttons.size(), kind == QLatin1String("input")     ? 2
                             : kind == QLatin1String("message") ? 1
                                                                : 3);
    for (const QRect& button : buttons) QVERIFY(screen.contains(button));
    // Replacing one character by one keeps the length, so a prompt that was shortened, cut with
    // dots or broken by added line ends differs from the expected text.
    QString expected = text;
    expected.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QCOMPARE(shown, expected);
}

// Makes the QApplication and runs the slots of the class. The .moc file is included below because
// the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(Form1Test)
#include "tst_form1.moc"
