// The question file reader: the field rules, the good files in every line-end and encoding, every
// bad file with the message that tells the teacher what to fix, and what a load keeps or replaces.
#include <QtTest>

#include "files/textfile.h"
#include "library/paths.h"
#include "library/questionfile.h"

using namespace olmaro;

namespace {

// OLMARO_FIXTURES must be a string literal set by the build, because it is joined to the text
// after it when the program is compiled.
QString fixture(const QString& name) {
    return QStringLiteral(OLMARO_FIXTURES "/library/") + name;
}

// One line per question: "text [choices -> right] choice 1 | choice 2 | ...".
QStringList dump(const Questionnaire& questionnaire, int count) {
    QStringList lines;
    // The count is the caller's and may go past questionCount on purpose: the tests on reloading
    // use that to see slots that no longer belong to the current questions.
    for (int q = 1; q <= count; ++q) {
        const QuestionEntry& entry = questionnaire.entries[q];
        QStringList choices;
        // The second bound keeps the loop inside the array even if a count went over the limit.
        // Only choices up to choiceCount are shown, so older text beyond it stays out of the dump.
        for (int j = 1; j <= entry.choiceCount && j <= QuestionEntry::kMaxChoices; ++j)
            choices.append(entry.choiceText[j]);
        lines.append(QStringLiteral("%1 [%2 -> %3] %4")
                         .arg(entry.questionText)
                         .arg(entry.choiceCount)
                         .arg(entry.correctChoice)
                         .arg(choices.join(QStringLiteral(" | "))));
    }
    return lines;
}

// The questions that all but one of the good files must give. Some choices hold commas, so a
// reader that split such lines as it splits numbers would fail here.
const QStringList kConte = {
    QStringLiteral("Qui a trouvé la clé, au fond du jardin ? [2 -> 1] Léa, la petite sœur | "
                   "Le facteur"),
    QStringLiteral("Où la clé était-elle cachée ? [4 -> 3] Sous une pierre plate | Dans le nid "
                   "d'un merle, tout en haut | Au pied du cerisier | Dans l'arrosoir"),
    QStringLiteral("Que peut-on ouvrir avec cette clé ? [3 -> 2] La porte de la cabane | Le "
                   "coffre du grenier, celui de grand-père | La boîte aux lettres"),
};

// Shorter than the list above on purpose: two questions for three, and two choices for four in the
// second. Loading it after the other leaves slots that the new counts do not reach.
const QStringList kDeux = {
    QStringLiteral("De quelle couleur est le chat de Léa ? [3 -> 2] Noir | Roux, avec une tache "
                   "blanche | Gris"),
    QStringLiteral("Comment s'appelle-t-il ? [2 -> 1] Pompon | Caramel"),
};

// Builds the whole sentence, so that a test compares the exact words shown to the teacher.
QString faultMessage(const QString& file, int line, const QString& expected,
                     const QString& instead) {
    // The four values go in through one call, which fills all the places in a single pass. A per
    // cent sign in the path is then not taken for a place still to fill, and the line number is
    // made a string because this form of arg takes only strings.
    return QStringLiteral(
               "Le fichier de questions %1 est incomplet ou incorrect : à la ligne %2, on "
               "attendait %3, mais %4.")
        .arg(fixture(file), QString::number(line), expected, instead);
}

// The limits in this phrase are those of the format, the same for every question, unlike the range
// for the right answer, which follows the number of choices.
QString choiceCount(int q) {
    return QStringLiteral("le nombre de choix de la question %1 (un nombre entier de 1 à 10)")
        .arg(q);
}

const QString kQuestionCount =
    QStringLiteral("le nombre de questions (un nombre entier de 1 à 20)");

}  // namespace

// The slots go from the small to the whole: single fields first, then files that read well, files
// that fail, and at the end what a load does to a Questionnaire that already holds something.
class TestQuestionFile : public QObject {
    Q_OBJECT

private slots:
    void numberField_data();
    void numberField();
    void lineField_data();
    void lineField();
    void goodFile_data();
    void goodFile();
    void largestFile();
    void badFile_data();
    void badFile();
    void linesAfterTheLastQuestion_data();
    void linesAfterTheLastQuestion();
    void blankLineReadWhole_data();
    void blankLineReadWhole();
    void strayBlankLineNamed();
    void unreadableFile_data();
    void unreadableFile();
    void loadKeepsSlotsBeyondNewCounts();
    void failedLoadChangesNothing_data();
    void failedLoadChangesNothing();
    void messageNamesThePathAsItIs_data();
    void messageNamesThePathAsItIs();
    void sampleLibraryReads();
};

