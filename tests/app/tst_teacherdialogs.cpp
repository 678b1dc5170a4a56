// The teacher's questions in the real window, offscreen: unsaved edits are offered for saving
// before F1, F12, the title-bar button or another file lets them go, in a box with French
// buttons; and after wrong passwords the password box waits, without freezing the window.

#include <functional>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "app/form1.h"
#include "app/workshopwindows.h"
#include "library/exercise.h"
#include "report/printer.h"
#include "state/clock.h"
#include "state/settings.h"
#include "tests/library/libraryfiles.h"
#include "tests/support/openbox.h"

using namespace olmaro;
using namespace olmaro::testing;

namespace {

// The content of cabane.txt on disk at the start of each test window. Disk comparisons keep the CR
// LF, while form->text() is compared with a plain \n, so the two kinds of expectation in this file
// differ in their line ends.
const QByteArray kCabane("La cabane\r\n");

// Deals with the next modal dialog as soon as it is open; deleting the timer gives up waiting.
QTimer* onNextDialog(std::function<void(QWidget*)> act) {
    // The timer has no parent. It goes away by itself once it has found a dialog, so the returned
    // pointer may be deleted only while no dialog has been met.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = testing::openBox();
        if (!modal) return;
        // Stopped before act runs, because act may run events or lead to further boxes, and
        // another timeout would call it twice. Deletion is deferred since the timer is still
        // emitting its signal.
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
    return timer;
}

QStringList buttonTexts(QWidget* dialog) {
    QStringList texts;
    // The & that marks a keyboard mnemonic is removed from a copy of the label, so "&Annuler" is
    // listed as "Annuler" and the button itself keeps its text.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        texts.append(button->text().remove(QLatin1Char('&')));
    return texts;
}

void click(QWidget* dialog, const QString& text) {
    // Returns right after the first match, so no button is touched once the click may have closed
    // the dialog.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->text().remove(QLatin1Char('&')) == text) return button->click();
    qWarning("no button %s", qPrintable(text));
}

}  // namespace

// Modal boxes hold up the code that opens them, so each test arms onNextDialog first and then
// starts the action; the watcher answers from inside the box's event loop. Whether the program
// wanted to quit is read from the status of QCoreApplication::exec(): 0 for a quit, 7 when the
// test ended the loop itself.
class TeacherDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void unsavedEditsAsked_data();
    void unsavedEditsAsked();
    void noQuestionWithoutEdits();
    void passwordBoxWaits();

private:
    // A window with cabane.txt opened by the teacher in edit mode, shown and active.
    std::unique_ptr<Form1> openCabane();

    QTranslator translator_;
    QTemporaryDir dir_;
    QString texts_;
    Settings settings_;
    StoredSettings source_;
    // Time stands still unless a test calls advance(), so the countdown texts can be compared
    // exactly.
    ManualClock clock_;
};

void TeacherDialogsTest::initTestCase() {
    // Sends the standard settings and data locations to test folders, away from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // Otherwise closing the last window could end the loop with status 0 on its own, and that
    // status would no longer show that the form asked to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's standard button labels come from this catalogue, and the tests look buttons up by their
    // French text. If it can't be loaded, the test functions don't run.
    QVERIFY(translator_.load(QStringLiteral("qtbase_fr"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&translator_);
    QVERIFY(dir_.isValid());
    texts_ = dir_.filePath(QStringLiteral("textes"));
    settings_.libraryRoot = dir_.path();
    source_.stored = settings_;
}

// Writes the three files afresh on each call, so text saved by one data row can't reach the next.
// Returns null when a file can't be written or the window doesn't become active; callers check for
// that first.
std::unique_ptr<Form1> TeacherDialogsTest::openCabane() {
    if (!writeBytes(texts_ + QStringLiteral("/cabane.txt"), kCabane) ||
        !writeBytes(texts_ + QStringLiteral("/castor.txt"), "Le castor\r\n") ||
        !writeBytes(dir_.filePath(QStringLiteral("manuel.txt")), "Le manuel.\r\n"))
        return nullptr;
    auto form = std::make_unique<Form1>(source_, clock_, makeSystemReportPrinter);
    // The teacher is signed in directly through the state, before the file is opened, so no
    // password box appears.
    form->state().userName = settings_.teacherName;
    form->state().teacherSignedIn = true;
    form->state().editMode = 1;
    form->setFileFolder(texts_);
    auto* file1 = form->findChild<QListWidget*>(QStringLiteral("File1"));
    // value(0) gives null when the name isn't listed, where an index would be out of range.
    file1->setCurrentItem(
        file1->findItems(QStringLiteral("cabane.txt"), Qt::MatchExactly).value(0));
    File1_DblClick(form->context());
    form->show();
    // Window shortcuts and focus work only in an active window, and the tests send keys such as F1
    // and F12.
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get())) return nullptr;
    return form;
}

