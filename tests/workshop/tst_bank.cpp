// Question banks: each row a small GIFT or Aiken bank, the question file it must give and the
// questions it must leave out, with their lines; the encodings a bank comes in; the limits of a
// question file; and the way back, a question file exported and imported again byte for byte.
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

#include "library/questionfile.h"
#include "workshop/bank.h"
#include "workshop/questions.h"

using namespace olmaro;

// Test columns store their values by metatype, so BankFormat is declared at global scope, ahead of
// the first addColumn or QFETCH that names it.
Q_DECLARE_METATYPE(BankFormat)

namespace {

// Turns an expected text, typed in Unicode, into the bytes of a question file. The assertion comes
// after encode because the encoder notes an error only while converting; in a debug build it stops
// on an expected character that Windows-1252 lacks, before that turns into a puzzling mismatch of
// bytes.
QByteArray windows1252(const QString& text) {
    QStringEncoder encoder("windows-1252");
    const QByteArray bytes = encoder.encode(text);
    Q_ASSERT(!encoder.hasError());
    return bytes;
}

// Flattens problems to "line: reason", such as "7: c'est une question d'appariement, pas une
// question à choix", so that one QCOMPARE checks the number of problems, their order, their lines
// and their wording, and prints readable text when they differ.
QStringList problemLines(const QList<BankProblem>& problems) {
    QStringList lines;
    for (const BankProblem& problem : problems)
        lines.append(QString::number(problem.line) + QLatin1String(": ") + problem.reason);
    return lines;
}

QString fixture(const QString& name) {
    return QStringLiteral(OLMARO_FIXTURES "/") + name;
}

// A missing file ends the whole run through qFatal. QVERIFY could not serve here, since it returns
// without a value, and roundTrip_data calls this while its rows are still being built.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// The reason given for a question whose answers are all marked "=". Several rows share it and put
// the line number in front themselves.
const QString kNotChoice = QStringLiteral(
    "c'est une question à réponse courte (sans mauvaise "
    "réponse « ~ »), pas une question à choix");

}  // namespace

// Qt Test runs the slots in the order declared. A slot with a partner ending in _data runs once
// for each row that the partner added, and the others run once. The slots share no members, so a
// new one can go anywhere.
class TestBank : public QObject {
    Q_OBJECT

private slots:
    void gift_data();
    void gift();
    void besidesTheFile_data();
    void besidesTheFile();
    void unusable_data();
    void unusable();
    void longMarkedTexts_data();
    void longMarkedTexts();
    void aiken_data();
    void aiken();
    void encodings_data();
    void encodings();
    void limits();
    void pastTheLimit();
    void largeBank_data();
    void largeBank();
    void tooLarge();
    void guessFormat_data();
    void guessFormat();
    void roundTrip_data();
    void roundTrip();
    void exportWarnings();
    void exportFeedback();
    void mixedBanks_data();
    void mixedBanks();
};

