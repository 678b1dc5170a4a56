// Opening an exercise through the window double: what a pupil and the teacher in edit mode see,
// what is read, and what stays as it was when the text or its questions cannot be read.
#include <sys/stat.h>

#include <QtTest>

#include "files/textfile.h"
#include "library/exercise.h"
#include "library/questionfile.h"
#include "tests/library/libraryfiles.h"
#include "tests/support/fakewindow.h"

using namespace olmaro;
using namespace olmaro::testing;

// QFETCH and addColumn carry TextEncoding inside a QVariant, which needs this declaration. It has
// to stand outside every namespace, with the type's full name, because it specialises a Qt
// template.
Q_DECLARE_METATYPE(olmaro::TextEncoding)

namespace {

// The canvas after a pupil opens a text, with its empty first line. The "avant" printed by Program
// is not among these lines, so comparing with them also proves that the old canvas was cleared.
const QStringList kPupilLines = {QString(), QStringLiteral(" Lire le texte"),
                                 QStringLiteral("puis répondre aux questions.")};

// Shared by Program, which gives each of these a known visibility, and by snapshot, which reads
// them back. A control added here is covered by both.
const QList<Control> kControls = {Control::Question, Control::Fin,    Control::File1,
                                  Control::Dir1,     Control::Drive1, Control::Picture1,
                                  Control::Picture2};

// A program right after a sign-in, with a library in a temporary folder.
struct Program {
    Program() {
        // Sends QStandardPaths to its test locations, so that a run does not touch the user's own
        // files.
        QStandardPaths::setTestModeEnabled(true);
        // Only the path is set here; no folder is made. Each test writes the files it needs below
        // it.
        texts = dir.filePath(QStringLiteral("textes"));
        h.settings.libraryRoot = dir.path();
        h.state.userName = QStringLiteral("Zoé");
        h.state.questionNo = 1;
        // The file list is the one control shown at the start, so a test can tell a control that
        // was switched from one that was left alone.
        for (Control c : kControls) h.window.showControl(c, c == Control::File1);
        h.window.setFileFolder(texts);
        // A marker: if it is still the canvas content after an open, nothing was cleared or
        // printed.
        h.canvas.printText(QStringLiteral("avant"));
    }
    // Selects name in File1 and double-clicks it, the click coming first as in the real list.
    void open(const QString& name) {
        // The order matters: the click handler stores the selected name in the state, as
        // clickNamesTheFile shows, before the double-click handler opens the text.
        h.window.selectFile(name);
        File1_Click(h.context);
        File1_DblClick(h.context);
    }
    QString path(const QString& relative) const { return texts + QLatin1Char('/') + relative; }

    // Declared before the harness so that it is destroyed after it: the folder is still there
    // while the harness is torn down.
    QTemporaryDir dir;
    QString texts;
    Harness h;
};

// The loaded questions, every slot.
QStringList questions(const Harness& h) {
    QStringList lines;
    const Questionnaire& q = h.state.questionnaire;
    lines << QStringLiteral("questions: %1").arg(q.questionCount);
    // Questions are numbered from 1, so slot 0 is left out. The loop runs to the last slot and not
    // to questionCount, so that a half-finished read leaving data in a slot beyond the count would
    // show up in the comparison.
    for (int i = 1; i <= Questionnaire::kMaxQuestions; ++i) {
        const QuestionEntry& e = q.entries[i];
        QStringList choices;
        for (const QString& choice : e.choiceText) choices.append(choice);
        lines << QStringLiteral("%1 / %2 / %3 / %4")
                     .arg(e.questionText)
                     .arg(e.choiceCount)
                     .arg(e.correctChoice)
                     .arg(choices.join(QLatin1Char('|')));
    }
    return lines;
}

// What the window and the state show, for comparing before and after.
QStringList snapshot(const Harness& h) {
    // The file name and the window caption are left out on purpose: the click sets both even when
    // the double-click then opens nothing, so they would differ in a failed open. Messages and
    // problemsForTeacher also change there and are checked by the tests themselves.
    QStringList lines;
    for (Control c : kControls)
        lines.append(QStringLiteral("visible %1: %2").arg(int(c)).arg(h.window.isControlShown(c)));
    lines << QStringLiteral("Text1: ") + h.window.text()
          << QStringLiteral("canvas: ") + canvasLines(h.canvas).join(QLatin1Char('|'))
          << QStringLiteral("textPath: ") + h.state.textPath
          << QStringLiteral("questionPath: ") + h.state.questionPath
          << QStringLiteral("textContent: ") + h.state.textContent
          << QStringLiteral("encoding: %1").arg(int(h.state.textEncoding))
          << QStringLiteral("startTime: %1").arg(h.state.startTime)
          << QStringLiteral("questionNo: %1").arg(h.state.questionNo)
          << QStringLiteral("editMode: %1").arg(h.state.editMode);
    return lines + questions(h);
}

}  // namespace