void TeacherDialogsTest::unsavedEditsAsked_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<QByteArray>("onDisk");

    const QByteArray edited("La cabane finie\r\n");
    // Seven actions with three answers each make 21 rows. Only Enregistrer changes the file, and
    // only Annuler stops the action.
    for (const char* action : {"F1", "F12", "title-bar button", "another file", "manual",
                               "new exercise", "the library check"}) {
        const QByteArray name(action);
        QTest::newRow(name + ", Enregistrer") << action << "Enregistrer" << true << edited;
        QTest::newRow(name + ", Ne pas enregistrer")
            << action << "Ne pas enregistrer" << true << kCabane;
        QTest::newRow(name + ", Annuler") << action << "Annuler" << false << kCabane;
    }
}

void TeacherDialogsTest::unsavedEditsAsked() {
    QFETCH(QString, action);
    QFETCH(QString, choice);
    QFETCH(bool, goesOn);
    QFETCH(QByteArray, onDisk);

    const std::unique_ptr<Form1> form = openCabane();
    QVERIFY(form);
    auto* text1 = form->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    auto* file1 = form->findChild<QListWidget*>(QStringLiteral("File1"));
    // End is position 10, on the empty line after the line end; one character back is position 9,
    // just after "La cabane". The insertion therefore gives "La cabane finie" with its line end
    // intact.
    text1->moveCursor(QTextCursor::End);
    text1->moveCursor(QTextCursor::PreviousCharacter);
    text1->insertPlainText(QStringLiteral(" finie"));

    QString asked;
    QStringList buttons;
    onNextDialog([&](QWidget* box) {
        asked = box->property("text").toString();
        buttons = buttonTexts(box);
        // The watcher serves one box only, so a box that follows needs its own. It is armed only
        // when the action goes on: after Annuler it would find nothing and stay alive to answer a
        // later row's box.
        click(box, choice);
        // F1 then signs a pupil in.
        // The new exercise's title box comes next: cancelled, nothing is made.
        if (action == QLatin1String("new exercise") && goesOn)
            onNextDialog([](QWidget* titleBox) {
                titleBox->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            });
        if (action == QLatin1String("F1") && goesOn)
            onNextDialog([](QWidget* nameBox) {
                nameBox->findChild<QLineEdit*>(QStringLiteral("answer"))
                    ->setText(QStringLiteral("Léa"));
                nameBox->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            });
    });
    bool closed = false;
    // In the program's own event loop, which quitting ends with status 0; otherwise the loop
    // ends with 7 once the action is over.
    QTimer notQuit;
    notQuit.setSingleShot(true);
    connect(&notQuit, &QTimer::timeout, [&] {
        // Leaves the loop alone when the form has asked to quit, so that status 0 isn't replaced
        // by 7.
        if (!form->quitRequested()) QCoreApplication::exit(7);
    });
    // Queued so that the action runs inside exec(): a quit requested before the loop starts would
    // have no effect.
    QTimer::singleShot(0, [&] {
        if (action == QLatin1String("F1")) QTest::keyClick(file1, Qt::Key_F1);
        if (action == QLatin1String("F12")) QTest::keyClick(file1, Qt::Key_F12);
        if (action == QLatin1String("title-bar button")) closed = form->close();
        if (action == QLatin1String("manual"))
            form->findChild<QAction*>(QStringLiteral("Manuel"))->trigger();
        if (action == QLatin1String("new exercise"))
            form->findChild<QAction*>(QStringLiteral("nouvelExercice"))->trigger();
        if (action == QLatin1String("the library check")) {
            form->findChild<QAction*>(QStringLiteral("verifier"))->trigger();
            // Emitted by hand in place of a choice in the check's window, asking for castor.txt
            // while cabane.txt still has unsaved edits.
            emit form->workshop().check()->openRequested(texts_ + QStringLiteral("/castor.txt"), 1);
        }
        if (action == QLatin1String("another file")) {
            file1->setFocus();
            file1->setCurrentItem(
                file1->findItems(QStringLiteral("castor.txt"), Qt::MatchExactly)[0]);
            QTest::keyClick(file1, Qt::Key_Return);
        }
        // Started only after the action has returned, boxes included, so the loop isn't ended
        // while a question is still open.
        notQuit.start(0);
    });
    const int status = QCoreApplication::exec();

    QCOMPARE(asked, QStringLiteral("Enregistrer les modifications de cabane.txt ?"));
    QCOMPARE(buttons.size(), 3);
    for (const char* label : {"Enregistrer", "Ne pas enregistrer", "Annuler"})
        QVERIFY2(buttons.contains(QString::fromUtf8(label)), qPrintable(buttons.join(u'|')));
    QCOMPARE(readBytes(texts_ + QStringLiteral("/cabane.txt")), onDisk);

    if (action == QLatin1String("F1"))
        QCOMPARE(form->state().userName, goesOn ? QStringLiteral("Léa") : settings_.teacherName);
    const bool quits =
        action == QLatin1String("F12") || action == QLatin1String("title-bar button");
    // Reads as (quits && goesOn) ? 0 : 7. F12 with Enregistrer expects 0, F12 with Annuler 7, and
    // the manual 7 whatever the answer.
    QCOMPARE(status, quits && goesOn ? 0 : 7);
    if (action == QLatin1String("F12")) QCOMPARE(form->quitRequested(), goesOn);
    if (action == QLatin1String("title-bar button")) {
        QCOMPARE(closed, goesOn);
        QCOMPARE(form->quitRequested(), goesOn);
    }
    if (action == QLatin1String("another file") || action == QLatin1String("the library check"))
        QCOMPARE(form->state().textPath,
                 texts_ + (goesOn ? QStringLiteral("/castor.txt") : QStringLiteral("/cabane.txt")));
    if (action == QLatin1String("manual"))
        QCOMPARE(form->text(),
                 goesOn ? QStringLiteral("Le manuel.\n") : QStringLiteral("La cabane finie\n"));
    // After Annuler the edit is still in the window, though the file on disk keeps its old text.
    if (!goesOn) QCOMPARE(form->text(), QStringLiteral("La cabane finie\n"));
}