// Two number fields read one after the other from text.
void TestQuestionFile::numberField_data() {
    // Two fields are read in each row because the second shows where the first one stopped. Kind
    // and value share one string, so a number cannot be mistaken for text that was refused.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");  // kind:value or kind:found
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("lineAfter");  // line of the field after the two

    QTest::newRow("crlf") << "3\r\n4\r\n"
                          << "n:3"
                          << "n:4" << 3;
    QTest::newRow("cr alone") << "3\r4\r"
                              << "n:3"
                              << "n:4" << 3;
    QTest::newRow("lf alone") << "3\n4\n"
                              << "n:3"
                              << "n:4" << 3;
    QTest::newRow("blanks before and after") << "  \t12 \t\r\n 7\r\n"
                                             << "n:12"
                                             << "n:7" << 3;
    QTest::newRow("ends at a comma") << "5,6\r\n"
                                     << "n:5"
                                     << "n:6" << 2;
    QTest::newRow("comma then blanks") << "5,  6\r\n"
                                       << "n:5"
                                       << "n:6" << 2;
    // Signs are part of the number. A negative value is read well here, and it is the check of the
    // range that refuses it later.
    QTest::newRow("sign") << "+2\r\n-2\r\n"
                          << "n:2"
                          << "n:-2" << 3;
    QTest::newRow("leading zeros") << "007\r\n0\r\n"
                                   << "n:7"
                                   << "n:0" << 3;
    // The end of the text closes the last line just as a line end would, so the count goes on to
    // 3.
    QTest::newRow("no final line end") << "8\r\n9"
                                       << "n:8"
                                       << "n:9" << 3;
    // A value too long for 64 bits becomes the largest one, 9223372036854775807. It stays a
    // number, far out of any range, and so is refused as too large and not as a word.
    QTest::newRow("longer than 64 bits") << "123456789012345678901234567890\r\n1\r\n"
                                         << "n:9223372036854775807"
                                         << "n:1" << 3;
    QTest::newRow("a word") << "trois\r\n1\r\n"
                            << "x:trois"
                            << "n:1" << 3;
    QTest::newRow("a decimal number") << "2.5\r\n1\r\n"
                                      << "x:2.5"
                                      << "n:1" << 3;
    // Blanks are dropped around a number but do not separate two of them, so the whole line counts
    // as one wrong field.
    QTest::newRow("two numbers on a line") << "2 3\r\n1\r\n"
                                           << "x:2 3"
                                           << "n:1" << 3;
    QTest::newRow("a sign alone") << "-\r\n1\r\n"
                                  << "x:-"
                                  << "n:1" << 3;
    // This is a digit for Unicode, and a test such as QChar::isDigit would accept it. Only 0 to 9
    // count here.
    QTest::newRow("non-latin digits")
        << QString::fromUtf8("٣\r\n1\r\n") << QString::fromUtf8("x:٣") << "n:1" << 3;
    // An empty line has a kind of its own, because its message says that no number was found
    // instead of quoting one. A line of blanks counts as empty too.
    QTest::newRow("an empty line") << "\r\n1\r\n"
                                   << "e:"
                                   << "n:1" << 3;
    QTest::newRow("blanks only") << "   \r\n1\r\n"
                                 << "e:"
                                 << "n:1" << 3;
    // After the last line end there is nothing more to read, so the second field is End and the
    // line stays at 2.
    QTest::newRow("end of text") << "4\r\n"
                                 << "n:4"
                                 << "end:" << 2;
    // Blanks without a line end give End and not Empty, but they are read past, so the line goes
    // on to 3 where the row above stays at 2.
    QTest::newRow("blanks at the end of the text") << "4\r\n   "
                                                   << "n:4"
                                                   << "end:" << 3;
}