class TestExercise : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs the two slots by name: the one ending in _data fills the table, then the other
    // runs once for each row. Renaming one without the other breaks the pair.
    void pupilOpensExercise_data();
    void pupilOpensExercise();
    void clickNamesTheFile();
    void noSelectionOpensNothing();
    void editModeOpensAsText_data();
    void editModeOpensAsText();
    void badQuestionFileKeepsText_data();
    void badQuestionFileKeepsText();
    void unreadableTextChangesNothing_data();
    void unreadableTextChangesNothing();
};

void TestExercise::pupilOpensExercise_data() {
    // The fixture supplies only the bytes; the test writes them as conte.txt in every row, so the
    // question file looked for is the same each time.
    QTest::addColumn<QString>("textFixture");
    QTest::addColumn<QString>("questionFile");  // where the question file lies, from the texts
    QTest::addColumn<TextEncoding>("encoding");

    QTest::addColumn<QString>("begins");  // how Text1 begins: line ends as in the file

    QTest::newRow("windows-1252 text") << "conte.txt"
                                       << "qcm/conte.qst" << TextEncoding::Windows1252
                                       << "La clé du jardin\r\n\r\nCe matin-là, Léa trouva";
    // A question fixture serves here as plain text: its first line, "3", must be shown like any
    // other and not be taken for a question count.
    QTest::newRow("utf-8 text, lf alone")
        << "conte_utf8.qst"
        << "qcm/conte.qst" << TextEncoding::Utf8 << "3\nQui a trouvé la clé,";
    QTest::newRow("utf-8 text with a byte-order mark")
        << "conte_utf8bom.qst"
        << "qcm/conte.qst" << TextEncoding::Utf8WithBom << "3\r\nQui a trouvé la clé,";
    // The folder and the file are both in capitals, while the text is conte.txt. The lookup must
    // ignore case and then keep the spelling found on disk, since the test compares questionPath
    // with this very name.
    QTest::newRow("question file in capitals")
        << "conte.txt"
        << "QCM/CONTE.QST" << TextEncoding::Windows1252 << "La clé du jardin";
}

void TestExercise::pupilOpensExercise() {
    QFETCH(QString, textFixture);
    QFETCH(QString, questionFile);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, begins);

    Program p;
    const QByteArray textBytes = fixtureBytes(textFixture);
    QVERIFY(writeBytes(p.path(QStringLiteral("conte.txt")), textBytes));
    // The same questions in every row, whatever the text, so the checks on the questionnaire below
    // hold for all of them.
    QVERIFY(writeBytes(p.path(questionFile), fixtureBytes(QStringLiteral("conte_crlf.qst"))));
    Harness& h = p.h;
    h.clock.setTime(10, 15, 30);
    // Values as in the middle of a run, unlike those of a fresh start, so that an open which reset
    // them would be noticed.
    h.state.followUp = QStringLiteral("VF");
    h.state.verdict = QStringLiteral("V");
    h.state.correctCount = 1;
    h.state.successPercent = 50;

    p.open(QStringLiteral("conte.txt"));

    QCOMPARE(h.window.messages(), QStringList());
    // The expected text comes from decodeText itself, so a fault in decoding would pass the
    // comparisons below. The beginning written out in the table is the independent check, accents
    // and line ends included.
    const QString shown = decodeText(textBytes).text;
    QVERIFY2(shown.startsWith(begins), qPrintable(shown.left(40)));
    QCOMPARE(h.window.text(), shown);
    QCOMPARE(h.state.textContent, shown);
    QCOMPARE(h.state.textEncoding, encoding);
    QCOMPARE(canvasLines(h.canvas), kPupilLines);
    QVERIFY(!h.window.isControlShown(Control::File1));
    QVERIFY(h.window.isControlShown(Control::Question));
    QCOMPARE(h.window.questionCaption(), QStringLiteral("Questions"));

    QCOMPARE(h.state.textFileName, QStringLiteral("conte.txt"));
    QCOMPARE(h.state.textPath, p.path(QStringLiteral("conte.txt")));
    QCOMPARE(h.state.questionPath, p.path(questionFile));
    // The start time is counted in seconds since midnight: 10:15:30 gives 36000 + 900 + 30 =
    // 36930.
    QCOMPARE(h.state.startTime, 10 * 3600 + 15 * 60 + 30);
    QCOMPARE(h.state.questionNo, 1);
    QCOMPARE(h.state.questionnaire.questionCount, 3);
    // Entries are indexed by question number, so this is question 2. Together with question 3
    // below, the last one, it shows that the file was read to its end.
    QCOMPARE(h.state.questionnaire.entries[2].choiceCount, 4);
    QCOMPARE(h.state.questionnaire.entries[3].correctChoice, 2);

    // The run's counters belong to the sign-in.
    QCOMPARE(h.state.followUp, QStringLiteral("VF"));
    QCOMPARE(h.state.verdict, QStringLiteral("V"));
    QCOMPARE(h.state.correctCount, 1);
    // The expected value is wrapped because QCOMPARE wants both sides to have the same type.
    QCOMPARE(h.state.successPercent, std::optional<int>(50));
}