// The expected file starts with the number of questions. Then come, for each question, its text,
// its number of choices, the choices and the place of the right one counted from 1, each on a line
// ended by CR LF. Where a bank gives problems, their numbers are lines of the bank, also counted
// from 1.
void TestBank::gift_data() {
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("questionFile");  // empty: nothing imported
    QTest::addColumn<QStringList>("problems");

    QTest::newRow("one line, right answer first")
        << "Qui a mangé la galette ? {=Le loup ~Le renard ~Le chat}\n"
        << "1\r\nQui a mangé la galette ?\r\n3\r\nLe loup\r\nLe renard\r\nLe chat\r\n1\r\n"
        << QStringList{};
    // The name between the "::" signs, the comment lines and the indentation must all vanish, and
    // the two lines of the question join with one space. The comment among the answers must not
    // split them: the galette is still the third choice, so the right answer is 3.
    QTest::newRow("several lines, a name and comments")
        << "// Le Petit Chaperon rouge, questions de lecture\n"
           "::Chaperon 1:: Que porte le Petit Chaperon rouge\n"
           "   à sa mère-grand ? {\n"
           "  ~Des fleurs des champs\n"
           "// une mauvaise réponse de plus\n"
           "  ~Du pain\n"
           "  =Une galette et un petit pot de beurre\n"
           "}\n"
           "\n"
           "\n"
           "::Chaperon 2::Qui la mange ?{~Le chasseur =Le loup}\n"
        << "2\r\nQue porte le Petit Chaperon rouge à sa mère-grand ?\r\n3\r\nDes fleurs des "
           "champs\r\nDu pain\r\nUne galette et un petit pot de beurre\r\n3\r\nQui la mange "
           "?\r\n2\r\nLe chasseur\r\nLe loup\r\n2\r\n"
        << QStringList{};
    // Text after "#" belongs to one answer and text after "####" to the whole question. The
    // question file has no place for either; besidesTheFile checks where they go.
    QTest::newRow("feedback and general feedback leave the question file as it is")
        << "Où vit le castor ? {\n=Près de l'eau#Bravo !\n~Dans le désert#Il y ferait trop "
           "chaud.\n####Le castor construit des barrages.}\n"
        << "1\r\nOù vit le castor ?\r\n2\r\nPrès de l'eau\r\nDans le désert\r\n1\r\n"
        << QStringList{};
    // In the C++ literal "\\=" is a backslash and "=". The escaped "~" in "oui\~ vraiment" must
    // not start another choice, so there are two choices and not three. The blank before the
    // closing brace is trimmed from "non# =".
    QTest::newRow("escapes")
        << "Que vaut 2 \\= 1 + 1 \\{si\\} \\\\ \\: \\# \\~ ? {=oui\\~ vraiment ~non\\# \\= }\n"
        << "1\r\nQue vaut 2 = 1 + 1 {si} \\ : # ~ ?\r\n2\r\noui~ vraiment\r\nnon# =\r\n1\r\n"
        << QStringList{};
    // Only a backslash in front of a GIFT sign is an escape. The one before "d" is plain text and
    // must reach the file with its letter.
    QTest::newRow("a backslash before another sign stays")
        << "Le chemin C:\\dossier ? {=oui ~non}\n"
        << "1\r\nLe chemin C:\\dossier ?\r\n2\r\noui\r\nnon\r\n1\r\n"
        << QStringList{};
    // When text follows the closing brace, five underscores take the place of the answers. The
    // right answer keeps its place in the list: "mange" is second, hence the final 2.
    QTest::newRow("missing word in the middle")
        << "Le loup {~dort =mange ~chante} dans la forêt.\n"
        << "1\r\nLe loup _____ dans la forêt.\r\n3\r\ndort\r\nmange\r\nchante\r\n2\r\n"
        << QStringList{};
    QTest::newRow("missing word at the start")
        << "{=Le renard ~Le lapin} est rusé.\n"
        << "1\r\n_____ est rusé.\r\n2\r\nLe renard\r\nLe lapin\r\n1\r\n"
        << QStringList{};
    // A true/false question becomes two choices in a fixed order, Vrai and then Faux. T therefore
    // gives 1 as the right answer and F gives 2, as the next rows show, whatever the case of the
    // word or the blanks around it.
    QTest::newRow("true/false: T") << "Le soleil est une étoile. {T}\n"
                                   << "1\r\nLe soleil est une étoile.\r\n2\r\nVrai\r\nFaux\r\n1\r\n"
                                   << QStringList{};
    QTest::newRow("true/false: TRUE with feedback")
        << "La baleine est un mammifère.{TRUE#Oui !#Si, elle allaite ses petits.}\n"
        << "1\r\nLa baleine est un mammifère.\r\n2\r\nVrai\r\nFaux\r\n1\r\n"
        << QStringList{};
    QTest::newRow("true/false: F") << "Les poules ont des dents. { F }\n"
                                   << "1\r\nLes poules ont des dents.\r\n2\r\nVrai\r\nFaux\r\n2\r\n"
                                   << QStringList{};
    QTest::newRow("true/false: FALSE in lower case")
        << "La Lune est une planète. {false}\n"
        << "1\r\nLa Lune est une planète.\r\n2\r\nVrai\r\nFaux\r\n2\r\n"
        << QStringList{};
    // Ordinary blanks and the line end shrink to one space, but &nbsp; and &#160; become U+00A0
    // and stay, for the no-break space has a Windows-1252 byte of its own. The tags inside the
    // choices go as well, since the mark at the head of the question holds for its answers too.
    QTest::newRow("html: tags out, entities decoded, blanks run together")
        << "::h::[html]<p>Le <b>chat</b>   de Léa\nest-il&nbsp;<i>roux</i> &amp; "
           "blanc&#160;?</p>{=<b>Oui</b> ~Non, il est &laquo;&nbsp;gris&nbsp;&raquo;}\n"
        << "1\r\nLe chat de Léa est-il\u00A0roux & blanc\u00A0?\r\n2\r\nOui\r\nNon, il est "
           "«\u00A0gris\u00A0»\r\n1\r\n"
        << QStringList{};
    // Dropping the tag without leaving a space would run the words together as "Premiersecond".
    QTest::newRow("html: a line break tag is a space")
        << "[html]Premier<br>second ? {=a ~b}\n"
        << "1\r\nPremier second ?\r\n2\r\na\r\nb\r\n1\r\n"
        << QStringList{};
    // A link keeps its label and loses its address. The underscores around "rusé" go from the
    // choice as the asterisks go from the question.
    QTest::newRow("markdown: emphasis and links out")
        << "[markdown]Le **renard** est-il *rusé* ? Lis [la fable](http://exemple.fr/fable). "
           "{=Oui, très _rusé_ ~Non}\n"
        << "1\r\nLe renard est-il rusé ? Lis la fable.\r\n2\r\nOui, très rusé\r\nNon\r\n1\r\n"
        << QStringList{};
    // The counterpart of the HTML rows: under [plain], "<b>" is what the question asks about, so
    // removing it would spoil the text.
    QTest::newRow("plain: markup stays")
        << "[plain]Que veut dire <b> ? {=gras ~penché}\n"
        << "1\r\nQue veut dire <b> ?\r\n2\r\ngras\r\npenché\r\n1\r\n"
        << QStringList{};
    // A weight of 100 on "=" and of 0 on "~" says no more than the signs do, so the question is
    // kept and the weights are dropped. Other weights are partial points and make the import
    // refuse the question, as a later row shows.
    QTest::newRow("weights of 100 and 0 are a plain choice")
        << "Combien de pattes a une araignée ? {=%100%huit ~%0%six ~quatre}\n"
        << "1\r\nCombien de pattes a une araignée ?\r\n3\r\nhuit\r\nsix\r\nquatre\r\n1\r\n"
        << QStringList{};
    QTest::newRow("Windows line ends")
        << "// commentaire\r\nQuel est le petit du chat ? {\r\n=le chaton\r\n~le poussin\r\n}\r\n"
        << "1\r\nQuel est le petit du chat ?\r\n2\r\nle chaton\r\nle poussin\r\n1\r\n"
        << QStringList{};
    // The curved apostrophe and œ have Windows-1252 codes and stay. The narrow and thin spaces,
    // U+202F and U+2009, have none and become U+00A0; likewise the bar U+2015 becomes the dash
    // U+2014 and the hyphen U+2010 becomes "-".
    QTest::newRow("look-alikes replaced, oe kept")
        << "L\u2019ours a-t-il du c\u0153ur\u202F? {=Oui\u2009! ~\u2015 Non \u2010 jamais}\n"
        << "1\r\nL\u2019ours a-t-il du c\u0153ur\u00A0?\r\n2\r\nOui\u00A0!\r\n\u2014 Non - "
           "jamais\r\n1\r\n"
        << QStringList{};

    QTest::newRow("every other kind listed with its line, the rest imported")
        << "$CATEGORY: $course$/Lecture\n"
           "\n"
           "::court:: Qui a écrit cette fable ? {=La Fontaine =Jean de La Fontaine}\n"
           "\n"
           "Combien de pattes a un insecte ? {#6:0}\n"
           "\n"
           "::pairs:: Associe. {\n =chat -> chaton\n =chien -> chiot\n}\n"
           "\n"
           "Raconte ta journée. {}\n"
           "\n"
           "Quels animaux volent ? {=le merle =la pie ~le chat}\n"
           "\n"
           "Quels mots sont des verbes ? {~%50%manger ~%50%courir ~%-100%table}\n"
           "\n"
           "Lis bien la consigne avant de répondre.\n"
           "\n"
           "Qui chante le matin ? {=Le coq ~La vache}\n"
           "\n"
           "Quelle couleur ? {~rouge ~bleu}\n"
           "\n"
           "::ouvert:: Jamais fermé {=a ~b\n"
           "\n"
           "::sans fin Qui ? {=a ~b}\n"
           "\n"
           "Deux trous {=a ~b} et {=c ~d}\n"
           "\n"
           "Pas de signe {a ~b}\n"
           "\n"
           "⁂ Quel signe ? {=astérisme ~étoile}\n"
           "\n"
           "Quel choix ? {=bon ~⁂}\n"
           "\n"
           "{=un ~deux}\n"
           "\n"
           "Un choix vide ? {=plein ~}\n"
        << "1\r\nQui chante le matin ?\r\n2\r\nLe coq\r\nLa vache\r\n1\r\n"
        << QStringList{
               QStringLiteral("3: ") + kNotChoice,
               "5: c'est une question numérique, pas une question à choix",
               "7: c'est une question d'appariement, pas une question à choix",
               "12: c'est une question ouverte, à réponse rédigée, pas une question à choix",
               "14: elle a 2 bonnes réponses « = » ; seules les questions à une seule bonne "
               "réponse sont importées",
               "16: elle donne des points partiels (« %n% ») ; seules les questions à une seule "
               "bonne réponse sont importées",
               "18: elle n'a pas de réponses entre accolades (c'est une description, pas une "
               "question)",
               "22: elle n'a pas de bonne réponse « = »",
               "24: l'accolade « { » des réponses n'est jamais fermée",
               "26: le nom de la question n'est pas fermé par « :: »",
               "28: elle a plusieurs groupes de réponses entre accolades",
               "30: ses réponses ne commencent pas par « = » (la bonne) ou « ~ » (une mauvaise)",
               "32: la question contient le caractère « ⁂ » (U+2042), qu'un fichier de questions "
               "ne peut pas contenir ; elle n'est pas importée",
               "34: le choix 2 de la question contient le caractère « ⁂ » (U+2042), qu'un fichier "
               "de questions ne peut pas contenir ; elle n'est pas importée",
               "36: la question n'a pas de texte ; elle n'est pas importée",
               "38: un des choix est vide ; la question n'est pas importée",
           };
    // A bare "{" among the answers condemns its own question, and reading resumes after the blank
    // line. The escaped braces of the second question are text, so that one is imported with "{"
    // in both its question and its first choice.
    QTest::newRow("braces inside the answers")
        << "Nested {=a {~b} ~c}\n"
           "\n"
           "Un signe \\{ dans le texte ? {=oui \\{ ~non}\n"
        << "1\r\nUn signe { dans le texte ?\r\n2\r\noui {\r\nnon\r\n1\r\n"
        << QStringList{
               "1: une accolade « { » s'ouvre dans ses réponses avant que « } » ne les ferme (un "
               "signe d'accolade dans un texte s'écrit « \\{ »)",
           };
    // An empty questionFile makes gift() expect a refusal. A single "=" answer without a wrong one
    // is read as a short answer, which leaves this bank nothing to import.
    QTest::newRow("nothing to import")
        << "// rien que des commentaires\n\nQui ? {=a}\n"
        << QString() << QStringList{QStringLiteral("3: ") + kNotChoice};
    // With no question there is nothing to complain of line by line: the list of problems is
    // empty, yet the import still reports failure.
    QTest::newRow("an empty bank") << "" << QString() << QStringList{};
}

