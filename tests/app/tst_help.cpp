// The help menu: its three boxes, the manual shown in Text1, and the manual the library carries.

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include "app/help.h"
#include "canvas/palette.h"
#include "quiz/question.h"
#include "tests/support/fakewindow.h"

using namespace olmaro;
using namespace olmaro::testing;

using Handler = void (*)(Context&);
// QTest::addColumn and QFETCH pass values through QMetaType, so the function pointer type has to
// be declared to it before it can be a column.
Q_DECLARE_METATYPE(Handler)

namespace {

// A run in the middle of its questions, to check that help changes none of it.
void startRun(Harness& h) {
    h.state.userName = QStringLiteral("Léa");
    h.state.textFileName = QStringLiteral("conte.txt");
    h.state.textContent = QStringLiteral("Il était une fois un renard.\r\n");
    // Entries and choices count from 1. The run stands at question 2, so only entries[2] is
    // filled, and correctChoice 1 points to choiceText[1], "Une pie.".
    h.state.questionnaire.questionCount = 3;
    QuestionEntry& second = h.state.questionnaire.entries[2];
    second.questionText = QStringLiteral("Qui rencontre le renard ?");
    second.choiceCount = 2;
    second.choiceText[1] = QStringLiteral("Une pie.");
    second.choiceText[2] = QStringLiteral("Un loup.");
    second.correctChoice = 1;
    h.state.questionNo = 2;
    h.state.followUp = QStringLiteral("V?");
    h.state.verdict = QStringLiteral("F");
    // The counters and the start time are nonzero so that a handler that cleared them would be
    // noticed by compareRun.
    h.state.correctCount = 1;
    h.state.successPercent = 100;
    h.state.startTime = 9 * 3600;
    h.window.setText(h.state.textContent);
}

// A failing QCOMPARE returns from this function only: the test is marked as failed, but the caller
// carries on. A field added to startRun is checked only when it gets a line here too.
void compareRun(const QuizState& state, const QuizState& expected) {
    QCOMPARE(state.userName, expected.userName);
    QCOMPARE(state.textContent, expected.textContent);
    QCOMPARE(state.questionNo, expected.questionNo);
    QCOMPARE(state.followUp, expected.followUp);
    QCOMPARE(state.verdict, expected.verdict);
    QCOMPARE(state.correctCount, expected.correctCount);
    QCOMPARE(state.successPercent, expected.successPercent);
    QCOMPARE(state.startTime, expected.startTime);
}

// The escape \xe9 ends at the "p" because that is no hexadecimal digit; before a letter from a to
// f it would swallow that letter. The lone byte is not valid UTF-8, so the é comes out right only
// if the reader decodes Windows-1252.
QByteArray manualBytes() {
    // Windows-1252 with CRLF, as a library copied from an old classroom computer has it.
    return QByteArray("Manuel de la classe\r\n\r\nLes r\xe9ponses justes donnent un V.\r\n");
}

}  // namespace

// Qt Test runs initTestCase first, then the other slots, with one run for each row of a matching
// _data slot. Tests that need a window build their own Harness, so no run inherits state from
// another.
class TestHelp : public QObject {
    Q_OBJECT

private slots:
    // Anything that asks QStandardPaths for a writable location then gets a test directory instead
    // of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void messageBoxes_data();
    void messageBoxes();
    void aboutNamesProgramLicenceAndSite();
    void manualShownWithoutLosingExercise();
    void unreadableManualSaysWhich_data();
    void unreadableManualSaysWhich();
    void carriedManual();
};

void TestHelp::messageBoxes_data() {
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");

    // Values must follow the order and types of the columns above. The cast makes the stored type
    // exactly Handler, and the literals become QString, read as UTF-8.
    QTest::newRow("Aide") << Handler(&Aide_Click)
                          << "Ce programme affiche un texte à lire, suivi de questions."
                          << "Olmaro: instructions";
    QTest::newRow("resolution")
        << Handler(&resolution_Click)
        << "Programme optimisé pour une résolution de 800x600 avec une taille de police normale."
        << "Olmaro: Résolution d'écran.";
    // A null text tells messageBoxes to skip the comparison; aboutNamesProgramLicenceAndSite
    // checks this box's wording by its parts.
    QTest::newRow("vers") << Handler(&vers_Click) << QString() << "Olmaro 3.0: à propos de...";
}

