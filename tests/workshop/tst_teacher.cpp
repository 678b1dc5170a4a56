// The teacher's new exercise and trial through the window double: the files made, the text
// opened for editing, a title that clashes or climbs out of the folder, the pupil refused; a
// trial of edited questions answered as a pupil would, with nothing saved or printed.
#include <QtTest>

#include "library/editing.h"
#include "library/exercise.h"
#include "quiz/finish.h"
#include "quiz/question.h"
#include "report/printer.h"
#include "report/report.h"
#include "tests/support/fakewindow.h"
#include "workshop/teacher.h"

using namespace olmaro;
using namespace olmaro::testing;

namespace {

// An unopenable file gives the text "(absent)" instead of empty bytes, so a missing file cannot
// pass for an empty one and shows up plainly in a failed comparison.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(absent)");
}

// Makes the parent folders first, so a test can write straight into a folder that is not there
// yet. A failed check inside this helper marks the test as failed but returns from the helper
// only: the calling test goes on. The bytes are flushed when the QFile goes out of scope.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Lists files and folders at every depth, hidden ones too, relative to the folder. Sorting makes
// two listings comparable, since the iterator promises no order. It compares names, not contents:
// a test that cares about the bytes reads them with fileBytes as well.
QStringList listing(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) names.append(QDir(folder).relativeFilePath(it.next()));
    names.sort();
    return names;
}

// A teacher signed in on a library in a temporary folder.
struct Teacher {
    // Runs once dir and h are built, so the library root can point at the temporary folder. Only
    // the folders textes and textes/qcm are made: a test that needs an exercise writes its files
    // itself.
    Teacher() {
        h.settings.libraryRoot = dir.path();
        QDir().mkpath(dir.filePath(QStringLiteral("textes/qcm")));
        h.state.userName = QStringLiteral("Régent");
        h.state.teacherSignedIn = true;
        h.window.setText(QString());
    }
    QString texts() const { return dir.filePath(QStringLiteral("textes")); }
    // Declared before h, so it is built first and destroyed last: the folder is still there while
    // the harness is being torn down.
    QTemporaryDir dir;
    Harness h;
};

// Counts the jobs that reach it and returns a default outcome, so a test can prove that a print
// command stopped before the printer.
class NoPrinter : public ReportPrinter {
public:
    PrintOutcome print(const ReportJob&) override {
        ++jobs;
        return {};
    }
    int jobs = 0;
};

}  // namespace

// QtTest runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for its namesake. The tests each build their own Teacher, with its own temporary folder, so none
// depends on what another left behind.
class TestTeacher : public QObject {
    Q_OBJECT

private slots:
    void newExercise();
    void newExerciseRefused_data();
    void newExerciseRefused();
    void pupilRefused();
    void textOfQuestionFile();
    void newExerciseIsADraftUntilPublished();
    void publishRefused_data();
    void publishRefused();
    void renameKeepsTheRuns();
    void trial();
    void trialKeepsUnsavedText();
};

void TestTeacher::newExercise() {
    Teacher t;
    // The reply is queued before the click, because the click asks for the title and finishes its
    // work before it returns.
    t.h.window.answer(QStringLiteral("Le renard et la cigogne"));
    nouvelExercice_Click(t.h.context);
    QCOMPARE(t.h.window.messages(), QStringList());
    const QString text = t.texts() + QStringLiteral("/Le renard et la cigogne.txt");
    // The title serves twice: as the file name before ".txt" and as the first line of the text,
    // ended by CR LF.
    QCOMPARE(fileBytes(text), QByteArray("Le renard et la cigogne\r\n"));
    QCOMPARE(fileBytes(t.texts() + QStringLiteral("/qcm/Le renard et la cigogne.qst")),
             QByteArray("0\r\n"));
    // Opened for editing.
    QCOMPARE(t.h.state.editMode, 1);
    QCOMPARE(t.h.state.textPath, text);
    QCOMPARE(t.h.state.textFileName, QStringLiteral("Le renard et la cigogne.txt"));
    // The text area keeps the CR LF of the file, so what is shown matches the bytes just written.
    QCOMPARE(t.h.window.text(), QStringLiteral("Le renard et la cigogne\r\n"));
    QCOMPARE(t.h.window.fileFolder(), t.texts());
    QVERIFY(t.h.window.isControlShown(Control::File1));
    QVERIFY(!t.h.window.isControlShown(Control::Question));
    QCOMPARE(canvasLines(t.h.canvas), QStringList{"Ouverture de " + text});
    QCOMPARE(t.h.window.dialogs.first().title, QStringLiteral("Olmaro: nouvel exercice"));
}

