// What screen readers are told without asking: the canvas's news as notifications, passwords
// masked, the window named without its clock.

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

#include "access/labels.h"
#include "access/notice.h"
#include "access/passwordguard.h"

using namespace olmaro;

namespace {

// A copy of what one accessibility event said. The events in these tests are locals, so their
// contents are copied out and no pointer to the event itself is kept.
struct Sent {
    QAccessible::Event type;
    QObject* object;
    QString text;  // a text change's text
};
// Filled by record() and emptied by init(). It lives at file level because an accessibility update
// handler is a plain function pointer and can carry no context of its own.
QList<Sent> sent;

// Has the signature of QAccessible::UpdateHandler, so it serves both as the handler given to
// forwardMasked() and as the one installed beneath the guard. Of an update, which carries a
// removed and an inserted text, it keeps the inserted one. Events of other types are kept with an
// empty text, so a caret move still counts as sent.
void record(QAccessibleEvent* event) {
    QString text;
    if (event->type() == QAccessible::TextInserted)
        text = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
    else if (event->type() == QAccessible::TextRemoved)
        text = static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
    else if (event->type() == QAccessible::TextUpdated)
        text = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
    sent.append({event->type(), event->object(), text});
}

// The opening question, before any answer: no letter follows "Suivi:" and the score has no
// percentage yet. The rows that start with it expect silence for it.
const QString kFirstQuestion = QStringLiteral(
    "Temps= 00:04 Suivi: \n"
    "______________________________________________________________________\n"
    "Réussite:  % Justes: 0 / 0\n"
    "     Léa\n"
    "     Question numéro: 1\n"
    "________________________________________\n"
    "Quel animal Margot voit-elle ?\n"
    " 1- Un castor\n"
    " 2- Une loutre");

// A later question screen on which just the clock, the letters and the score vary, so a difference
// in what is said can come from these three alone. With "00:09" and "F" it begins "Temps= 00:09
// Suivi: F".
QString questionScreen(const QString& clock, const QString& letters, const QString& score) {
    return QStringLiteral("Temps= ") + clock + QStringLiteral(" Suivi: ") + letters +
           QStringLiteral("\n______\n") + score +
           QStringLiteral("\n     Léa\n     Question numéro: 2\n______\nQue trouve-t-elle ?");
}

}  // namespace

class NoticeTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void canvasNews_data();
    void canvasNews();
    void noticeSentOnceSettled();
    void passwordMasked_data();
    void passwordMasked();
    void emptyFieldBeforeFocusDropped_data();
    void emptyFieldBeforeFocusDropped();
    void guardSendsOnToTheHandlerBefore();
    void windowNamedWithoutClock_data();
    void windowNamedWithoutClock();
};

// Qt Test runs this before each test function and again before each data row, so the sizes and
// indexes checked on the list count from zero every time.
void NoticeTest::init() {
    sent.clear();
}

