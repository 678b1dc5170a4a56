// The reading aids in the window, offscreen, with a voice double: no engine at start-up, what F5
// reads (the selection, the text from the cursor, the open question with its choices), F5 again
// stops, and an item that says why it cannot read.

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextToSpeech>
#include <QTimer>
#include <QWheelEvent>

#include "access/readingfont.h"
#include "access/zoom.h"
#include "app/aids.h"
#include "app/dialogs.h"
#include "app/form1.h"
#include "report/printer.h"
#include "state/clock.h"
#include "state/quizstate.h"
#include "state/settings.h"
#include "tests/support/openbox.h"

using namespace olmaro;

namespace {

class FakeVoice : public Voice {
    Q_OBJECT

public:
    FakeVoice(QObject* parent, QStringList* said, QString failure)
        : Voice(parent), said_(said), failure_(std::move(failure)) {}
    void prepare() override {
        if (failure_.isEmpty())
            emit ready();
        else
            emit unavailable(failure_);
    }
    void say(const QString& text) override { said_->append(text); }
    void stop() override { said_->append(QStringLiteral("<stop>")); }

private:
    QStringList* said_;
    QString failure_;
};

QuestionEntry entryOf(const QString& question, const QStringList& choices) {
    QuestionEntry entry;
    entry.questionText = question;
    entry.choiceCount = int(choices.size());
    for (int i = 0; i < choices.size(); ++i) entry.choiceText[i + 1] = choices[i];
    entry.correctChoice = 1;
    return entry;
}

QWidget* answerBox() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName() == QLatin1String("answerBox"))
            return window;
    return nullptr;
}

}  // namespace

class AidsInWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void startUpCreatesNoEngine();
    void readsSelectionOrFromCursor_data();
    void readsSelectionOrFromCursor();
    void readsOpenQuestionWithChoices();
    void readsFeedbackUnderVerdict();
    void itemSaysWhyItCannotRead();
    void itemGreyedWithoutSound();
    void answerBoxLeavesOnlyTheTextReadable();
    void questionKeepsTextPlace();
    void answerBoxKeepsPlaceThroughTheRun();
    void readingFontAndContrastFromSettings_data();
    void readingFontAndContrastFromSettings();
    void contrastSwitchedForTheRun_data();
    void contrastSwitchedForTheRun();
    void namesForScreenReaders_data();
    void namesForScreenReaders();
    void everyMenuItemIsDescribed();
    void inputBoxFieldNamedAfterPrompt();
    void enterOnAFileGoesToTheText();
    void keyboardBackOnTheNextButton();
    void facesSharpWhenScaled_data();
    void facesSharpWhenScaled();
    void zoomKeysResizeTheWholeWindow();
    void spacedTextKeepsItsPlaceAtAnotherSize();
    void boxesOnALargeBoard();
    void windowHasItsPlaceBeforeTheSignIn();

private:
    struct Window {
        Window(QStringList* said, const QString& failure = QString())
            : form(settings, clock, makeSystemReportPrinter) {
            form.aids().setVoiceFactory(
                [said, failure](QObject* parent) { return new FakeVoice(parent, said, failure); });
            form.show();
            (void)QTest::qWaitForWindowExposed(&form);
            text1 = form.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        }
        StoredSettings settings;
        ManualClock clock;
        Form1 form;
        QPlainTextEdit* text1 = nullptr;
    };
};

void AidsInWindowTest::startUpCreatesNoEngine() {
    // The window as the program makes it, with the system's voice: shown, and left alone past
    // the moment it checks for an installed engine, it has made none.
    StoredSettings settings;
    ManualClock clock;
    Form1 form(settings, clock, makeSystemReportPrinter);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(1300);
    QVERIFY(form.aids().readAloud().voice() == nullptr);
    QAction* item = form.findChild<QAction*>(QStringLiteral("lire"));
    QVERIFY(item);
    QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(item->text(), QStringLiteral("&Lire à voix haute"));
}

void AidsInWindowTest::readsSelectionOrFromCursor_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("said");
    // "Le hérisson dort.\nIl se réveille au printemps."
    QTest::newRow("a selection") << 3 << 11 << "hérisson";
    QTest::newRow("a selection over the line end") << 12 << 21 << "dort.\nIl ";
    QTest::newRow("cursor at the start: the whole text")
        << 0 << 0 << "Le hérisson dort.\nIl se réveille au printemps.";
    QTest::newRow("cursor on the second line") << 18 << 18 << "Il se réveille au printemps.";
}