// Problems are compared before ok, so that a row which fails shows the reasons for it and not
// merely that ok was false.
void TestBank::gift() {
    QFETCH(QString, bank);
    QFETCH(QString, questionFile);
    QFETCH(QStringList, problems);
    const BankImport result = importBank(bank.toUtf8(), BankFormat::Gift);
    QCOMPARE(problemLines(result.problems), problems);
    QCOMPARE(result.ok, !questionFile.isEmpty());
    if (questionFile.isEmpty()) {
        // The reason is the same whether the questions were refused one by one or the bank held
        // none, so it is written here and not in a column.
        QCOMPARE(result.reason, QStringLiteral("aucune question à choix multiple n'a pu être "
                                               "importée"));
        QVERIFY(result.questionFile.isEmpty());
    } else {
        // The comparison is made on Windows-1252 bytes, so it covers the encoding of accents and
        // the CR LF line ends as well as the text.
        QCOMPARE(result.questionFile, windows1252(questionFile));
    }
}

// What an import keeps in the Question although the question file cannot hold it. choiceFeedback
// is either empty, when no answer has a feedback, or has one entry per choice in the order of the
// choices, with "" for those that have none.
void TestBank::besidesTheFile_data() {
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("feedback");
    QTest::addColumn<QStringList>("choiceFeedback");

    QTest::newRow("a feedback for each answer and a general one")
        << "::Castor 1::Où vit le castor ? {\n=Près de l'eau#Bravo !\n~Dans le désert#Il y "
           "ferait trop chaud.\n####Le castor construit des barrages.}\n"
        << "Castor 1"
        << "Le castor construit des barrages." << QStringList{"Bravo !", "Il y ferait trop chaud."};
    // The middle answer alone has a feedback, and the list still has three entries: without the
    // empty ones "Relis le paragraphe 2." would slide to the first choice.
    QTest::newRow("feedback for some answers only")
        << "Qui ? {~Le loup ~Le chat#Relis le paragraphe 2. =Le renard}\n"
        << ""
        << "" << QStringList{"", "Relis le paragraphe 2.", ""};
    QTest::newRow("no feedback at all") << "::N:: Qui ? {=a ~b}\n"
                                        << "N"
                                        << "" << QStringList{};
    // GIFT puts the feedback for a wrong reply first. For TRUE the wrong choice is Faux, the
    // second, so the two texts must change places to follow the order Vrai, Faux.
    QTest::newRow("true: the first feedback is the wrong answer's")
        << "La baleine est un mammifère.{TRUE#Si, elle allaite ses petits.#Oui !}\n"
        << ""
        << "" << QStringList{"Oui !", "Si, elle allaite ses petits."};
    // Here the wrong choice is Vrai, the first, so the two feedbacks stay in the order written.
    // The text after "####" must not be taken for part of the second one.
    QTest::newRow("false: the second feedback is the right answer's")
        << "Les poules ont des dents. {F#Regarde le bec.#Exact.####Le bec n'a pas de dents.}\n"
        << ""
        << "Le bec n'a pas de dents." << QStringList{"Regarde le bec.", "Exact."};
    // The escaped colon must not end the name early. In the feedback "\#" and "\=" lose their
    // backslash, but "\'" keeps it because the apostrophe is not a GIFT sign.
    QTest::newRow("escaped signs in a name and a feedback")
        << "::Le 1\\:2:: Et ? {=oui#c\\'est \\# \\= ça ~non}\n"
        << "Le 1:2"
        << "" << QStringList{"c\\'est # = ça", ""};
    // Feedback goes through the same cleaning as the question: tags out, &nbsp; turned into
    // U+00A0, and a line end with its indentation reduced to one space.
    QTest::newRow("html feedback as the text it shows")
        << "[html]Qui ? {=<b>a</b>#<i>Bien</i>&nbsp;! ~b#Non\n  vraiment}\n"
        << ""
        << "" << QStringList{"Bien\u00A0!", "Non vraiment"};
    // U+0012 stands at the very start of the feedback and is trimmed there as a blank would be.
    // The tab of the next row stands between two words, so it has to leave a space behind.
    QTest::newRow("a control character at an end of a feedback goes")
        << "Qui ? {=a#\x12Relis. ~b}\n"
        << ""
        << "" << QStringList{"Relis.", ""};
    QTest::newRow("a tab in a feedback becomes a space") << "Qui ? {=a#un\tdeux ~b}\n"
                                                         << ""
                                                         << "" << QStringList{"un deux", ""};
}

// Each row holds one question, and that count is checked before front() is called, since front()
// on an empty list is undefined. QVERIFY2 prints the import's own reason if the bank was refused.
void TestBank::besidesTheFile() {
    QFETCH(QString, bank);
    QFETCH(QString, name);
    QFETCH(QString, feedback);
    QFETCH(QStringList, choiceFeedback);
    const BankImport imported = importBank(bank.toUtf8(), BankFormat::Gift);
    QVERIFY2(imported.ok, qPrintable(imported.reason));
    QCOMPARE(imported.questions.size(), 1);
    const Question& question = imported.questions.front();
    QCOMPARE(question.name, name);
    QCOMPARE(question.feedback, feedback);
    QCOMPARE(question.choiceFeedback, choiceFeedback);
}

