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

const QString kPassword = QStringLiteral("Craie verte, 42 élèves");
const QString kGreeting =
    QStringLiteral("Bonjour Régent ! Vous avez accès au fonctions d'édition et de sauvegarde.");
const QString kIncorrect = QStringLiteral("Mot de passe incorrect.");
const QString kNoPassword = QStringLiteral(
    "Aucun mot de passe d'enseignant n'est configuré. Pour en choisir un, lancez : olmaro "
    "--set-teacher-password");
const QString kChooseText = QStringLiteral("<------------- Double cliquer sur un fichier texte.");
const QString kEnterName = QStringLiteral("Entrez votre nom.");

// A hash of kPassword, computed once: argon2id is slow on purpose.
const QByteArray& teacherHash() {
    static const QByteArray hash = hashTeacherPassword(kPassword);
    return hash;
}

// What the window looked like when a dialog opened.
struct Snapshot {
    Dialog::Kind kind;
    QString text1;
    std::set<Control> visible;
    QString questionCaption;
    int canvasRuns;
    QColor canvasBackground;
};

const QList<Control> kAllControls = {Control::Question, Control::Fin,    Control::File1,
                                     Control::Dir1,     Control::Drive1, Control::Picture1,
                                     Control::Picture2};

// Harness taking a picture of the window every time a dialog opens.
struct RecordingHarness : Harness {
    RecordingHarness() {
        window.onDialog = [this](Dialog::Kind kind) {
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
        settings.libraryRoot = QStringLiteral("/srv/classe/olmaro");
        settings.teacherPasswordHash = teacherHash();
    }
    QList<Snapshot> snapshots;
};

QList<Dialog::Kind> kinds(const QList<Dialog>& dialogs) {
    QList<Dialog::Kind> out;
    for (const Dialog& d : dialogs) out.append(d.kind);
    return out;
}

// A short way to write the dialogs expected: N name box, P password box, M message box.
QList<Dialog::Kind> kindsFrom(const QString& letters) {
    QList<Dialog::Kind> out;
    for (QChar c : letters)
        out.append(c == u'N'   ? Dialog::Kind::Input
                   : c == u'P' ? Dialog::Kind::Password
                               : Dialog::Kind::Message);
    return out;
}

// Puts the window and the state in the middle of a questionnaire run, as a sign-in finds them.
void dirty(RecordingHarness& h) {
    for (Control c : kAllControls) h.window.showControl(c, true);
    for (MenuItem m : {MenuItem::Save, MenuItem::Edite, MenuItem::ImprResultats})
        h.window.setMenuEnabled(m, true);
    h.window.setQuestionCaption(QStringLiteral("Suite"));
    h.window.setText(QStringLiteral("Il était une fois..."));
    h.window.setDrive(QStringLiteral("/media/clef"));
    h.window.setDirFolder(QStringLiteral("/media/clef/autres"));
    h.window.setFileFolder(QStringLiteral("/media/clef/autres"));
    h.canvas.setBackground(Palette::White);
    h.canvas.printText(QStringLiteral("Question 2"));
    h.canvas.printText(QStringLiteral("1 Oui"));

    h.state.userName = QStringLiteral("Régent");
    h.state.teacherSignedIn = true;
    h.state.editMode = 1;
    h.state.textFileName = QStringLiteral("castor.txt");
    h.state.textPath = QStringLiteral("/srv/classe/olmaro/textes/castor.txt");
    h.state.questionPath = QStringLiteral("/srv/classe/olmaro/textes/qcm/castor.qst");
    h.state.textContent = QStringLiteral("Le castor est le plus gros rongeur d'Europe.\r\n");
    h.state.questionnaire.questionCount = 2;
    h.state.questionnaire.entries[1].questionText = QStringLiteral("Combien pèse-t-il ?");
    h.state.questionnaire.entries[1].choiceCount = 2;
    h.state.questionnaire.entries[1].choiceText[1] = QStringLiteral("Vingt kilos");
    h.state.questionnaire.entries[1].choiceText[2] = QStringLiteral("Cent kilos");
    h.state.questionnaire.entries[1].correctChoice = 1;
    h.state.questionnaire.entries[2].questionText = QStringLiteral("Où vit-il ?");
    h.state.questionnaire.entries[2].choiceCount = 3;
    h.state.questionnaire.entries[2].correctChoice = 3;
    h.state.questionnaire.entries[7].questionText = QStringLiteral("Reste d'un ancien chargement");
    h.state.questionNo = 3;
    h.state.followUp = QStringLiteral("V?");
    h.state.verdict = QStringLiteral("F");
    h.state.correctCount = 1;
    h.state.successPercent = 50;
    h.state.startTime = 9 * 3600;
    h.state.endTime = 9 * 3600 + 300;
}

}  // namespace