// Without edits, or for a pupil, F12 ends the program at once: no box opens.
void TeacherDialogsTest::noQuestionWithoutEdits() {
    for (bool teacher : {true, false}) {
        const std::unique_ptr<Form1> form = openCabane();
        QVERIFY(form);
        if (!teacher) {
            // Signed out only after the file was opened, with editMode left at 1, and then the
            // text is changed. This case thus has unsaved edits, unlike the teacher's, which has
            // none.
            form->state().teacherSignedIn = false;
            form->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))
                ->insertPlainText(QStringLiteral("x"));
        }
        bool boxOpened = false;
        // Closing an unexpected box lets the loop go on, so the test fails at the check below
        // instead of hanging.
        QTimer* watch = onNextDialog([&](QWidget* box) {
            boxOpened = true;
            box->close();
        });
        QTimer notQuit;
        notQuit.setSingleShot(true);
        connect(&notQuit, &QTimer::timeout, [&] {
            if (!form->quitRequested()) QCoreApplication::exit(7);
        });
        QTimer::singleShot(0, [&] {
            QTest::keyClick(form->findChild<QListWidget*>(QStringLiteral("File1")), Qt::Key_F12);
            notQuit.start(0);
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(form->quitRequested());
        QVERIFY(!boxOpened);
        // Reached only if no box opened, since the check above leaves the function otherwise. The
        // watcher is then still waiting and hasn't deleted itself.
        delete watch;
    }
}

// The box counts down by the window's clock, with OK disabled, and the window keeps running.
void TeacherDialogsTest::passwordBoxWaits() {
    Form1 form(source_, clock_, makeSystemReportPrinter);
    const QDateTime notBefore = clock_.now().addSecs(4);
    QStringList waits;
    QList<bool> okEnabled;
    QString typed;
    bool openAfterEnter = false;
    // Runs while passwordBox() below is blocked, so the locals captured by reference are still
    // alive.
    onNextDialog([&](QWidget* box) {
        auto* ok = box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        auto* wait = box->findChild<QLabel*>(QStringLiteral("wait"));
        auto* field = box->findChild<QLineEdit*>(QStringLiteral("answer"));
        field->setText(QStringLiteral("secret"));
        auto note = [&] {
            // A missing or hidden label is recorded as an empty string, the value expected once
            // the wait is over.
            waits.append(wait && wait->isVisibleTo(box) ? wait->text() : QString());
            okEnabled.append(ok->isEnabled());
        };
        note();
        // Enter does nothing while OK is disabled.
        QTest::keyClick(field, Qt::Key_Return);
        openAfterEnter = box->isVisible();
        // The clock jumps from 4 s left to 1 s, then to 0. The real pause after each jump lets the
        // box's events run so that its label and OK button can catch up.
        clock_.advance(3);
        QTest::qWait(450);
        note();
        clock_.advance(1);
        QTest::qWait(450);
        note();
        ok->click();
    });
    typed = form.passwordBox(QStringLiteral("Mot de passe de l'enseignant :"),
                             QStringLiteral("Olmaro 3.0"), notBefore);

    QCOMPARE(waits, (QStringList{QStringLiteral("Trop d'essais manqués : patientez encore 4 s."),
                                 QStringLiteral("Trop d'essais manqués : patientez encore 1 s."),
                                 QString()}));
    QCOMPARE(okEnabled, (QList<bool>{false, false, true}));
    QVERIFY(openAfterEnter);
    // The password typed during the wait is still there when OK is enabled at last.
    QCOMPARE(typed, QStringLiteral("secret"));
}

QTEST_MAIN(TeacherDialogsTest)
#include "tst_teacherdialogs.moc"