void AidsInWindowTest::readsSelectionOrFromCursor() {
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, said);
    QStringList heard;
    Window w(&heard);
    w.form.setText(QStringLiteral("Le hérisson dort.\r\nIl se réveille au printemps."));
    QTextCursor cursor = w.text1->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    w.text1->setTextCursor(cursor);
    QTest::keyClick(w.text1, Qt::Key_F5);
    QCOMPARE(heard, QStringList{said});
    QVERIFY(w.form.aids().readAloud().isActive());
    QTest::keyClick(w.text1, Qt::Key_F5);  // again: stops
    QCOMPARE(heard, (QStringList{said, QStringLiteral("<stop>")}));
    QVERIFY(!w.form.aids().readAloud().isActive());
}

void AidsInWindowTest::readsOpenQuestionWithChoices() {
    QStringList heard;
    Window w(&heard);
    w.form.setText(QStringLiteral("Le hérisson dort."));
    QString answered = QStringLiteral("not asked");
    bool sawBox = false;
    QTimer::singleShot(100, [&] {
        QWidget* box = answerBox();
        sawBox = box != nullptr;
        if (!box) return;
        QTest::keyClick(box, Qt::Key_F5);
        QTest::keyClick(box->findChild<QLineEdit*>(QStringLiteral("answer")), Qt::Key_Down);
        QTest::keyClick(box->findChild<QLineEdit*>(QStringLiteral("answer")), Qt::Key_Return);
    });
    answered = w.form.askAnswer(
        entryOf(QStringLiteral("Quand le hérisson se réveille-t-il ?"),
                {QStringLiteral("Au printemps"), QStringLiteral("En hiver")}),
        QStringLiteral("Question n° 1 de 3    Utilisateur: Léa"), QStringLiteral("0"));
    QVERIFY(sawBox);
    QCOMPARE(answered, QStringLiteral("1"));
    QCOMPARE(heard.value(0), QStringLiteral("Quand le hérisson se réveille-t-il ?\n"
                                            "Réponse 1 : Au printemps.\n"
                                            "Réponse 2 : En hiver."));
    // Answering stops the reading.
    QCOMPARE(heard.value(1), QStringLiteral("<stop>"));
    QVERIFY(!w.form.aids().readAloud().isActive());
}

// While a feedback stands under the verdict, F5 reads it, unless a part of the text is selected.
void AidsInWindowTest::readsFeedbackUnderVerdict() {
    QStringList heard;
    Window w(&heard);
    w.form.setText(QStringLiteral("Le hérisson dort."));
    w.form.state().verdict = QStringLiteral("F");
    w.form.state().feedbackShown = QStringLiteral("Relis le paragraphe 2.");
    QTest::keyClick(w.text1, Qt::Key_F5);
    QTest::keyClick(w.text1, Qt::Key_F5);
    QTextCursor cursor = w.text1->textCursor();
    cursor.setPosition(3);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    w.text1->setTextCursor(cursor);
    QTest::keyClick(w.text1, Qt::Key_F5);
    QCOMPARE(heard, (QStringList{"Erreur ! Relis le paragraphe 2.", "<stop>", "hérisson"}));
}

void AidsInWindowTest::answerBoxLeavesOnlyTheTextReadable() {
    QStringList heard;
    Window w(&heard);
    QTemporaryDir folder;
    for (const char* name : {"castor.txt", "herisson.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    w.form.setFileFolder(folder.path());
    w.form.showControl(Control::File1, true);
    QStringList lines;
    for (int i = 1; i <= 150; ++i) lines << QStringLiteral("Ligne %1.").arg(i);
    w.form.setText(lines.join(QStringLiteral("\r\n")));
    QStringList routed;
    w.form.setRouteHook([&](const QString& handler) {
        if (handler != QLatin1String("Timer1_Timer")) routed.append(handler);
        return true;
    });
    auto* files = w.form.findChild<QListWidget*>(QStringLiteral("File1"));
    QVERIFY(files && files->count() == 2);
    int scrolled = -1;
    QTimer::singleShot(100, [&] {
        QWidget* box = answerBox();
        if (!box) return;
        const QPoint at = w.text1->viewport()->rect().center();
        QWheelEvent wheel(at, w.text1->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -360),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.text1->viewport(), &wheel);
        scrolled = w.text1->verticalScrollBar()->value();
        const QPoint first = files->visualItemRect(files->item(0)).center();
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, first);
        QTest::keyClick(w.text1, Qt::Key_F1);
        QTest::keyClick(box->findChild<QLineEdit*>(QStringLiteral("answer")), Qt::Key_Return);
    });
    w.form.askAnswer(entryOf(QStringLiteral("Où vit le castor ?"),
                             {QStringLiteral("Dans l'eau"), QStringLiteral("En ville")}),
                     QStringLiteral("Question n° 1 de 1    Utilisateur: Léa"), QStringLiteral("0"));
    QVERIFY2(scrolled > 0, "the wheel did not scroll Text1");
    QCOMPARE(routed, QStringList{});
    QCOMPARE(files->currentRow(), -1);
    // Without the box, the same click reaches its handler.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                      files->visualItemRect(files->item(0)).center());
    QCOMPARE(routed, QStringList{QStringLiteral("File1_Click")});
}