// The expected messages hold a placeholder because the path of the temporary folder is not known
// until newExerciseRefused builds its Teacher for the row.
void TestTeacher::newExerciseRefused_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");  // TEXTS for the texts folder
    QTest::newRow("a name that exists")
        << "Le loup"
        << "Un exercice nommé « Le loup » existe déjà dans TEXTS. Choisissez un "
           "autre titre.";
    // Only case differs from the existing "Le loup.txt". The clash must be found even where the
    // file system would accept both names, and the message quotes the title as it was typed.
    QTest::newRow("a name that exists in another case")
        << "le LOUP"
        << "Un exercice nommé « le LOUP » existe déjà dans TEXTS. Choisissez un "
           "autre titre.";
    // Nothing but dots and slashes: taken as a path this would climb out of the texts folder, so
    // it has to be refused before any file is made.
    QTest::newRow("only path signs")
        << "../../.."
        << "Le titre « ../../.. » ne donne aucun nom de fichier : il ne contient "
           "que des signes qu'un nom de fichier ne peut pas contenir. Donnez un "
           "titre avec des lettres ou des chiffres.";
}

void TestTeacher::newExerciseRefused() {
    QFETCH(QString, title);
    QFETCH(QString, message);
    Teacher t;
    // Written before the listing is taken, so the listing already holds the file that the first
    // two rows clash with.
    write(t.texts() + QStringLiteral("/Le loup.txt"), "Le loup\r\nIl était une fois.\r\n");
    const QStringList before = listing(t.dir.path());
    // Stands for work in progress, which a refused title must leave in the text area.
    t.h.window.setText(QStringLiteral("un texte en cours"));
    t.h.window.answer(title);
    nouvelExercice_Click(t.h.context);
    // Comparing the whole list also proves that the refusal gives one message and no second one.
    QCOMPARE(t.h.window.messages(), QStringList{QString(message).replace("TEXTS", t.texts())});
    QCOMPARE(listing(t.dir.path()), before);
    QCOMPARE(fileBytes(t.texts() + QStringLiteral("/Le loup.txt")),
             QByteArray("Le loup\r\nIl était une fois.\r\n"));
    QCOMPARE(t.h.window.text(), QStringLiteral("un texte en cours"));
    QCOMPARE(t.h.state.editMode, 0);
}

void TestTeacher::pupilRefused() {
    Teacher t;
    t.h.state.teacherSignedIn = false;
    // The expected message still says « Régent » although userName is now another name, so that
    // word does not come from the current user.
    t.h.state.userName = QStringLiteral("Léa");
    nouvelExercice_Click(t.h.context);
    QCOMPARE(t.h.window.messages(),
             QStringList{"Nouvel exercice est une procédure réservée à l'enseignant. Demande le "
                         "Régent"});
    // Only the folders made by the constructor remain. The parentheses around the list are needed:
    // QCOMPARE is a macro and would otherwise split its arguments at the comma between the braces.
    QCOMPARE(listing(t.dir.path()), (QStringList{"textes", "textes/qcm"}));

    // Cancel, for the teacher, does nothing.
    Teacher cancelled;
    cancelled.h.window.answer(QString());
    nouvelExercice_Click(cancelled.h.context);
    QCOMPARE(cancelled.h.window.messages(), QStringList());
    QCOMPARE(listing(cancelled.dir.path()), (QStringList{"textes", "textes/qcm"}));
}

