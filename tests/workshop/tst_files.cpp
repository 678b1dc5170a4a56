// The files the workshop writes: question files from the editor's questions (look-alikes
// replaced, what Windows-1252 cannot hold refused with its line), a new exercise's name and its
// two files, and the library check's report on a small broken library.
#include <fcntl.h>
#include <unistd.h>

#include <QtTest>

#include "library/lookalike.h"
#include "library/paths.h"
#include "workshop/check.h"
#include "workshop/newexercise.h"
#include "workshop/questions.h"

using namespace olmaro;

namespace {

// A file that can't be opened gives "(absent)" instead of an empty array, so a comparison that
// fails tells a missing file from an empty one.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("(absent)");
    return file.readAll();
}

// Makes the missing folders on the way, so a test can write straight into a qcm folder. The checks
// inside return from this helper alone: after a failed write the calling test runs on, already
// marked as failed. The file is closed as the helper returns, so its bytes are on hand for the
// code under test.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The right choice is counted from 1, as in the file; 0 stands for none chosen.
Question question(const QString& text, const QStringList& choices, int right) {
    Question q;
    q.text = text;
    q.choices = choices;
    q.right = right;
    return q;
}

// Paths are relative to the folder, folders are listed as well as files, and hidden entries count
// too, so a stray temporary file starting with a dot would show up in a comparison.
QStringList listing(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) names.append(QDir(folder).relativeFilePath(it.next()));
    // QDirIterator promises no order; sorting makes two listings comparable.
    names.sort();
    return names;
}

}  // namespace

// Qt Test runs each slot without the _data ending, once per row where a _data slot of the same
// name supplies rows. There are no fields: a test that touches the disk builds its own temporary
// folder, so the tests don't depend on their order.
class TestFiles : public QObject {
    Q_OBJECT

private slots:
    void lookAlikes_data();
    void lookAlikes();
    void questionFile_data();
    void questionFile();
    void openForEditing_data();
    void openForEditing();
    void exerciseName_data();
    void exerciseName();
    void exercisePlan_data();
    void exercisePlan();
    void newExercise();
    void newExerciseClash_data();
    void newExerciseClash();
    void newExerciseStaysInside();
    void checkLibrary();
    void checkNamesNotUtf8();
    void checkOnePath_data();
    void checkOnePath();
    void checkSideFile_data();
    void checkSideFile();
};

void TestFiles::lookAlikes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("replaced");
    // U+202F has no byte in Windows-1252 while U+00A0 has one (A0), so the space before the
    // question mark stays unbreakable after the change.
    QTest::newRow("narrow no-break space before ?") << "Qui\u202F?"
                                                    << "Qui\u00A0?";
    QTest::newRow("thin space inside guillemets") << "«\u2009oui\u2009»"
                                                  << "«\u00A0oui\u00A0»";
    // These signs lie outside Latin-1, yet Windows-1252 has a byte for each, so flattening them to
    // plain quotes or hyphens would lose something for nothing.
    QTest::newRow("Windows-1252 quotes and dashes stay") << "‘a’ “b” – — … € œ Œ"
                                                         << "‘a’ “b” – — … € œ Œ";
    QTest::newRow("reversed quotes and prime") << "\u201Bx\u201F \u2032"
                                               << "’x” ’";
    QTest::newRow("hyphens and minus") << "a\u2010b\u2011c \u2212 3"
                                       << "a-b-c - 3";
    // The nearest dash that can be encoded is chosen by length: the figure dash becomes an en
    // dash, the horizontal bar an em dash.
    QTest::newRow("figure dash and horizontal bar") << "\u2012 \u2015"
                                                    << "– —";
    // Zero-width signs are dropped, not turned into blanks, which would split the word: the result
    // is shorter than the input.
    QTest::newRow("invisible joiners go") << "mot\u200Bà\u2060mot\uFEFF"
                                          << "motàmot";
    // Unknown signs must pass through untouched. Dropping them here would hide them from
    // questionFileBytes, which has to refuse them and name the line.
    QTest::newRow("anything else stays, for the encoder to refuse") << "→ ⁂ ✓"
                                                                    << "→ ⁂ ✓";
}

