// The sign-in: the name loop, the teacher's rights behind the password, what the window shows
// afterwards and what a new sign-in resets or keeps.
#include <QtTest>

#include "canvas/palette.h"
#include "state/password.h"
#include "state/signin.h"
#include "tests/support/fakewindow.h"

using namespace olmaro;
using namespace olmaro::testing;

namespace {

// Capital letter, comma, digits and accents are there on purpose: the rows further down change the
// case or cut the end off and expect a refusal.
const QString kPassword = QStringLiteral("Craie verte, 42 élèves");
const QString kGreeting =
    QStringLiteral("Bonjour Régent ! Vous avez accès au fonctions d'édition et de sauvegarde.");
const QString kIncorrect = QStringLiteral("Mot de passe incorrect.");
// Whoever typed the name may be a child: no command on the screen.
const QString kNoPassword = QStringLiteral("Ce nom est réservé à l'enseignant.");
const QString kChooseText = QStringLiteral("<------------- Double cliquer sur un fichier texte.");
const QString kEnterName = QStringLiteral("Entrez votre nom.");

// A hash of kPassword, computed once: argon2id is slow on purpose.
const QByteArray& teacherHash() {
    // A local static is made at the first call, which is the one in initTestCase(), and the same
    // bytes are handed out afterwards.
    static const QByteArray hash = hashTeacherPassword(kPassword);
    return hash;
}

// What the window looked like when a dialog opened.
struct Snapshot {
    // Kind of the dialog that was opening; the other fields describe the window behind it.
    Dialog::Kind kind;
    QString text1;
    // Holds only controls listed in kAllControls, as those are the ones the harness asks about.
    std::set<Control> visible;
    QString questionCaption;
    // Number of pieces of text on the canvas; 0 means it has been cleared.
    int canvasRuns;
    QColor canvasBackground;
};

// The controls a sign-in shows or hides. One missing here would be neither switched on by dirty()
// nor seen in a snapshot.
const QList<Control> kAllControls = {Control::Question, Control::Fin,    Control::File1,
                                     Control::Dir1,     Control::Drive1, Control::Picture1,
                                     Control::Picture2};

// Harness taking a picture of the window every time a dialog opens.
struct RecordingHarness : Harness {
    // The handler keeps a pointer to this harness, so the object must stay where it was made. A
    // test that sets window.onDialog itself replaces the handler and gets no snapshots.
    RecordingHarness() {
        window.onDialog = [this](Dialog::Kind kind) {
            // The values follow the order of the fields in Snapshot. The set of visible controls
            // starts empty and is filled by the loop below.
            Snapshot s{kind,
                       window.text(),
                       {},
                       window.questionCaption(),
                       int(canvas.runs().size()),
                       canvas.background()};
            for (Control c : kAllControls)
                if (window.isControlShown(c)) s.visible.insert(c);
            snapshots.append(s);
        };
        // A library that is there, as a classroom has it.
        QDir().mkpath(library.filePath(QStringLiteral("olmaro/textes")));
        settings.libraryRoot = library.filePath(QStringLiteral("olmaro"));
        // With library and password in place, a test meets no complaint unless it changes one of
        // them.
        settings.teacherPasswordHash = teacherHash();
    }
    // In the order in which the dialogs opened, so the last one belongs to the last dialog.
    QList<Snapshot> snapshots;
    QTemporaryDir library;
};

// Reduces the dialogs to their kinds, so that a whole sequence can be compared at once with the
// one kindsFrom() builds.
QList<Dialog::Kind> kinds(const QList<Dialog>& dialogs) {
    QList<Dialog::Kind> out;
    for (const Dialog& d : dialogs) out.append(d.kind);
    return out;
}

// A short way to write the dialogs expected: N name box, P password box, M message box.
QList<Dialog::Kind> kindsFrom(const QString& letters) {
    // "NPM" gives name box, password box, message box. A letter other than N and P counts as a
    // message box, so a slip in a row is not reported as such.
    QList<Dialog::Kind> out;
    for (QChar c : letters)
        out.append(c == u'N'   ? Dialog::Kind::Input
                   : c == u'P' ? Dialog::Kind::Password
                               : Dialog::Kind::Message);
    return out;
}

// Puts the window and the state in the middle of a questionnaire run, as a sign-in finds them.
void dirty(RecordingHarness& h) {
    // Switches on everything a sign-in has to hide, so that a control left as it was can be
    // noticed.
    for (Control c : kAllControls) h.window.showControl(c, true);
    for (MenuItem m : {MenuItem::Save, MenuItem::Edite, MenuItem::ImprResultats})
        h.window.setMenuEnabled(m, true);
    h.window.setQuestionCaption(QStringLiteral("Suite"));
    h.window.setText(QStringLiteral("Il était une fois..."));
    h.window.setDrive(QStringLiteral("/media/clef"));
    h.window.setDirFolder(QStringLiteral("/media/clef/autres"));
    h.window.setFileFolder(QStringLiteral("/media/clef/autres"));
    // White, since the sign-in ends in light blue: the tests can tell when the colour changes.
    h.canvas.setBackground(Palette::White);
    h.canvas.printText(QStringLiteral("Question 2"));
    h.canvas.printText(QStringLiteral("1 Oui"));

    h.state.userName = QStringLiteral("Régent");
    // The rights of a teacher are left standing, so that the next pupil's sign-in has something to
    // take away.
    h.state.teacherSignedIn = true;
    h.state.editMode = 1;
    h.state.textFileName = QStringLiteral("castor.txt");
    h.state.textPath = QStringLiteral("/srv/classe/olmaro/textes/castor.txt");
    h.state.questionPath = QStringLiteral("/srv/classe/olmaro/textes/qcm/castor.qst");
    h.state.textContent = QStringLiteral("Le castor est le plus gros rongeur d'Europe.\r\n");
    // Questions and choices are numbered from 1, so slot 0 of the arrays stays unused.
    h.state.questionnaire.questionCount = 2;
    h.state.questionnaire.entries[1].questionText = QStringLiteral("Combien pèse-t-il ?");
    h.state.questionnaire.entries[1].choiceCount = 2;
    h.state.questionnaire.entries[1].choiceText[1] = QStringLiteral("Vingt kilos");
    h.state.questionnaire.entries[1].choiceText[2] = QStringLiteral("Cent kilos");
    h.state.questionnaire.entries[1].correctChoice = 1;
    h.state.questionnaire.entries[2].questionText = QStringLiteral("Où vit-il ?");
    h.state.questionnaire.entries[2].choiceCount = 3;
    h.state.questionnaire.entries[2].correctChoice = 3;
    // Lies beyond questionCount. A sign-in must not touch it either, and secondSignIn() compares
    // it with the rest.
    h.state.questionnaire.entries[7].questionText = QStringLiteral("Reste d'un ancien chargement");
    // One past the second and last question, as after a finished run; one right answer out of two
    // fits the 50 per cent set below.
    h.state.questionNo = 3;
    h.state.followUp = QStringLiteral("V?");
    h.state.verdict = QStringLiteral("F");
    h.state.correctCount = 1;
    h.state.successPercent = 50;
    // Seconds: nine hours are 32400, and the end comes 300 seconds later, at 32700.
    h.state.startTime = 9 * 3600;
    h.state.endTime = 9 * 3600 + 300;
}

}  // namespace