// Follows one exercise from creation to publication through its side file, which carries the draft
// mark. The steps depend on each other: the first click on publish needs the text left open by the
// creation, the second needs the mark already removed.
void TestTeacher::newExerciseIsADraftUntilPublished() {
    Teacher t;
    t.h.window.answer(QStringLiteral("La cigogne"));
    nouvelExercice_Click(t.h.context);
    const QString side = t.texts() + QStringLiteral("/qcm/La cigogne.exercice.json");
    QVERIFY(fileBytes(side).contains("\"brouillon\": true"));
    // The text is open: « Publier » publishes it.
    publier_Click(t.h.context);
    // value() gives an empty string when there is no such message, so a silent click fails the
    // comparison instead of stopping the program on a bad index.
    QCOMPARE(t.h.window.messages().value(0),
             QStringLiteral("L'exercice « La cigogne.txt » est publié : les élèves le trouvent "
                            "maintenant dans la liste des textes."));
    // Publishing removes the draft key and keeps the file with its format and version. The
    // comparison is byte for byte, so indentation and the final line end count too.
    QCOMPARE(fileBytes(side),
             QByteArray("{\n    \"format\": \"olmaro-exercice\",\n    \"version\": 1\n}\n"));
    publier_Click(t.h.context);
    QCOMPARE(t.h.window.messages().value(1),
             QStringLiteral("L'exercice « La cigogne.txt » n'est pas un brouillon : les élèves le "
                            "voient déjà."));
}

// Both side files carry the draft mark but cannot be read: one has version 3 where the program
// reads version 1, the other lacks its closing brace.
void TestTeacher::publishRefused_data() {
    QTest::addColumn<QByteArray>("side");
    QTest::addColumn<QString>("told");
    QTest::newRow("a newer side file")
        << QByteArray(R"({"format": "olmaro-exercice", "version": 3, "brouillon": true})")
        << "L'exercice « conte.txt » n'a pas pu être publié : son complément d'exercice "
           "TEXTES/qcm/conte.exercice.json n'est pas lu : il a été écrit par une version plus "
           "récente du programme (version 3 ; celle-ci lit la version 1) : il est laissé tel "
           "quel.";
    QTest::newRow("a damaged one") << QByteArray("{\"brouillon\": true")
                                   << "L'exercice « conte.txt » n'a pas pu être publié : son "
                                      "complément d'exercice TEXTES/qcm/conte.exercice.json "
                                      "n'est pas lu : il n'est pas un fichier JSON lisible.";
}

void TestTeacher::publishRefused() {
    QFETCH(QByteArray, side);
    QFETCH(QString, told);
    Teacher t;
    write(t.texts() + QStringLiteral("/conte.txt"), "Il était une fois.\r\n");
    write(t.texts() + QStringLiteral("/qcm/conte.qst"), "1\r\nQui ?\r\n1\r\nLe loup\r\n1\r\n");
    write(t.texts() + QStringLiteral("/qcm/conte.exercice.json"), side);
    // No text has been opened here, so the exercise to publish is the one selected in the file
    // list, unlike in the draft test, where it is the open text.
    t.h.window.setFileFolder(t.texts());
    t.h.window.selectFile(QStringLiteral("conte.txt"));
    publier_Click(t.h.context);
    QCOMPARE(t.h.window.messages(), QStringList{QString(told).replace("TEXTES", t.texts())});
    // The side file must keep its exact bytes: rewriting one that could not be read would lose
    // what it holds.
    QCOMPARE(fileBytes(t.texts() + QStringLiteral("/qcm/conte.exercice.json")), side);

    // A pupil cannot publish.
    t.h.state.teacherSignedIn = false;
    publier_Click(t.h.context);
    QCOMPARE(t.h.window.messages().value(1),
             QStringLiteral("Publier est une procédure réservée à l'enseignant. Demande le "
                            "Régent"));
}