void TestFiles::lookAlikes() {
    QFETCH(QString, text);
    QFETCH(QString, replaced);
    QCOMPARE(replaceLookAlikes(text), replaced);
}

// The file is read by line position: the number of questions, then for each question its text, its
// number of choices, the choices one per line and the number of the right one. A question with n
// choices therefore takes n + 3 lines, which is how the expected line numbers below come about.
void TestFiles::questionFile_data() {
    QTest::addColumn<Questions>("questions");
    QTest::addColumn<QByteArray>("bytes");  // empty: refused
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");

    // The byte literal is cut after \x92 because the "a" of "agneau" is itself a hexadecimal digit
    // and would be taken into the escape.
    QTest::newRow("two questions, œ kept, look-alikes replaced")
        << Questions{question("Qui a le cœur gros\u202F?", {"Le loup", "L\u2019agneau"}, 2),
                     question("Et, ensuite ?", {"Rien"}, 1)}
        << QByteArray(
               "2\r\nQui a le c\x9C"
               "ur gros\xA0?\r\n2\r\nLe loup\r\nL\x92"
               "agneau\r\n2\r\nEt, ensuite ?\r\n1\r\nRien\r\n1\r\n")
        << 0 << "";
    QTest::newRow("no questions yet") << Questions{} << QByteArray("0\r\n") << 0 << "";
    QTest::newRow("a sign Windows-1252 has no room for, with its line")
        << Questions{question("Un", {"a", "b"}, 1), question("Deux", {"a", "b → c"}, 1)}
        << QByteArray() << 10
        << "La question 2 contient le caractère « → » (U+2192), qu'un fichier de questions ne "
           "peut pas contenir (ligne 10 du fichier).";
    // A missing right choice is reported at the line of the question's text, here 7, and not at
    // the line where the number would have stood.
    QTest::newRow("no right choice")
        << Questions{question("Un", {"a", "b"}, 1), question("Deux", {"a", "b"}, 0)} << QByteArray()
        << 7 << "La question 2 n'a pas de bonne réponse choisie.";
    // A number beyond the choices counts as no choice made: 3 with two choices gives the same
    // message as 0.
    QTest::newRow("a right choice past the last")
        << Questions{question("Un", {"a", "b"}, 3)} << QByteArray() << 2
        << "La question 1 n'a pas de bonne réponse choisie.";
    // This question lacks both choices and a right answer. The number of choices is judged first,
    // so the message is about that.
    QTest::newRow("no choices") << Questions{question("Un", {}, 0)} << QByteArray() << 2
                                << "La question 1 a 0 choix ; il en faut de 1 à 10.";
    QTest::newRow("eleven choices")
        << Questions{question("Un", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, 1)}
        << QByteArray() << 2 << "La question 1 a 11 choix ; il en faut de 1 à 10.";
    QTest::newRow("a line end in a choice")
        << Questions{question("Un", {"a", "b\nc"}, 1)} << QByteArray() << 2
        << "Le choix 2 de la question 1 tient sur plusieurs lignes ; il doit tenir sur une "
           "seule.";
    Questions many;
    for (int q = 0; q < 21; ++q) many.append(question("Q", {"a"}, 1));
    QTest::newRow("twenty-one questions")
        << many << QByteArray() << 1
        << "Un fichier de questions contient au plus 20 questions ; celui-ci en aurait 21.";
}

// Empty expected bytes can stand for a refusal because an accepted file is at least "0\r\n". A
// refusal must hand back no bytes at all, so that half a file can't be written, and a success must
// leave the line at 0 and the reason empty.
void TestFiles::questionFile() {
    QFETCH(Questions, questions);
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, message);
    const QuestionFileBytes file = questionFileBytes(questions);
    QCOMPARE(file.ok, !bytes.isEmpty());
    QCOMPARE(file.bytes, bytes);
    QCOMPARE(file.line, line);
    QCOMPARE(file.reason, message);
}