void TestQuestionFile::numberField() {
    QFETCH(QString, text);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, lineAfter);

    // Turns a field into the same short form as the table. The found text is added even for Empty
    // and End, where the table expects nothing after the colon, so any text left there would fail
    // the comparison.
    auto describe = [](const QuestionFieldReader::NumberField& field) {
        using Kind = QuestionFieldReader::NumberField::Kind;
        switch (field.kind) {
            case Kind::Number:
                return QStringLiteral("n:%1").arg(field.value);
            case Kind::NotNumber:
                return QStringLiteral("x:") + field.found;
            case Kind::Empty:
                return QStringLiteral("e:") + field.found;
            case Kind::End:
                return QStringLiteral("end:") + field.found;
        }
        // Reached only for a value outside the four kinds; it gives the function a result on every
        // path.
        return QString();
    };
    QuestionFieldReader reader(text);
    // The two reads must stay in this order, and the line is asked for last, since each read moves
    // the reader on.
    QCOMPARE(describe(reader.ReadNumberField()), first);
    QCOMPARE(describe(reader.ReadNumberField()), second);
    QCOMPARE(reader.line(), lineAfter);
}

void TestQuestionFile::lineField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");  // every line field until the end
    QTest::addColumn<int>("lineAfter");

    // Unlike a number field, a line field does not stop at a comma.
    QTest::newRow("commas are kept") << "Un, deux, trois\r\nSoleil\r\n"
                                     << QStringList{"Un, deux, trois", "Soleil"} << 3;
    QTest::newRow("cr alone") << "a\rb\r" << QStringList{"a", "b"} << 3;
    QTest::newRow("lf alone") << "a\nb\n" << QStringList{"a", "b"} << 3;
    QTest::newRow("lf then cr is two line ends") << "a\n\rb" << QStringList{"a", "", "b"} << 4;
    QTest::newRow("blanks are kept") << "  deux espaces  \r\n"
                                     << QStringList{"  deux espaces  "} << 2;
    QTest::newRow("empty lines") << "\r\n\r\nx\r\n" << QStringList{"", "", "x"} << 4;
    QTest::newRow("no final line end") << "a\r\nfin" << QStringList{"a", "fin"} << 3;
    // An empty text has no field at all and the line stays at 1, whereas an empty line gives a
    // field that is an empty string.
    QTest::newRow("empty text") << "" << QStringList{} << 1;
}

void TestQuestionFile::lineField() {
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    QFETCH(int, lineAfter);

    QuestionFieldReader reader(text);
    // The loop ends on an empty optional, which means the end of the text. An empty string is
    // still a value, so blank lines do not stop it.
    QStringList read;
    while (const std::optional<QString> field = reader.ReadLineField()) read.append(*field);
    QCOMPARE(read, fields);
    QCOMPARE(reader.line(), lineAfter);
}

void TestQuestionFile::goodFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("questions");

    // The nine conte files must all give the same questions, whatever their line ends and
    // encoding. The list expected is thus the same in each row, and only the bytes read differ.
    QTest::newRow("crlf, windows-1252") << "conte_crlf.qst" << kConte;
    QTest::newRow("cr alone") << "conte_cr.qst" << kConte;
    QTest::newRow("lf alone") << "conte_lf.qst" << kConte;
    QTest::newRow("mixed line ends") << "conte_mixed.qst" << kConte;
    // No mark announces the encoding here, so it has to be told from the bytes themselves.
    QTest::newRow("utf-8") << "conte_utf8.qst" << kConte;
    QTest::newRow("utf-8 with a byte-order mark") << "conte_utf8bom.qst" << kConte;
    QTest::newRow("no final line end") << "conte_noend.qst" << kConte;
    // Text left after the last question does not make the file bad. It is reported apart, in
    // extraFrom and extraTo.
    QTest::newRow("lines after the last question") << "conte_trailing.qst" << kConte;
    QTest::newRow("blanks around the numbers") << "conte_blanks.qst" << kConte;
    QTest::newRow("two questions") << "deux.qst" << kDeux;
}