void TestHelp::messageBoxes() {
    QFETCH(Handler, handler);
    QFETCH(QString, text);
    QFETCH(QString, title);

    Harness h;
    startRun(h);
    // Something must already be on the canvas, or a handler that wiped it would go unnoticed.
    h.canvas.printText(QStringLiteral("Temps= 01:15"));

    handler(h.context);

    // On failure this leaves the test, so dialogs[0] below is never read from an empty list.
    QCOMPARE(h.window.dialogs.size(), 1);
    QCOMPARE(int(h.window.dialogs[0].kind), int(Dialog::Kind::Message));
    if (!text.isNull()) QCOMPARE(h.window.dialogs[0].text, text);
    QCOMPARE(h.window.dialogs[0].title, title);
    // A box can be opened at any moment of a run and leaves everything as it was.
    Harness untouched;
    startRun(untouched);
    compareRun(h.state, untouched.state);
    QCOMPARE(h.window.text(), untouched.state.textContent);
    QCOMPARE(canvasLines(h.canvas), QStringList{"Temps= 01:15"});
}

void TestHelp::aboutNamesProgramLicenceAndSite() {
    Harness h;
    vers_Click(h.context);
    // With no message recorded, value(0) gives an empty string and the next check fails, where an
    // index would be out of range.
    const QString about = h.window.messages().value(0);
    QVERIFY(about.startsWith(QStringLiteral("Olmaro")));
    QVERIFY(about.contains(QStringLiteral("3.0")));
    QVERIFY(about.contains(QStringLiteral("GPL-3.0-or-later")));
    QVERIFY(about.contains(QStringLiteral("https://olmaro.example.org")));
    // Message lines are separated by a carriage return alone.
    QVERIFY(!about.contains(u'\n'));
}

void TestHelp::manualShownWithoutLosingExercise() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    {
        // The inner block destroys the QFile, which flushes and closes it before Manuel_Click
        // reads the manual.
        QFile manual(root.filePath(QStringLiteral("manuel.txt")));
        QVERIFY(manual.open(QIODevice::WriteOnly));
        manual.write(manualBytes());
    }
    Harness h;
    h.settings.libraryRoot = root.path();
    startRun(h);
    h.canvas.setTextColor(Palette::LightMagenta);
    // An old line left on the canvas: the check below accepts the heading alone, so this one has
    // to be gone by then.
    h.canvas.printText(QStringLiteral("     Question numéro: 2 "));

    Manuel_Click(h.context);

    QCOMPARE(h.window.text(), QStringLiteral("Manuel de la classe\r\n\r\n"
                                             "Les réponses justes donnent un V.\r\n"));
    QCOMPARE(canvasLines(h.canvas), QStringList{"Manuel de l'utilisateur:"});
    QVERIFY(h.window.dialogs.isEmpty());
    Harness untouched;
    startRun(untouched);
    // The state still holds the tale in textContent while Text1 shows the manual.
    compareRun(h.state, untouched.state);

    // The next question puts the exercise text back in Text1.
    h.window.answer(QStringLiteral("1"));
    Question_Click(h.context);
    QCOMPARE(h.window.text(), QStringLiteral("Il était une fois un renard.\r\n"));
}

// The teacher is told which file and why; a pupil, in a child's words, and the teacher's
// message waits for the teacher's next sign-in.
void TestHelp::unreadableManualSaysWhich_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("teacher");
    // Two readers times three kinds give six rows, such as "pupil, missing". newRow copies the
    // tag, so the temporary string behind qPrintable may end with the statement.
    for (const bool teacher : {true, false}) {
        const QString who = teacher ? QStringLiteral("teacher, ") : QStringLiteral("pupil, ");
        QTest::newRow(qPrintable(who + "missing")) << "missing" << teacher;
        QTest::newRow(qPrintable(who + "a folder in its place")) << "folder" << teacher;
        QTest::newRow(qPrintable(who + "not a text (NUL bytes)")) << "binary" << teacher;
    }
}