// No fable.txt exists in the folder, yet no dialog appears: a click alone sets the name and the
// caption and leaves the path empty.
void TestExercise::clickNamesTheFile() {
    Program p;
    p.h.window.selectFile(QStringLiteral("fable.txt"));
    File1_Click(p.h.context);
    QCOMPARE(p.h.state.textFileName, QStringLiteral("fable.txt"));
    QCOMPARE(p.h.window.windowCaption(), QStringLiteral("fable.txt"));
    QCOMPARE(p.h.state.textPath, QString());
    QCOMPARE(p.h.window.dialogs.size(), 0);
}

void TestExercise::noSelectionOpensNothing() {
    Program p;
    const QStringList before = snapshot(p.h);
    // An empty name stands for a list with nothing selected. Both handlers still run, and neither
    // may change what the snapshot holds.
    p.open(QString());
    QCOMPARE(snapshot(p.h), before);
    QCOMPARE(p.h.window.dialogs.size(), 0);
}

void TestExercise::editModeOpensAsText_data() {
    QTest::addColumn<QString>("folder");  // below the texts folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fixture");

    QTest::newRow("a text with its question file") << ""
                                                   << "conte.txt"
                                                   << "conte.txt";
    QTest::newRow("a question file") << "qcm"
                                     << "conte.qst"
                                     << "conte_crlf.qst";
    // The same fixture makes a pupil's open fail in badQuestionFileKeepsText. Here it must open
    // without a message, because edit mode shows the file as text and does not parse it.
    QTest::newRow("a malformed question file") << "qcm"
                                               << "faux.qst"
                                               << "right_over.qst";
}

void TestExercise::editModeOpensAsText() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, fixture);

    Program p;
    Harness& h = p.h;
    QVERIFY(writeBytes(p.path(QStringLiteral("conte.txt")), fixtureBytes("conte.txt")));
    QVERIFY(writeBytes(p.path(QStringLiteral("qcm/conte.qst")), fixtureBytes("conte_crlf.qst")));
    QVERIFY(writeBytes(p.path(QStringLiteral("qcm/faux.qst")), fixtureBytes("right_over.qst")));
    // Two questions are loaded beforehand, while conte_crlf.qst holds three. If edit mode read the
    // question file, the count checked at the end would turn from 2 to 3.
    QVERIFY(ReadQuestionnaire(fixturePath(QStringLiteral("deux.qst")), h.state.questionnaire).ok);
    // An empty folder is handled apart because path("") would end in a slash, and the path
    // expected below would then hold two in a row.
    const QString listFolder = folder.isEmpty() ? p.texts : p.path(folder);
    h.window.setFileFolder(listFolder);
    h.state.teacherSignedIn = true;
    h.state.editMode = 1;
    // Differs from the 1 set by Program, so that a reset to the first question would be seen.
    h.state.questionNo = 2;
    h.clock.setTime(14, 0, 5);

    p.open(name);

    const QString path = listFolder + QLatin1Char('/') + name;
    QCOMPARE(h.window.messages(), QStringList());
    QCOMPARE(canvasLines(h.canvas), QStringList{QStringLiteral("Ouverture de ") + path});
    QCOMPARE(h.window.text(), decodeText(fixtureBytes(fixture)).text);
    QCOMPARE(h.state.textContent, h.window.text());
    QCOMPARE(h.state.textPath, path);
    // 14:00:05 gives 50400 + 5 = 50405 seconds.
    QCOMPARE(h.state.startTime, 14 * 3600 + 5);
    // The reverse of the pupil's view: the list stays on screen and no question is offered.
    QVERIFY(h.window.isControlShown(Control::File1));
    QVERIFY(!h.window.isControlShown(Control::Question));
    // Its questions are not read: those loaded earlier and the question number stay.
    QCOMPARE(h.state.questionnaire.questionCount, 2);
    QCOMPARE(h.state.questionnaire.entries[1].questionText,
             QStringLiteral("De quelle couleur est le chat de Léa ?"));
    QCOMPARE(h.state.questionNo, 2);
}