// Banks with characters a question file cannot carry. The column holds raw bytes, because some
// rows test a NUL or a control byte that has to reach the import as it is.
void TestBank::unusable_data() {
    QTest::addColumn<QByteArray>("bank");
    QTest::addColumn<BankFormat>("format");
    QTest::addColumn<QString>("questionFile");
    QTest::addColumn<QStringList>("problems");

    // The two line ends at the start close the question before it, so a GIFT row can append this
    // good question and prove that the import goes on after the faulty one.
    const QByteArray kept = QByteArrayLiteral("\n\nQui ? {=a ~b}\n");
    const QString keptFile = QStringLiteral("1\r\nQui ?\r\n2\r\na\r\nb\r\n1\r\n");
    // QByteArrayLiteral takes its length from the literal. A QByteArray built from a plain pointer
    // would stop at the NUL, and the bank would lose its closing brace.
    QTest::newRow("a NUL inside a choice")
        << QByteArrayLiteral("Q1 {=a\0x ~b}") + kept << BankFormat::Gift << keptFile
        << QStringList{
               "1: le choix 1 de la question contient le caractère U+0000, qu'un fichier "
               "de questions ne peut pas contenir ; elle n'est pas importée"};
    // The good question is written out again in Aiken form, since the GIFT text in kept would not
    // be read as a question here. It must give the same file.
    QTest::newRow("a NUL inside a question")
        << QByteArrayLiteral("Q\0 ?\nA. a\nB. b\nANSWER: A\n\nQui ?\nA. a\nB. b\nANSWER: A\n")
        << BankFormat::Aiken << keptFile
        << QStringList{
               "1: la question contient le caractère U+0000, qu'un fichier de questions ne "
               "peut pas contenir ; elle n'est pas importée"};
    // The vertical tab counts as a blank and is trimmed, which leaves the second choice empty. The
    // reason is therefore that of an empty choice, not of a forbidden character.
    QTest::newRow("a choice of nothing but a vertical tab")
        << QByteArray("Q1 {=a ~\x0b}") + kept << BankFormat::Gift << keptFile
        << QStringList{"1: un des choix est vide ; la question n'est pas importée"};
    // Written in Windows-1252, these two letters are the UTF-8 of « é », and would be read so.
    QTest::newRow("a text that would read back as another")
        << QByteArray("Ã© ? {=a ~b}") + kept << BankFormat::Gift << keptFile
        << QStringList{
               "1: écrite dans un fichier de questions, elle ne s'y relirait pas telle "
               "quelle ; elle n'est pas importée"};
}

// Whatever the import writes, the question file reader takes whole.
void TestBank::unusable() {
    QFETCH(QByteArray, bank);
    QFETCH(BankFormat, format);
    QFETCH(QString, questionFile);
    QFETCH(QStringList, problems);
    const BankImport result = importBank(bank, format);
    QCOMPARE(problemLines(result.problems), problems);
    QVERIFY(result.ok);
    QCOMPARE(result.questionFile, windows1252(questionFile));
    // Checked apart from the comparison above, and before the file goes to the reader: a NUL is
    // the one byte that two of the rows try to smuggle through.
    QVERIFY(!result.questionFile.contains('\0'));
    QVERIFY(parseQuestionFile(result.questionFile, QString()).ok);
}

// Texts marked as HTML or Markdown, each 2 MiB of one sign that opens something never closed:
// read in a time that grows with their size, not with its square (bench_workshop measures it).
void TestBank::longMarkedTexts_data() {
    // The column start holds the first eight characters expected of the text. For "[a](", which is
    // four characters long, that is two repetitions.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("repeated");
    QTest::addColumn<QString>("start");

    QTest::newRow("html, &") << QByteArray("[html]") << QByteArray("&") << "&&&&&&&&";
    QTest::newRow("html, <") << QByteArray("[html]") << QByteArray("<") << "<<<<<<<<";
    QTest::newRow("html, &#") << QByteArray("[html]") << QByteArray("&#") << "&#&#&#&#";
    QTest::newRow("markdown, [a](") << QByteArray("[markdown]") << QByteArray("[a](") << "[a]([a](";
}

void TestBank::longMarkedTexts() {
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, repeated);
    QFETCH(QString, start);
    // The repeated pieces are 1, 2 and 4 bytes long and divide 2 MiB exactly, into 2,097,152,
    // 1,048,576 and 524,288 repetitions. A new row needs a length that divides it too, or the size
    // check below fails.
    constexpr qsizetype kSize = 2 * 1024 * 1024;
    const QByteArray bank =
        head + repeated.repeated(kSize / repeated.size()) + QByteArrayLiteral(" {=a ~b}\n");
    // The reader is called directly, so the test covers the cleaning of the text without the later
    // step of writing a question file.
    const BankRead read = readGift(bank);
    QVERIFY(read.ok);
    QCOMPARE(read.problems, QList<BankProblem>{});
    QCOMPARE(read.questions.size(), 1);
    // The exact size shows that the mark at the head and the blank before the brace are gone while
    // every unclosed sign was kept as text. Characters and bytes agree in number because the signs
    // are ASCII.
    QCOMPARE(read.questions[0].text.size(), kSize);
    // Eight characters are enough to recognize the text, and a failure does not print two million
    // of them.
    QCOMPARE(read.questions[0].text.left(8), start);
    QCOMPARE(read.questions[0].choices, (QStringList{"a", "b"}));
}