// The editor has to open files that hold no question yet, while a damaged file must be refused
// rather than shown as empty: saving an empty list over it would lose what it still holds.
void TestFiles::openForEditing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");
    QTest::newRow("a new exercise's file") << QByteArray("0\r\n") << true << 0;
    QTest::newRow("an empty file") << QByteArray("") << true << 0;
    QTest::newRow("blanks only") << QByteArray(" \r\n\r\n") << true << 0;
    QTest::newRow("one question") << QByteArray("1\r\nQ\r\n1\r\na\r\n1\r\n") << true << 1;
    // Two choices are announced and the file ends after the first. The count of 0 also checks that
    // no partly read question is handed back.
    QTest::newRow("cut short") << QByteArray("1\r\nQ\r\n2\r\na\r\n") << false << 0;
    // A leading 0 is accepted only when nothing follows; here the "Q" would vanish at the next
    // save if the file opened as empty.
    QTest::newRow("zero followed by more is no new file") << QByteArray("0\r\nQ\r\n") << false << 0;
}

void TestFiles::openForEditing() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(int, count);
    const QuestionsRead read = readQuestionsForEditing(bytes, QStringLiteral("a.qst"));
    QCOMPARE(read.ok, ok);
    QCOMPARE(read.questions.size(), count);
    QCOMPARE(read.reason.isEmpty(), ok);
}

// Signs a file name can't hold become blanks, runs of blanks shrink to one, and dots and blanks at
// both ends go. A title with nothing left is refused.
void TestFiles::exerciseName_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");  // empty: refused
    QTest::newRow("accents kept") << "La fête de l'école"
                                  << "La fête de l'école";
    // The letter and its combining accent become the single character é. Otherwise two titles that
    // look the same could give two different names, and Windows-1252 has no combining accent.
    QTest::newRow("decomposed accents composed") << "e\u0301te\u0301"
                                                 << "été";
    QTest::newRow("blanks run together") << "  Le   loup\tet\nl'agneau  "
                                         << "Le loup et l'agneau";
    // The slash and the backslash each become a blank; the colon becomes one beside an existing
    // space, and the two shrink to one. The signs at the end turn into blanks that are then
    // trimmed.
    QTest::newRow("path signs become blanks") << "Contes/Fables\\2024: « le chat » *?<>|\""
                                              << "Contes Fables 2024 « le chat »";
    // With the slashes turned into blanks the title reads ".. .. etc passwd"; the parts made of
    // dots go and two plain words remain.
    QTest::newRow("climbing out is only words") << "../../etc/passwd"
                                                << "etc passwd";
    QTest::newRow("no hidden file") << ".cache secret"
                                    << "cache secret";
    // Windows drops dots at the end of a file name, so a name keeping them would not be found
    // there under the same spelling.
    QTest::newRow("no dot at the end") << "Fin..."
                                       << "Fin";
    QTest::newRow("control characters") << "a\u0001b\u007Fc"
                                        << "a b c";
    QTest::newRow("only dots") << "../.."
                               << "";
    QTest::newRow("only path signs") << "/\\:*?"
                                     << "";
    QTest::newRow("empty") << "   "
                           << "";
    // The limit counts characters, not bytes: 80 é take 160 bytes in UTF-8, which leaves room for
    // the endings within the usual limit of 255 bytes for a name.
    QTest::newRow("cut to 80 characters") << QString(100, QChar(u'é')) << QString(80, QChar(u'é'));
}

void TestFiles::exerciseName() {
    QFETCH(QString, title);
    QFETCH(QString, name);
    // The namespace is spelled out because the test slot of the same name hides the free function
    // inside this class.
    const ExerciseName made = olmaro::exerciseName(title);
    QCOMPARE(made.ok, !name.isEmpty());
    QCOMPARE(made.baseName, name);
    QVERIFY(!made.baseName.contains(QLatin1Char('/')));
    QCOMPARE(made.reason.isEmpty(), made.ok);
}

