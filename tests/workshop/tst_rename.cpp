// « Renommer »: the text, its question file and its side file change name together, never over
// another file, and all go back when one cannot.
#include <cerrno>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "workshop/rename.h"

using namespace olmaro;

namespace {

// Makes the missing parent folders first, because opening a QFile for writing doesn't create them;
// this is how the tests get textes and its qcm subfolder. A short write counts as a failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Subfolders are left out, so listing textes doesn't show qcm. Hidden files are kept, so a stray
// dot file left by a rename would break the comparison. The order is by name, which the expected
// lists must follow.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

// Qt Test runs each private slot as a test, except plans_data, which it pairs with plans by name
// and calls first to fill the table. The plans rows work on made-up paths; the other tests rename
// real files in a temporary folder.
class RenameTest : public QObject {
    Q_OBJECT

private slots:
    void plans_data();
    void plans();
    void renamesAllThree();
    void withoutSideFile();
    void refusedOnDisk();
    void undoneWhenOneFails();
};

void RenameTest::plans_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("textNames");
    QTest::addColumn<QStringList>("questionNames");
    QTest::addColumn<QString>("reason");  // empty: planned
    QTest::addColumn<QStringList>("targets");
    const QStringList texts{"castor.txt", "Loup.txt"};
    // Here loup.qst and the text Loup.txt differ in case, so names have to be matched without
    // regard to case.
    const QStringList questions{"castor.qst", "castor.exercice.json", "loup.qst"};
    QTest::newRow("new name") << "Le castor" << texts << questions << QString()
                              << QStringList{"/b/textes/Le castor.txt",
                                             "/b/textes/qcm/Le castor.qst",
                                             "/b/textes/qcm/Le castor.exercice.json"};
    // Without regard to case, Castor.txt equals castor.txt, but that is the exercise's own file,
    // so it must not be refused as taken.
    QTest::newRow("only its case")
        << "Castor" << texts << questions << QString()
        << QStringList{"/b/textes/Castor.txt", "/b/textes/qcm/Castor.qst",
                       "/b/textes/qcm/Castor.exercice.json"};
    // The message quotes the wanted name, loup.txt, not the Loup.txt found in the folder.
    QTest::newRow("another text's name, other case")
        << "loup" << texts << questions
        << "un texte « loup.txt » existe déjà (peut-être avec d'autres majuscules) ; choisissez "
           "un autre nom"
        << QStringList();
    // No text is called Ours, so only the question names can cause this refusal. The inner
    // parentheses append OURS.QST to a copy of the list; without them it would go into the row as
    // a further column.
    QTest::newRow("a question file left without its text")
        << "Ours" << texts << (QStringList(questions) << "OURS.QST")
        << "un fichier de questions « Ours.qst » existe déjà (peut-être avec d'autres majuscules) "
           "; choisissez un autre nom"
        << QStringList();
    QTest::newRow("the same name")
        << "castor" << texts << questions << "l'exercice porte déjà ce nom" << QStringList();
    // IGNORED is a marker for plans(), not an expected message: the row asks for a refusal with
    // some reason, whatever its wording.
    QTest::newRow("nothing left of the title")
        << " / : " << texts << questions << "IGNORED" << QStringList();
}

void RenameTest::plans() {
    QFETCH(QString, title);
    QFETCH(QStringList, textNames);
    QFETCH(QStringList, questionNames);
    QFETCH(QString, reason);
    QFETCH(QStringList, targets);
    ExerciseOnDisk files;
    files.textsFolder = QStringLiteral("/b/textes");
    files.textFileName = QStringLiteral("castor.txt");
    files.questionPath = QStringLiteral("/b/textes/qcm/castor.qst");
    files.extrasPath = QStringLiteral("/b/textes/qcm/castor.exercice.json");
    files.textNames = textNames;
    files.questionNames = questionNames;
    const RenamePlan plan = planRename(files, title);
    if (reason == QLatin1String("IGNORED")) {
        QVERIFY(!plan.ok);
        QVERIFY(!plan.reason.isEmpty());
        return;
    }
    // The reason is compared before the flag, so that an unexpected refusal shows its message in
    // the test output.
    QCOMPARE(plan.reason, reason);
    QCOMPARE(plan.ok, reason.isEmpty());
    QStringList got;
    for (const RenameStep& step : plan.steps) got << step.to;
    if (plan.ok) {
        QCOMPARE(got, targets);
        // Reading the first step is sound only after the comparison above: every planned row lists
        // at least one target, so equal lists mean the steps aren't empty. It also fixes the
        // order, text first.
        QCOMPARE(plan.steps[0].from, QStringLiteral("/b/textes/castor.txt"));
    }
}