// Aiken writes one choice to a line after a letter, and names the right letter on an ANSWER line.
// The expected file gives a place instead, so each row also checks the change from letter to
// number.
void TestBank::aiken_data() {
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("questionFile");
    QTest::addColumn<QStringList>("problems");

    QTest::newRow("one question, both kinds of letter")
        << "Quel animal construit des barrages ?\nA. Le castor\nB) La loutre\nC. Le "
           "héron\nANSWER: A\n"
        << "1\r\nQuel animal construit des barrages ?\r\n3\r\nLe castor\r\nLa loutre\r\nLe "
           "héron\r\n1\r\n"
        << QStringList{};
    // Neither the line end inside the first question nor the blank line between the second
    // question and its choices ends a question. Blanks around a choice are trimmed, and "ANSWER:A"
    // needs no space after its colon.
    QTest::newRow("two questions, one on two lines, blank lines and Windows line ends")
        << "Dans la fable, qui\r\nperd son fromage ?\r\nA. Le renard\r\nB. Le "
           "corbeau\r\nANSWER: B\r\n\r\n\r\nQui le flatte ?\r\n\r\nA)   Le renard  \r\nB) Le "
           "loup\r\nANSWER:A\r\n"
        << "2\r\nDans la fable, qui perd son fromage ?\r\n2\r\nLe renard\r\nLe corbeau\r\n2\r\n"
           "Qui le flatte ?\r\n2\r\nLe renard\r\nLe loup\r\n1\r\n"
        << QStringList{};
    // The right answer is looked up by its letter and stored by its place. A stands second here,
    // so ANSWER: A gives 2; counting from the letter would give 1.
    QTest::newRow("letters out of order")
        << "Quelle saison vient après l'été ?\nB. L'hiver\nA. L'automne\nANSWER: A\n"
        << "1\r\nQuelle saison vient après l'été ?\r\n2\r\nL'hiver\r\nL'automne\r\n2\r\n"
        << QStringList{};
    QTest::newRow("faults listed with their lines, the rest imported")
        << "Sans réponse ?\nA. oui\nB. non\n"
           "Bonne question ?\nA. oui\nB. non\nANSWER: B\n"
           "Réponse absente ?\nA. oui\nB. non\nANSWER: C\n"
           "Deux réponses ?\nA. oui\nB. non\nANSWER: A, B\n"
           "ANSWER: A\n"
           "A. perdu\n"
           "Pas de choix ?\nANSWER: A\n"
           "Même lettre ?\nA. oui\nA. non\nANSWER: A\n"
           "Fin sans réponse\nA. un\n"
        << "1\r\nBonne question ?\r\n2\r\noui\r\nnon\r\n2\r\n"
        << QStringList{
               "1: la question n'a pas de ligne « ANSWER: » après ses choix",
               "8: la réponse C ne correspond à aucun de ses choix",
               "12: sa ligne « ANSWER: » doit donner la lettre d'une seule bonne réponse, mais "
               "on y trouve « A, B »",
               "16: une ligne « ANSWER: » sans question avant elle",
               "17: un choix « A. » sans question avant lui",
               "18: la question n'a pas de choix « A. »",
               "20: plusieurs choix portent la lettre A",
               "24: la question n'a pas de ligne « ANSWER: » après ses choix",
           };
    // A letter and a full stop make a choice only when a blank follows. "A.B.C." has "B" there, so
    // the line is the question's text and the real choice A comes after it.
    QTest::newRow("a line like a choice without its space is text")
        << "A.B.C. est un sigle ?\nA. oui\nB. non\nANSWER: A\n"
        << "1\r\nA.B.C. est un sigle ?\r\n2\r\noui\r\nnon\r\n1\r\n"
        << QStringList{};
    QTest::newRow("look-alikes and an unwritable sign")
        << "Qui dit \u201F bonjour\u202F\u201D ?\nA. Le coq\u2009!\nB. La vache\nANSWER: A\n\n"
           "Quel signe ?\nA. \u2042\nB. *\nANSWER: B\n"
        << "1\r\nQui dit \u201D bonjour\u00A0\u201D ?\r\n2\r\nLe coq\u00A0!\r\nLa "
           "vache\r\n1\r\n"
        << QStringList{
               "6: le choix 1 de la question contient le caractère « ⁂ » (U+2042), "
               "qu'un fichier de questions ne peut pas contenir ; elle n'est pas "
               "importée"};
}

// Every row has at least one good question, so success is demanded outright and there is no branch
// for a refusal as there is in gift().
void TestBank::aiken() {
    QFETCH(QString, bank);
    QFETCH(QString, questionFile);
    QFETCH(QStringList, problems);
    const BankImport result = importBank(bank.toUtf8(), BankFormat::Aiken);
    QCOMPARE(problemLines(result.problems), problems);
    QVERIFY(result.ok);
    QCOMPARE(result.questionFile, windows1252(questionFile));
}

// The byte strings are cut after \xA9 because a hexadecimal escape takes in as many hex digits as
// follow it: "\xA9cole" would swallow the "c" of "cole".
void TestBank::encodings_data() {
    QTest::addColumn<QByteArray>("bank");
    QTest::addColumn<BankFormat>("format");
    QTest::addColumn<TextEncoding>("encoding");

    // The same question: « Où dort l'élève ? » with « à l'école » right.
    QTest::newRow("GIFT in UTF-8")
        << QByteArray(
               "O\xC3\xB9 dort l'\xC3\xA9l\xC3\xA8ve ? {=\xC3\xA0 l'\xC3\xA9"
               "cole ~au lit}\n")
        << BankFormat::Gift << TextEncoding::Utf8;
    // The three bytes EF BB BF are reported through the encoding and must not become part of the
    // question, which would otherwise start with an invisible character.
    QTest::newRow("GIFT in UTF-8 with its mark")
        << QByteArray(
               "\xEF\xBB\xBFO\xC3\xB9 dort l'\xC3\xA9l\xC3\xA8ve ? {=\xC3\xA0 l'\xC3\xA9"
               "cole ~au lit}\n")
        << BankFormat::Gift << TextEncoding::Utf8WithBom;
    // F9 cannot occur in UTF-8, and E9 would need continuation bytes where an "l" stands. The bank
    // is thus not valid UTF-8 and is read as Windows-1252.
    QTest::newRow("GIFT in Windows-1252") << QByteArray(
                                                 "O\xF9 dort l'\xE9l\xE8ve ? {=\xE0 l'\xE9"
                                                 "cole ~au lit}\r\n")
                                          << BankFormat::Gift << TextEncoding::Windows1252;
    QTest::newRow("Aiken in Windows-1252") << QByteArray(
                                                  "O\xF9 dort l'\xE9l\xE8ve ?\r\nA. \xE0 l'\xE9"
                                                  "cole\r\nB. au lit\r\nANSWER: A\r\n")
                                           << BankFormat::Aiken << TextEncoding::Windows1252;
    QTest::newRow("Aiken in UTF-8 with its mark")
        << QByteArray(
               "\xEF\xBB\xBFO\xC3\xB9 dort l'\xC3\xA9l\xC3\xA8ve ?\nA. \xC3\xA0 l'\xC3\xA9"
               "cole\nB. au lit\nANSWER: A\n")
        << BankFormat::Aiken << TextEncoding::Utf8WithBom;
}

void TestBank::encodings() {
    QFETCH(QByteArray, bank);
    QFETCH(BankFormat, format);
    QFETCH(TextEncoding, encoding);
    const BankImport result = importBank(bank, format);
    QVERIFY(result.problems.isEmpty());
    QCOMPARE(result.encoding, encoding);
    // One expected value serves all the rows: whatever encoding the bank came in, each accented
    // letter is written as a single byte, ù as F9 and é as E9.
    QCOMPARE(result.questionFile, QByteArray("1\r\nO\xF9 dort l'\xE9l\xE8ve ?\r\n2\r\n\xE0 l'\xE9"
                                             "cole\r\nau lit\r\n1\r\n"));
}