void TestQuestionFile::goodFile() {
    QFETCH(QString, file);
    QFETCH(QStringList, questions);

    const QuestionFileResult result = readQuestionFile(fixture(file));
    // Prints the reader's reason when a good file is refused, which says more than the bare
    // failure of a flag.
    QVERIFY2(result.ok, qPrintable(result.reason));
    QCOMPARE(result.reason, QString());
    QCOMPARE(result.questionnaire.questionCount, questions.size());
    QCOMPARE(dump(result.questionnaire, questions.size()), questions);
}

void TestQuestionFile::largestFile() {
    const QuestionFileResult result = readQuestionFile(fixture(QStringLiteral("max.qst")));
    QVERIFY2(result.ok, qPrintable(result.reason));
    // Twenty questions and ten choices are the limits themselves, and both must be accepted. The
    // entries and the choices are numbered from 1, so the arrays need a slot 20 and a slot 10.
    QCOMPARE(result.questionnaire.questionCount, 20);
    const QuestionEntry& last = result.questionnaire.entries[20];
    QCOMPARE(last.questionText,
             QStringLiteral("Question numéro 20 : quelle est la bonne réponse ?"));
    QCOMPARE(last.choiceCount, 10);
    QCOMPARE(last.choiceText[10], QStringLiteral("Réponse 10 de la question 20"));
    QCOMPARE(last.correctChoice, 1);
}

void TestQuestionFile::badFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");

    const QString ends = QStringLiteral("le fichier se termine là");
    QTest::newRow("empty file") << "empty.qst" << 1
                                << faultMessage("empty.qst", 1, kQuestionCount,
                                                QStringLiteral("le fichier est vide"));
    // The line named is the one where the missing text should have been, one past the last line of
    // the file.
    QTest::newRow("only the count")
        << "count_only.qst" << 2
        << faultMessage("count_only.qst", 2, QStringLiteral("le texte de la question 1"), ends);
    QTest::newRow("ends among the choices")
        << "ends_in_choices.qst" << 11
        << faultMessage("ends_in_choices.qst", 11, QStringLiteral("le choix 3 de la question 2"),
                        ends);
    QTest::newRow("ends before the last right choice")
        << "ends_before_right.qst" << 19
        << faultMessage("ends_before_right.qst", 19,
                        QStringLiteral("le numéro de la bonne réponse à la question 3 (un nombre "
                                       "entier de 1 à 3, le nombre de ses choix)"),
                        ends);
    QTest::newRow("count is a word") << "count_notnumber.qst" << 1
                                     << faultMessage("count_notnumber.qst", 1, kQuestionCount,
                                                     QStringLiteral("on y trouve « trois »"));
    QTest::newRow("count is a decimal number")
        << "count_decimal.qst" << 1
        << faultMessage("count_decimal.qst", 1, kQuestionCount,
                        QStringLiteral("on y trouve « 2.5 »"));
    // Zero is a number that reads well, so it is the range that refuses it. The message quotes it
    // in the same way as it quotes a word.
    QTest::newRow("no question") << "count_zero.qst" << 1
                                 << faultMessage("count_zero.qst", 1, kQuestionCount,
                                                 QStringLiteral("on y trouve « 0 »"));
    QTest::newRow("negative count") << "count_negative.qst" << 1
                                    << faultMessage("count_negative.qst", 1, kQuestionCount,
                                                    QStringLiteral("on y trouve « -3 »"));
    QTest::newRow("21 questions") << "count_21.qst" << 1
                                  << faultMessage("count_21.qst", 1, kQuestionCount,
                                                  QStringLiteral("on y trouve « 21 »"));
    // The digits are quoted as they stand in the file. The value read is cut down to the largest
    // 64-bit number, and showing that one would puzzle the teacher, who never wrote it.
    QTest::newRow("count longer than 64 bits")
        << "count_huge.qst" << 1
        << faultMessage("count_huge.qst", 1, kQuestionCount,
                        QStringLiteral("on y trouve « 99999999999999999999999 »"));
    QTest::newRow("choice count is a word")
        << "choices_notnumber.qst" << 8
        << faultMessage("choices_notnumber.qst", 8, choiceCount(2),
                        QStringLiteral("on y trouve « quatre »"));
    // There is nothing to quote on an empty line, so the message says that no number is there.
    QTest::newRow("choice count line is empty")
        << "choices_empty.qst" << 8
        << faultMessage("choices_empty.qst", 8, choiceCount(2),
                        QStringLiteral("on n'y trouve aucun nombre"));
    QTest::newRow("no choice") << "choices_zero.qst" << 3
                               << faultMessage("choices_zero.qst", 3, choiceCount(1),
                                               QStringLiteral("on y trouve « 0 »"));
    QTest::newRow("11 choices") << "choices_11.qst" << 3
                                << faultMessage("choices_11.qst", 3, choiceCount(1),
                                                QStringLiteral("on y trouve « 11 »"));
    // The range in the message ends at the number of choices of this question, here 2, and not at
    // the general limit of ten.
    QTest::newRow("right choice 0")
        << "right_zero.qst" << 6
        << faultMessage("right_zero.qst", 6,
                        QStringLiteral("le numéro de la bonne réponse à la question 1 (un nombre "
                                       "entier de 1 à 2, le nombre de ses choix)"),
                        QStringLiteral("on y trouve « 0 »"));
    // The answer 5 would be within the limit of ten, but the question has four choices, and that
    // is the bound that counts.
    QTest::newRow("right choice beyond the choices")
        << "right_over.qst" << 13
        << faultMessage("right_over.qst", 13,
                        QStringLiteral("le numéro de la bonne réponse à la question 2 (un nombre "
                                       "entier de 1 à 4, le nombre de ses choix)"),
                        QStringLiteral("on y trouve « 5 »"));
    QTest::newRow("right choice is a letter")
        << "right_notnumber.qst" << 19
        << faultMessage("right_notnumber.qst", 19,
                        QStringLiteral("le numéro de la bonne réponse à la question 3 (un nombre "
                                       "entier de 1 à 3, le nombre de ses choix)"),
                        QStringLiteral("on y trouve « B »"));
    QTest::newRow("right choice of a one-choice question")
        << "right_one_choice.qst" << 5
        << faultMessage("right_one_choice.qst", 5,
                        QStringLiteral("le numéro de la bonne réponse à la question 1 (1, "
                                       "puisqu'elle n'a qu'un choix)"),
                        QStringLiteral("on y trouve « 2 »"));
}

