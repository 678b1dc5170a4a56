// The side file of an exercise: what it reads, what it refuses and why, what it keeps for the next
// save, and what it says does not fit the questions.
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "library/extras.h"

using namespace olmaro;

// Qt Test calls the private slots in the order they are declared. A slot whose name ends in _data
// fills a table, and the slot of the same name without that ending then runs once for each row.
// The parsing and mismatch slots work on bytes held in memory, the path slot on strings alone;
// only the last slot touches the disk.
class ExtrasTest : public QObject {
    Q_OBJECT

private slots:
    void parsing_data();
    void parsing();
    void readsWhatItSays();
    void keepsWhatItDoesNotKnow();
    void mismatches_data();
    void mismatches();
    void pathBesideQuestionFile_data();
    void pathBesideQuestionFile();
    void filesThatAreNotSideFiles();
};

using Kind = ExtrasRead::Kind;
// Lets the enum travel inside a QVariant, which is how addColumn and QFETCH carry the values of a
// row. The macro has to stand outside any function and ahead of the first use of the type in a
// table.
Q_DECLARE_METATYPE(ExtrasRead::Kind)

void ExtrasTest::parsing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("problem");  // a part of it, or empty when none
    // No bytes at all count as no side file, with no problem to report. A file that exists but is
    // empty is another case, which readExtras reports with words of its own.
    QTest::newRow("nothing") << QByteArray() << Kind::Absent << QString();
    QTest::newRow("format and version only")
        << QByteArray(R"({"format":"olmaro-exercice","version":1})") << Kind::Read << QString();
    // The three bytes of the mark stand in an ordinary literal because a raw string would keep the
    // backslashes as text. The two literals are joined into one run of bytes, so the mark comes
    // just before the brace.
    QTest::newRow("with a byte order mark, as some editors write it")
        << QByteArray(
               "\xEF\xBB\xBF"
               R"({"format":"olmaro-exercice","version":1})")
        << Kind::Read << QString();
    // The questions here are a list, where version 1 has an object, yet the answer is Newer and
    // not Damaged. The version must therefore settle the matter before the rest is held to the
    // rules of version 1.
    QTest::newRow("newer version")
        << QByteArray(R"({"format":"olmaro-exercice","version":3,"questions":[]})") << Kind::Newer
        << QStringLiteral("version 3 ; celle-ci lit la version 1");
    // The number has more digits than a 64-bit integer can hold, and it must still count as newer,
    // not as a version that is no integer. Only its leading digits are expected, since a double
    // keeps about sixteen of them exactly.
    QTest::newRow("version past every integer")
        << QByteArray(R"({"format":"olmaro-exercice","version":1111111111111111111111111111})")
        << Kind::Newer << QStringLiteral("version 1111111111111111");
    QTest::newRow("not JSON") << QByteArray("retour: Relis le texte") << Kind::Damaged
                              << QStringLiteral("pas un fichier JSON lisible");
    QTest::newRow("cut short") << QByteArray(R"({"format":"olmaro-exercice","vers)")
                               << Kind::Damaged << QStringLiteral("pas un fichier JSON lisible");
    QTest::newRow("Windows-1252 accent")
        << QByteArray(
               "{\"format\":\"olmaro-exercice\",\"version\":1,\"questions\":{\"1\":"
               "{\"retour\":\"Relis le d\xe9but.\"}}}")
        << Kind::Damaged << QStringLiteral("pas écrit en UTF-8");
    // This is sound JSON with an acceptable version number, so only the missing format key can
    // refuse it.
    QTest::newRow("another program's JSON")
        << QByteArray(R"({"name":"quiz","version":1})") << Kind::Damaged
        << QStringLiteral("complément d'exercice « olmaro-exercice »");
    // A version must be a JSON number, so quotes around the right digit are enough to refuse it.
    // The row for 1.5 covers the other half of the rule: a number, but not a whole one.
    QTest::newRow("version as text")
        << QByteArray(R"({"format":"olmaro-exercice","version":"1"})") << Kind::Damaged
        << QStringLiteral("version n'est pas un nombre entier");
    QTest::newRow("version 1.5") << QByteArray(R"({"format":"olmaro-exercice","version":1.5})")
                                 << Kind::Damaged
                                 << QStringLiteral("version n'est pas un nombre entier");
    QTest::newRow("draft as text")
        << QByteArray(R"({"format":"olmaro-exercice","version":1,"brouillon":"oui"})")
        << Kind::Damaged << QStringLiteral("« brouillon » ne vaut ni true ni false");
    // Question numbers end at 20, so 21 is the first one past the limit, and an empty object under
    // it is refused all the same.
    QTest::newRow("question 21")
        << QByteArray(R"({"format":"olmaro-exercice","version":1,"questions":{"21":{}}})")
        << Kind::Damaged << QStringLiteral("une question « 21 », qui ne peut pas exister");
    // Converted to a number, this key would be question 1, and one object could then hold both "1"
    // and "01" for the same question. Keys are accepted only as the number is plainly written.
    QTest::newRow("question 01")
        << QByteArray(R"({"format":"olmaro-exercice","version":1,"questions":{"01":{}}})")
        << Kind::Damaged << QStringLiteral("une question « 01 »");
    // Ten is the highest choice number, so 11 is the first one refused. The message must name both
    // the question and the choice, or the teacher could not find the entry.
    QTest::newRow("choice 11")
        << QByteArray(
               R"({"format":"olmaro-exercice","version":1,"questions":{"2":{"retoursChoix":{"11":"Non."}}}})")
        << Kind::Damaged << QStringLiteral("la question 2 a un retour pour le choix « 11 »");
    QTest::newRow("feedback as a number")
        << QByteArray(R"({"format":"olmaro-exercice","version":1,"questions":{"1":{"retour":4}}})")
        << Kind::Damaged << QStringLiteral("« retour » de la question 1 n'est pas un texte");
    // Inside the raw string the escape stays as six plain characters, so the JSON itself is valid.
    // The control character appears only once the parser decodes it, and the text is then refused
    // in the same words as a value that is no text.
    QTest::newRow("feedback with a control character")
        << QByteArray(
               R"({"format":"olmaro-exercice","version":1,"questions":{"1":{"retoursChoix":{"2":"a\u0007b"}}}})")
        << Kind::Damaged
        << QStringLiteral("le retour du choix 2 de la question 1 n'est pas un texte");
    // A list at the top is valid JSON, but the reader needs an object there and gives the same
    // message as for bytes that are no JSON.
    QTest::newRow("a list, not an object")
        << QByteArray(R"([{"format":"olmaro-exercice"}])") << Kind::Damaged
        << QStringLiteral("pas un fichier JSON lisible");
}