class SignInTest : public QObject {
    Q_OBJECT

private slots:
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
        QCOMPARE(signInPrompt().split(u'\r').size(), 14);

        // The name box shows exactly that prompt, with its title and an empty default.
        RecordingHarness h;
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
        QTest::newRow("empty or Cancel asks again") << QStringList{"", "", "Tom"} << "Tom" << 3;
        QTest::newRow("only blanks is a name") << QStringList{"   "} << "   " << 1;
        QTest::newRow("blanks around are kept") << QStringList{"", " Zoé "} << " Zoé " << 2;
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
        QCOMPARE(kinds(h.window.dialogs), QList<Dialog::Kind>(nameBoxes, Dialog::Kind::Input));
        QCOMPARE(h.window.pendingAnswers(), 0);
        QVERIFY(!h.state.teacherSignedIn);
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
        QTest::newRow("exact name, right password") << t << "good" << QStringList{t, kPassword}
                                                    << true << t << "NPM" << QStringList{kGreeting};
        QTest::newRow("lower case name")
            << t << "good" << QStringList{"régent"} << false << "régent"
            << "N" << QStringList{};
        QTest::newRow("upper case name")
            << t << "good" << QStringList{"RÉGENT"} << false << "RÉGENT"
            << "N" << QStringList{};
        QTest::newRow("name without accent")
            << t << "good" << QStringList{"Regent"} << false << "Regent"
            << "N" << QStringList{};
        QTest::newRow("wrong password, then a pupil")
            << t << "good" << QStringList{t, "craie verte, 42 élèves", "Léa"} << false << "Léa"
            << "NPMN" << QStringList{kIncorrect};
        QTest::newRow("password box cancelled, then a pupil")
            << t << "good" << QStringList{t, "", "Léa"} << false << "Léa"
            << "NPMN" << QStringList{kIncorrect};
        QTest::newRow("wrong password, then the right one")
            << t << "good" << QStringList{t, "Craie verte", t, kPassword} << true << t << "NPMNPM"
            << QStringList{kIncorrect, kGreeting};
        QTest::newRow("no password configured")
            << t << "none" << QStringList{t, "Léa"} << false << "Léa"
            << "NMN" << QStringList{kNoPassword};
        QTest::newRow("no password configured, the name typed again")
            << t << "none" << QStringList{t, t, "Léa"} << false << "Léa"
            << "NMNMN" << QStringList{kNoPassword, kNoPassword};
        QTest::newRow("damaged password hash")
            << t << "damaged" << QStringList{t, "Léa"} << false << "Léa"
            << "NMN"
            << QStringList{QStringLiteral(
                   "Le mot de passe d'enseignant enregistré dans les réglages est endommagé. "
                   "Pour en choisir un nouveau, lancez : olmaro --set-teacher-password")};
        QTest::newRow("another teacher name: the default is a pupil")
            << "Mme Duval"
            << "good" << QStringList{t} << false << t << "N" << QStringList{};
        QTest::newRow("another teacher name with its password")
            << "Mme Duval"
            << "good" << QStringList{"Mme Duval", kPassword} << true << "Mme Duval"
            << "NPM" << QStringList{kGreeting};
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
        h.settings.teacherPasswordHash = hash == u"good" ? teacherHash()
                                         : hash == u"none"
                                             ? QByteArray()
                                             : teacherHash().left(teacherHash().indexOf(','));
        h.window.answerAll(answers);
        SignIn(h.context);

        QCOMPARE(h.state.teacherSignedIn, teacher);
        QCOMPARE(h.window.isMenuEnabled(MenuItem::Save), teacher);
        QCOMPARE(h.window.isMenuEnabled(MenuItem::Edite), teacher);
        QCOMPARE(h.state.userName, userName);
        QCOMPARE(kinds(h.window.dialogs), kindsFrom(dialogs));
        QCOMPARE(h.window.messages(), messages);
        QCOMPARE(h.window.pendingAnswers(), 0);