void RenameTest::renamesAllThree() {
    QTemporaryDir dir;
    const QString texts = dir.filePath(QStringLiteral("textes"));
    QVERIFY(writeFile(texts + "/castor.txt", "Le castor\r\n"));
    QVERIFY(writeFile(texts + "/qcm/castor.qst", "1\r\nQ\r\n1\r\nA\r\n1\r\n"));
    QVERIFY(writeFile(texts + "/qcm/castor.exercice.json", "{}"));
    const RenameDone done =
        renameExercise(texts, QStringLiteral("castor.txt"), QStringLiteral("Le castor bâtisseur"));
    QVERIFY2(done.ok, qPrintable(done.reason));
    QCOMPARE(done.newFileName, QStringLiteral("Le castor bâtisseur.txt"));
    QCOMPARE(namesIn(texts), QStringList{"Le castor bâtisseur.txt"});
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces. The side file sorts first, as .e comes before .q.
    QCOMPARE(namesIn(texts + "/qcm"),
             (QStringList{"Le castor bâtisseur.exercice.json", "Le castor bâtisseur.qst"}));
}

void RenameTest::withoutSideFile() {
    // A library copied from another system: its question folder and file in capitals.
    QTemporaryDir dir;
    const QString texts = dir.filePath(QStringLiteral("textes"));
    QVERIFY(writeFile(texts + "/conte.txt", "Il était une fois\r\n"));
    // The text is conte.txt, so on a case-sensitive disk both QCM and CONTE.QST are found only if
    // case is ignored.
    QVERIFY(writeFile(texts + "/QCM/CONTE.QST", "1\r\nQ\r\n1\r\nA\r\n1\r\n"));
    const RenameDone done =
        renameExercise(texts, QStringLiteral("conte.txt"), QStringLiteral("Le conte"));
    QVERIFY2(done.ok, qPrintable(done.reason));
    QCOMPARE(namesIn(texts), QStringList{"Le conte.txt"});
    // The folder keeps its capitals, while the renamed file takes the lower-case extension .qst.
    QCOMPARE(namesIn(texts + "/QCM"), QStringList{"Le conte.qst"});
}

void RenameTest::refusedOnDisk() {
    QTemporaryDir dir;
    const QString texts = dir.filePath(QStringLiteral("textes"));
    QVERIFY(writeFile(texts + "/castor.txt", "a"));
    QVERIFY(writeFile(texts + "/LOUP.TXT", "b"));
    RenameDone done = renameExercise(texts, QStringLiteral("castor.txt"), QStringLiteral("loup"));
    QVERIFY(!done.ok);
    // The whole sentence is checked: the planning reason, as in the table of plans, comes after
    // the text's full path and gains a final full stop.
    QCOMPARE(done.reason, QStringLiteral("Le texte %1/castor.txt n'a pas été renommé : un texte "
                                         "« loup.txt » existe déjà (peut-être avec d'autres "
                                         "majuscules) ; choisissez un autre nom.")
                              .arg(texts));
    // Nothing moved. Capitals sort before small letters here, so LOUP.TXT comes first.
    QCOMPARE(namesIn(texts), (QStringList{"LOUP.TXT", "castor.txt"}));
    // ours.txt was never written, so this covers a text that has gone from the disk before its
    // rename.
    done = renameExercise(texts, QStringLiteral("ours.txt"), QStringLiteral("Ours brun"));
    QVERIFY(!done.ok);
    QVERIFY2(done.reason.contains(QStringLiteral("il n'existe plus")), qPrintable(done.reason));
}

void RenameTest::undoneWhenOneFails() {
    // The question file's rename is refused by the server: the text gets its old name back.
    QTemporaryDir dir;
    const QString texts = dir.filePath(QStringLiteral("textes"));
    QVERIFY(writeFile(texts + "/castor.txt", "a"));
    QVERIFY(writeFile(texts + "/qcm/castor.qst", "b"));
    int calls = 0;
    const RenameDone done =
        renameExercise(texts, QStringLiteral("castor.txt"), QStringLiteral("Le castor"),
                       [&calls](const QString& from, const QString& to) {
                           // Call 1 really renames castor.txt to Le castor.txt; call 2, for the
                           // question file, returns EIO without touching the disk. The counter is
                           // captured by reference so that it can be checked afterwards.
                           return ++calls == 2 ? EIO : renameNoReplace(from, to);
                       });
    QVERIFY(!done.ok);
    // Exactly two calls: the step that puts the text back must not go through this replaceable
    // function, or the count would be higher.
    QCOMPARE(calls, 2);
    QVERIFY2(done.reason.endsWith(QStringLiteral("Rien n'a changé.")), qPrintable(done.reason));
    // As the first rename did take place, finding the old name here shows that it was undone, not
    // merely that nothing was tried.
    QCOMPARE(namesIn(texts), QStringList{"castor.txt"});
    QCOMPARE(namesIn(texts + "/qcm"), QStringList{"castor.qst"});
}

// The guiless main starts without a display. The moc include after it is needed because a Q_OBJECT
// class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(RenameTest)
#include "tst_rename.moc"