void AidsInWindowTest::itemGreyedWithoutSound() {
    // The system's voice, and a sound server whose socket is not there: the item goes grey with
    // its reason, instead of reading in silence.
    if (QTextToSpeech::availableEngines().isEmpty())
        QSKIP("no speech engine: the item is greyed for that reason instead");
    const QByteArray kept = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/olmaro-test/native");
    StoredSettings settings;
    ManualClock clock;
    Form1 form(settings, clock, makeSystemReportPrinter);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QAction* item = form.findChild<QAction*>(QStringLiteral("lire"));
    QVERIFY(item->isEnabled());  // known only a moment after the window shows
    QTRY_VERIFY(!item->isEnabled());
    QVERIFY(item->toolTip().startsWith(QStringLiteral("Aucun son ne peut sortir")));
    QVERIFY(form.aids().readAloud().voice() == nullptr);
    if (kept.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", kept);
}

void AidsInWindowTest::itemSaysWhyItCannotRead() {
    QStringList heard;
    Window w(&heard, QStringLiteral("Aucune voix française n'est installée."));
    w.form.setText(QStringLiteral("Le hérisson dort."));
    QAction* item = w.form.findChild<QAction*>(QStringLiteral("lire"));
    QVERIFY(item->isEnabled());
    QTest::keyClick(w.text1, Qt::Key_F5);
    QVERIFY(heard.isEmpty());
    QVERIFY(!item->isEnabled());
    QCOMPARE(item->toolTip(), QStringLiteral("Aucune voix française n'est installée."));
}

void AidsInWindowTest::questionKeepsTextPlace() {
    QStringList heard;
    Window w(&heard);
    QStringList lines;
    for (int i = 1; i <= 150; ++i) lines << QStringLiteral("Ligne %1.").arg(i);
    const QString text = lines.join(QStringLiteral("\r\n"));
    w.form.setText(text);
    w.text1->verticalScrollBar()->setValue(40);
    w.form.setText(text);  // as each question does
    QCOMPARE(w.text1->verticalScrollBar()->value(), 40);
    // Typing into the text, then the next question: the text comes back whole, from its top.
    QTest::keyClicks(w.text1, QStringLiteral("zz"));
    w.form.setText(text);
    QCOMPARE(w.form.text(), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Another text is shown from its top.
    w.text1->verticalScrollBar()->setValue(40);
    w.form.setText(text + QStringLiteral("\r\nFin."));
    QCOMPARE(w.text1->verticalScrollBar()->value(), 0);
}

// From one question to the next of a run the answer box keeps its place and its width, though the
// questions differ; its question and choices read in the text's font.
void AidsInWindowTest::answerBoxKeepsPlaceThroughTheRun() {
    QStringList heard;
    Window w(&heard);
    w.form.state().userName = QStringLiteral("Léa");
    w.form.state().textPath = QStringLiteral("/classe/textes/castor.txt");
    w.form.state().startTime = 9 * 3600;
    const QString title = QStringLiteral("Question n° 1 de 3    Utilisateur: Léa");
    const QList<QuestionEntry> entries = {
        entryOf(QStringLiteral("Où vit le castor ?"),
                {QStringLiteral("Dans l'eau"), QStringLiteral("En ville")}),
        entryOf(QStringLiteral("Pourquoi le castor coupe-t-il des arbres au bord de la rivière, "
                               "même en plein hiver quand il fait très froid ?"),
                {QStringLiteral("Pour construire un barrage qui retient l'eau et fait monter la "
                                "rivière autour de sa hutte"),
                 QStringLiteral("Pour user ses dents"), QStringLiteral("Pour manger l'écorce"),
                 QStringLiteral("Pour jouer")}),
    };
    w.form.state().questionnaire.questionCount = 2;
    w.form.state().questionnaire.entries[1] = entries[0];
    w.form.state().questionnaire.entries[2] = entries[1];
    QList<QRect> boxes;
    QString font;
    for (const QuestionEntry& entry : entries) {
        // Each question screen prints its question on the canvas; the second one is longer.
        w.form.canvas().clear();
        for (int line = 0; line < (boxes.isEmpty() ? 4 : 12); ++line)
            w.form.canvas().printText(QStringLiteral("Une ligne de la question"));
        QTimer::singleShot(100, [&] {
            QWidget* box = answerBox();
            if (!box) return;
            boxes.append(box->geometry());
            font = box->findChild<QLabel*>(QStringLiteral("prompt"))->font().family();
            QTest::keyClick(box->findChild<QLineEdit*>(QStringLiteral("answer")), Qt::Key_Return);
        });
        w.form.askAnswer(entry, title, QStringLiteral("0"));
    }
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].topLeft(), boxes[0].topLeft());
    QCOMPARE(boxes[1].width(), boxes[0].width());
    QVERIFY(boxes[1].height() > boxes[0].height());
    QCOMPARE(font, w.text1->font().family());
}