        for (const Dialog& d : h.window.dialogs) {
            if (d.kind == Dialog::Kind::Password) {
                QCOMPARE(d.text, QStringLiteral("Mot de passe de l'enseignant :"));
                QCOMPARE(d.title, QStringLiteral("Olmaro 3.0"));
            } else if (d.kind == Dialog::Kind::Message) {
                QCOMPARE(d.title, d.text == kGreeting ? QStringLiteral("Olmaro: édition")
                                                      : QStringLiteral("Olmaro 3.0"));
            }
        }
    }

    // While the name box is open the window already says "Entrez votre nom." and hides the
    // lists, the buttons and the faces; the greeting comes after File1 is shown again.
    void orderOfSteps() {
        RecordingHarness h;
        dirty(h);
        h.window.answerAll({"", h.settings.teacherName, "faux", h.settings.teacherName, kPassword});
        SignIn(h.context);

        QCOMPARE(h.snapshots.size(), 7);
        for (const Snapshot& s : h.snapshots) {
            QCOMPARE(s.text1, kEnterName);
            QCOMPARE(s.questionCaption, QStringLiteral("Questions"));
            QCOMPARE(s.canvasRuns, 0);
            // The canvas turns light blue only at the very end.
            QCOMPARE(s.canvasBackground, paletteColor(Palette::White));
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
        dirty(h);
        h.window.answerAll(answers);
        SignIn(h.context);

        QCOMPARE(h.window.text(), kChooseText);
        QCOMPARE(h.window.isControlShown(Control::File1), true);
        for (Control c : {Control::Question, Control::Fin, Control::Dir1, Control::Drive1,
                          Control::Picture1, Control::Picture2})
            QVERIFY2(!h.window.isControlShown(c), qPrintable(QString::number(int(c))));
        QCOMPARE(h.window.questionCaption(), QStringLiteral("Questions"));
        QCOMPARE(h.window.isMenuEnabled(MenuItem::Save), teacher);
        QCOMPARE(h.window.isMenuEnabled(MenuItem::Edite), teacher);
        QCOMPARE(h.window.isMenuEnabled(MenuItem::ImprResultats), false);

        QCOMPARE(h.window.drive(), QStringLiteral("/srv/classe/olmaro"));
        QCOMPARE(h.window.dirFolder(), QStringLiteral("/srv/classe/olmaro/textes"));
        QCOMPARE(h.window.fileFolder(), QStringLiteral("/srv/classe/olmaro/textes"));

        QCOMPARE(h.canvas.background(), paletteColor(Palette::LightBlue));
        QVERIFY(h.canvas.runs().isEmpty());
        QCOMPARE(h.canvas.printPosition(), QPointF(0, 0));
        // The title clock owns the caption.
        QVERIFY(h.window.captions.isEmpty());
    }

    // A new pupil in the middle of a run: counters reset, the loaded questions and the last
    // opened text stay, and the previous teacher's rights go.
    void secondSignIn_data() {
        QTest::addColumn<bool>("fromLoad");
        QTest::newRow("open_Click (F1)") << false;
        QTest::newRow("Form_Load") << true;
    }
    void secondSignIn() {
        QFETCH(bool, fromLoad);

        RecordingHarness h;
        dirty(h);
        const Questionnaire loaded = h.state.questionnaire;
        h.window.answer(QStringLiteral("Tom"));
        if (fromLoad)
            Form_Load(h.context);
        else
            open_Click(h.context);

        QCOMPARE(h.state.userName, QStringLiteral("Tom"));
        QVERIFY(!h.state.teacherSignedIn);
        QCOMPARE(h.state.questionNo, 1);
        QCOMPARE(h.state.followUp, QString());
        QCOMPARE(h.state.verdict, QString());
        QCOMPARE(h.state.correctCount, 0);
        QCOMPARE(h.state.successPercent, std::nullopt);
        QCOMPARE(h.state.editMode, 0);

        QCOMPARE(h.state.textFileName, QStringLiteral("castor.txt"));
        QCOMPARE(h.state.textPath, QStringLiteral("/srv/classe/olmaro/textes/castor.txt"));
        QCOMPARE(h.state.textContent,
                 QStringLiteral("Le castor est le plus gros rongeur d'Europe.\r\n"));
        QCOMPARE(h.state.startTime, 9 * 3600);
        QCOMPARE(h.state.questionnaire.questionCount, loaded.questionCount);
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
        Harness h;
        h.settings.libraryRoot = QStringLiteral("/srv/classe/olmaro");
        StoredSettings file;
        file.stored.teacherName = QStringLiteral("Maîtresse Anne");
        file.stored.teacherPasswordHash = teacherHash();
        file.stored.libraryRoot = QStringLiteral("/ailleurs");
        Context context{h.window, h.canvas, h.clock, h.state, h.settings, file};

        h.window.answerAll({QStringLiteral("Maîtresse Anne"), kPassword});
        open_Click(context);
        QVERIFY(h.state.teacherSignedIn);
        QCOMPARE(h.settings.teacherName, QStringLiteral("Maîtresse Anne"));
        QCOMPARE(h.window.drive(), QStringLiteral("/srv/classe/olmaro"));

        // The password taken away while the program runs: the next sign-in has no teacher.
        file.stored.teacherPasswordHash.clear();
        h.window.answerAll({QStringLiteral("Maîtresse Anne"), QStringLiteral("Tom")});
        open_Click(context);
        QVERIFY(!h.state.teacherSignedIn);
        QCOMPARE(h.state.userName, QStringLiteral("Tom"));
        QCOMPARE(h.window.messages().last(), kNoPassword);
    }
};

QTEST_MAIN(SignInTest)
#include "tst_signin.moc"