// Each row gives the screens in the order they appear and, at the same index, what is said for
// each. An empty string means that nothing is said.
void NoticeTest::canvasNews_data() {
    QTest::addColumn<QStringList>("screens");
    QTest::addColumn<QStringList>("said");
    // The empty lines above the message and its indentation are not part of what is said.
    QTest::newRow("a wrong answer")
        << QStringList{kFirstQuestion, QStringLiteral("\n\n\n               ERREUR !")}
        << QStringList{QString(), QStringLiteral("ERREUR !")};
    // Blanks inside a line shrink too: the two before "BRAVO" become one.
    QTest::newRow("a right answer")
        << QStringList{kFirstQuestion, QStringLiteral("\n\n    C'est exact!....  BRAVO.")}
        << QStringList{QString(), QStringLiteral("C'est exact!.... BRAVO.")};
    // An empty canvas right after a question is itself news, and a full sentence stands in for the
    // missing text. The last row has the same empty canvas with no question before it, and there
    // nothing is said.
    QTest::newRow("an answer that names no choice")
        << QStringList{kFirstQuestion, QString()}
        << QStringList{QString(), QStringLiteral("Cette réponse n'est pas le numéro d'une "
                                                 "réponse. La même question revient.")};
    // The third screen yields just its follow-up and score lines. The clock, the rules, the
    // pupil's name and the question are left out.
    QTest::newRow("the follow-up when it changes, without its clock")
        << QStringList{kFirstQuestion, QStringLiteral("ERREUR !"),
                       questionScreen(QStringLiteral("00:09"), QStringLiteral("F"),
                                      QStringLiteral("Réussite: 0 % Justes: 0 / 1"))}
        << QStringList{QString(), QStringLiteral("ERREUR !"),
                       QStringLiteral("Suivi: F\nRéussite: 0 % Justes: 0 / 1")};
    // The two screens differ only in their clock, 00:09 then 00:15, so the second is silent. The
    // first is said although no screen came before it, because it already has letters and a score.
    QTest::newRow("the same follow-up again says nothing")
        << QStringList{questionScreen(QStringLiteral("00:09"), QStringLiteral("F?"),
                                      QStringLiteral("Réussite: 0 % Justes: 0 / 1")),
                       questionScreen(QStringLiteral("00:15"), QStringLiteral("F?"),
                                      QStringLiteral("Réussite: 0 % Justes: 0 / 1"))}
        << QStringList{QStringLiteral("Suivi: F?\nRéussite: 0 % Justes: 0 / 1"), QString()};
    // Here the time stays in, unlike on a question screen. Rules and empty lines go, and
    // "Résultats de: " loses its blanks at both ends.
    QTest::newRow("the end screen, without its rules")
        << QStringList{QStringLiteral("Temps= 00:42 Suivi: VF\n"
                                      "______________________________\n"
                                      "Réussite: 50 % Justes: 1 / 2\n\n"
                                      "    Résultats de: \n"
                                      "     Léa\n"
                                      "______________________________")}
        << QStringList{QStringLiteral("Temps= 00:42 Suivi: VF\nRéussite: 50 % Justes: 1 / 2\n"
                                      "Résultats de:\nLéa")};
    QTest::newRow("what the canvas prints for the teacher")
        << QStringList{QStringLiteral("Sauvergarde de /école/textes/conte.txt")}
        << QStringList{QStringLiteral("Sauvergarde de /école/textes/conte.txt")};
    QTest::newRow("an empty canvas after the sign-in")
        << QStringList{QString()} << QStringList{QString()};
}

// One CanvasNotices takes all the screens of a row, since its answer depends on the screens
// before; a new one for each row keeps rows apart. Every screen adds one entry to the list, even
// an empty one, so the comparison also checks at which screen something was said.
void NoticeTest::canvasNews() {
    QFETCH(QStringList, screens);
    QFETCH(QStringList, said);
    CanvasNotices notices;
    QStringList heard;
    for (const QString& screen : screens) heard.append(notices.next(screen));
    QCOMPARE(heard, said);
}

// Follows one notice through its waiting time. Calling the settle time S: both texts are given at
// 0, a focus change comes at S/2, and the check for silence falls at S/2 + 3S/4 = 5S/4. That is
// later than S after the last text but only 3S/4 after the focus change, so silence there shows
// that the wait began again.
void NoticeTest::noticeSentOnceSettled() {
    installNoticeAccessibility();
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* notice = new ScreenReaderNotice(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(notice);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Notification);
    // Offscreen, Qt delivers no accessibility event at all: what goes is seen from the notice,
    // and its delivery through the real bus by the screen reader's test of the real program.
    QStringList shown;
    connect(notice, &ScreenReaderNotice::notified, this,
            [&shown](const QString& text) { shown.append(text); });

    notice->say(QStringLiteral("Un premier"));
    notice->say(QStringLiteral("ERREUR !"));  // the newer replaces the waiting one
    // Half the settle time, so that the notice is still waiting when the focus event arrives.
    QTest::qWait(ScreenReaderNotice::kSettleMs / 2);
    // A control taking focus is spoken first: the notice waits again.
    QFocusEvent focus(QEvent::FocusIn);
    // Sent straight to the field, so the test does not depend on the window system giving it real
    // focus. sendEvent() returns once the event is handled, so the next wait is measured from it.
    QApplication::sendEvent(field, &focus);
    QTest::qWait(ScreenReaderNotice::kSettleMs * 3 / 4);
    QCOMPARE(shown, QStringList());
    // Comparing the whole list also shows that "Un premier" never went out.
    QTRY_COMPARE(shown, QStringList{QStringLiteral("ERREUR !")});
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("ERREUR !"));
    notice->say(QString());  // nothing to say sends nothing
    // Twice the settle time, long enough for a notice started by the empty text to have shown
    // itself.
    QTest::qWait(ScreenReaderNotice::kSettleMs * 2);
    QCOMPARE(shown.size(), 1);
}