// A new exercise's two files and their bytes come from its title alone, before any disk is
// looked at.
void TestFiles::exercisePlan_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textPath");  // empty: refused
    QTest::addColumn<QString>("questionPath");
    QTest::addColumn<QByteArray>("textBytes");
    QTest::addColumn<QString>("message");
    // The text file starts out with the title as its one line: trimmed, its narrow space replaced
    // by A0, œ written as 9C, and closed with a Windows line end.
    QTest::newRow("a title") << "  Le cœur du loup\u202F! "
                             << "/b/textes/Le cœur du loup !.txt"
                             << "/b/textes/qcm/Le cœur du loup !.qst"
                             << QByteArray(
                                    "Le c\x9C"
                                    "ur du loup\xA0!\r\n")
                             << QString();
    // A refusal at the naming step leaves both paths empty, since there is no name to build them
    // from.
    QTest::newRow("an empty title") << "  " << QString() << QString() << QByteArray()
                                    << "Le titre est vide : donnez un titre à l'exercice.";
    // The check mark is fine in a file name but not in Windows-1252 text. The refusal comes at the
    // encoding step, so the paths are already filled in while both byte arrays stay empty.
    QTest::newRow("a character the texts cannot hold")
        << "Vu \u2713"
        << "/b/textes/Vu \u2713.txt"
        << "/b/textes/qcm/Vu \u2713.qst" << QByteArray()
        << "Le titre contient le caractère « ✓ » (U+2713), que les textes de la bibliothèque ne "
           "peuvent pas contenir. Changez-le.";
}

void TestFiles::exercisePlan() {
    QFETCH(QString, title);
    QFETCH(QString, textPath);
    QFETCH(QString, questionPath);
    QFETCH(QByteArray, textBytes);
    QFETCH(QString, message);
    // The folder need not exist: the plan only joins names to it.
    const ExercisePlan plan = planExercise(QStringLiteral("/b/textes"), title);
    QCOMPARE(plan.ok, message.isEmpty());
    QCOMPARE(plan.reason, message);
    QCOMPARE(plan.textPath, textPath);
    QCOMPARE(plan.questionPath, questionPath);
    QCOMPARE(plan.textBytes, textBytes);
    QCOMPARE(plan.questionBytes, plan.ok ? QByteArray("0\r\n") : QByteArray());
}

void TestFiles::newExercise() {
    QTemporaryDir library;
    const QString texts = library.filePath(QStringLiteral("textes"));
    QVERIFY(QDir().mkpath(texts));  // no qcm folder yet: it is made
    const NewExercise made = createExercise(texts, QStringLiteral("  Le cœur du loup\u202F! "));
    QVERIFY2(made.ok, qPrintable(made.reason));
    QCOMPARE(made.textPath, texts + QStringLiteral("/Le cœur du loup !.txt"));
    QCOMPARE(made.questionPath, texts + QStringLiteral("/qcm/Le cœur du loup !.qst"));
    QCOMPARE(fileBytes(made.textPath), QByteArray("Le c\x9C"
                                                  "ur du loup\xA0!\r\n"));
    QCOMPARE(fileBytes(made.questionPath), QByteArray("0\r\n"));
    // The lookup by the text's file name must arrive at the very file just made, or the new text
    // would count as having no questions.
    QCOMPARE(findQuestionFile(texts, QStringLiteral("Le cœur du loup !.txt")), made.questionPath);
    // A draft until it is published.
    QCOMPARE(made.extrasPath, texts + QStringLiteral("/qcm/Le cœur du loup !.exercice.json"));
    QCOMPARE(fileBytes(made.extrasPath), QByteArray("{\n"
                                                    "    \"brouillon\": true,\n"
                                                    "    \"format\": \"olmaro-exercice\",\n"
                                                    "    \"version\": 1\n"
                                                    "}\n"));
    // The exact listing, hidden entries included, also shows that no temporary file stays behind.
    QCOMPARE(listing(texts),
             (QStringList{"Le cœur du loup !.txt", "qcm", "qcm/Le cœur du loup !.exercice.json",
                          "qcm/Le cœur du loup !.qst"}));
    // Other accounts must be able to read the text. The mask leaves the remaining permission bits
    // out of the comparison.
    QCOMPARE(QFileInfo(made.textPath).permissions() & QFileDevice::ReadOther,
             QFileDevice::ReadOther);
}