void TestQuestionFile::badFile() {
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, message);

    const QuestionFileResult result = readQuestionFile(fixture(file));
    QVERIFY(!result.ok);
    // The line is also given as a number beside the message, so a caller need not search the text
    // for it. The two must agree.
    QCOMPARE(result.line, line);
    QCOMPARE(result.reason, message);
}

// A count that is too low reads as a whole file of fewer questions: what follows is named.
void TestQuestionFile::linesAfterTheLastQuestion_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("extraFrom");
    QTest::addColumn<int>("extraTo");

    const QString one = QStringLiteral("1\r\nQui ?\r\n2\r\na\r\nb\r\n1\r\n");
    QTest::newRow("nothing after") << one << 0 << 0;
    // Blank lines at the end are no forgotten question, so both numbers stay at 0, the value for
    // nothing left.
    QTest::newRow("blank lines after") << one + "\r\n  \r\n\t\r\n" << 0 << 0;
    QTest::newRow("two questions more")
        << one + "Quoi ?\r\n1\r\nc\r\n1\r\n\r\nOù ?\r\n1\r\nd\r\n1\r\n\r\n"
        << 7 << 15;
    QTest::newRow("no line end at the end") << one + "reste" << 7 << 7;
    QTest::newRow("after a comma of the last number")
        << QStringLiteral("1\nQ\n1\na\n1,2\n") << 5 << 5;
}

void TestQuestionFile::linesAfterTheLastQuestion() {
    QFETCH(QString, text);
    QFETCH(int, extraFrom);
    QFETCH(int, extraTo);
    const QuestionFileResult read = parseQuestionnaire(text, QStringLiteral("q.qst"));
    // Text left over is no fault, so the result is still good.
    QVERIFY(read.ok);
    QCOMPARE(read.extraFrom, extraFrom);
    QCOMPARE(read.extraTo, extraTo);
}