void TestHelp::unreadableManualSaysWhich() {
    QFETCH(QString, kind);
    QFETCH(bool, teacher);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString path = root.filePath(QStringLiteral("manuel.txt"));
    // For "missing" neither branch runs, and nothing exists at the path.
    if (kind == "folder") QVERIFY(QDir().mkdir(path));
    if (kind == "binary") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because the data holds NUL bytes: without it QByteArray would stop
        // at the first one, after 8 of the 16 bytes.
        file.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    }
    Harness h;
    h.settings.libraryRoot = root.path();
    startRun(h);
    h.state.teacherSignedIn = teacher;

    Manuel_Click(h.context);

    QCOMPARE(h.window.dialogs.size(), 1);
    QCOMPARE(h.window.dialogs[0].title, QStringLiteral("Olmaro: manuel"));
    // The detailed message is in the box for a teacher, but in problemsForTeacher for a pupil.
    const QString text = teacher ? h.window.dialogs[0].text : h.state.problemsForTeacher.value(0);
    const QString prefix = "Le manuel de l'utilisateur « " + QDir::toNativeSeparators(path) +
                           " » n'a pas pu être lu : ";
    // The reason's wording is left open, but at least two characters must follow the prefix, so a
    // bare full stop does not pass as a reason.
    QVERIFY2(text.startsWith(prefix) && text.size() > prefix.size() + 1, qPrintable(text));
    if (!teacher)
        QCOMPARE(h.window.dialogs[0].text,
                 QStringLiteral("Le manuel ne peut pas s'ouvrir pour le moment. Dis-le à ton "
                                "enseignant."));
    // The exercise text stays in Text1.
    QCOMPARE(h.window.text(), h.state.textContent);
    // The heading is expected even though no manual could be read.
    QCOMPARE(canvasLines(h.canvas), QStringList{"Manuel de l'utilisateur:"});
}

void TestHelp::carriedManual() {
    // The manual of the sample library: Windows-1252 (not UTF-8), CRLF line ends only, lines
    // that fit Text1, and the subjects it must explain.
    QFile file(QStringLiteral(":/library/manuel.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder converts only when its result becomes a QString. With auto here, hasError()
    // below would be asked before any byte was decoded.
    const QString asUtf8 = utf8(bytes);
    QVERIFY2(utf8.hasError(), "the manual is stored as UTF-8, not Windows-1252");
    // Windows-1252 is not in the QStringConverter::Encoding list, hence the lookup by name, which
    // depends on the codecs of the Qt build.
    QStringDecoder cp1252("windows-1252");
    const QString text = cp1252(bytes);
    QVERIFY(!cp1252.hasError());
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    QCOMPARE(text.count(u'\r'), text.count(u'\n'));
    // Equal counts are not enough: "a\rb\n" has one of each but no pair. All three counts agree
    // only when every CR is directly followed by its LF.
    QCOMPARE(text.count(u'\r'), text.count(QStringLiteral("\r\n")));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // The split has removed the line ends, so 55 counts the visible text only; the last element is
    // empty and passes.
    for (const QString& line : lines) QVERIFY2(line.size() <= 55, qPrintable(line));
    // The search is case-sensitive, and a missing subject is printed as the failure message.
    for (const char* subject : {"V (vert)",
                                "F (rouge)",
                                "? (violet)",
                                "Réussite",
                                "Temps",
                                "Imprimer",
                                "Résultats",
                                "olmaro --set-teacher-password",
                                "Parcourir, éditer",
                                "Sauver",
                                "teacherName",
                                "libraryRoot",
                                "teacherPasswordHash",
                                "~/.config/olmaro/olmaro.conf",
                                "/etc/xdg/olmaro/olmaro.conf",
                                "textes/qcm/",
                                "manuel.txt",
                                ".qst",
                                "Nouvel exercice",
                                "Essayer",
                                "Vérifier la bibliothèque",
                                "olmaro --check",
                                "olmaro --import",
                                "olmaro --export",
                                "Importer des questions...",
                                "Texte brut",
                                "UTF-8"})
        QVERIFY2(text.contains(QString::fromUtf8(subject)), subject);
}

// Supplies main(). The moc output is included after it because the Q_OBJECT class is defined in a
// source file, not in a header.
QTEST_MAIN(TestHelp)
#include "tst_help.moc"