// A pupil is told in a child's words, with no path and no line; the teacher's message waits for
// the teacher's next sign-in. The teacher, signed in, is told it at once.
void TestExercise::badQuestionFileKeepsText_data() {
    QTest::addColumn<QString>("questionFixture");  // empty: no question file
    QTest::addColumn<bool>("teacher");
    QTest::addColumn<QString>("message");  // %1 stands for the question file's path

    // Each fault is run for both readers with the same detailed message. Only where it goes
    // differs: to the window for the teacher, to problemsForTeacher for the pupil.
    for (const bool teacher : {false, true}) {
        const QString who = teacher ? QStringLiteral("teacher, ") : QStringLiteral("pupil, ");
        QTest::newRow(qPrintable(who + "missing"))
            << "" << teacher << "Le fichier de questions %1 n'a pas pu être lu : il n'existe pas.";
        QTest::newRow(qPrintable(who + "right choice beyond the choices"))
            << "right_over.qst" << teacher
            << "Le fichier de questions %1 est incomplet ou incorrect : à la ligne 13, on "
               "attendait le numéro de la bonne réponse à la question 2 (un nombre entier de 1 à "
               "4, le nombre de ses choix), mais on y trouve « 5 ».";
        // This row and the next lie just outside the range of 1 to 20, one past each end.
        QTest::newRow(qPrintable(who + "21 questions"))
            << "count_21.qst" << teacher
            << "Le fichier de questions %1 est incomplet ou incorrect : à la ligne 1, on "
               "attendait le nombre de questions (un nombre entier de 1 à 20), mais on y trouve "
               "« 21 ».";
        QTest::newRow(qPrintable(who + "a new exercise, no question yet"))
            << "count_0.qst" << teacher
            << "Le fichier de questions %1 est incomplet ou incorrect : à la ligne 1, on "
               "attendait le nombre de questions (un nombre entier de 1 à 20), mais on y trouve "
               "« 0 ».";
    }
}

void TestExercise::badQuestionFileKeepsText() {
    QFETCH(QString, questionFixture);
    QFETCH(bool, teacher);
    QFETCH(QString, message);

    Program p;
    Harness& h = p.h;
    QVERIFY(writeBytes(p.path(QStringLiteral("conte.txt")), fixtureBytes("conte.txt")));
    if (!questionFixture.isEmpty())
        QVERIFY(writeBytes(p.path(QStringLiteral("qcm/conte.qst")), fixtureBytes(questionFixture)));
    QVERIFY(ReadQuestionnaire(fixturePath(QStringLiteral("deux.qst")), h.state.questionnaire).ok);
    const QStringList questionsBefore = questions(h);
    // Signed in but not in edit mode, so the teacher gets the same view as a pupil, and only the
    // message differs.
    h.state.teacherSignedIn = teacher;

    p.open(QStringLiteral("conte.txt"));

    // The path is derived from the text's name, conte.txt giving qcm/conte.qst, and is expected in
    // the state even in the row where no such file exists.
    const QString questionPath = p.path(QStringLiteral("qcm/conte.qst"));
    if (teacher) {
        QCOMPARE(h.window.messages(), QStringList{message.arg(questionPath)});
        // Told at once, so nothing may be kept for later; otherwise the teacher would get the same
        // message twice.
        QCOMPARE(h.state.problemsForTeacher, QStringList());
    } else {
        QCOMPARE(h.window.messages(),
                 QStringList{"Les questions de ce texte ne sont pas encore prêtes. Tu peux lire "
                             "le texte ; pour répondre à des questions, choisis-en un autre, et "
                             "dis-le à ton enseignant."});
        QCOMPARE(h.state.problemsForTeacher, QStringList{message.arg(questionPath)});
    }
    QCOMPARE(h.window.dialogs.first().title, QStringLiteral("Olmaro: ouverture"));
    // The text is shown all the same, but no question is offered.
    QCOMPARE(h.window.text(), decodeText(fixtureBytes("conte.txt")).text);
    QCOMPARE(h.state.textContent, h.window.text());
    QCOMPARE(canvasLines(h.canvas), kPupilLines);
    QCOMPARE(h.state.questionPath, questionPath);
    QVERIFY(!h.window.isControlShown(Control::Question));
    QVERIFY(!h.window.isControlShown(Control::File1));
    QCOMPARE(questions(h), questionsBefore);
}