// Renames an exercise twice and checks that its files move together and that each change is
// recorded in the results folder, which is a separate temporary folder here. The refused attempt
// comes first, so the record must still be absent after it.
void TestTeacher::renameKeepsTheRuns() {
    Teacher t;
    QTemporaryDir results;
    t.h.settings.resultsFolder = results.path();
    write(t.texts() + QStringLiteral("/conte.txt"), "Il était une fois.\r\n");
    write(t.texts() + QStringLiteral("/qcm/conte.qst"), "1\r\nQui ?\r\n1\r\nLe loup\r\n1\r\n");
    write(t.texts() + QStringLiteral("/qcm/conte.exercice.json"),
          R"({"format": "olmaro-exercice", "version": 1})");
    write(t.texts() + QStringLiteral("/Loup.txt"), "Un autre.\r\n");
    // A fixed clock lets the time in the record be compared as exact text.
    t.h.clock.set(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0), Qt::UTC));
    t.h.window.setFileFolder(t.texts());
    t.h.window.selectFile(QStringLiteral("conte.txt"));

    // A name another text bears, in any case, is refused, and nothing changes.
    t.h.window.answer(QStringLiteral("LOUP"));
    renommer_Click(t.h.context);
    QCOMPARE(t.h.window.dialogs.value(0).text,
             QStringLiteral("Nouveau titre de l'exercice « conte.txt » :\r(il donne aussi le nom "
                            "de ses fichiers)"));
    // Only the start of the message is checked, so the reason after it may be worded freely.
    // QVERIFY2 prints the real message when the check fails.
    QVERIFY2(t.h.window.messages().value(0).startsWith(
                 QStringLiteral("Le texte %1/conte.txt n'a pas été renommé").arg(t.texts())),
             qPrintable(t.h.window.messages().value(0)));
    QVERIFY(!QFileInfo::exists(results.filePath(QStringLiteral("renommages.txt"))));

    t.h.window.answer(QStringLiteral("Le conte du loup"));
    renommer_Click(t.h.context);
    QCOMPARE(t.h.window.messages().value(1),
             QStringLiteral("Le texte « conte.txt » s'appelle maintenant « Le conte du loup.txt "
                            "», avec ses questions."));
    // The text, its question file and its side file all take the new name, and the unrelated
    // "Loup.txt" stays.
    QCOMPARE(listing(t.texts()),
             (QStringList{"Le conte du loup.txt", "Loup.txt", "qcm",
                          "qcm/Le conte du loup.exercice.json", "qcm/Le conte du loup.qst"}));
    // One line for each renaming: UTC time, old name and new name, separated by tabs and ended by
    // a single LF.
    QCOMPARE(fileBytes(results.filePath(QStringLiteral("renommages.txt"))),
             QByteArray("2026-03-02T10:00:00Z\tconte.txt\tLe conte du loup.txt\n"));

    // A second renaming is added after the first.
    t.h.window.selectFile(QStringLiteral("Le conte du loup.txt"));
    // Sixty seconds take the clock from 10:00:00 to 10:01:00, the time expected on the second
    // line.
    t.h.clock.advance(60);
    t.h.window.answer(QStringLiteral("Conte"));
    renommer_Click(t.h.context);
    QCOMPARE(fileBytes(results.filePath(QStringLiteral("renommages.txt"))),
             QByteArray("2026-03-02T10:00:00Z\tconte.txt\tLe conte du loup.txt\n"
                        "2026-03-02T10:01:00Z\tLe conte du loup.txt\tConte.txt\n"));
}

void TestTeacher::textOfQuestionFile() {
    Teacher t;
    write(t.texts() + QStringLiteral("/conte.txt"), "x");
    write(t.texts() + QStringLiteral("/lecture1"), "x");
    // The namespace must be written out: this slot has the same name as the function and would
    // hide it inside the class.
    QCOMPARE(olmaro::textOfQuestionFile(t.texts() + QStringLiteral("/qcm/conte.qst")),
             t.texts() + QStringLiteral("/conte.txt"));
    // Case is ignored in the search, yet the path returned has the spelling of the file on disk.
    QCOMPARE(olmaro::textOfQuestionFile(t.texts() + QStringLiteral("/qcm/CONTE.QST")),
             t.texts() + QStringLiteral("/conte.txt"));
    // The text has no extension, and its name only begins with that of the question file.
    QCOMPARE(olmaro::textOfQuestionFile(t.texts() + QStringLiteral("/qcm/lect.qst")),
             t.texts() + QStringLiteral("/lecture1"));
    QCOMPARE(olmaro::textOfQuestionFile(t.texts() + QStringLiteral("/qcm/seul.qst")), QString());
}