void AidsInWindowTest::readingFontAndContrastFromSettings_data() {
    QTest::addColumn<QString>("readingFont");
    QTest::addColumn<int>("readingSize");
    QTest::addColumn<bool>("highContrast");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("lineStep");  // from one line to the next, in line heights
    QTest::addColumn<QColor>("lightRed");
    QTest::newRow("as it always was")
        << "" << 12 << false << "Comic Sans MS" << 1.0 << QColor(255, 0, 0);
    QTest::newRow("OpenDyslexic, high contrast")
        << "OpenDyslexic" << 16 << true << "OpenDyslexic" << 1.5 << QColor(255, 176, 176);
    QTest::newRow("Liberation Sans")
        << "liberation sans" << 14 << false << "Liberation Sans" << 1.5 << QColor(255, 0, 0);
    QTest::newRow("Comic, larger")
        << "Comic Sans MS" << 18 << false << "Comic Sans MS" << 1.0 << QColor(255, 0, 0);
}

void AidsInWindowTest::readingFontAndContrastFromSettings() {
    QFETCH(QString, readingFont);
    QFETCH(int, readingSize);
    QFETCH(bool, highContrast);
    QFETCH(QString, family);
    QFETCH(double, lineStep);
    QFETCH(QColor, lightRed);
    StoredSettings settings;
    settings.stored.readingFont = readingFont;
    settings.stored.readingSize = readingSize;
    settings.stored.highContrast = highContrast;
    ManualClock clock;
    Form1 form(settings, clock, makeSystemReportPrinter);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* text1 = form.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    QCOMPARE(text1->font().family(), family);
    QCOMPARE(text1->font().pointSize(), readingSize);
    // A paragraph long enough to wrap: its second line stands lineStep lines below the first.
    form.setText(QString(40, QLatin1Char(' '))
                     .replace(QLatin1Char(' '), QStringLiteral("La loutre plonge. ")));
    text1->document()->documentLayout()->blockBoundingRect(text1->document()->firstBlock());
    QTextLayout* layout = text1->document()->firstBlock().layout();
    QVERIFY(layout->lineCount() > 2);
    const double step = layout->lineAt(1).y() - layout->lineAt(0).y();
    QVERIFY2(qAbs(step / layout->lineAt(0).height() - lineStep) < 0.01,
             qPrintable(QString::number(step / layout->lineAt(0).height())));
    form.canvas().setTextColor(12);  // the red of « F » and « Résultats de: »
    QCOMPARE(form.canvas().textColor(), lightRed);
    form.canvas().setTextColor(10);
    QCOMPARE(form.canvas().textColor(), QColor(0, 255, 0));
}