// Each of the three files an exercise is made of blocks the name by itself, whatever its case. On
// a file system that tells cases apart, "LE LOUP.TXT" and "Le loup.txt" could both exist, so
// trying to open the new name would not reveal the clash.
void TestFiles::newExerciseClash_data() {
    QTest::addColumn<QString>("existing");
    QTest::newRow("the text") << "textes/Le loup.txt";
    QTest::newRow("the text in another case") << "textes/LE LOUP.TXT";
    QTest::newRow("the question file") << "textes/qcm/Le loup.qst";
    QTest::newRow("the question file in another case") << "textes/qcm/le loup.QST";
    // A side file is tied to its exercise by name alone, so one left over would attach itself to
    // the new text.
    QTest::newRow("a side file left behind") << "textes/qcm/LE LOUP.exercice.json";
}

void TestFiles::newExerciseClash() {
    QFETCH(QString, existing);
    QTemporaryDir library;
    const QString texts = library.filePath(QStringLiteral("textes"));
    QVERIFY(QDir().mkpath(texts + QStringLiteral("/qcm")));
    write(library.filePath(existing), "déjà là\r\n");
    // Taken after the existing file is in place. The same listing after the refusal shows that
    // nothing was half made, for example a text left behind when only the question file clashed.
    const QStringList before = listing(library.path());

    const NewExercise made = createExercise(texts, QStringLiteral("Le loup"));
    QVERIFY(!made.ok);
    QCOMPARE(made.reason, QStringLiteral("Un exercice nommé « Le loup » existe déjà dans %1. "
                                         "Choisissez un autre titre.")
                              .arg(texts));
    QCOMPARE(listing(library.path()), before);
    QCOMPARE(fileBytes(library.filePath(existing)), QByteArray("déjà là\r\n"));
}

void TestFiles::newExerciseStaysInside() {
    QTemporaryDir library;
    const QString texts = library.filePath(QStringLiteral("textes"));
    QVERIFY(QDir().mkpath(texts));
    // Once the slashes are blanks, the parts made of dots go in the middle as well as at the
    // front, leaving "qcm x". The "qcm" from the title is then just a word in the name, not the
    // folder.
    const NewExercise made = createExercise(texts, QStringLiteral("../../qcm/../x"));
    QVERIFY2(made.ok, qPrintable(made.reason));
    // Listed from the library, one level above the texts, so a file written beside the texts
    // folder would show. "qcm x.txt" sorts before "qcm/..." because a space comes before a slash.
    QCOMPARE(listing(library.path()),
             (QStringList{"textes", "textes/qcm", "textes/qcm x.txt",
                          "textes/qcm/qcm x.exercice.json", "textes/qcm/qcm x.qst"}));

    // This title isn't blank, so the message quotes it and explains the signs instead of calling
    // the title empty.
    const NewExercise none = createExercise(texts, QStringLiteral("../.."));
    QVERIFY(!none.ok);
    QCOMPARE(none.reason, QStringLiteral("Le titre « ../.. » ne donne aucun nom de fichier : il "
                                         "ne contient que des signes qu'un nom de fichier ne "
                                         "peut pas contenir. Donnez un titre avec des lettres "
                                         "ou des chiffres."));
}