void ExtrasTest::parsing() {
    QFETCH(QByteArray, bytes);
    QFETCH(Kind, kind);
    QFETCH(QString, problem);
    const ExtrasRead read = parseExtras(bytes);
    QCOMPARE(read.kind, kind);
    // The empty case needs its own check: every string contains the empty string, so contains()
    // would let an unexpected problem through.
    if (problem.isEmpty())
        QVERIFY2(read.problem.isEmpty(), qPrintable(read.problem));
    else
        QVERIFY2(read.problem.contains(problem), qPrintable(read.problem));
}

// Each key is given a value other than its default, so a key that was skipped would show. The
// arrays are indexed by the numbers written in the file, from 1, with no shift.
void ExtrasTest::readsWhatItSays() {
    const ExtrasRead read = parseExtras(QByteArray(R"({
        "format": "olmaro-exercice", "version": 1, "melangerChoix": true, "brouillon": true,
        "questions": {
            "1": {"nom": "Le castor 1", "competence": "Repérer une information",
                  "retour": "Le castor construit avec des branches.",
                  "retoursChoix": {"2": "Relis le paragraphe 3.", "4": "Non : c'est le loup."}},
            "3": {"competence": "Comprendre un mot"}
        }})"));
    QCOMPARE(read.kind, Kind::Read);
    const ExerciseExtras& extras = read.extras;
    QVERIFY(extras.shuffleChoices);
    QVERIFY(extras.draft);
    QCOMPARE(extras.questions[1].name, QStringLiteral("Le castor 1"));
    QCOMPARE(extras.questions[1].skill, QStringLiteral("Repérer une information"));
    QCOMPARE(extras.questions[1].feedback,
             QStringLiteral("Le castor construit avec des branches."));
    // Choice 1 has no entry in the file. It must read as an empty string, and the feedback of
    // choice 2 must not slide into its place.
    QCOMPARE(extras.questions[1].choiceFeedback[1], QString());
    QCOMPARE(extras.questions[1].choiceFeedback[2], QStringLiteral("Relis le paragraphe 3."));
    QCOMPARE(extras.questions[1].choiceFeedback[4], QStringLiteral("Non : c'est le loup."));
    // The file goes from question 1 to question 3, and the gap must stay empty.
    QVERIFY(extras.questions[2].isEmpty());
    QCOMPARE(extras.questions[3].skill, QStringLiteral("Comprendre un mot"));
}

// A round trip: parse, write, parse again, write again. The unknown keys must live in
// ExerciseExtras beside the known ones, since that is all serializeExtras is given.
void ExtrasTest::keepsWhatItDoesNotKnow() {
    // A later version's keys, at the top and in a question, come back on the next save.
    const QByteArray bytes(R"({"format":"olmaro-exercice","version":1,"couleur":"vert",
        "questions":{"2":{"retour":"Bien lu.","image":"castor.png"}}})");
    const ExtrasRead first = parseExtras(bytes);
    QCOMPARE(first.kind, Kind::Read);
    const QByteArray written = serializeExtras(first.extras);
    // The input has no space after its colons and the output has one, so this text comes from the
    // writer's own layout and not from the input bytes passed through.
    QVERIFY(written.contains("\"couleur\": \"vert\""));
    QVERIFY(written.contains("\"image\": \"castor.png\""));
    const ExtrasRead second = parseExtras(written);
    QCOMPARE(second.kind, Kind::Read);
    QCOMPARE(second.extras.questions[2].feedback, QStringLiteral("Bien lu."));
    // Writing what was just read back gives the same bytes, so repeated saves of an unchanged
    // exercise do not alter the file.
    QCOMPARE(serializeExtras(second.extras), written);

    // Nothing but the defaults writes nothing but the format and its version.
    QCOMPARE(serializeExtras(ExerciseExtras{}),
             QByteArray("{\n    \"format\": \"olmaro-exercice\",\n    \"version\": 1\n}\n"));
}