void AidsInWindowTest::namesForScreenReaders_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("the button keeps its caption")
        << "Question" << QAccessible::Button << "Questions"
        << "Pose la question suivante sur le texte.";
    QTest::newRow("smiling face") << "Picture1" << QAccessible::Graphic << "visage souriant"
                                  << "La réponse est juste.";
    QTest::newRow("sad face") << "Picture2" << QAccessible::Graphic << "visage triste"
                              << "La réponse est fausse.";
    QTest::newRow("the text") << "Text1" << QAccessible::EditableText << "Texte"
                              << "Le texte à lire. La touche F5 le lit à voix haute.";
    QTest::newRow("the canvas") << "canvas" << QAccessible::StaticText << "Tableau"
                                << "Ce que le programme écrit : les questions, les réponses et "
                                   "les résultats";
    QTest::newRow("a menu item") << "quit" << QAccessible::MenuItem << "Quitter"
                                 << "Fermer le programme (touche F12).";
    QTest::newRow("a teacher's item")
        << "verifier" << QAccessible::MenuItem << "Vérifier la bibliothèque"
        << "Chercher les erreurs dans les textes et les questions de la bibliothèque (pour "
           "l'enseignant).";
    QTest::newRow("the read-aloud item")
        << "lire" << QAccessible::MenuItem << "Lire à voix haute"
        << "Lit le texte choisi, ou le texte à partir du curseur ; pendant une question, lit "
           "la question et ses réponses (touche F5).";
}

void AidsInWindowTest::namesForScreenReaders() {
    QFETCH(QString, object);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QStringList heard;
    Window w(&heard);
    QObject* target = w.form.findChild<QObject*>(object);
    QVERIFY(target);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(target);
    QVERIFY(face);
    QCOMPARE(face->role(), role);
    QCOMPARE(face->text(QAccessible::Name), name);
    QCOMPARE(face->text(QAccessible::Description), description);
}

// Whatever the menus hold, items added later included: each has a name and says what it is for.
void AidsInWindowTest::everyMenuItemIsDescribed() {
    QStringList heard;
    Window w(&heard);
    QStringList undescribed;
    int items = 0;
    for (QAction* title : w.form.menuBar()->actions()) {
        QVERIFY(title->menu());
        for (QAction* action : title->menu()->actions()) {
            if (action->isSeparator()) continue;
            ++items;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(action);
            if (!face || face->text(QAccessible::Name).isEmpty() ||
                face->text(QAccessible::Description).isEmpty())
                undescribed.append(action->objectName());
        }
    }
    QCOMPARE(items, 18);
    QCOMPARE(undescribed, QStringList());
}

void AidsInWindowTest::contrastSwitchedForTheRun_data() {
    QTest::addColumn<bool>("classroom");  // the setting highContrast
    QTest::addColumn<QColor>("before");
    QTest::addColumn<QColor>("after");
    QTest::newRow("switched on") << false << QColor(255, 0, 0) << QColor(255, 176, 176);
    QTest::newRow("switched off") << true << QColor(255, 176, 176) << QColor(255, 0, 0);
}

void AidsInWindowTest::contrastSwitchedForTheRun() {
    QFETCH(bool, classroom);
    QFETCH(QColor, before);
    QFETCH(QColor, after);
    StoredSettings settings;
    settings.stored.highContrast = classroom;
    ManualClock clock;
    Form1 form(settings, clock, makeSystemReportPrinter);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QAction* item = form.findChild<QAction*>(QStringLiteral("contraste"));
    QVERIFY(item);
    QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_F7));
    QCOMPARE(item->isChecked(), classroom);
    // A red « F » and a white letter on the screen, then the key: the red one changes at once,
    // the white one stays, and so does what is printed next.
    form.canvas().setTextColor(12);
    form.canvas().printText(QStringLiteral("F"));
    form.canvas().setTextColor(15);
    form.canvas().printText(QStringLiteral("V"));
    QCOMPARE(form.canvas().runs()[0].colour, before);
    item->trigger();
    QCOMPARE(item->isChecked(), !classroom);
    QCOMPARE(form.canvas().runs()[0].colour, after);
    QCOMPARE(form.canvas().runs()[1].colour, QColor(255, 255, 255));
    form.canvas().setTextColor(12);
    QCOMPARE(form.canvas().textColor(), after);
    // For the run only: the classroom's setting is left as it was.
    QCOMPARE(settings.stored.highContrast, classroom);
    item->trigger();
    QCOMPARE(form.canvas().runs()[0].colour, before);
}