void TestBank::limits() {
    // 22 questions, the third of 11 choices: it and the 22nd are left out, 20 remain.
    QString bank;
    for (int q = 1; q <= 22; ++q) {
        bank += QStringLiteral("Question %1 ? {=oui").arg(q);
        // The right answer comes first, so the third question gets ten wrong ones, for 11 choices,
        // and the others get a single one.
        for (int j = 1; j < (q == 3 ? 11 : 2); ++j) bank += QStringLiteral(" ~non %1").arg(j);
        bank += QStringLiteral("}\n\n");
    }
    const BankImport result = importBank(bank.toUtf8(), BankFormat::Gift);
    QCOMPARE(problemLines(result.problems),
             (QStringList{"5: la question a 11 choix, alors qu'un fichier de questions en "
                          "contient au plus 10 ; elle n'est pas importée",
                          "43: un fichier de questions contient au plus 20 questions ; celle-ci "
                          "n'est pas importée"}));
    QVERIFY(result.ok);
    // A question that is refused takes no place under the limit. Questions 1, 2 and 4 to 21 make
    // the 20, which is why index 2 holds "Question 4 ?" and index 19 "Question 21 ?".
    QCOMPARE(result.questions.size(), 20);
    QCOMPARE(result.questions[2].text, QStringLiteral("Question 4 ?"));
    QCOMPARE(result.questions[19].text, QStringLiteral("Question 21 ?"));
    // The count at the head must be the number of questions written, 20, and not the 22 that were
    // read.
    QVERIFY(result.questionFile.startsWith("20\r\nQuestion 1 ?\r\n2\r\noui\r\nnon 1\r\n1\r\n"));
    QVERIFY(result.questionFile.endsWith("\r\nQuestion 21 ?\r\n2\r\noui\r\nnon 1\r\n1\r\n"));
}

void TestBank::pastTheLimit() {
    // Once 20 questions are taken, every later multiple-choice question is left out for the
    // limit, whatever else is wrong with it, and every other kind keeps its own reason and line.
    QString bank;
    for (int q = 1; q <= 20; ++q) bank += QStringLiteral("Question %1 ? {=oui ~non}\n\n").arg(q);
    // The cases from 78 on are those where a quick look could mistake the kind. Escaped braces
    // open no group, an escaped "~" makes no second choice, an escaped arrow makes no pair, and
    // "\}" closes nothing. CR LF and a lone CR each count as one line end, so "Faux ?" is at 90
    // and its "{F}" at 91. The comment at 93 stands right above a question that is still reported
    // at 94.
    bank += QStringLiteral(
        "::court:: Qui a écrit cette fable ? {=La Fontaine =Jean de La Fontaine}\n"  // 41
        "\n"
        "Combien de pattes a un insecte ? {#6:0}\n"  // 43
        "\n"
        "::pairs:: Associe. {\n =chat -> chaton\n =chien -> chiot\n}\n"  // 45
        "\n"
        "Raconte ta journée. {}\n"  // 50
        "\n"
        "Quels animaux volent ? {=le merle =la pie ~le chat}\n"  // 52
        "\n"
        "Quels mots sont des verbes ? {~%50%manger ~%50%courir ~%-100%table}\n"  // 54
        "\n"
        "Lis bien la consigne avant de répondre.\n"  // 56
        "\n"
        "Qui chante le matin ? {=Le coq ~La vache}\n"  // 58
        "\n"
        "Quelle couleur ? {~rouge ~bleu}\n"  // 60
        "\n"
        "::ouvert:: Jamais fermé {=a ~b\n"  // 62
        "\n"
        "::sans fin Qui ? {=a ~b}\n"  // 64
        "\n"
        "Deux trous {=a ~b} et {=c ~d}\n"  // 66
        "\n"
        "Pas de signe {a ~b}\n"  // 68
        "\n"
        "⁂ Quel signe ? {=astérisme ~étoile}\n"  // 70
        "\n"
        "{=un ~deux}\n"  // 72
        "\n"
        "Un choix vide ? {=plein ~}\n"  // 74
        "\n"
        "Onze choix ? {=a ~b ~c ~d ~e ~f ~g ~h ~i ~j ~k}\n"  // 76
        "\n"
        "Des \\{ accolades \\} ? {=a ~b}\n"  // 78
        "\n"
        "Un seul choix {=a\\~b}\n"  // 80
        "\n"
        "Pas toutes des paires {=a \\-> b =c -> d}\n"  // 82
        "\n"
        "Fermée trop tôt ? {=a ~b\\}\n"  // 84
        "\n"
        "::nom \\:: encore:: [html]<p>Qui ?</p> {=a ~b}\n"  // 86
        "\n"
        "Vrai ? {TRUE}\r\n"  // 88
        "\r\n"
        "Faux ?\r{F}\r"  // 90
        "\r"
        "// un commentaire\n"  // 93
        "Coupée {=a\n"         // 94
        "// au milieu\n"
        "~b}\n"
        "\n"
        "Toujours pas de réponses.\n");  // 98
    const BankImport result = importBank(bank.toUtf8(), BankFormat::Gift);
    QVERIFY(result.ok);
    // The import must go on reading to the end of the bank in order to list the rest, yet add
    // nothing to the 20 questions it has.
    QCOMPARE(result.questions.size(), 20);
    QCOMPARE(result.questions[19].text, QStringLiteral("Question 20 ?"));
    const QString limit = QStringLiteral(
        "un fichier de questions contient au plus 20 questions ; celle-ci n'est pas importée");
    // The questions at 70 to 76 have a forbidden sign, no text, an empty choice and 11 choices.
    // They get the reason of the limit because they are multiple-choice in kind, whereas the one
    // at 60, without a right answer, keeps its own reason.
    QCOMPARE(problemLines(result.problems),
             (QStringList{
                 QStringLiteral("41: ") + kNotChoice,
                 "43: c'est une question numérique, pas une question à choix",
                 "45: c'est une question d'appariement, pas une question à choix",
                 "50: c'est une question ouverte, à réponse rédigée, pas une question à choix",
                 "52: elle a 2 bonnes réponses « = » ; seules les questions à une seule bonne "
                 "réponse sont importées",
                 "54: elle donne des points partiels (« %n% ») ; seules les questions à une "
                 "seule bonne réponse sont importées",
                 "56: elle n'a pas de réponses entre accolades (c'est une description, pas une "
                 "question)",
                 QStringLiteral("58: ") + limit,
                 "60: elle n'a pas de bonne réponse « = »",
                 "62: l'accolade « { » des réponses n'est jamais fermée",
                 "64: le nom de la question n'est pas fermé par « :: »",
                 "66: elle a plusieurs groupes de réponses entre accolades",
                 "68: ses réponses ne commencent pas par « = » (la bonne) ou « ~ » (une "
                 "mauvaise)",
                 QStringLiteral("70: ") + limit,
                 QStringLiteral("72: ") + limit,
                 QStringLiteral("74: ") + limit,
                 QStringLiteral("76: ") + limit,
                 QStringLiteral("78: ") + limit,
                 QStringLiteral("80: ") + kNotChoice,
                 QStringLiteral("82: ") + kNotChoice,
                 "84: l'accolade « { » des réponses n'est jamais fermée",
                 QStringLiteral("86: ") + limit,
                 QStringLiteral("88: ") + limit,
                 QStringLiteral("90: ") + limit,
                 QStringLiteral("94: ") + limit,
                 "98: elle n'a pas de réponses entre accolades (c'est une description, pas une "
                 "question)",
             }));
}