void ExtrasTest::mismatches_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("fits")
        << QByteArray(
               R"({"format":"olmaro-exercice","version":1,"questions":{"2":{"retoursChoix":{"3":"Non."}}}})")
        << QStringList();
    // Choice 5 is within the ten that the format allows, so parseExtras accepts it. Only the
    // comparison with a question of four choices shows that it does not fit.
    QTest::newRow("a fifth choice of four")
        << QByteArray(
               R"({"format":"olmaro-exercice","version":1,"questions":{"1":{"retoursChoix":{"5":"Non."}}}})")
        << QStringList{QStringLiteral(
               "la question 1 a un retour pour le choix 5, alors qu'elle a 4 choix")};
    QTest::newRow("a question beyond the last")
        << QByteArray(
               R"({"format":"olmaro-exercice","version":1,"questions":{"3":{"competence":"Lire"}}})")
        << QStringList{QStringLiteral(
               "il décrit une question 3, alors que le fichier de questions en a 2")};
}

void ExtrasTest::mismatches() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    // Built by hand with the counts alone, since those are what the expected messages speak of.
    // Question 2 gets exactly three choices, so the row that fits, with feedback for its choice 3,
    // checks that the last choice is still accepted.
    Questionnaire questionnaire;
    questionnaire.questionCount = 2;
    questionnaire.entries[1].choiceCount = 4;
    questionnaire.entries[2].choiceCount = 3;
    const ExtrasRead read = parseExtras(bytes);
    // A mismatch is not damage: the side file must read well first, and the comparison is a
    // separate step.
    QCOMPARE(read.kind, Kind::Read);
    QCOMPARE(extrasMismatches(read.extras, questionnaire), expected);
}

void ExtrasTest::pathBesideQuestionFile_data() {
    QTest::addColumn<QString>("questionPath");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "/b/textes/qcm/conte.qst"
                           << "/b/textes/qcm/conte.exercice.json";
    // The extension is dropped whatever its case. The rest of the name keeps its capitals, while
    // the new ending is always in small letters.
    QTest::newRow("capitals") << "/b/QCM/CONTE.QST"
                              << "/b/QCM/CONTE.exercice.json";
    // The question file has no extension, so the last dot of the path is the one in the folder
    // name. Cutting there would give /b/cm1.exercice.json, in the wrong folder.
    QTest::newRow("dot in the folder") << "/b/cm1.2/qcm/castor"
                                       << "/b/cm1.2/qcm/castor.exercice.json";
}

void ExtrasTest::pathBesideQuestionFile() {
    QFETCH(QString, questionPath);
    QFETCH(QString, expected);
    QCOMPARE(extrasPathFor(questionPath), expected);
}

void ExtrasTest::filesThatAreNotSideFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("absent.exercice.json"));
    QCOMPARE(readExtras(missing).kind, Kind::Absent);

    // A pipe would hold the pupil's program for ever; a link may point anywhere.
    const QString pipe = dir.filePath(QStringLiteral("tube.exercice.json"));
    // mkfifo takes the path as bytes in the system's file name encoding, hence encodeName. Nothing
    // opens the writing end, so a reader that simply opened the pipe would wait here and the test
    // would never finish.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QCOMPARE(readExtras(pipe).kind, Kind::Damaged);
    QCOMPARE(readExtras(pipe).problem, QStringLiteral("ce n'est pas un fichier ordinaire"));
    const QString link = dir.filePath(QStringLiteral("lien.exercice.json"));
    // The target is itself an ordinary file, so the refusal asked for below can only come from
    // looking at the link and not at what it leads to.
    QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), link));
    QCOMPARE(readExtras(link).problem, QStringLiteral("ce n'est pas un fichier ordinaire"));

    const QString empty = dir.filePath(QStringLiteral("vide.exercice.json"));
    QFile file(empty);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Closed with nothing written, which leaves a file of zero bytes on the disk.
    file.close();
    QCOMPARE(readExtras(empty).problem, QStringLiteral("il est vide"));

    QFile big(dir.filePath(QStringLiteral("gros.exercice.json")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // Two mebibytes, 2,097,152 bytes, made without writing any content. These bytes are no JSON
    // either, so getting the message about size shows that the size is judged before the parsing.
    QVERIFY(big.resize(2 * 1024 * 1024));
    big.close();
    QCOMPARE(readExtras(big.fileName()).problem,
             QStringLiteral("il est trop grand pour être un complément d'exercice"));
}

// Runs the test on a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ExtrasTest)
#include "tst_extras.moc"