void AidsInWindowTest::enterOnAFileGoesToTheText() {
    // The teacher browsing with the keyboard: Enter on a file opens it in the text box, and the
    // keyboard goes on there.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("conte.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Il était une fois.\r\n");
    file.close();
    QStringList heard;
    Window w(&heard);
    w.form.state().teacherSignedIn = true;
    w.form.state().editMode = 1;
    w.form.setDrive(dir.path());
    w.form.setDirFolder(dir.path());
    w.form.setFileFolder(dir.path());
    auto* files = w.form.findChild<QListWidget*>(QStringLiteral("File1"));
    files->show();
    w.form.activateWindow();
    files->setFocus();
    QTRY_VERIFY(files->hasFocus());
    files->setCurrentRow(0);
    QTest::keyClick(files, Qt::Key_Return);
    QCOMPARE(w.text1->toPlainText(), QStringLiteral("Il était une fois.\n"));
    QTRY_VERIFY(w.text1->hasFocus());
}

void AidsInWindowTest::keyboardBackOnTheNextButton() {
    // Space on « Questions » hides it while its question is asked; once answered, the keyboard is
    // on the button that follows (the next question, or « Fin » after the last), not in the text.
    QStringList heard;
    Window w(&heard);
    auto* question = w.form.findChild<QPushButton*>(QStringLiteral("Question"));
    auto* fin = w.form.findChild<QPushButton*>(QStringLiteral("fin"));
    w.form.activateWindow();
    w.form.showControl(Control::Question, true);
    question->setFocus();
    QTRY_VERIFY(question->hasFocus());
    w.form.showControl(Control::Question, false);
    QVERIFY(!question->hasFocus());
    w.form.showControl(Control::Question, true);
    QVERIFY(question->hasFocus());
    w.form.showControl(Control::Question, false);
    w.form.showControl(Control::Fin, true);
    QVERIFY(fin->hasFocus());
    // A button shown while the keyboard is elsewhere leaves it there.
    w.text1->setFocus();
    w.form.showControl(Control::Fin, false);
    w.form.showControl(Control::Question, true);
    QVERIFY(w.text1->hasFocus());
}

void AidsInWindowTest::inputBoxFieldNamedAfterPrompt() {
    QStringList heard;
    Window w(&heard);
    QString name, description;
    QTimer::singleShot(50, [&] {
        QWidget* box = testing::openBox();
        if (!box) return;
        auto* field = box->findChild<QLineEdit*>(QStringLiteral("answer"));
        name = field->accessibleName();
        description = field->accessibleDescription();
        box->close();
    });
    w.form.inputBox(QStringLiteral("Olmaro 3.0\r\rTapez votre nom:"), QStringLiteral("Olmaro 3.0"),
                    QString());
    QCOMPARE(name, QStringLiteral("Tapez votre nom:"));
    // The box's prompt is read with the box; the field does not read it a second time.
    QCOMPARE(description, QString());
}

void AidsInWindowTest::facesSharpWhenScaled_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("smile at 1") << ":/faces/smile.png" << 1.0 << QSize(24, 22) << QSize(24, 22);
    QTest::newRow("smile at 1.5") << ":/faces/smile.png" << 1.5 << QSize(48, 44) << QSize(36, 33);
    QTest::newRow("frown at 2") << ":/faces/frown.png" << 2.0 << QSize(48, 44) << QSize(48, 44);
    QTest::newRow("frown at 3") << ":/faces/frown.png" << 3.0 << QSize(48, 44) << QSize(72, 66);
}

void AidsInWindowTest::facesSharpWhenScaled() {
    QFETCH(QString, resource);
    QFETCH(double, factor);
    QFETCH(QSize, pixels);
    QFETCH(QSize, shown);
    // Drawn from its large picture above factor 1, the size of a 24 x 22 picture times factor.
    const QPixmap picture = sharpPicture(resource, factor);
    QCOMPARE(picture.size(), pixels);
    QCOMPARE(picture.deviceIndependentSize().toSize(), shown);
}