// One small library holds a sound pair and one sample of each fault, so the test also shows that
// one broken file doesn't stop the check of the others.
void TestFiles::checkLibrary() {
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString t = root + QStringLiteral("/textes");
    write(t + "/bon.txt", "Un bon texte.\r\n");
    write(t + "/qcm/bon.qst", "1\r\nQ ?\r\n2\r\na\r\nb\r\n2\r\n");
    write(t + "/seul.txt", "Sans questions.\r\n");
    write(t + "/casse.txt", "Questions d'un autre système.\r\n");
    // The pair matches although the case differs: casse.txt finds CASSE.QST, and neither appears
    // among the problems.
    write(t + "/qcm/CASSE.QST", "1\r\nQ ?\r\n1\r\na\r\n1\r\n");
    write(t + "/neuf.txt", "Exercice pas encore écrit.\r\n");
    write(t + "/qcm/neuf.qst", "0\r\n");
    write(t + "/faux.txt", "Un choix de trop.\r\n");
    write(t + "/qcm/faux.qst", "1\r\nQ ?\r\n2\r\na\r\nb\r\nc\r\n");
    write(t + "/qcm/orphelin.qst", "1\r\nQ ?\r\n1\r\na\r\n1\r\n");
    // Another file type in the qcm folder is neither counted nor reported.
    write(t + "/qcm/notes.doc", "pas un fichier de questions");
    write(t + "/illisible.txt", "Texte.\r\n");
    // The length is given because a QByteArray made from a bare literal stops at the first null,
    // and the null is the point of this file.
    write(t + "/qcm/illisible.qst", QByteArray("1\r\nQ\0\r\n", 8));
    write(t + "/court.txt", "Un nombre de questions trop petit.\r\n");
    write(t + "/qcm/court.qst",
          "1\r\nQ ?\r\n1\r\na\r\n1\r\nQ2 ?\r\n1\r\nb\r\n1\r\nQ3 ?\r\n1\r\nc\r\n1\r\n");

    const LibraryCheck check = olmaro::checkLibrary(root);
    QVERIFY(check.ok);
    // Broken files count too: the seven texts include the one without questions, and the seven
    // question files include the orphan and the unreadable one.
    QCOMPARE(check.texts, 7);
    QCOMPARE(check.questionFiles, 7);
    QStringList lines;
    for (const LibraryProblem& problem : check.problems) lines.append(problem.text());
    // The problems come in path order, the qcm folder before seul.txt, whatever order the files
    // were written in above.
    QCOMPARE(lines,
             (QStringList{
                 t + "/qcm/court.qst:6: le fichier continue après la question que la ligne 1 "
                     "annonce : les lignes 6 à 13 ne sont lues par personne (le nombre de la "
                     "ligne 1 est-il trop petit ?).",
                 t + "/qcm/faux.qst:6: Le fichier de questions faux.qst est incomplet ou "
                     "incorrect : à la ligne 6, on attendait le numéro de la bonne réponse à la "
                     "question 1 (un nombre entier de 1 à 2, le nombre de ses choix), mais on y "
                     "trouve « c ».",
                 t + "/qcm/illisible.qst:1: le fichier de questions n'a pas pu être lu : ce "
                     "n'est pas un fichier texte : il contient des octets nuls, comme une image "
                     "ou un document de traitement de texte.",
                 t + "/qcm/neuf.qst:1: le fichier de questions ne contient encore aucune "
                     "question ; les élèves ne peuvent pas faire l'exercice.",
                 t +
                     "/qcm/orphelin.qst:1: aucun texte n'a ce fichier de questions : on "
                     "attendait un texte « orphelin.txt » dans " +
                     t + ".",
                 t + "/seul.txt:1: le texte n'a pas de fichier de questions : on attendait " + t +
                     "/qcm/seul.qst.",
             }));
}