void TestTeacher::trial() {
    Teacher t;
    write(t.texts() + QStringLiteral("/fable.txt"), "Maître corbeau, sur un arbre perché.\r\n");
    write(t.texts() + QStringLiteral("/qcm/fable.qst"), "0\r\n");
    const QStringList before = listing(t.dir.path());
    // Puts the window in the state of a teacher who is editing, so the checks below can see the
    // trial hide the file list and show the question button.
    t.h.state.editMode = 1;
    t.h.window.showControl(Control::File1, true);

    Questionnaire questions;
    // Questions and choices are filled from index 1, so a correctChoice of 1 means choiceText[1].
    questions.questionCount = 2;
    questions.entries[1].questionText = QStringLiteral("Où est le corbeau ?");
    questions.entries[1].choiceCount = 2;
    questions.entries[1].choiceText[1] = QStringLiteral("Sur un arbre");
    questions.entries[1].choiceText[2] = QStringLiteral("Par terre");
    questions.entries[1].correctChoice = 1;
    questions.entries[2].questionText = QStringLiteral("Que tient-il ?");
    questions.entries[2].choiceCount = 2;
    questions.entries[2].choiceText[1] = QStringLiteral("Un fromage");
    questions.entries[2].choiceText[2] = QStringLiteral("Une pomme");
    questions.entries[2].correctChoice = 1;

    // The side file of an exercise opened before has no say in the trial.
    t.h.state.extras.shuffleChoices = true;
    t.h.state.extras.questions[1].choiceFeedback[2] = QStringLiteral("Relis la fable.");
    t.h.clock.setTime(10, 0, 0);
    StartTrial(t.h.context, questions, t.texts() + QStringLiteral("/fable.txt"));
    QVERIFY(t.h.state.extras.isEmpty());
    // The form's own feedback is shown in the trial.
    ExerciseExtras formExtras;
    formExtras.questions[1].choiceFeedback[2] = QStringLiteral("Regarde en haut.");
    // A second fixture keeps this answer out of the first trial, whose score is checked below.
    // Answer 2 to question 1 must bring up choiceFeedback[2] of that question.
    Teacher again;
    again.h.state.editMode = 1;
    StartTrial(again.h.context, questions, QString(), formExtras);
    again.h.window.answer(QStringLiteral("2"));
    Question_Click(again.h.context);
    QVERIFY2(canvasLines(again.h.canvas).contains(QStringLiteral("Regarde en haut.")),
             qPrintable(canvasLines(again.h.canvas).join('|')));
    QCOMPARE(t.h.window.text(), QStringLiteral("Maître corbeau, sur un arbre perché.\r\n"));
    QVERIFY(t.h.window.isControlShown(Control::Question));
    QVERIFY(!t.h.window.isControlShown(Control::File1));
    QCOMPARE(canvasLines(t.h.canvas),
             (QStringList{"", " Essai de l'exercice :", " rien n'est enregistré ni imprimé."}));
    QVERIFY(t.h.state.teacherSignedIn);

    // The first answer is right and the second wrong, which gives "VF" and one right out of two,
    // 50 percent.
    t.h.window.answer(QStringLiteral("1"));
    Question_Click(t.h.context);
    t.h.window.answer(QStringLiteral("2"));
    Question_Click(t.h.context);
    QVERIFY(t.h.window.isControlShown(Control::Fin));
    fin_Click(t.h.context);
    QCOMPARE(t.h.state.followUp, QStringLiteral("VF"));
    QCOMPARE(t.h.state.successPercent, std::optional<int>(50));
    QVERIFY(!t.h.window.isMenuEnabled(MenuItem::ImprResultats));

    NoPrinter printer;
    // Called although the menu item is disabled, to check that the command itself also refuses a
    // trial.
    impresultats_Click(t.h.context, printer);
    QCOMPARE(printer.jobs, 0);
    QCOMPARE(t.h.window.messages().last(),
             QStringLiteral("Un essai de l'enseignant ne s'imprime pas."));
    // The listing from before the trial must still hold, so no result file was added to the
    // library.
    QCOMPARE(listing(t.dir.path()), before);
    QVERIFY(t.h.state.teacherSignedIn);

    // After the trial the text shown is the file as it was: what the teacher types there is
    // offered for saving before Text1 is replaced, and « Sauver » writes it.
    QCOMPARE(t.h.window.text(), QStringLiteral("Maître corbeau, sur un arbre perché.\r\n"));
    QVERIFY(!hasUnsavedEdits(t.h.context));
    t.h.window.type(QStringLiteral("Maître corbeau, sur un chêne perché.\n"));
    QVERIFY(hasUnsavedEdits(t.h.context));
    // Messages pile up during the test, so the count taken here shows whether the save adds one.
    const qsizetype told = t.h.window.messages().size();
    save_Click(t.h.context);
    QCOMPARE(t.h.window.messages().size(), told);
    // The typed LF is written as CR LF, and the save goes to the text that the trial loaded.
    QCOMPARE(fileBytes(t.texts() + QStringLiteral("/fable.txt")),
             QByteArray("Maître corbeau, sur un chêne perché.\r\n"));
}