// The window made at factor 2, as on a large board, then made smaller step by step with the
// menu item of Ctrl −: the canvas, Text1's place and font, the scroll bars and what screen
// readers are told follow each step, down to factor 1, below which nothing changes.
void AidsInWindowTest::zoomKeysResizeTheWholeWindow() {
    setZoomFactor(2.0);
    {
        QStringList heard;
        Window w(&heard);
        auto* canvas = w.form.findChild<QWidget*>(QStringLiteral("canvas"));
        QAction* smaller = w.form.findChild<QAction*>(QStringLiteral("reduire"));
        QVERIFY(canvas && smaller);
        QCOMPARE(smaller->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
        QCOMPARE(canvas->size(), QSize(1588, 1118));
        QCOMPARE(w.text1->geometry(), QRect(624, 96, 962, 994));
        QCOMPARE(w.text1->font().pointSizeF(), 24.0);
        const int largeBar = w.text1->verticalScrollBar()->sizeHint().width();

        smaller->trigger();
        QCOMPARE(zoomFactor(), 1.5);
        QCOMPARE(canvas->size(), QSize(1191, 839));
        QCOMPARE(w.text1->geometry(), QRect(468, 72, 722, 746));
        QCOMPARE(w.text1->font().pointSizeF(), 18.0);
        QTRY_COMPARE(w.form.aids().notice()->sent(), QStringLiteral("Taille 150 %"));

        smaller->trigger();
        smaller->trigger();
        QCOMPARE(zoomFactor(), 1.0);
        QCOMPARE(canvas->size(), QSize(794, 559));
        QCOMPARE(w.text1->geometry(), QRect(312, 48, 481, 497));
        QCOMPARE(w.text1->font().pointSizeF(), 12.0);
        QCOMPARE(largeBar, 2 * w.text1->verticalScrollBar()->sizeHint().width());
        QCOMPARE(w.form.layout()->totalSizeHint().width(), 794);

        smaller->trigger();
        QCOMPARE(zoomFactor(), 1.0);
        QCOMPARE(canvas->size(), QSize(794, 559));
        QTRY_COMPARE(w.form.aids().notice()->sent(),
                     QStringLiteral("La fenêtre est à sa plus petite taille."));
    }
    setZoomFactor(1.0);
}

// A face read with its lines apart, given again at another zoom: the same document, the cursor
// where the pupil left it.
void AidsInWindowTest::spacedTextKeepsItsPlaceAtAnotherSize() {
    QPlainTextEdit text;
    text.setPlainText(QStringLiteral("Le castor\nconstruit\nsa hutte."));
    applyReadingFont(&text, {QFont(QStringLiteral("Liberation Sans"), 12), 150});
    const QTextDocument* spaced = text.document();
    QTextCursor cursor = text.textCursor();
    cursor.setPosition(13);
    text.setTextCursor(cursor);
    applyReadingFont(&text, {QFont(QStringLiteral("Liberation Sans"), 24), 150});
    QCOMPARE(text.document(), spaced);
    QCOMPARE(text.textCursor().position(), 13);
    QCOMPARE(text.font().pointSize(), 24);
    QCOMPARE(text.toPlainText(), QStringLiteral("Le castor\nconstruit\nsa hutte."));
}

// At zoom 3 on a board, the boxes grow with their text: the sign-in box's lines stay whole, as
// at factor 1, instead of wrapping at the width a box of factor 1 would take. Run by
// app_aids_board on a 3840 x 2160 screen; skipped on a smaller one.
void AidsInWindowTest::boxesOnALargeBoard() {
    if (QGuiApplication::primaryScreen()->availableGeometry().width() < 3840)
        QSKIP("needs a 3840 x 2160 screen (app_aids_board)");
    setZoomFactor(3.0);
    {
        InputDialog box(QStringLiteral("Olmaro 3.0   (32 bits et noms longs)\r"
                                       "Home page: https://olmaro.example.org\r"
                                       "Tapez votre nom:"),
                        QStringLiteral("Olmaro 3.0"), QString(), InputDialog::Echo::Normal);
        auto* prompt = box.findChild<PromptLabel*>();
        QVERIFY(prompt);
        const double line = QFontMetricsF(prompt->font(), prompt).height();
        const QMargins margins = prompt->contentsMargins();
        QCOMPARE(qRound((prompt->sizeHint().height() - margins.top() - margins.bottom()) / line),
                 3);
    }
    setZoomFactor(1.0);
}

// The sign-in box comes before the window shows and centres itself on the window: the window has
// its client area's place and size by then, in the middle of the screen (800 x 800 here).
void AidsInWindowTest::windowHasItsPlaceBeforeTheSignIn() {
    StoredSettings settings;
    ManualClock clock;
    Form1 form(settings, clock, makeSystemReportPrinter);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.geometry(), QRect(3, 120, 794, 559));
}

QTEST_MAIN(AidsInWindowTest)
#include "tst_aids.moc"