// Names written by another system, not in UTF-8: the files are read by their own bytes.
void TestFiles::checkNamesNotUtf8() {
    QTemporaryDir dir;
    const QByteArray texts = QFile::encodeName(dir.path()) + "/textes";
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/textes/qcm")));
    // Goes through the system call because QFile takes its name as a QString, which can't be
    // relied on to carry a lone E9 byte to the disk unchanged. O_EXCL makes sure the file is new.
    const auto writeRaw = [](const QByteArray& path, const QByteArray& bytes) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        return fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() &&
               ::close(fd) == 0;
    };
    QVERIFY(writeRaw(texts + "/\xe9t\xe9.txt", "En \xe9t\xe9, il fait chaud.\r\n"));
    QVERIFY(writeRaw(texts + "/qcm/\xe9t\xe9.qst", "1\r\nQ ?\r\n2\r\na\r\nb\r\n2\r\n"));

    const LibraryCheck check = olmaro::checkLibrary(dir.path());
    QVERIFY(check.ok);
    QCOMPARE(check.texts, 1);
    QCOMPARE(check.questionFiles, 1);
    QStringList lines;
    for (const LibraryProblem& problem : check.problems) lines.append(problem.text());
    // An empty list means both files could be opened and were matched to each other; a name
    // altered in conversion would have left an unreadable file, a text without questions or an
    // orphan.
    QCOMPARE(lines, QStringList());
}

// In the column "ran", true means the check could be carried out, even when it found problems.
void TestFiles::checkOnePath_data() {
    QTest::addColumn<QString>("path");  // below the library
    QTest::addColumn<bool>("ran");
    QTest::addColumn<QStringList>("problems");  // below the library
    // The library also holds faulty files under "ailleurs"; none is reported here, because
    // checking a library looks at its "textes" folder.
    QTest::newRow("a good library") << "" << true << QStringList{};
    QTest::newRow("its texts folder") << "textes" << true << QStringList{};
    QTest::newRow("a good text") << "textes/bon.txt" << true << QStringList{};
    // Naming one text limits the check to it: the two faulty question files in the same folder's
    // qcm are not mentioned. ROOT stands for the temporary folder, known only when the test runs.
    QTest::newRow("a text in a folder of its own, without questions")
        << "ailleurs/seul.txt" << true
        << QStringList{
               "ailleurs/seul.txt:1: le texte n'a pas de fichier de questions : on "
               "attendait ROOT/ailleurs/qcm/seul.qst."};
    // No text goes with this file, yet no orphan is reported: given alone, a question file is
    // judged on its contents.
    QTest::newRow("a question file alone")
        << "ailleurs/qcm/court.qst" << true
        << QStringList{
               "ailleurs/qcm/court.qst:2: Le fichier de questions court.qst est "
               "incomplet ou incorrect : à la ligne 2, on attendait le texte de la "
               "question 1, mais le fichier se termine là."};
    QTest::newRow("a question file with an empty choice: named, though it runs")
        << "ailleurs/qcm/vide.qst" << true
        << QStringList{
               "ailleurs/qcm/vide.qst:4: cette ligne (le texte d'une question ou d'un choix) "
               "est vide : l'élève n'y lit rien, un choix vide s'affiche avec son seul numéro."};
    QTest::newRow("a path that does not exist") << "absent" << false << QStringList{};
}

void TestFiles::checkOnePath() {
    QFETCH(QString, path);
    QFETCH(bool, ran);
    QFETCH(QStringList, problems);
    QTemporaryDir dir;
    const QString root = dir.path();
    write(root + "/textes/bon.txt", "Un bon texte.\r\n");
    write(root + "/textes/qcm/bon.qst", "1\r\nQ ?\r\n2\r\na\r\nb\r\n2\r\n");
    write(root + "/ailleurs/seul.txt", "Texte.\r\n");
    write(root + "/ailleurs/qcm/court.qst", "1\r\n");
    write(root + "/ailleurs/qcm/vide.qst", "1\r\nQ ?\r\n2\r\n\r\nb\r\n2\r\n");

    // The library itself is passed without a slash at the end, so the paths in the messages
    // compare equal.
    const LibraryCheck check = olmaro::checkLibrary(path.isEmpty() ? root : root + "/" + path);
    QCOMPARE(check.ok, ran);
    QStringList lines;
    for (const LibraryProblem& problem : check.problems) lines.append(problem.text());
    QStringList expected;
    for (const QString& line : problems)
        expected.append(root + "/" + QString(line).replace("ROOT", root));
    QCOMPARE(lines, expected);
    // The reason is written out for "absent", the one row where the check doesn't run.
    if (!ran) QCOMPARE(check.reason, root + QStringLiteral("/absent n'existe pas"));
}