// A bank far larger than the pieces it is decoded in: every question, whichever piece its lines
// and its comment line fall in, comes whole with its line.
void TestBank::largeBank_data() {
    // The three kinds of line end are tried because a CR LF pair may be cut between two pieces and
    // must still count once. In the UTF-8 rows the two bytes of "ù" may be cut apart as well.
    QTest::addColumn<QString>("lineEnd");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::newRow("Windows-1252, CR LF")
        << QStringLiteral("\r\n") << false << TextEncoding::Windows1252;
    QTest::newRow("UTF-8, LF") << QStringLiteral("\n") << true << TextEncoding::Utf8;
    QTest::newRow("UTF-8, CR alone") << QStringLiteral("\r") << true << TextEncoding::Utf8;
}

void TestBank::largeBank() {
    QFETCH(QString, lineEnd);
    QFETCH(bool, utf8);
    QFETCH(TextEncoding, encoding);
    // Four lines a question, about 60 bytes: 5,000 questions make some 300 KB.
    QString text;
    // The comment line stands between the question and its answers, so it has to be removed from
    // inside a question, not merely from between two.
    for (int q = 1; q <= 5000; ++q)
        text += QStringLiteral("Où est le nid %1 ?").arg(q) + lineEnd + QStringLiteral("// note") +
                lineEnd + QStringLiteral("{=dans l'arbre ~sous l'eau}") + lineEnd + lineEnd;
    const QByteArray bytes = utf8 ? text.toUtf8() : windows1252(text);
    // readGift has no limit of 20 questions, unlike importBank, so all 5,000 can be compared.
    const BankRead read = readGift(bytes);
    QVERIFY(read.ok);
    QCOMPARE(read.encoding, encoding);
    QVERIFY(read.problems.isEmpty());
    QCOMPARE(read.questions.size(), 5000);
    for (int q = 1; q <= 5000; ++q) {
        const Question& question = read.questions[q - 1];
        QCOMPARE(question.line, 4 * q - 3);
        QCOMPARE(question.text, QStringLiteral("Où est le nid %1 ?").arg(q));
        QCOMPARE(question.choices, (QStringList{"dans l'arbre", "sous l'eau"}));
    }
}

void TestBank::tooLarge() {
    // The bank starts with a good question and goes on with nothing but blanks, so its size is the
    // one reason it can be refused for.
    QByteArray bank = QByteArrayLiteral("Qui ? {=a ~b}\n\n");
    // Subtracting the size so far brings the total to 16,777,217 bytes, one more than 16 MiB.
    bank.append(QByteArray(16 * 1024 * 1024 + 1 - bank.size(), ' '));
    for (BankFormat format : {BankFormat::Gift, BankFormat::Aiken}) {
        const BankImport result = importBank(bank, format);
        QVERIFY(!result.ok);
        // The good question at the start must not come out either: a bank that is too large gives
        // no partial result.
        QVERIFY(result.questions.isEmpty());
        // The size in the message is rounded up. One byte over the limit gives 17 Mo; rounded
        // down, the message would say that 16 Mo is more than 16 Mo.
        QCOMPARE(result.reason, QStringLiteral("la banque de questions est trop grande (17 Mo, "
                                               "alors que le programme n'en lit que de 16 Mo au "
                                               "plus)"));
    }
    bank.chop(1);  // exactly 16 MiB is read
    QVERIFY(importBank(bank, BankFormat::Gift).ok);
}

// The first two rows set the extension against the content: a name in .GIFT with Aiken text, and
// one in .aiken with GIFT text. The extension wins, and its case does not matter. The .txt rows
// leave the choice to the content.
void TestBank::guessFormat_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<BankFormat>("format");
    QTest::newRow(".gift") << "banque.GIFT" << QByteArray("Q\nA. a\nANSWER: A\n")
                           << BankFormat::Gift;
    QTest::newRow(".aiken") << "banque.aiken" << QByteArray("Q {=a ~b}") << BankFormat::Aiken;
    QTest::newRow("an ANSWER line")
        << "banque.txt" << QByteArray("Q ?\r\nA. a\r\nANSWER: A\r\n") << BankFormat::Aiken;
    // The word must stand at the start of a line to mean Aiken. Here it is the text of a GIFT
    // answer, so looking for it anywhere in the bytes would choose wrongly.
    QTest::newRow("ANSWER inside a line is not one")
        << "banque.txt" << QByteArray("Q ? {=ANSWER: A ~b}\n") << BankFormat::Gift;
    QTest::newRow("braces") << "banque.txt" << QByteArray("Q ? {=a ~b}\n") << BankFormat::Gift;
}

void TestBank::guessFormat() {
    QFETCH(QString, path);
    QFETCH(QByteArray, bytes);
    QFETCH(BankFormat, format);
    QCOMPARE(guessBankFormat(path, bytes), format);
}

// The rows hold complete question files, which are both the input and the expected output: the
// text that comes back has to give the same bytes.
void TestBank::roundTrip_data() {
    QTest::addColumn<QByteArray>("questionFile");
    for (const char* name : {"cabane.qst", "castor.qst", "fete.qst"})
        QTest::newRow(name) << fileBytes(
            QStringLiteral(OLMARO_SOURCE_DIR "/assets/library/textes/qcm/") + QLatin1String(name));
    // The largest shape that limits() allows, 20 questions with 10 choices, must come back without
    // one being dropped.
    QTest::newRow("twenty questions of ten choices")
        << fileBytes(fixture(QStringLiteral("library/max.qst")));
    // These texts look like notation: "[html]" like a format mark, "::" like a name, "//" like a
    // comment, and the backslash with "n" like an escaped line end. The export has to escape them
    // or shield them. The last question looks like an Aiken choice and one of its choices like an
    // ANSWER line, which Aiken has no way to escape.
    QTest::newRow("GIFT's signs, a tag-like start, a comment-like text")
        << windows1252(QStringLiteral(
               "3\r\n[html]Que vaut {a} = ~b ? #1 : \\n\r\n3\r\n=égal\r\n~tilde\r\n::deux "
               "points:: et // barres\r\n2\r\n// Quelle heure est-il : 8 h ou 9 h ?\r\n2\r\n8 "
               "h\r\n9\u00A0h\r\n2\r\nA. Oui ou non ?\r\n3\r\noui\r\nnon\r\nANSWER: B\r\n3\r\n"));
}