// Starts a trial on one text while another is open: first with changes not saved, then with the
// changes undone. The text area may be replaced only in the second case.
void TestTeacher::trialKeepsUnsavedText() {
    Teacher t;
    Harness& h = t.h;
    write(t.texts() + QStringLiteral("/fable.txt"), "Le texte.\r\n");
    write(t.texts() + QStringLiteral("/autre.txt"), "Un autre texte.\r\n");
    // The other text opened with a double click in edit mode, then changed.
    h.state.editMode = 1;
    h.window.setFileFolder(t.texts());
    h.window.selectFile(QStringLiteral("autre.txt"));
    File1_DblClick(h.context);
    QCOMPARE(h.state.openedFile.path, t.texts() + QStringLiteral("/autre.txt"));
    h.window.type(QStringLiteral("Un autre texte, en train d'être changé.\n"));
    Questionnaire questions;
    questions.questionCount = 1;
    questions.entries[1].questionText = QStringLiteral("Q ?");
    questions.entries[1].choiceCount = 1;
    questions.entries[1].choiceText[1] = QStringLiteral("a");
    questions.entries[1].correctChoice = 1;
    StartTrial(h.context, questions, t.texts() + QStringLiteral("/fable.txt"));
    // The trial has started, but the edited text stays in place of fable.txt, since loading it
    // would lose the changes.
    QCOMPARE(h.window.text(), QStringLiteral("Un autre texte, en train d'être changé.\n"));
    QVERIFY(h.window.isControlShown(Control::Question));

    // Changed back to what it was: nothing is lost, the text to read replaces it, and it is
    // the file a save writes to.
    h.window.type(QStringLiteral("Un autre texte.\r\n"));
    StartTrial(h.context, questions, t.texts() + QStringLiteral("/fable.txt"));
    QCOMPARE(h.window.text(), QStringLiteral("Le texte.\r\n"));
    h.window.type(QStringLiteral("Le texte, relu.\n"));
    save_Click(h.context);
    QCOMPARE(h.window.messages(), QStringList());
    QCOMPARE(fileBytes(t.texts() + QStringLiteral("/fable.txt")),
             QByteArray("Le texte, relu.\r\n"));
    // The save must follow the text loaded by the trial: writing to the file opened earlier would
    // overwrite autre.txt.
    QCOMPARE(fileBytes(t.texts() + QStringLiteral("/autre.txt")),
             QByteArray("Un autre texte.\r\n"));

    // Right after the sign-in nothing is loaded: the sign-in's hint gives way to the text.
    Teacher fresh;
    write(fresh.texts() + QStringLiteral("/fable.txt"), "Le texte.\r\n");
    // The text area is not empty, but no file stands behind it, so the hint must not be mistaken
    // for unsaved work.
    fresh.h.window.setText(QStringLiteral("<------------- Double cliquer sur un fichier texte."));
    StartTrial(fresh.h.context, questions, fresh.texts() + QStringLiteral("/fable.txt"));
    QCOMPARE(fresh.h.window.text(), QStringLiteral("Le texte.\r\n"));
}

// The window, canvas and clock come from the harness, so the program runs without a GUI
// application or a display.
QTEST_GUILESS_MAIN(TestTeacher)
#include "tst_teacher.moc"