// A question or a choice is a line read whole: a blank one, as files made elsewhere may hold, is
// read as it is, and its line kept for the check.
void TestQuestionFile::blankLineReadWhole_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("question");
    QTest::addColumn<int>("choice");  // 0: the question's text
    QTest::addColumn<QString>("field");

    QTest::newRow("empty first question") << "1\r\n\r\n2\r\nLéa\r\nTom\r\n1\r\n"
                                          << 2 << 1 << 0 << "";
    QTest::newRow("empty choice") << "1\r\nQui ?\r\n3\r\nLéa\r\n\r\nTom\r\n1\r\n"
                                  << 5 << 1 << 2 << "";
    // The blanks come back unchanged, not trimmed, and the line still counts as blank.
    QTest::newRow("choice of blanks only") << "1\r\nQui ?\r\n2\r\n \t \nTom\n1\n"
                                           << 4 << 1 << 1 << " \t ";
    QTest::newRow("blank last choice, lf line ends") << "1\nQui ?\n2\nLéa\n\n1\n"
                                                     << 5 << 1 << 2 << "";
}

void TestQuestionFile::blankLineReadWhole() {
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, question);
    QFETCH(int, choice);
    QFETCH(QString, field);

    const QuestionFileResult result = parseQuestionnaire(text, QStringLiteral("conte.qst"));
    QVERIFY2(result.ok, qPrintable(result.reason));
    const QuestionEntry& entry = result.questionnaire.entries[question];
    // Choice 0 stands for the question itself, as choices are numbered from 1.
    QCOMPARE(choice == 0 ? entry.questionText : entry.choiceText[choice], field);
    // Compares the whole list, so a second line wrongly taken for blank would fail as well.
    QCOMPARE(result.blankLines, QList<int>{line});
}

// A stray blank line puts the fields out of step: the fault shows further on, and the message
// points back at the blank line.
void TestQuestionFile::strayBlankLineNamed() {
    const QuestionFileResult result = parseQuestionnaire(
        QStringLiteral("2\r\nQui ?\r\n2\r\nLéa\r\nTom\r\n1\r\n\r\nOù ?\r\n2\r\nIci\r\nLà\r\n2\r\n"),
        QStringLiteral("/classe/textes/qcm/conte.qst"));
    QVERIFY(!result.ok);
    QCOMPARE(result.line, 8);
    QCOMPARE(result.reason,
             QStringLiteral("Le fichier de questions /classe/textes/qcm/conte.qst est incomplet ou "
                            "incorrect : à la ligne 8, on attendait le nombre de choix de la "
                            "question 2 (un nombre entier de 1 à 10), mais on y trouve « Où ? ». "
                            "La ligne 7, plus haut, est vide : est-elle de trop ?"));
}

void TestQuestionFile::unreadableFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "absent.qst"
                             << "il n'existe pas";
    // An empty name makes fixture() return the folder of the test files itself.
    QTest::newRow("a folder") << ""
                              << "c'est un dossier, pas un fichier";
    QTest::newRow("nul bytes") << "nul.qst"
                               << "ce n'est pas un fichier texte : il contient des octets nuls, "
                                  "comme une image ou un document de traitement de texte";
}

void TestQuestionFile::unreadableFile() {
    QFETCH(QString, file);
    QFETCH(QString, reason);

    const QuestionFileResult result = readQuestionFile(fixture(file));
    QVERIFY(!result.ok);
    // The message has no line number, since reading failed before any field was looked at. Path
    // and reason go in together, so per cent signs in the path are left alone.
    QCOMPARE(result.reason, QStringLiteral("Le fichier de questions %1 n'a pas pu être lu : %2.")
                                .arg(fixture(file), reason));
}

void TestQuestionFile::loadKeepsSlotsBeyondNewCounts() {
    // One object takes both loads, and the second finds it full. The load writes the slots that
    // the new file describes and leaves the others alone, so code that uses a Questionnaire must
    // go by its counts and not by whether a slot holds text.
    Questionnaire loaded;
    QVERIFY(ReadQuestionnaire(fixture(QStringLiteral("conte_crlf.qst")), loaded).ok);
    QVERIFY(ReadQuestionnaire(fixture(QStringLiteral("deux.qst")), loaded).ok);

    QCOMPARE(loaded.questionCount, 2);
    QCOMPARE(dump(loaded, 2), kDeux);
    // Question 3 and the choices 3 and 4 of question 2 are still those of the first file.
    QCOMPARE(dump(loaded, 3).last(), kConte.last());
    QCOMPARE(loaded.entries[2].choiceText[3], QStringLiteral("Au pied du cerisier"));
    QCOMPARE(loaded.entries[2].choiceText[4], QStringLiteral("Dans l'arrosoir"));
}