// The tests queue the answers to the dialogs first, then call SignIn(), open_Click() or
// Form_Load(), and read from the harness which dialogs appeared and what window, canvas and state
// look like. Each test builds its own harness, so only the password's hash is shared.
class SignInTest : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the other tests, which would all stumble over a missing
    // hash. It also gets the slow hashing done before the first test.
    void initTestCase() { QVERIFY(teacherHash().startsWith("$argon2id$")); }

    void promptIsExact() {
        const QString expected = QStringLiteral(
            "Olmaro 3.0   (32 bits et noms longs)\r"
            "         Février 1999\r"
            "\r"
            "             Olmaro\r"
            "        Logiciel libre pour la classe\r"
            "\r"
            "Home page: https://olmaro.example.org\r"
            "            Mail: contact@olmaro.example.org\r"
            "\r\r\r\r\r"
            "Tapez votre nom:");
        QCOMPARE(signInPrompt(), expected);
        // Thirteen carriage returns part the text into fourteen lines, five of them in the gap
        // before the last line.
        QCOMPARE(signInPrompt().split(u'\r').size(), 14);

        // The name box shows exactly that prompt, with its title and an empty default.
        RecordingHarness h;
        // The answer must be queued before the call: SignIn() comes back only when it has accepted
        // a name.
        h.window.answer(QStringLiteral("Léa"));
        SignIn(h.context);
        QCOMPARE(h.window.dialogs.size(), 1);
        QCOMPARE(h.window.dialogs[0].text, expected);
        QCOMPARE(h.window.dialogs[0].title, QStringLiteral("Olmaro 3.0"));
        QCOMPARE(h.window.dialogs[0].defaultText, QString());
    }

    void nameLoop_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<int>("nameBoxes");

        QTest::newRow("a name at once") << QStringList{"Léa"} << "Léa" << 1;
        // An empty string stands for both an empty box and Cancel, so the sign-in cannot tell them
        // apart and asks again: two refusals and Tom make three boxes.
        QTest::newRow("empty or Cancel asks again") << QStringList{"", "", "Tom"} << "Tom" << 3;
        // Only the empty string is refused. Blanks are neither trimmed nor taken for nothing.
        QTest::newRow("only blanks is a name") << QStringList{"   "} << "   " << 1;
        QTest::newRow("blanks around are kept") << QStringList{"", " Zoé "} << " Zoé " << 2;
        // The comparison with the teacher's name is exact, so one blank more makes a pupil,
        // without a password box.
        QTest::newRow("teacher name plus a blank is a pupil")
            << QStringList{"Régent "} << "Régent " << 1;
    }
    void nameLoop() {
        QFETCH(QStringList, answers);
        QFETCH(QString, userName);
        QFETCH(int, nameBoxes);

        RecordingHarness h;
        h.window.answerAll(answers);
        SignIn(h.context);

        QCOMPARE(h.state.userName, userName);
        // The expected list is nameBoxes times the name box. A password or message box in between
        // would therefore fail the test as well.
        QCOMPARE(kinds(h.window.dialogs), QList<Dialog::Kind>(nameBoxes, Dialog::Kind::Input));
        // Answers left over would mean that the sign-in stopped asking too early.
        QCOMPARE(h.window.pendingAnswers(), 0);
        QVERIFY(!h.state.teacherSignedIn);
    }

    // With classe.txt in the results folder, a pupil signs in under the list's spelling; a name
    // the list does not give, or gives to several, brings the name box back with a word.
    void classList_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QStringList>("messages");
        // The literal is cut after \xA9 because a hex escape swallows the hex digits that follow:
        // with the "a" of Léa behind it, it would be read as \xA9a. Before the blank in "Zoé
        // Blanc" no cut is needed.
        const QByteArray list =
            "L\xC3\xA9"
            "a Martin\nL\xC3\xA9"
            "a Durand\nTom Petit\n"
            "Zo\xC3\xA9 Blanc\n";
        const QString notListed = QStringLiteral("Ce nom n'est pas sur la liste de la classe.");
        const QString twoLea = QStringLiteral("Deux élèves s'appellent Léa : écris aussi ton nom.");
        // What is typed serves to find the pupil; the state then gets the spelling of the list,
        // "Léa Martin".
        QTest::newRow("whole name, case, accents and blanks ignored")
            << list << QStringList{"  lea martin "} << "Léa Martin" << QStringList{};
        QTest::newRow("a first name that one pupil bears")
            << list << QStringList{"TOM"} << "Tom Petit" << QStringList{};
        // "Léa" fits both Martin and Durand, so nobody is picked and the message asks for more.
        // The second answer, with the family name, fits one line.
        QTest::newRow("a first name two pupils bear")
            << list << QStringList{"Léa", "lea durand"} << "Léa Durand" << QStringList{twoLea};
        // "Lea Marin" is one letter away from "Lea Martin" and still refused: there is no guessing
        // at near names. "Zoe" then fits one pupil.
        QTest::newRow("a name not on the list")
            << list << QStringList{"Lea Marin", "Zoe"} << "Zoé Blanc" << QStringList{notListed};
        // The teacher is not on the list, so the name has to be recognised before the list is
        // consulted.
        QTest::newRow("the teacher's name still goes to the password")
            << list << QStringList{"Régent", kPassword} << "Régent" << QStringList{kGreeting};
        // Empty bytes mean that no classe.txt is written. The name then stays as typed, in lower
        // case.
        QTest::newRow("without a list, as before")
            << QByteArray() << QStringList{"lea marin"} << "lea marin" << QStringList{};
        // The byte E9 followed by "a" is not valid UTF-8. The list is ignored as a whole, without
        // a message, and a name that is not on it gets in.
        QTest::newRow("a list that is no UTF-8 stands aside")
            << QByteArray(
                   "L\xE9"
                   "a Martin\n")
            << QStringList{"Léo"} << "Léo" << QStringList{};
    }
    void classList() {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, answers);
        QFETCH(QString, userName);
        QFETCH(QStringList, messages);

        RecordingHarness h;
        QTemporaryDir results;
        h.settings.resultsFolder = results.path();
        if (!list.isEmpty()) {
            // The file is closed at the end of this block, so its bytes are on disk before
            // SignIn() reads the list.
            QFile file(results.filePath(QStringLiteral("classe.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(list), list.size());
        }
        h.window.answerAll(answers);
        SignIn(h.context);
        QCOMPARE(h.state.userName, userName);
        // The refusals must match in number and order, and a pupil who is found at once sees none.
        QCOMPARE(h.window.messages(), messages);
        QCOMPARE(h.window.pendingAnswers(), 0);
    }

    void teacherRights_data() {
        QTest::addColumn<QString>("teacherName");
        QTest::addColumn<QString>("hash");  // "good", "none" or "damaged"
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("dialogs");
        QTest::addColumn<QStringList>("messages");

        const QString t = QStringLiteral("Régent");
        // Name, password and greeting, in this order; this row is the measure for those that
        // follow.
        QTest::newRow("exact name, right password") << t << "good" << QStringList{t, kPassword}
                                                    << true << t << "NPM" << QStringList{kGreeting};
        // Another case makes another name: the pupil "régent" signs in at once and is not told how
        // near that was.
        QTest::newRow("lower case name")
            << t << "good" << QStringList{"régent"} << false << "régent"
            << "N" << QStringList{};
        QTest::newRow("upper case name")
            << t << "good" << QStringList{"RÉGENT"} << false << "RÉGENT"
            << "N" << QStringList{};
        QTest::newRow("name without accent")
            << t << "good" << QStringList{"Regent"} << false << "Regent"
            << "N" << QStringList{};
        // Only the first letter differs from the right password. After the message the sign-in
        // goes back to the name box and not to the password box, so a pupil can take over.
        QTest::newRow("wrong password, then a pupil")
            << t << "good" << QStringList{t, "craie verte, 42 élèves", "Léa"} << false << "Léa"
            << "NPMN" << QStringList{kIncorrect};
        // Cancel gives an empty password and the same message as a wrong one.
        QTest::newRow("password box cancelled, then a pupil")
            << t << "good" << QStringList{t, "", "Léa"} << false << "Léa"
            << "NPMN" << QStringList{kIncorrect};
        // The first try is the beginning of the right password, which must not be enough.
        QTest::newRow("wrong password, then the right one")
            << t << "good" << QStringList{t, "Craie verte", t, kPassword} << true << t << "NPMNPM"
            << QStringList{kIncorrect, kGreeting};
        // No password box opens when there is nothing to check against: the name is refused with a
        // message and asked for again.
        QTest::newRow("no password configured")
            << t << "none" << QStringList{t, "Léa"} << false << "Léa"
            << "NMN" << QStringList{kNoPassword};
        QTest::newRow("no password configured, the name typed again")
            << t << "none" << QStringList{t, t, "Léa"} << false << "Léa"
            << "NMNMN" << QStringList{kNoPassword, kNoPassword};
        // A hash that cannot be used is treated like none, so a broken settings file does not open
        // the teacher's menus.
        QTest::newRow("damaged password hash")
            << t << "damaged" << QStringList{t, "Léa"} << false << "Léa"
            << "NMN" << QStringList{kNoPassword};
        // Once another name is configured, the default one has no special meaning and goes through
        // as a pupil's.
        QTest::newRow("another teacher name: the default is a pupil")
            << "Mme Duval"
            << "good" << QStringList{t} << false << t << "N" << QStringList{};
        QTest::newRow("another teacher name with its password")
            << "Mme Duval"
            << "good" << QStringList{"Mme Duval", kPassword} << true << "Mme Duval"
            << "NPM"
            << QStringList{QStringLiteral("Bonjour Mme Duval ! Vous avez accès au fonctions "
                                          "d'édition et de sauvegarde.")};
        // The greeting names the teacher as configured, per cent signs and all.
        QTest::newRow("teacher name with a per cent sign")
            << "M. %1 Roux"
            << "good" << QStringList{"M. %1 Roux", kPassword} << true << "M. %1 Roux"
            << "NPM"
            << QStringList{QStringLiteral("Bonjour M. %1 Roux ! Vous avez accès au fonctions "
                                          "d'édition et de sauvegarde.")};
    }
    void teacherRights() {
        QFETCH(QString, teacherName);
        QFETCH(QString, hash);
        QFETCH(QStringList, answers);
        QFETCH(bool, teacher);
        QFETCH(QString, userName);
        QFETCH(QString, dialogs);
        QFETCH(QStringList, messages);

        RecordingHarness h;
        h.settings.teacherName = teacherName;
        // "damaged" cuts the hash before its first comma, which is what is left of it when a
        // settings file is read as a list and only the first piece is kept.
        h.settings.teacherPasswordHash = hash == u"good" ? teacherHash()
                                         : hash == u"none"
                                             ? QByteArray()
                                             : teacherHash().left(teacherHash().indexOf(','));
        h.window.answerAll(answers);
        SignIn(h.context);

        QCOMPARE(h.state.teacherSignedIn, teacher);
        // The menus must agree with the state: rights noted in the state but not shown in the
        // window, or the reverse, would fail here.
        QCOMPARE(h.window.isMenuEnabled(MenuItem::Save), teacher);
        QCOMPARE(h.window.isMenuEnabled(MenuItem::Edite), teacher);
        for (MenuItem m : {MenuItem::NouvelExercice, MenuItem::QuestionsTexte, MenuItem::Verifier})
            QCOMPARE(h.window.isMenuEnabled(m), teacher);
        QCOMPARE(h.state.userName, userName);
        QCOMPARE(kinds(h.window.dialogs), kindsFrom(dialogs));
        QCOMPARE(h.window.messages(), messages);
        QCOMPARE(h.window.pendingAnswers(), 0);

        for (const Dialog& d : h.window.dialogs) {
            if (d.kind == Dialog::Kind::Password) {
                QCOMPARE(d.text, QStringLiteral("Mot de passe de l'enseignant :"));
                QCOMPARE(d.title, QStringLiteral("Olmaro 3.0"));
            } else if (d.kind == Dialog::Kind::Message) {
                // The greeting has a title of its own; the refusals carry the program's. They are
                // told apart by how the text begins.
                QCOMPARE(d.title, d.text.startsWith(QStringLiteral("Bonjour "))
                                      ? QStringLiteral("Olmaro: édition")
                                      : QStringLiteral("Olmaro 3.0"));
            }
        }
    }

    // After three wrong passwords in a row each password box waits: 1 s, then twice as long each
    // time, 30 s at most; a right password ends it; Cancel is no try; a try before its time is
    // not checked, even the right password.
    void wrongPasswordsWait_data() {
        // Empty strings in this column are password boxes that were cancelled.
        QTest::addColumn<QStringList>("passwords");  // typed in turn, each after the name
        QTest::addColumn<int>("secondsPerBox");      // the clock moves on as each box opens
        QTest::addColumn<QList<int>>("waits");  // per box: seconds from the box before, -1: none
        QTest::addColumn<bool>("teacher");

        const QString w = QStringLiteral("faux");
        // The first three boxes open without a wait. The third wrong password brings 1 s to the
        // fourth box, then 2, 4, 8 and 16 s follow. The clock moves 40 s per box, more than the
        // longest wait, so each try comes late enough to be checked.
        QTest::newRow("seven wrong, then the right one")
            << QStringList{w, w, w, w, w, w, w, kPassword} << 40
            << QList<int>{-1, -1, -1, 1, 2, 4, 8, 16} << true;
        // Doubling goes on from 16 to 32, which is cut to 30, and stays there for the remaining
        // boxes.
        QTest::newRow("30 s at most") << QStringList{w, w, w, w, w, w, w, w, w, w, kPassword} << 40
                                      << QList<int>{-1, -1, -1, 1, 2, 4, 8, 16, 30, 30, 30} << true;
        // Four cancelled boxes with a clock that stands still: had they counted as tries, the
        // fourth box would carry a wait.
        QTest::newRow("Cancel is no try") << QStringList{"", "", "", "", kPassword} << 0
                                          << QList<int>{-1, -1, -1, -1, -1} << true;
        // The clock stands still, so the second asked for before the fourth try has not passed and
        // the right password is turned away.
        QTest::newRow("too early, even the right one is not checked")
            << QStringList{w, w, w, kPassword} << 0 << QList<int>{-1, -1, -1, 1} << false;
    }
    void wrongPasswordsWait() {
        QFETCH(QStringList, passwords);
        QFETCH(int, secondsPerBox);
        QFETCH(QList<int>, waits);
        QFETCH(bool, teacher);

        RecordingHarness h;
        QList<QDateTime> opened;
        // Takes the place of the harness's own handler. The clock moves before the time is noted,
        // so opened holds the moment at which the password box is answered.
        h.window.onDialog = [&](Dialog::Kind kind) {
            if (kind != Dialog::Kind::Password) return;
            h.clock.advance(secondsPerBox);
            opened.append(h.clock.now());
        };
        // Every try needs the name first, because a refused password leads back to the name box.
        for (const QString& password : passwords)
            h.window.answerAll({h.settings.teacherName, password});
        // Without the teacher's rights the loop still waits for a name; a pupil's name ends it.
        if (!teacher) h.window.answer(QStringLiteral("Léa"));
        SignIn(h.context);

        QCOMPARE(h.state.teacherSignedIn, teacher);
        QList<int> seen;
        QList<Dialog> boxes;
        for (const Dialog& d : h.window.dialogs)
            if (d.kind == Dialog::Kind::Password) boxes.append(d);
        // The wait for a box was set by the try in the box before, so it is measured from that
        // one's opening. In the first row the fourth box gives 1. Boxes without a wait are noted
        // as -1.
        for (qsizetype i = 0; i < boxes.size(); ++i)
            seen.append(boxes[i].notBefore.isValid() ? int(opened[i - 1].secsTo(boxes[i].notBefore))
                                                     : -1);
        QCOMPARE(seen, waits);
        if (!teacher)
            QCOMPARE(
                h.window.messages().last(),
                QStringLiteral("Trop d'essais manqués : patientez encore 1 s avant de réessayer."));

        // Once the right password was given, the next sign-in does not wait.
        if (teacher) {
            // One more wrong password after the right one: the count must have started again.
            h.window.answerAll(
                {h.settings.teacherName, QStringLiteral("faux"), QStringLiteral("Léa")});
            open_Click(h.context);
            // This second sign-in adds name box, password box, message and name box; the third
            // from the end is the password box.
            QVERIFY(!h.window.dialogs[h.window.dialogs.size() - 3].notBefore.isValid());
        }
    }

    // A library that cannot be opened is named at each sign-in, for pupil and teacher alike; it
    // is never created, and once it is there the next sign-in finds it.
    void libraryMissing_data() {
        QTest::addColumn<QString>("library");  // what stands at the configured root
        QTest::addColumn<QString>("reason");

        // Even the folder above the library is missing, as with a share that is not mounted.
        QTest::newRow("share not mounted") << "nothing"
                                           << "ce dossier n'existe pas, ou le partage ou la clé "
                                              "USB qui le porte n'est pas branché";
        QTest::newRow("a file, not a folder") << "file"
                                              << "ce n'est pas un dossier";
        QTest::newRow("no texts folder") << "empty folder"
                                         << "il ne contient pas de dossier « textes »";
        // A folder the system fails to look at is not said to be missing: it says which error
        // (here a link that leads back to itself; a share's stopped server is tested on the
        // share, see tests/share).
        QTest::newRow("library unreadable")
            << "looping link"
            << "ce dossier ne peut pas être lu (erreur du système n° 40)";
        QTest::newRow("texts folder unreadable")
            << "looping texts"
            << "son dossier « textes » ne peut pas être lu (erreur du système n° 40)";
    }
    void libraryMissing() {
        QFETCH(QString, library);
        QFETCH(QString, reason);

        RecordingHarness h;
        // Away from the library the harness has made, so that the row alone decides what stands
        // there.
        const QString root = h.library.filePath(QStringLiteral("partage/olmaro"));
        h.settings.libraryRoot = root;
        if (library == u"file") {
            QDir().mkpath(h.library.filePath(QStringLiteral("partage")));
            QFile file(root);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (library == u"empty folder") QVERIFY(QDir().mkpath(root));
        if (library == u"looping link") {
            QVERIFY(QDir().mkpath(h.library.filePath(QStringLiteral("partage"))));
            // The link's target is its own path, so every attempt to follow it fails.
            QVERIFY(QFile::link(root, root));
        }
        if (library == u"looping texts") {
            QVERIFY(QDir().mkpath(root));
            QVERIFY(
                QFile::link(root + QStringLiteral("/textes"), root + QStringLiteral("/textes")));
        }
        // Only the top level is listed, which is enough to notice a "partage" folder created by
        // the sign-in in the first row.
        const QStringList before =
            QDir(h.library.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        // Two sign-ins, to show that the second pupil is told as well and not only the first.
        for (const QString& who : {QStringLiteral("Léa"), QStringLiteral("Tom")}) {
            h.window.answer(who);
            open_Click(h.context);
        }
        // Both places are filled by a single arg() call, so a per cent sign in the path would not
        // be taken for a place to fill.
        const QString message =
            QStringLiteral(
                "La bibliothèque d'exercices « %1 » ne peut pas être ouverte : %2. "
                "Aucun texte ne peut être ouvert. Prévenez l'enseignant ; une fois la "
                "bibliothèque revenue, appuyez sur F1.")
                .arg(root, reason);
        // Pupils are told in a child's words, without the path; the teacher is told it all.
        const QString toPupils = QStringLiteral(
            "Les exercices ne peuvent pas s'ouvrir pour le moment. Dis-le à ton enseignant.");
        QCOMPARE(h.window.messages(), (QStringList{toPupils, toPupils}));
        // Two pupils met the same problem, but the teacher's list holds it once.
        QCOMPARE(h.state.problemsForTeacher, QStringList{message});
        QCOMPARE(h.window.dialogs.last().title, QStringLiteral("Olmaro: bibliothèque"));
        // The list of files points to the texts folder although it cannot be opened, so it is in
        // the right place when the library comes back.
        QCOMPARE(h.window.fileFolder(), root + QStringLiteral("/textes"));
        QCOMPARE(QDir(h.library.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        // exists() follows links, so this holds for the looping one too.
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/textes")));

        // The share is mounted meanwhile: the next sign-in says nothing more.
        QFile::remove(root + QStringLiteral("/textes"));
        // Clears away a file or a link standing at the root. In the rows without one it does
        // nothing, and a real folder stays, since QFile::remove() does not delete folders.
        // mkpath() then adds what is missing.
        QFile::remove(root);
        QVERIFY(QDir().mkpath(root + QStringLiteral("/textes")));
        h.window.answer(QStringLiteral("Zoé"));
        open_Click(h.context);
        // Still the two messages from before: the third sign-in found the library and was silent.
        QCOMPARE(h.window.messages().size(), 2);
    }

    // The teacher signed in meets the library's fault in the teacher's words.
    void libraryMissingForTheTeacher() {
        RecordingHarness h;
        const QString root = h.library.filePath(QStringLiteral("partage/olmaro"));
        h.settings.libraryRoot = root;
        // open_Click() asks for name and password like a pupil's sign-in; the difference shows in
        // the messages that follow.
        h.window.answerAll({QStringLiteral("Régent"), kPassword});
        open_Click(h.context);
        // The greeting comes first and the fault second, with the path and the reason that pupils
        // are not given.
        QCOMPARE(h.window.messages(),
                 (QStringList{kGreeting,
                              QStringLiteral("La bibliothèque d'exercices « %1 » ne peut pas être "
                                             "ouverte : ce dossier n'existe pas, ou le partage "
                                             "ou la clé USB qui le porte n'est pas branché. "
                                             "Aucun texte ne peut être ouvert. Prévenez "
                                             "l'enseignant ; une fois la bibliothèque revenue, "
                                             "appuyez sur F1.")
                                  .arg(root)}));
        // The teacher has just read it, so it is not kept to be told again.
        QVERIFY(h.state.problemsForTeacher.isEmpty());
    }

    // While the name box is open the window already says "Entrez votre nom." and hides the
    // lists, the buttons and the faces; the greeting comes after File1 is shown again.
    void orderOfSteps() {
        RecordingHarness h;
        dirty(h);
        // The empty answer opens the name box again, and a wrong password sends the teacher
        // through the loop once more before the right one.
        h.window.answerAll({"", h.settings.teacherName, "faux", h.settings.teacherName, kPassword});
        SignIn(h.context);

        // Name box; name box, password box, message; name box, password box, greeting: seven
        // dialogs.
        QCOMPARE(h.snapshots.size(), 7);
        for (const Snapshot& s : h.snapshots) {
            QCOMPARE(s.text1, kEnterName);
            QCOMPARE(s.questionCaption, QStringLiteral("Questions"));
            // dirty() had printed on the canvas; it must be empty before the first box opens, so
            // that a pupil does not see the last one's questions behind it.
            QCOMPARE(s.canvasRuns, 0);
            // The canvas turns light blue only at the very end.
            QCOMPARE(s.canvasBackground, paletteColor(Palette::White));
            // Found by address, which works because the loop goes through references to the list's
            // own elements; copies would never be equal.
            const bool greeting = &s == &h.snapshots.last();
            QCOMPARE(s.visible, greeting ? std::set<Control>{Control::File1} : std::set<Control>{});
        }
        QCOMPARE(h.snapshots.last().kind, Dialog::Kind::Message);
        QCOMPARE(h.window.messages().last(), kGreeting);
    }

    void whatSignInLeaves_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("teacher");
        QTest::newRow("pupil") << QStringList{"Léa"} << false;
        QTest::newRow("teacher") << QStringList{"Régent", kPassword} << true;
    }
    void whatSignInLeaves() {
        QFETCH(QStringList, answers);
        QFETCH(bool, teacher);

        RecordingHarness h;
        // Starts from a window with everything switched on, so that what is hidden afterwards was
        // hidden by the sign-in.
        dirty(h);
        h.window.answerAll(answers);
        SignIn(h.context);

        QCOMPARE(h.window.text(), kChooseText);
        QCOMPARE(h.window.isControlShown(Control::File1), true);
        // Everything in kAllControls except File1. On a failure the number of the control is
        // printed.
        for (Control c : {Control::Question, Control::Fin, Control::Dir1, Control::Drive1,
                          Control::Picture1, Control::Picture2})
            QVERIFY2(!h.window.isControlShown(c), qPrintable(QString::number(int(c))));
        QCOMPARE(h.window.questionCaption(), QStringLiteral("Questions"));
        QCOMPARE(h.window.isMenuEnabled(MenuItem::Save), teacher);
        QCOMPARE(h.window.isMenuEnabled(MenuItem::Edite), teacher);
        for (MenuItem m : {MenuItem::NouvelExercice, MenuItem::QuestionsTexte, MenuItem::Verifier})
            QCOMPARE(h.window.isMenuEnabled(m), teacher);
        // Off for the teacher as well: there are no results to print at this point, and dirty()
        // had switched it on.
        QCOMPARE(h.window.isMenuEnabled(MenuItem::ImprResultats), false);

        const QString root = h.library.filePath(QStringLiteral("olmaro"));
        // The drive is the library's root, while both folder lists start one level below, in its
        // texts folder.
        QCOMPARE(h.window.drive(), root);
        QCOMPARE(h.window.dirFolder(), root + QStringLiteral("/textes"));
        QCOMPARE(h.window.fileFolder(), root + QStringLiteral("/textes"));
        // A pupil's list leaves out what is not ready yet; the teacher's shows everything.
        QCOMPARE(h.window.fileListing, teacher ? FileListing::All : FileListing::ReadyExercises);

        QCOMPARE(h.canvas.background(), paletteColor(Palette::LightBlue));
        QVERIFY(h.canvas.runs().isEmpty());
        // Printing starts again at the top left corner, and not below the text of the last run.
        QCOMPARE(h.canvas.printPosition(), QPointF(0, 0));
        // The title clock owns the caption.
        QVERIFY(h.window.captions.isEmpty());
    }

    // What pupils could not open since the program started is told to the teacher at sign-in,
    // once, with the files and the lines.
    void teacherToldWhatPupilsMet() {
        RecordingHarness h;
        // Put in directly, without a pupil who meets them: this test is about the telling and not
        // about the collecting.
        h.state.problemsForTeacher = {
            QStringLiteral("Le fichier de questions /b/q.qst est vide."),
            QStringLiteral("Le fichier /b/t.txt n'a pas pu être ouvert.")};
        // A pupil's sign-in neither shows the list nor empties it.
        h.window.answer(QStringLiteral("Léa"));
        SignIn(h.context);
        QCOMPARE(h.window.messages(), QStringList());
        QCOMPARE(h.state.problemsForTeacher.size(), 2);

        h.window.answerAll({QStringLiteral("Régent"), kPassword});
        SignIn(h.context);
        // Greeting first, then all the problems in one message, parted by an empty line and in the
        // order in which they were noted.
        QCOMPARE(h.window.messages(),
                 (QStringList{kGreeting,
                              "Depuis le lancement du programme, des élèves ont rencontré ces "
                              "problèmes :\r\rLe fichier de questions /b/q.qst est vide.\r\r"
                              "Le fichier /b/t.txt n'a pas pu être ouvert."}));
        QVERIFY(h.state.problemsForTeacher.isEmpty());
        h.window.answerAll({QStringLiteral("Régent"), kPassword});
        SignIn(h.context);
        // Greeting, problems, greeting: the second sign-in of the teacher has nothing left to
        // tell.
        QCOMPARE(h.window.messages().size(), 3);
    }

    // A new pupil in the middle of a run: counters reset, the loaded questions and the last
    // opened text stay, and the previous teacher's rights go.
    void secondSignIn_data() {
        // Both ways into a sign-in, at the start and by F1, must leave the same state.
        QTest::addColumn<bool>("fromLoad");
        QTest::newRow("open_Click (F1)") << false;
        QTest::newRow("Form_Load") << true;
    }
    void secondSignIn() {
        QFETCH(bool, fromLoad);

        RecordingHarness h;
        dirty(h);
        // A copy taken before the sign-in, to be compared slot by slot afterwards.
        const Questionnaire loaded = h.state.questionnaire;
        h.window.answer(QStringLiteral("Tom"));
        if (fromLoad)
            Form_Load(h.context);
        else
            open_Click(h.context);

        QCOMPARE(h.state.userName, QStringLiteral("Tom"));
        QVERIFY(!h.state.teacherSignedIn);
        // Back to the first question, numbered 1 and not 0.
        QCOMPARE(h.state.questionNo, 1);
        QCOMPARE(h.state.followUp, QString());
        QCOMPARE(h.state.verdict, QString());
        QCOMPARE(h.state.correctCount, 0);
        // No result yet, which differs from a result of 0 per cent.
        QCOMPARE(h.state.successPercent, std::nullopt);
        QCOMPARE(h.state.editMode, 0);

        QCOMPARE(h.state.textFileName, QStringLiteral("castor.txt"));
        QCOMPARE(h.state.textPath, QStringLiteral("/srv/classe/olmaro/textes/castor.txt"));
        QCOMPARE(h.state.textContent,
                 QStringLiteral("Le castor est le plus gros rongeur d'Europe.\r\n"));
        // The start time set by dirty() stays; the sign-in does not touch it.
        QCOMPARE(h.state.startTime, 9 * 3600);
        QCOMPARE(h.state.questionnaire.questionCount, loaded.questionCount);
        // The arrays hold one slot more than the highest number, as numbering starts at 1. All of
        // them are compared, including slot 0 and the leftover beyond questionCount.
        for (int q = 0; q <= Questionnaire::kMaxQuestions; ++q) {
            const QuestionEntry& now = h.state.questionnaire.entries[q];
            const QuestionEntry& before = loaded.entries[q];
            QCOMPARE(now.questionText, before.questionText);
            QCOMPARE(now.choiceCount, before.choiceCount);
            QCOMPARE(now.correctChoice, before.correctChoice);
            for (int c = 0; c <= QuestionEntry::kMaxChoices; ++c)
                QCOMPARE(now.choiceText[c], before.choiceText[c]);
        }
    }

    // Each sign-in reads who the teacher is and the password's hash again: a password set while
    // the program runs counts at once. The library stays where the program found it.
    void signInReadsTheTeacherAfresh() {
        // The plain harness, without a password of its own: the hash can come only from the stored
        // settings below.
        Harness h;
        QTemporaryDir library;
        QVERIFY(QDir().mkpath(library.filePath(QStringLiteral("textes"))));
        h.settings.libraryRoot = library.path();
        StoredSettings file;
        file.stored.teacherName = QStringLiteral("Maîtresse Anne");
        file.stored.teacherPasswordHash = teacherHash();
        // Differs from the library in use, so that the test notices if a sign-in took it over.
        file.stored.libraryRoot = QStringLiteral("/ailleurs");
        // Built by hand to put the test's own stored settings in it. It refers to them, so what
        // the test changes in file later is seen by the next sign-in.
        Context context{h.window, h.canvas, h.clock, h.state, h.settings, file};

        h.window.answerAll({QStringLiteral("Maîtresse Anne"), kPassword});
        open_Click(context);
        QVERIFY(h.state.teacherSignedIn);
        // The name read from the store is written into the settings the program works with.
        QCOMPARE(h.settings.teacherName, QStringLiteral("Maîtresse Anne"));
        QCOMPARE(h.window.drive(), library.path());

        // The password taken away while the program runs: the next sign-in has no teacher.
        file.stored.teacherPasswordHash.clear();
        // The name is still the teacher's, but without a password it is refused; Tom is there to
        // end the loop.
        h.window.answerAll({QStringLiteral("Maîtresse Anne"), QStringLiteral("Tom")});
        open_Click(context);
        QVERIFY(!h.state.teacherSignedIn);
        QCOMPARE(h.state.userName, QStringLiteral("Tom"));
        QCOMPARE(h.window.messages().last(), kNoPassword);
    }

    // The teacher sets the password (or the classroom renames its teacher) while the name box is
    // open: the name typed next is checked against what the settings say then.
    void teacherReadAgainWhenTheNameIsTyped_data() {
        // The first row keeps the default name and only adds a password, the second changes both.
        QTest::addColumn<QString>("nameThen");  // the teacher's name once the box is open
        QTest::newRow("password set meanwhile") << "Régent";
        QTest::newRow("teacher renamed meanwhile") << "Maîtresse Anne";
    }
    void teacherReadAgainWhenTheNameIsTyped() {
        QFETCH(QString, nameThen);

        Harness h;
        QTemporaryDir library;
        QVERIFY(QDir().mkpath(library.filePath(QStringLiteral("textes"))));
        h.settings.libraryRoot = library.path();
        StoredSettings file;  // no password yet, the default teacher name
        Context context{h.window, h.canvas, h.clock, h.state, h.settings, file};
        // Runs when the name box opens, which is after the sign-in has started and before it gets
        // the name. Settings read only at the start would thus be out of date.
        h.window.onDialog = [&](Dialog::Kind kind) {
            if (kind != Dialog::Kind::Input) return;
            file.stored.teacherName = nameThen;
            file.stored.teacherPasswordHash = teacherHash();
        };
        // With the old settings the first answer would be refused or pass for a pupil's name, and
        // the password would not be asked for.
        h.window.answerAll({nameThen, kPassword});

        open_Click(context);

        QVERIFY(h.state.teacherSignedIn);
        QCOMPARE(h.state.userName, nameThen);
        // The greeting is the only message, so no refusal came before it.
        QCOMPARE(h.window.messages(),
                 QStringList{QStringLiteral("Bonjour ") + nameThen +
                             QStringLiteral(" ! Vous avez accès au fonctions d'édition et de "
                                            "sauvegarde.")});
    }
};

// QTEST_MAIN sets up an application object that fits the Qt modules the test is built with, GUI
// included, as the harness works with colours and a canvas.
QTEST_MAIN(SignInTest)
#include "tst_signin.moc"