// The expected mask is built from the current style's own password character, which differs
// between styles, repeated three times for the three characters of "C4r".
void NoticeTest::passwordMasked_data() {
    QTest::addColumn<int>("echo");
    QTest::addColumn<QString>("heard");
    const QString dots(
        3, QChar(QApplication::style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter)));
    QTest::newRow("a password field") << int(QLineEdit::Password) << dots;
    QTest::newRow("shown while typed, masked after") << int(QLineEdit::PasswordEchoOnEdit) << dots;
    // For this mode the text is empty rather than dotted, so not even the number of characters is
    // told.
    QTest::newRow("a field that echoes nothing") << int(QLineEdit::NoEcho) << "";
    QTest::newRow("a name field") << int(QLineEdit::Normal) << "C4r";
}

// Calls forwardMasked() directly with events made by hand. The field itself stays empty: its echo
// mode alone decides what becomes of the text in the event.
void NoticeTest::passwordMasked() {
    QFETCH(int, echo);
    QFETCH(QString, heard);
    QLineEdit field;
    field.setEchoMode(QLineEdit::EchoMode(echo));
    // The three changes a field tells of, each with the three characters "C4r".
    QAccessibleTextInsertEvent inserted(&field, 0, QStringLiteral("C4r"));
    QAccessibleTextRemoveEvent removed(&field, 0, QStringLiteral("C4r"));
    QAccessibleTextUpdateEvent updated(&field, 0, QStringLiteral("C4r"), QStringLiteral("C4r"));
    QAccessibleEvent moved(&field, QAccessible::TextCaretMoved);
    for (QAccessibleEvent* event :
         std::initializer_list<QAccessibleEvent*>{&inserted, &removed, &updated, &moved})
        forwardMasked(event, &record);
    // Four in, four out, in the same order: masking changes a text but drops no event, even where
    // nothing is echoed. The caret move carries no text to mask.
    QCOMPARE(sent.size(), 4);
    QCOMPARE(sent[0].type, QAccessible::TextInserted);
    QCOMPARE(sent[0].text, heard);
    QCOMPARE(sent[1].type, QAccessible::TextRemoved);
    QCOMPARE(sent[1].text, heard);
    QCOMPARE(sent[2].type, QAccessible::TextUpdated);
    QCOMPARE(sent[2].text, heard);
    QCOMPARE(sent[3].type, QAccessible::TextCaretMoved);
    // The masked event must still name the same field, or a screen reader could not tell where the
    // change happened.
    for (const Sent& s : sent) QCOMPARE(s.object, &field);
}

// Tab into an empty field moves its caret and selects its nothing before it takes focus; either
// would make a screen reader skip the field's name. Once its focus is told, or in a field with
// text, they go out.
void NoticeTest::emptyFieldBeforeFocusDropped_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("focusFirst");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("an empty field before its focus") << "" << false << true;
    QTest::newRow("an empty field after its focus") << "" << true << false;
    QTest::newRow("a filled field before its focus") << "Léa" << false << false;
}