// The question file beside it has one question with two choices, and the side files are measured
// against that.
void TestFiles::checkSideFile_data() {
    QTest::addColumn<QByteArray>("side");
    QTest::addColumn<QStringList>("problems");  // after « ROOT/textes/qcm/bon.exercice.json:1: »
    const QString unused = QStringLiteral(" ; les élèves font l'exercice sans ses retours.");
    QTest::newRow("one that fits")
        << QByteArray(
               "{\"format\": \"olmaro-exercice\", \"version\": 1, \"questions\": "
               "{\"1\": {\"retoursChoix\": {\"1\": \"Non.\", \"2\": \"Oui.\"}}}}")
        << QStringList{};
    QTest::newRow("damaged")
        << QByteArray("{\"format\": \"olmaro-exercice\", \"version\": 1,")
        << QStringList{
               QStringLiteral("le complément d'exercice ne peut pas être lu : il n'est pas un "
                              "fichier JSON lisible") +
               unused};
    // A newer version is refused by its number alone, with a reason of its own, so that it isn't
    // mistaken for a damaged file.
    QTest::newRow("newer") << QByteArray("{\"format\": \"olmaro-exercice\", \"version\": 2}")
                           << QStringList{
                                  QStringLiteral("le complément d'exercice n'est pas lu : il a "
                                                 "été écrit par une version plus récente du "
                                                 "programme (version 2 ; celle-ci lit la version "
                                                 "1) : il est laissé tel quel") +
                                  unused};
    // Both mismatches must be listed, not just the first: a third choice where there are two, then
    // a second question where there is one.
    QTest::newRow("a feedback for a third choice, a second question")
        << QByteArray(
               "{\"format\": \"olmaro-exercice\", \"version\": 1, \"questions\": "
               "{\"1\": {\"retoursChoix\": {\"3\": \"?\"}}, \"2\": {\"retour\": \"?\"}}}")
        << QStringList{
               "le complément d'exercice ne va pas avec le fichier de questions : la question 1 "
               "a un retour pour le choix 3, alors qu'elle a 2 choix ; les élèves ne le voient "
               "pas.",
               "le complément d'exercice ne va pas avec le fichier de questions : il décrit une "
               "question 2, alors que le fichier de questions en a 1 ; les élèves ne le voient "
               "pas."};
}

void TestFiles::checkSideFile() {
    QFETCH(QByteArray, side);
    QFETCH(QStringList, problems);
    QTemporaryDir dir;
    const QString root = dir.path();
    // The text and its questions are sound, so whatever is reported comes from the side file.
    write(root + "/textes/bon.txt", "Un bon texte.\r\n");
    write(root + "/textes/qcm/bon.qst", "1\r\nQ ?\r\n2\r\na\r\nb\r\n2\r\n");
    write(root + "/textes/qcm/bon.exercice.json", side);
    const LibraryCheck check = olmaro::checkLibrary(root);
    QVERIFY(check.ok);
    QStringList lines;
    for (const LibraryProblem& problem : check.problems) lines.append(problem.text());
    QStringList expected;
    for (const QString& problem : problems)
        expected.append(root + "/textes/qcm/bon.exercice.json:1: " + problem);
    QCOMPARE(lines, expected);
}

// Runs on QCoreApplication, without a window system: these tests touch only files and text.
QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