void TestBank::roundTrip() {
    QFETCH(QByteArray, questionFile);
    const QuestionFileResult read = parseQuestionFile(questionFile, QStringLiteral("essai.qst"));
    // Should the reader refuse the file, its reason is printed here, before the empty result could
    // make the comparisons below fail obscurely.
    QVERIFY2(read.ok, qPrintable(read.reason));
    const Questions questions = questionsOf(read.questionnaire);

    const BankExport gift = exportGift(questions);
    // GIFT can express whatever these files hold, so a warning here would mean that the export
    // takes a harmless text for one that gets lost.
    QVERIFY(gift.warnings.isEmpty());
    const BankImport fromGift = importBank(gift.text.toUtf8(), BankFormat::Gift);
    QVERIFY(fromGift.problems.isEmpty());
    QCOMPARE(fromGift.questionFile, questionFile);

    const BankExport aiken = exportAiken(questions);
    // The marker is found in the last row alone, whose third question starts with "A. Oui". It
    // stands for what Aiken cannot carry.
    const bool aikenCarries = !questionFile.contains("\r\nA. Oui");
    // Checks both directions: a warning must appear when Aiken would change the questions, and
    // must not appear when the way back is exact. The import is then tried in the second case
    // only.
    QCOMPARE(aiken.warnings.isEmpty(), aikenCarries);
    if (aikenCarries) {
        const BankImport fromAiken = importBank(aiken.text.toUtf8(), BankFormat::Aiken);
        QVERIFY(fromAiken.problems.isEmpty());
        QCOMPARE(fromAiken.questionFile, questionFile);
    }
}

void TestBank::exportWarnings() {
    // The first question has no fault and must give no warning in either format. The second and
    // third each gather several faults, to show that one does not hide the next. A warning bears
    // the question's place in the list, so these are "2:" and "3:".
    const Questions questions = {
        {QStringLiteral("Bonne ?"), {QStringLiteral("oui"), QStringLiteral("non")}, 1, 0},
        {QStringLiteral(" Espace avant"), {QStringLiteral("seul ")}, 1, 0},
        {QString(), {QStringLiteral("%20 de plus"), QString()}, 2, 0},
    };
    // A warning does not change what is written: the outer blanks, the empty text and the bare "%"
    // go out as they are. A question without a name gets one from its place, Q1 to Q3.
    QCOMPARE(exportGift(questions).text, QStringLiteral("::Q1:: Bonne ? {\n\t=oui\n\t~non\n}\n\n"
                                                        "::Q2::  Espace avant {\n\t=seul \n}\n\n"
                                                        "::Q3::  {\n\t~%20 de plus\n\t=\n}\n\n"));
    QCOMPARE(problemLines(exportGift(questions).warnings),
             (QStringList{
                 "2: les espaces au début ou à la fin de la question se perdent",
                 "2: une question à un seul choix se lit en GIFT comme une question à réponse "
                 "courte",
                 "2: les espaces au début ou à la fin du choix 1 se perdent",
                 "3: la question n'a pas de texte",
                 "3: le choix 1 commence par « % », qui se lirait comme des points partiels",
                 "3: le choix 2 est vide",
             }));
    QCOMPARE(exportAiken(questions).text, QStringLiteral("Bonne ?\nA. oui\nB. non\nANSWER: A\n\n"
                                                         " Espace avant\nA. seul \nANSWER: A\n\n"
                                                         "\nA. %20 de plus\nB. \nANSWER: B\n\n"));
    // Two warnings fewer than for GIFT. Aiken has neither short answers nor weights, so a single
    // choice and a "%" at the start lose nothing there.
    QCOMPARE(problemLines(exportAiken(questions).warnings),
             (QStringList{
                 "2: les espaces au début ou à la fin de la question se perdent",
                 "2: les espaces au début ou à la fin du choix 1 se perdent",
                 "3: la question n'a pas de texte",
                 "3: le choix 2 est vide",
             }));
}

// The colon in the name, the "#" in a feedback and the line end in the general one would each be
// read as notation, so this question tests their escapes together.
void TestBank::exportFeedback() {
    Question withAll;
    withAll.text = QStringLiteral("Où vit le castor ?");
    withAll.choices = {QStringLiteral("Près de l'eau"), QStringLiteral("Dans le désert")};
    withAll.right = 1;
    withAll.name = QStringLiteral("Castor: 1");
    withAll.feedback = QStringLiteral("Il construit des barrages.\nSur les rivières.");
    // The empty entry keeps the feedback beside the second choice. In the expected text the first
    // choice accordingly has no "#" after it.
    withAll.choiceFeedback = {QString(), QStringLiteral("Il y ferait trop chaud #1.")};
    const Questions questions = {withAll};
    // The line end inside the general feedback is written as a backslash and "n", which keeps the
    // feedback on one line of the bank.
    QCOMPARE(exportGift(questions).text,
             QStringLiteral("::Castor\\: 1:: Où vit le castor ? {\n\t=Près de l'eau\n"
                            "\t~Dans le désert#Il y ferait trop chaud \\#1.\n"
                            "\t####Il construit des barrages.\\nSur les rivières.\n}\n\n"));
    // One warning covers the general feedback and that of the choices together.
    QCOMPARE(problemLines(exportAiken(questions).warnings),
             QStringList{"1: ses retours ne s'écrivent pas en Aiken"});
}

// Whole banks read from disk, where accepted and refused questions alternate. The rows list the
// texts taken and the problems, which between them account for what the import made of the bank.
void TestBank::mixedBanks_data() {
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("GIFT of every kind")
        << "melange.gift"
        << QStringList{"Qui se désaltère dans le courant d'une onde pure\u00A0?",
                       "Le loup arrive _____ et cherche aventure.",
                       "L'agneau boit en amont du loup.",
                       "Qui accuse l'agneau de médire de lui: le loup ou le berger ?",
                       "Que fait le loup à la fin ?"}
        << QStringList{QStringLiteral("16: ") + kNotChoice,
                       "18: c'est une question numérique, pas une question à choix",
                       "20: c'est une question d'appariement, pas une question à choix",
                       "25: c'est une question ouverte, à réponse rédigée, pas une question à "
                       "choix",
                       "33: elle donne des points partiels (« %n% ») ; seules les questions à une "
                       "seule bonne réponse sont importées"};
    // The extension .txt says nothing of the format, so this row also depends on the ANSWER lines
    // being noticed. The .gift bank above is settled by its name.
    QTest::newRow("Aiken")
        << "melange.txt"
        << QStringList{"Dans quelle ville vivait le Petit Poucet ?", "Combien de frères avait-il ?",
                       "Que sème-t-il la première fois pour retrouver son chemin ?"}
        << QStringList{"19: la réponse D ne correspond à aucun de ses choix",
                       "24: la question n'a pas de ligne « ANSWER: » après ses choix"};
}

void TestBank::mixedBanks() {
    QFETCH(QString, bank);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, problems);
    const QString path = fixture(QStringLiteral("workshop/") + bank);
    const QByteArray bytes = fileBytes(path);
    // The format is guessed first and then handed to the import, so a wrong guess shows up here as
    // wrong questions or problems.
    const BankImport result = importBank(bytes, guessBankFormat(path, bytes));
    QVERIFY(result.ok);
    QStringList texts;
    for (const Question& question : result.questions) texts.append(question.text);
    QCOMPARE(texts, questions);
    QCOMPARE(problemLines(result.problems), problems);
    QCOMPARE(result.encoding, TextEncoding::Utf8);
}

// The guiless main makes a QCoreApplication, so the tests run without a display. The .moc file is
// included below because a class with Q_OBJECT declared in a .cpp file needs its generated code in
// the same translation unit.
QTEST_GUILESS_MAIN(TestBank)
#include "tst_bank.moc"