// movesInEmptyFieldBeforeFocus() remembers the focus events passed to it: neither field is ever
// shown or given real focus, yet the answer depends on whether the field's focus event came first.
// The events must therefore be passed in the order they would occur.
void NoticeTest::emptyFieldBeforeFocusDropped() {
    QFETCH(QString, text);
    QFETCH(bool, focusFirst);
    QFETCH(bool, dropped);
    QLineEdit field(text);
    QLineEdit other;
    QAccessibleEvent otherFocus(&other, QAccessible::Focus);
    // Puts the remembered focus on another field, so each row starts from the same state. A focus
    // event is itself never to be dropped.
    QVERIFY(!movesInEmptyFieldBeforeFocus(&otherFocus));
    if (focusFirst) {
        QAccessibleEvent focus(&field, QAccessible::Focus);
        QVERIFY(!movesInEmptyFieldBeforeFocus(&focus));
    }
    QAccessibleTextSelectionEvent selected(&field, 0, 0);
    QAccessibleTextCursorEvent moved(&field, 0);
    QCOMPARE(movesInEmptyFieldBeforeFocus(&selected), dropped);
    QCOMPARE(movesInEmptyFieldBeforeFocus(&moved), dropped);
}

// Installed over another handler, the guard sends to it what it would send to the screen reader:
// a password's characters masked, the empty field's early caret dropped, a table's model change as
// it came (that handler is its only way on).
void NoticeTest::guardSendsOnToTheHandlerBefore() {
    // Must come before keepPasswordsOffTheBus(): the guard sends on to the handler that it finds
    // installed at that moment.
    QAccessible::installUpdateHandler(&record);
    keepPasswordsOffTheBus();
    // Qt has no getter for the handler, but installing one returns the one before. The guard is
    // taken out to get its address and put back at once.
    const QAccessible::UpdateHandler guard = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(guard);
    QVERIFY(guard && guard != &record);
    QLineEdit password;
    password.setEchoMode(QLineEdit::Password);
    QLineEdit empty;
    QObject table;
    QAccessibleTextInsertEvent typed(&password, 0, QStringLiteral("C4r"));
    // No focus event for this field has gone through the guard, so its caret move is dropped. That
    // is why three events go in and two come out.
    QAccessibleTextCursorEvent moved(&empty, 0);
    QAccessibleTableModelChangeEvent changed(&table,
                                             QAccessibleTableModelChangeEvent::RowsInserted);
    for (QAccessibleEvent* event :
         std::initializer_list<QAccessibleEvent*>{&typed, &moved, &changed})
        guard(event);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].type, QAccessible::TextInserted);
    QCOMPARE(sent[0].object, &password);
    const QChar dot(QApplication::style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter));
    QCOMPARE(sent[0].text, QString(3, dot));
    QCOMPARE(sent[1].type, QAccessible::TableModelChanged);
    QCOMPARE(sent[1].object, &table);
}

// The clock is cut wherever it stands, in the middle ("09:41 s") or at the end ("01:05 s"),
// together with its "s". The runs of blanks around it shrink to one and none is left at the end. A
// caption without a clock comes back unchanged.
void NoticeTest::windowNamedWithoutClock_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");
    QTest::newRow("the time of day before a text")
        << "Olmaro:        09:41 s          Utilisateur: Léa"
        << "Olmaro: Utilisateur: Léa";
    QTest::newRow("the working time after an answer")
        << "Olmaro: conte.txt      Utilisateur: Léa       01:05 s"
        << "Olmaro: conte.txt Utilisateur: Léa";
    QTest::newRow("no clock") << "Olmaro: édition"
                              << "Olmaro: édition";
}

void NoticeTest::windowNamedWithoutClock() {
    QFETCH(QString, caption);
    QFETCH(QString, name);
    QCOMPARE(windowNameWithoutClock(caption), name);
}

QTEST_MAIN(NoticeTest)
#include "tst_notice.moc"