void TestExercise::unreadableTextChangesNothing_data() {
    // Both the name of the file opened and the choice of what is put there. "missing" matches none
    // of the branches in the test, so nothing is created.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("teacher");

    for (const bool teacher : {false, true}) {
        const QString who = teacher ? QStringLiteral("teacher, ") : QStringLiteral("pupil, ");
        QTest::newRow(qPrintable(who + "missing")) << "missing"
                                                   << "il n'existe pas" << teacher;
        QTest::newRow(qPrintable(who + "a folder"))
            << "folder"
            << "c'est un dossier, pas un fichier" << teacher;
        // Opening a pipe that has no writer normally blocks, so the kind of file has to be checked
        // before it is read; otherwise this row would hang instead of failing.
        QTest::newRow(qPrintable(who + "named pipe"))
            << "fifo"
            << "ce n'est pas un fichier ordinaire (c'est un périphérique, un tube ou une prise)"
            << teacher;
        QTest::newRow(qPrintable(who + "nul bytes"))
            << "nul"
            << "ce n'est pas un fichier texte : il contient des octets nuls, "
               "comme une image ou un document de traitement de texte"
            << teacher;
        // The file is one byte over the limit, so its size is expected rounded up, to 17 Mo.
        // Rounded to the nearest it would read 16 Mo, and the message would contradict itself.
        QTest::newRow(qPrintable(who + "larger than 16 MiB"))
            << "large"
            << "il est trop grand pour être affiché (17 Mo, alors que le programme n'affiche que "
               "les fichiers de 16 Mo au plus)"
            << teacher;
    }
}

void TestExercise::unreadableTextChangesNothing() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(bool, teacher);

    Program p;
    Harness& h = p.h;
    QVERIFY(writeBytes(p.path(QStringLiteral("conte.txt")), fixtureBytes("conte.txt")));
    QVERIFY(writeBytes(p.path(QStringLiteral("qcm/conte.qst")), fixtureBytes("conte_crlf.qst")));
    // A valid question file, with two questions instead of three, lies ready for the text that
    // cannot be read. Were the questions loaded before the text is known to be readable, the
    // snapshot would show it.
    QVERIFY(writeBytes(p.path(QStringLiteral("qcm/") + kind + QStringLiteral(".qst")),
                       fixtureBytes("deux.qst")));
    // A good exercise is opened first, so that the text, paths, start time and questions all hold
    // real values that a failed open could spoil.
    p.open(QStringLiteral("conte.txt"));
    QCOMPARE(h.window.dialogs.size(), 0);

    const QString path = p.path(kind);
    if (kind == QLatin1String("folder")) QVERIFY(QDir().mkpath(path));
    if (kind == QLatin1String("fifo")) QCOMPARE(::mkfifo(QFile::encodeName(path), 0600), 0);
    // The length is given because the constructor would otherwise stop at the nul byte and keep
    // only the three bytes "Il ", a perfectly readable text.
    if (kind == QLatin1String("nul")) QVERIFY(writeBytes(path, QByteArray("Il \0tait", 8)));
    if (kind == QLatin1String("large"))
        QVERIFY(writeBytes(path, QByteArray(kMaxTextFileBytes + 1, 'a')));
    // With the clock moved on, a start time written again by the failed open would differ from the
    // one in the snapshot.
    h.clock.advance(90);
    h.state.teacherSignedIn = teacher;
    // Taken after the clock and the sign-in are set, so that the open is the only thing between
    // the two snapshots.
    const QStringList before = snapshot(h);

    p.open(kind);

    // Both values go in with a single call to arg, so a percent sign followed by a digit in the
    // path would not be taken for a place marker.
    const QString detail =
        QStringLiteral("Le fichier %1 n'a pas pu être ouvert : %2.").arg(path, reason);
    if (teacher) {
        QCOMPARE(h.window.messages(), QStringList{detail});
        QCOMPARE(h.state.problemsForTeacher, QStringList());
    } else {
        QCOMPARE(h.window.messages(),
                 QStringList{"Ce texte ne peut pas s'ouvrir pour le moment. Choisis-en un "
                             "autre, et dis-le à ton enseignant."});
        QCOMPARE(h.state.problemsForTeacher, QStringList{detail});
    }
    QCOMPARE(snapshot(h), before);
}

// Runs on a QCoreApplication, which needs no display; the window is a double. The moc file is
// included below because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestExercise)
#include "tst_exercise.moc"