void TestQuestionFile::failedLoadChangesNothing_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("fault in the last question") << "right_notnumber.qst";
    QTest::newRow("21 questions") << "count_21.qst";
    QTest::newRow("11 choices") << "choices_11.qst";
    // Here nothing could be read at all, and the object must be left alone just the same.
    QTest::newRow("missing") << "absent.qst";
}

void TestQuestionFile::failedLoadChangesNothing() {
    QFETCH(QString, file);

    Questionnaire loaded;
    QVERIFY(ReadQuestionnaire(fixture(QStringLiteral("deux.qst")), loaded).ok);
    // Takes every slot and not only the two in use, so a stray write to a later question that
    // changed its text or its counts would show too.
    const QStringList before = dump(loaded, Questionnaire::kMaxQuestions);

    const QuestionFileResult result = ReadQuestionnaire(fixture(file), loaded);
    QVERIFY(!result.ok);
    QVERIFY(result.reason.contains(fixture(file)));
    // The dump does not show questionCount, so it is compared apart.
    QCOMPARE(loaded.questionCount, 2);
    QCOMPARE(dump(loaded, Questionnaire::kMaxQuestions), before);
}

void TestQuestionFile::messageNamesThePathAsItIs_data() {
    QTest::addColumn<QString>("path");
    // Found by fuzzing: a "%1" in a folder name took the place of the line number in the message.
    QTest::newRow("per cent one") << "/classe/CM1%1/qcm/conte.qst";
    // A path is no web address: the %20 must not be turned into a space.
    QTest::newRow("escaped blank") << "/classe/Mes%20textes/qcm/conte.qst";
    // These look like the places that arg fills, with numbers that a message of several values
    // would use, and they must come out untouched.
    QTest::newRow("per cent signs") << "/classe/100%%/qcm/%2%3.qst";
}

void TestQuestionFile::messageNamesThePathAsItIs() {
    QFETCH(QString, path);

    // An empty text is the shortest way to a fault message with the path in it. No file is opened,
    // so the path need not exist.
    const QuestionFileResult result = parseQuestionnaire(u"", path);
    QVERIFY(!result.ok);
    // Joined with + and not with arg, so that the expected text cannot suffer from the very
    // replacement being tested.
    QCOMPARE(result.reason, QStringLiteral("Le fichier de questions ") + path +
                                QStringLiteral(" est incomplet ou incorrect : à la ligne 1, on "
                                               "attendait ") +
                                kQuestionCount + QStringLiteral(", mais le fichier est vide."));
}

// Every text that the program installs as its sample library has questions that read whole.
void TestQuestionFile::sampleLibraryReads() {
    const QString texts = QStringLiteral(OLMARO_FIXTURES "/../../assets/library/textes");
    // Only files are listed, so the folder that holds the questions is not taken for a text.
    const QStringList names = QDir(texts).entryList(QDir::Files);
    // Without this check, a wrong path would give an empty list, and the loop would pass without
    // having read anything.
    QVERIFY(!names.isEmpty());
    for (const QString& name : names) {
        const TextFileRead text = readTextFile(texts + QLatin1Char('/') + name);
        QVERIFY2(text.ok, qPrintable(name + QStringLiteral(": ") + text.reason));
        // Goes through the same search as a text chosen from a folder. When no question file is
        // found, the search still returns the path it should have, so the failure below names the
        // missing file.
        const QuestionFileResult questions = readQuestionFile(findQuestionFile(texts, name));
        QVERIFY2(questions.ok, qPrintable(questions.reason));
    }
}

// Only files and strings are used here, so no display is needed.
QTEST_GUILESS_MAIN(TestQuestionFile)
#include "tst_questionfile.moc"
