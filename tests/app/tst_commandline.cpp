// The command line: what each set of arguments asks for, and the texts printed; the workshop's
// commands (--check, --import, --export) through the real program, with their output and exit
// status.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <optional>

#include <QTest>
#include <QtCore>

#include "app/commandline.h"

using namespace olmaro;
using Action = CommandLine::Action;
using Expected = std::optional<Action>;
// An empty optional marks a row whose arguments must be refused. parse() turns it into the
// expected value of `ok`, so a refused row names no action at all.
const Expected kRefused;

// Qt Test keeps the cells of its data tables as metatypes. The plain action is a column of
// parseWorkshop_data() and the optional one a column of parse_data(), so both are declared here,
// before the class and outside any namespace.
Q_DECLARE_METATYPE(CommandLine::Action)
Q_DECLARE_METATYPE(std::optional<CommandLine::Action>)

class CommandLineTest : public QObject {
    Q_OBJECT

    struct Run {
        // Stays at -1 when the program did not end by itself. The tests below expect 0, 1 or 2, so
        // a crash or a timeout cannot pass for a real answer.
        int status = -1;
        // Both are decoded from UTF-8, and stay empty when the run is given up.
        QString out, err;
    };
    // The real program with a home of its own, so that no settings of the machine are read.
    Run run(const QStringList& arguments, const QString& home, int limit = 60000) {
        // The system's environment is the base, so that the program still finds its shared
        // libraries and its locale; the three variables that lead to settings are then replaced.
        // The folder "system" is not created by the tests here, so no system-wide settings are
        // found under it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home + QStringLiteral("/system"));
        QProcess process;
        process.setProcessEnvironment(env);
        // The arguments go to the program as a list, without a shell: spaces, accents and quotes
        // in a path need no escaping. OLMARO_BINARY has to be a string literal, since
        // QStringLiteral works at compile time.
        process.start(QStringLiteral(OLMARO_BINARY), arguments);
        // With its input closed, a command that reads standard input meets the end at once instead
        // of waiting for someone to type until the limit runs out.
        process.closeWriteChannel();
        // False when the limit, in milliseconds, is passed, and also when the program could not be
        // started. Either way the caller gets the default Run: status -1 and no text, even if
        // something had been printed.
        if (!process.waitForFinished(limit)) {
            process.kill();
            return {};
        }
        Run result;
        // exitCode() means something only after a normal exit; a program ended by a signal counts
        // as -1.
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

private slots:
    // Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
    // _data is not a test: it fills the table for the slot of the same name, which then runs once
    // for each row. Renaming one of a pair without the other breaks the link.
    void parse_data();
    void parse();
    void resultsFilter();
    void parseWorkshop_data();
    void parseWorkshop();
    void texts();
    void check_data();
    void check();
    void checkConfiguredLibrary();
    void import();
    void importRefusals();
    void exportBothWays();
    void feedbackBothWays();
    void outputNotAFile_data();
    void outputNotAFile();
    void settingsNotAFile_data();
    void settingsNotAFile();
};

// The reasons are compared whole, so a change of wording in the parser has to be made here too.
// The texts are plain literals, which Qt Test stores as QStrings read as UTF-8; that is why
// accents and « » can be written directly.
void CommandLineTest::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Expected>("action");  // nothing: refused, with the reason
    QTest::addColumn<QString>("error");

    QTest::newRow("nothing opens the window") << QStringList{} << Expected(Action::Run) << "";
    QTest::newRow("--help") << QStringList{"--help"} << Expected(Action::Help) << "";
    QTest::newRow("-h") << QStringList{"-h"} << Expected(Action::Help) << "";
    QTest::newRow("--version") << QStringList{"--version"} << Expected(Action::Version) << "";
    QTest::newRow("--set-teacher-password")
        << QStringList{"--set-teacher-password"} << Expected(Action::SetTeacherPassword) << "";
    // Help is the exception to the rule that commands do not mix: the password command followed by
    // --check is refused further down, but followed by --help it gives the help.
    QTest::newRow("help wins over the password command")
        << QStringList{"--set-teacher-password", "--help"} << Expected(Action::Help) << "";
    // Three shapes at once: an option with a value, one written with two dashes, and -reverse,
    // which takes no value. The parser has to know which ones consume the next argument.
    QTest::newRow("the toolkit's options are let through")
        << QStringList{"-platform", "offscreen", "--style", "fusion", "-reverse"}
        << Expected(Action::Run) << "";
    // ":1" belongs to -display. Taken as an argument of its own it would be refused as unexpected,
    // and --version after it would not be reached.
    QTest::newRow("a toolkit option's value is not taken for an argument")
        << QStringList{"-display", ":1", "--version"} << Expected(Action::Version) << "";
    QTest::newRow("unknown option")
        << QStringList{"--bavard"} << kRefused << "option inconnue « --bavard »";
    // One bad argument refuses the whole line, even when a valid command came before it.
    QTest::newRow("unknown option after a good one")
        << QStringList{"--version", "-x"} << kRefused << "option inconnue « -x »";
    QTest::newRow("a misspelt option is not guessed")
        << QStringList{"--set-teacher-pasword"} << kRefused
        << "option inconnue « --set-teacher-pasword »";
    // The option takes no value, so the word that follows it is a stray argument, and the reason
    // quotes it.
    QTest::newRow("a password on the command line is refused")
        << QStringList{"--set-teacher-password", "secret"} << kRefused
        << "argument inattendu « secret »";
    QTest::newRow("--results-csv")
        << QStringList{"--results-csv"} << Expected(Action::ResultsCsv) << "";
    // --since comes before the command it belongs to. Whether options go together can therefore be
    // judged only once the whole line has been read.
    QTest::newRow("--results-csv with a text and a day")
        << QStringList{"--since", "01/03/2026", "--results-csv", "--text", "conte.txt"}
        << Expected(Action::ResultsCsv) << "";
    QTest::newRow("--since in another form")
        << QStringList{"--results-csv", "--since", "2026-03-01"} << kRefused
        << "« 2026-03-01 » n'est pas une date JJ/MM/AAAA";
    // The shape is right but February has no 30th: the date is checked against the calendar, not
    // just for its digits and slashes.
    QTest::newRow("--since an impossible day")
        << QStringList{"--results-csv", "--since", "30/02/2026"} << kRefused
        << "« 30/02/2026 » n'est pas une date JJ/MM/AAAA";
    // Nothing follows --text, so its value is missing. With a value but without --results-csv, as
    // in the next row, the reason is another one.
    QTest::newRow("--text without its name") << QStringList{"--results-csv", "--text"} << kRefused
                                             << "l'option « --text » attend une valeur";
    QTest::newRow("--text alone") << QStringList{"--text", "conte.txt"} << kRefused
                                  << "--text, --since et --questions ne vont qu'avec --results-csv";
    QTest::newRow("--results-csv --questions")
        << QStringList{"--questions", "--results-csv"} << Expected(Action::ResultsCsv) << "";
    QTest::newRow("--questions alone") << QStringList{"--questions"} << kRefused
                                       << "--text, --since et --questions ne vont qu'avec "
                                          "--results-csv";
    QTest::newRow("--system with the password command")
        << QStringList{"--set-teacher-password", "--system"} << Expected(Action::SetTeacherPassword)
        << "";
    QTest::newRow("--system alone") << QStringList{"--system"} << kRefused
                                    << "l'option « --system » ne va qu'avec --set-teacher-password";
    QTest::newRow("--results-csv with a workshop command")
        << QStringList{"--results-csv", "--check"} << kRefused
        << "« --results-csv » ne va pas avec une autre commande";
    // --output is not a command, yet beside --results-csv it gets the same reason as a second
    // command would.
    QTest::newRow("--results-csv with --output")
        << QStringList{"--results-csv", "--output", "classe.csv"} << kRefused
        << "« --results-csv » ne va pas avec une autre commande";
    // Two rules could speak here; the expected reason is the one about --system, the same as when
    // it stands alone.
    QTest::newRow("--system with --results-csv")
        << QStringList{"--results-csv", "--system"} << kRefused
        << "l'option « --system » ne va qu'avec --set-teacher-password";
    QTest::newRow("toolkit option without its value")
        << QStringList{"-platform"} << kRefused << "l'option « -platform » attend une valeur";
    QTest::newRow("import without its output") << QStringList{"--import", "b.gift"} << kRefused
                                               << "« --import » attend « --output FICHIER.qst »";
    // An option is not swallowed as the value of the one before it. If --output were taken for the
    // bank's name, q.qst would be left over and the reason would be a different one.
    QTest::newRow("import without its bank")
        << QStringList{"--import", "--output", "q.qst"} << kRefused
        << "l'option « --import » attend une valeur";
    QTest::newRow("export without its format")
        << QStringList{"--export", "q.qst"} << kRefused
        << "« --export » attend « --format gift » ou « --format aiken »";
    QTest::newRow("an unknown format")
        << QStringList{"--export", "q.qst", "--format", "xml"} << kRefused
        << "format inconnu « xml » : « gift » ou « aiken »";
    // The command named is the second one, --export, which came when --check was already chosen.
    QTest::newRow("two commands") << QStringList{"--check", "--export", "q.qst", "--format", "gift"}
                                  << kRefused << "« --export » ne va pas avec une autre commande";
    QTest::newRow("an output with nothing to write")
        << QStringList{"--check", "--output", "x"} << kRefused
        << "« --output », « --format » et « --force » vont avec « --import » ou « --export »";
    // --force has a reason of its own beside --export; the general text of the row above is for a
    // line with neither --import nor --export.
    QTest::newRow("force on an export")
        << QStringList{"--export", "q.qst", "--format", "gift", "--force"} << kRefused
        << "« --force » va avec « --import »";
    QTest::newRow("the password command with another")
        << QStringList{"--set-teacher-password", "--check"} << kRefused
        << "« --set-teacher-password » ne va pas avec une autre commande";
}

// Checks one row of parse_data(): accepted or refused, then the exact reason, which is empty for
// an accepted line.
void CommandLineTest::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(Expected, action);
    QFETCH(QString, error);
    const CommandLine command = parseCommandLine(arguments);
    QCOMPARE(command.ok, action.has_value());
    QCOMPARE(command.reason, error);
    // Reading the value of an empty optional is undefined, so the action is compared only for
    // accepted rows.
    if (action) QCOMPARE(command.action, *action);
    // The flag must be set only with the password command. For "--system" alone the list contains
    // the option, but an empty optional equals no action, so false is expected: a refused line
    // does not leave the flag on.
    QCOMPARE(command.system, arguments.contains(QStringLiteral("--system")) &&
                                 action == Action::SetTeacherPassword);
}

// Looks at the values parse() does not compare: the name of the text, the day, and whether the
// answers are wanted question by question.
void CommandLineTest::resultsFilter() {
    // The name has a space and an accent and must come through unchanged. The day is 4 March:
    // 04/03 would also be a valid date read month first, so this choice of numbers shows up
    // swapped fields, which 30/03 would not.
    const CommandLine command =
        parseCommandLine({"--results-csv", "--text", "La Rivière.txt", "--since", "04/03/2026"});
    QCOMPARE(command.resultsText, QStringLiteral("La Rivière.txt"));
    QCOMPARE(command.resultsSince, QDate(2026, 3, 4));
    QVERIFY(!command.resultsQuestions);
    QVERIFY(parseCommandLine({"--results-csv", "--questions"}).resultsQuestions);
}

// Accepted lines only, with each field they fill. An empty cell means that the field must stay at
// its default, so a value that slips into the wrong field is caught as well.
void CommandLineTest::parseWorkshop_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("force");

    QTest::newRow("check the library")
        << QStringList{"--check"} << Action::Check << QStringList{} << ""
        << ""
        << "" << false;
    // After --check, an unknown argument is a path even when it begins with a dash, so "-x" is
    // accepted here though it is refused after --version. Options the program knows keep their
    // meaning there: --check followed by --export or --output is refused in parse_data().
    QTest::newRow("check paths") << QStringList{"--check", "a", "b/c.qst", "-x"} << Action::Check
                                 << QStringList{"a", "b/c.qst", "-x"} << ""
                                 << ""
                                 << "" << false;
    // Without --format the field stays empty. import() below shows that the program then works out
    // by itself whether the bank is GIFT or Aiken.
    QTest::newRow("import") << QStringList{"--import", "b.gift", "--output", "q.qst"}
                            << Action::Import << QStringList{} << "b.gift"
                            << "q.qst"
                            << "" << false;
    // The options come before the command and in mixed order; the result must be the same as in
    // the usual order.
    QTest::newRow("import, forced, its format given")
        << QStringList{"--force", "--format", "aiken", "--import", "b.txt", "--output", "q.qst"}
        << Action::Import << QStringList{} << "b.txt"
        << "q.qst"
        << "aiken" << true;
    // An empty output stands for standard output, as exportBothWays() checks with the real
    // program.
    QTest::newRow("export to standard output")
        << QStringList{"--export", "q.qst", "--format", "gift"} << Action::Export << QStringList{}
        << "q.qst"
        << ""
        << "gift" << false;
    QTest::newRow("export to a file")
        << QStringList{"--export", "q.qst", "--format", "aiken", "--output", "b.txt"}
        << Action::Export << QStringList{} << "q.qst"
        << "b.txt"
        << "aiken" << false;
}

void CommandLineTest::parseWorkshop() {
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QStringList, paths);
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, format);
    QFETCH(bool, force);
    const CommandLine command = parseCommandLine(arguments);
    // The reason is compared before `ok`, so that when a line is wrongly refused the failure shows
    // why and not just that a flag was false.
    QCOMPARE(command.reason, QString());
    QVERIFY(command.ok);
    QCOMPARE(command.action, action);
    QCOMPARE(command.paths, paths);
    QCOMPARE(command.input, input);
    QCOMPARE(command.output, output);
    QCOMPARE(command.format, format);
    QCOMPARE(command.force, force);
}

void CommandLineTest::texts() {
    // The whole text is compared, version number and line end included: a new version number has
    // to be entered here as well.
    QCOMPARE(versionText(), QStringLiteral("olmaro 3.0.0\n"));
    const QString usage = usageText();
    QVERIFY(usage.startsWith(QStringLiteral("Utilisation : olmaro")));
    // The option is passed on as the failure message, since a bare "false" would not tell which
    // one is absent from the usage text.
    for (const char* option :
         {"--set-teacher-password", "--system", "--results-csv", "--help", "--version", "--check",
          "--import", "--export", "--output", "--format", "--force"})
        QVERIFY2(usage.contains(QLatin1String(option)), option);
    // Without the final line end the shell's prompt would follow on the same line.
    QVERIFY(usage.endsWith(QLatin1Char('\n')));
}

namespace {

// Creates the folders on the way and replaces a file already there. The bytes are written as
// given, so the encoding and the line ends are the caller's choice. A failure ends the whole test
// program, because later comparisons would then mean nothing. The file is closed on return, before
// any program is run on it.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The word in brackets stands for a file that cannot be opened. An empty array would make an
// absent file look like an empty one.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(absent)");
}

// A library with one good exercise, a text without questions, a question file with a choice
// too many and one that belongs to no text.
void brokenLibrary(const QString& root) {
    // A text and its questions are paired by name: textes/bon.txt goes with textes/qcm/bon.qst.
    write(root + "/textes/bon.txt", "Un bon texte.\r\n");
    // The layout is one item per line: the number of questions, then for each its wording, its
    // number of choices, the choices, and the number of the right one counted from 1. Here there
    // is 1 question with 2 choices, a and b, and b is right.
    write(root + "/textes/qcm/bon.qst", "1\r\nQ ?\r\n2\r\na\r\nb\r\n2\r\n");
    write(root + "/textes/seul.txt", "Sans questions.\r\n");
    write(root + "/textes/faux.txt", "Un choix de trop.\r\n");
    write(root + "/textes/qcm/faux.qst", "1\r\nQ ?\r\n1\r\na\r\nb\r\n");
    // Well formed in itself; its only trouble is that there is no orphelin.txt.
    write(root + "/textes/qcm/orphelin.qst", "1\r\nQ ?\r\n1\r\na\r\n1\r\n");
}

}  // namespace

void CommandLineTest::check_data() {
    QTest::addColumn<QString>("library");    // "broken" or "good"
    QTest::addColumn<QStringList>("paths");  // below the library
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");  // ROOT for the library
    QTest::addColumn<QString>("err");

    // The problems go to standard output as path:line: text, in the order of their paths, and the
    // summary goes to standard error. The totals count everything looked at, good or bad: the
    // texts bon, faux and seul, and the question files bon, faux and orphelin. Status 1 means that
    // problems were found.
    QTest::newRow("a broken library")
        << "broken" << QStringList{""} << 1
        << "ROOT/textes/qcm/faux.qst:5: Le fichier de questions faux.qst est incomplet ou "
           "incorrect : à la ligne 5, on attendait le numéro de la bonne réponse à la question 1 "
           "(1, puisqu'elle n'a qu'un choix), mais on y trouve « b ».\n"
           "ROOT/textes/qcm/orphelin.qst:1: aucun texte n'a ce fichier de questions : on "
           "attendait un texte « orphelin.txt » dans ROOT/textes.\n"
           "ROOT/textes/seul.txt:1: le texte n'a pas de fichier de questions : on attendait "
           "ROOT/textes/qcm/seul.qst.\n"
        << "olmaro : 3 problèmes trouvés pour 3 textes et 3 fichiers de questions.\n";
    // Naming a text brings in its question file, so one path gives 1 text and 1 question file. The
    // rest of the library is not looked at, and its problems do not count.
    QTest::newRow("one good file of a broken library")
        << "broken" << QStringList{"textes/bon.txt"} << 0 << ""
        << "olmaro : tout va bien (1 texte et 1 fichier de questions vérifiés).\n";
    // Named directly, orphelin.qst is judged on its contents alone and passes; that it has no text
    // is reported only when the whole library is checked. The 2 question files are this one and
    // bon.qst, which comes with its text.
    QTest::newRow("two paths")
        << "broken" << QStringList{"textes/bon.txt", "textes/qcm/orphelin.qst"} << 0 << ""
        << "olmaro : tout va bien (1 texte et 2 fichiers de questions vérifiés).\n";
    QTest::newRow("a good library") << "good" << QStringList{""} << 0 << ""
                                    << "olmaro : tout va bien (1 texte et 1 fichier de questions "
                                       "vérifiés).\n";
    // Status 2 sets a check that could not be made apart from one that found problems.
    QTest::newRow("a path that does not exist")
        << "good" << QStringList{"ailleurs"} << 2 << ""
        << "olmaro : la vérification n'a pas pu se faire : ROOT/ailleurs n'existe pas.\n";
}

void CommandLineTest::check() {
    QFETCH(QString, library);
    QFETCH(QStringList, paths);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir home;
    const QString root = home.filePath(QStringLiteral("biblio"));
    brokenLibrary(root);
    // The good library is the broken one without its faulty files; bon.txt and bon.qst are left.
    if (library == QLatin1String("good")) {
        QFile::remove(root + "/textes/seul.txt");
        QFile::remove(root + "/textes/faux.txt");
        QFile::remove(root + "/textes/qcm/faux.qst");
        QFile::remove(root + "/textes/qcm/orphelin.qst");
    }
    QStringList arguments{QStringLiteral("--check")};
    // An empty path stands for the library itself, and is passed without a final slash.
    for (const QString& path : paths)
        arguments.append(path.isEmpty() ? root : root + QLatin1Char('/') + path);
    const Run result = run(arguments, home.path());
    // The temporary folder has a new name on each run, so the expected texts carry ROOT in its
    // place. The texts are compared before the status: if a row fails, what the program said is
    // seen first.
    QCOMPARE(result.out, QString(out).replace(QLatin1String("ROOT"), root));
    QCOMPARE(result.err, QString(err).replace(QLatin1String("ROOT"), root));
    QCOMPARE(result.status, status);
}

// Without a path, --check takes the library from the settings. The same test then points them to a
// folder that does not exist.
void CommandLineTest::checkConfiguredLibrary() {
    QTemporaryDir home;
    // The accent in the folder's name also checks that the settings are read as UTF-8 and that the
    // path is printed back intact.
    const QString root = home.filePath(QStringLiteral("école/biblio"));
    brokenLibrary(root);
    // run() sets XDG_CONFIG_HOME to the .config folder of this home, so this is the user settings
    // file the program will read.
    write(home.filePath(QStringLiteral(".config/olmaro/olmaro.conf")),
          "[General]\nlibraryRoot=" + root.toUtf8() + "\n");
    const Run broken = run({QStringLiteral("--check")}, home.path());
    QCOMPARE(broken.status, 1);
    // One line for each of the three problems of brokenLibrary(). Only the beginning of the first
    // is compared, as check() already covers the full texts.
    QCOMPARE(broken.out.count(QLatin1Char('\n')), 3);
    QVERIFY(broken.out.startsWith(root + QStringLiteral("/textes/qcm/faux.qst:5: ")));

    write(home.filePath(QStringLiteral(".config/olmaro/olmaro.conf")),
          "[General]\nlibraryRoot=" + home.filePath(QStringLiteral("partage")).toUtf8() + "\n");
    const Run missing = run({QStringLiteral("--check")}, home.path());
    // A configured library that is absent gives the same status and message as an absent path on
    // the command line.
    QCOMPARE(missing.status, 2);
    QCOMPARE(missing.out, QString());
    QCOMPARE(missing.err, QStringLiteral("olmaro : la vérification n'a pas pu se faire : %1 "
                                         "n'existe pas.\n")
                              .arg(home.filePath(QStringLiteral("partage"))));
}

void CommandLineTest::import() {
    QTemporaryDir home;
    const QString bank = home.filePath(QStringLiteral("lecture.gift"));
    write(bank,
          "// Questions sur le loup\n"
          "::1:: Où vit le loup ? {=Dans la forêt ~Dans la mer}\n"
          "\n"
          "::2:: Combien de pattes a-t-il ? {#4}\n"
          "\n"
          "::3:: Le loup est un animal sauvage. {T}\n");
    const QString output = home.filePath(QStringLiteral("loup.qst"));
    const Run result =
        run({QStringLiteral("--import"), bank, QStringLiteral("--output"), output}, home.path());
    QCOMPARE(result.err, QString());
    // The places are numbered by argument, not by order of appearance: %3, the side file, is
    // printed before %2. All three are filled in one call, so a percent sign in a path could not
    // be taken for a place.
    QCOMPARE(result.out,
             QStringLiteral("%1:4: c'est une question numérique, pas une question à choix\n"
                            "Noms et retours des questions dans %3.\n"
                            "2 questions importées dans %2 (banque GIFT en UTF-8, 1 question "
                            "laissée de côté).\n")
                 .arg(bank, output, home.filePath(QStringLiteral("loup.exercice.json"))));
    // The question file is written, but one question was left out, and that is enough for status
    // 1.
    QCOMPARE(result.status, 1);
    // The question file is in Windows-1252 with CRLF, whatever the bank's encoding: ù becomes F9
    // and ê becomes EA. The count is 2, without the numeric question, and {T} becomes a question
    // with the choices Vrai and Faux whose right answer is 1.
    QCOMPARE(bytesOf(output), QByteArray("2\r\nO\xF9 vit le loup ?\r\n2\r\nDans la for\xEAt\r\n"
                                         "Dans la mer\r\n1\r\nLe loup est un animal "
                                         "sauvage.\r\n2\r\nVrai\r\nFaux\r\n1\r\n"));

    // An Aiken bank in Windows-1252 replaces it only when asked to.
    const QString aiken = home.filePath(QStringLiteral("loup.txt"));
    write(aiken, "Que mange le loup ?\r\nA. De l'herbe\r\nB. De la viande\r\nANSWER: B\r\n");
    const Run refused =
        run({QStringLiteral("--import"), aiken, QStringLiteral("--output"), output}, home.path());
    QCOMPARE(refused.status, 2);
    QCOMPARE(refused.err, QStringLiteral("olmaro : le fichier de questions %1 existe déjà ; "
                                         "ajoutez « --force » pour le remplacer.\n")
                              .arg(output));
    // Still the file of 2 questions from the first import; the Aiken bank would have given a 1
    // here.
    QCOMPARE(bytesOf(output).left(3), QByteArray("2\r\n"));
    const Run forced = run({QStringLiteral("--import"), aiken, QStringLiteral("--output"), output,
                            QStringLiteral("--force")},
                           home.path());
    QCOMPARE(forced.status, 0);
    // The bank holds nothing but ASCII, and the report then names Windows-1252; the accented bank
    // above was recognised as UTF-8. There is no line about names and feedback, as this bank has
    // none.
    QCOMPARE(forced.out, QStringLiteral("1 question importée dans %1 (banque Aiken en Windows-1252 "
                                        "(Europe occidentale), 0 question laissée de côté).\n")
                             .arg(output));
    // The letter of the answer becomes a number: B is the second choice, so the last line is 2.
    QCOMPARE(bytesOf(output), QByteArray("1\r\nQue mange le loup ?\r\n2\r\nDe l'herbe\r\nDe la "
                                         "viande\r\n2\r\n"));
}

void CommandLineTest::importRefusals() {
    QTemporaryDir home;
    const QString output = home.filePath(QStringLiteral("q.qst"));
    const QString absent = home.filePath(QStringLiteral("absente.gift"));
    const Run missing =
        run({QStringLiteral("--import"), absent, QStringLiteral("--output"), output}, home.path());
    QCOMPARE(missing.status, 2);
    QCOMPARE(missing.err, QStringLiteral("olmaro : la banque de questions %1 n'a pas pu être lue "
                                         ": il n'existe pas.\n")
                              .arg(absent));

    const QString nothing = home.filePath(QStringLiteral("ouvertes.gift"));
    // Empty braces make an open question in GIFT, with no choices to import. The bank can be read,
    // so the status is 1 and not 2, and no question file is created.
    write(nothing, "Raconte. {}\n");
    const Run none =
        run({QStringLiteral("--import"), nothing, QStringLiteral("--output"), output}, home.path());
    QCOMPARE(none.status, 1);
    QCOMPARE(none.err, QStringLiteral("olmaro : %1 : aucune question à choix multiple n'a pu être "
                                      "importée.\n")
                           .arg(nothing));
    QVERIFY(!QFileInfo::exists(output));

    const QString huge = home.filePath(QStringLiteral("enorme.gift"));
    // Ten bytes more than 16 MiB, all of them line ends. Status 2, and not the 1 of a bank without
    // usable questions, shows that the bank is refused as a whole.
    write(huge, QByteArray(16 * 1024 * 1024 + 10, '\n'));
    const Run tooLarge =
        run({QStringLiteral("--import"), huge, QStringLiteral("--output"), output}, home.path());
    QCOMPARE(tooLarge.status, 2);
    QVERIFY(!QFileInfo::exists(output));
}

void CommandLineTest::exportBothWays() {
    QTemporaryDir home;
    const QString qst = home.filePath(QStringLiteral("fable.qst"));
    // Written as the program writes it, in Windows-1252 with CRLF, so that the file imported back
    // can be compared byte for byte. The colon in the first question is there because GIFT gives
    // that sign a meaning of its own.
    const QByteArray original(
        "2\r\nQui perd son fromage : le corbeau ou le renard ?\r\n2\r\nLe "
        "corbeau\r\nLe renard\r\n1\r\nO\xF9 est perch\xE9 le corbeau "
        "?\r\n3\r\nSur un arbre\r\nSur un toit\r\nPar terre\r\n1\r\n");
    write(qst, original);

    const Run gift =
        run({QStringLiteral("--export"), qst, QStringLiteral("--format"), QStringLiteral("gift")},
            home.path());
    QCOMPARE(gift.status, 0);
    QCOMPARE(gift.err, QString());
    // The colon is escaped with a backslash. There is no side file with names, so the questions
    // are called Q1 and Q2 after their position.
    QCOMPARE(gift.out, QStringLiteral("::Q1:: Qui perd son fromage \\: le corbeau ou le renard ? "
                                      "{\n\t=Le corbeau\n\t~Le renard\n}\n\n"
                                      "::Q2:: Où est perché le corbeau ? {\n\t=Sur un arbre\n"
                                      "\t~Sur un toit\n\t~Par terre\n}\n\n"));

    const QString aiken = home.filePath(QStringLiteral("fable.txt"));
    const Run written = run({QStringLiteral("--export"), qst, QStringLiteral("--format"),
                             QStringLiteral("aiken"), QStringLiteral("--output"), aiken},
                            home.path());
    QCOMPARE(written.status, 0);
    QCOMPARE(written.out, QString());
    // A bank written to a file is in UTF-8 with plain line ends, and nothing goes to standard
    // output. Aiken has no need to escape the colon, and answer 1 becomes A.
    QCOMPARE(bytesOf(aiken), QStringLiteral("Qui perd son fromage : le corbeau ou le renard ?\n"
                                            "A. Le corbeau\nB. Le renard\nANSWER: A\n\n"
                                            "Où est perché le corbeau ?\nA. Sur un arbre\nB. Sur "
                                            "un toit\nC. Par terre\nANSWER: A\n\n")
                                 .toUtf8());

    // Imported again, both give back the question file byte for byte.
    const QString giftFile = home.filePath(QStringLiteral("fable.gift"));
    write(giftFile, gift.out.toUtf8());
    for (const QString& bank : {giftFile, aiken}) {
        // The suffix of the bank names the result, gift.qst or txt.qst, so the second import does
        // not meet the file of the first and needs no --force.
        const QString back = home.filePath(QFileInfo(bank).suffix() + QStringLiteral(".qst"));
        const Run imported =
            run({QStringLiteral("--import"), bank, QStringLiteral("--output"), back}, home.path());
        QCOMPARE(imported.status, 0);
        QCOMPARE(bytesOf(back), original);
    }

    const Run broken = run({QStringLiteral("--export"), home.filePath(QStringLiteral("absent.qst")),
                            QStringLiteral("--format"), QStringLiteral("gift")},
                           home.path());
    // Nothing on standard output: a bank redirected to a file would not be left half written with
    // an error message inside.
    QCOMPARE(broken.status, 2);
    QCOMPARE(broken.out, QString());
}

void CommandLineTest::feedbackBothWays() {
    QTemporaryDir home;
    const QString bank = home.filePath(QStringLiteral("castor.gift"));
    // The third kind of feedback, after ####, belongs to the whole question; the second question
    // has none. The literal is cut after \xA9 because the c of the next word is a hexadecimal
    // digit and would be read as part of the escape.
    const QByteArray gift(
        "::Castor 1:: O\xC3\xB9 vit le castor ? {\n"
        "\t=Pr\xC3\xA8s de l'eau#Bravo !\n"
        "\t~Dans le d\xC3\xA9sert#Il y ferait trop chaud.\n"
        "\t####Le castor construit des barrages.\n"
        "}\n\n"
        "::Castor 2:: Le castor mange du bois. {\n"
        "\t=Vrai#Oui, l'\xC3\xA9"
        "corce des arbres.\n"
        "\t~Faux#Relis le paragraphe 3.\n"
        "}\n\n");
    write(bank, gift);
    const QString qst = home.filePath(QStringLiteral("castor.qst"));
    const Run imported =
        run({QStringLiteral("--import"), bank, QStringLiteral("--output"), qst}, home.path());
    QCOMPARE(imported.err, QString());
    QCOMPARE(imported.status, 0);
    // The question file has no room for names or feedback: it holds only wordings, choices and
    // answers. The rest goes to the side file checked next.
    QCOMPARE(bytesOf(qst), QByteArray("2\r\nO\xF9 vit le castor ?\r\n2\r\nPr\xE8s de l'eau\r\n"
                                      "Dans le d\xE9sert\r\n1\r\nLe castor mange du bois.\r\n2\r\n"
                                      "Vrai\r\nFaux\r\n1\r\n"));
    // The side file sits beside the question file and takes its name, with .exercice.json in place
    // of .qst.
    const QString side = home.filePath(QStringLiteral("castor.exercice.json"));
    // Questions and choices are keyed by their number counted from 1, the same numbering as in the
    // .qst. A part that is absent from the bank has no key: question 2 has no "retour". Since
    // bytes are compared, the order of the keys and the indentation count too; the text stays in
    // UTF-8, unlike the question file.
    QCOMPARE(bytesOf(side), QByteArray("{\n"
                                       "    \"format\": \"olmaro-exercice\",\n"
                                       "    \"questions\": {\n"
                                       "        \"1\": {\n"
                                       "            \"nom\": \"Castor 1\",\n"
                                       "            \"retour\": \"Le castor construit des "
                                       "barrages.\",\n"
                                       "            \"retoursChoix\": {\n"
                                       "                \"1\": \"Bravo !\",\n"
                                       "                \"2\": \"Il y ferait trop chaud.\"\n"
                                       "            }\n"
                                       "        },\n"
                                       "        \"2\": {\n"
                                       "            \"nom\": \"Castor 2\",\n"
                                       "            \"retoursChoix\": {\n"
                                       "                \"1\": \"Oui, l'\xC3\xA9"
                                       "corce des "
                                       "arbres.\",\n"
                                       "                \"2\": \"Relis le paragraphe 3.\"\n"
                                       "            }\n"
                                       "        }\n"
                                       "    },\n"
                                       "    \"version\": 1\n"
                                       "}\n"));

    // Exported again, the bank is the one imported, byte for byte.
    const Run exported =
        run({QStringLiteral("--export"), qst, QStringLiteral("--format"), QStringLiteral("gift")},
            home.path());
    QCOMPARE(exported.err, QString());
    QCOMPARE(exported.status, 0);
    // The export joins the two files again, so names and feedback come back. The Vrai/Faux
    // question stays one with two choices and is not shortened to {T}.
    QCOMPARE(exported.out.toUtf8(), gift);

    // Aiken has no feedback: the export says so.
    const Run aiken =
        run({QStringLiteral("--export"), qst, QStringLiteral("--format"), QStringLiteral("aiken")},
            home.path());
    // Status 1 here means that the bank was written with something left out, and each question
    // that loses its feedback has a line of its own.
    QCOMPARE(aiken.status, 1);
    QCOMPARE(aiken.err, QStringLiteral("olmaro : question 1 : ses retours ne s'écrivent pas en "
                                       "Aiken.\nolmaro : question 2 : ses retours ne s'écrivent "
                                       "pas en Aiken.\n"));

    // A side file of a later version is named, and the bank is written without it.
    write(side, "{\"format\": \"olmaro-exercice\", \"version\": 7}");
    const Run newer =
        run({QStringLiteral("--export"), qst, QStringLiteral("--format"), QStringLiteral("gift")},
            home.path());
    QCOMPARE(newer.status, 1);
    QVERIFY2(newer.err.contains(QStringLiteral("version plus récente")), qPrintable(newer.err));
    // The question is called Q1 again and not Castor 1, since the names were in the side file that
    // is set aside.
    QVERIFY(newer.out.startsWith(QStringLiteral("::Q1:: O\u00F9 vit le castor ? {\n\t=Pr")));
    // and an import never writes over it.
    const Run refused = run({QStringLiteral("--import"), bank, QStringLiteral("--output"), qst,
                             QStringLiteral("--force")},
                            home.path());
    // --force allows the question file to be replaced, but does not extend to a side file the
    // program cannot read.
    QCOMPARE(refused.status, 2);
    QCOMPARE(bytesOf(side), QByteArray("{\"format\": \"olmaro-exercice\", \"version\": 7}"));
}

// An output that exists and is no ordinary file (or a link to one) is left as it is: replaced,
// a device would become a file with the device's modes.
void CommandLineTest::outputNotAFile_data() {
    QTest::addColumn<bool>("import");   // --import --force; otherwise --export
    QTest::addColumn<QString>("kind");  // "pipe" or "device"
    QTest::addColumn<bool>("link");     // the output is a link to it
    QTest::addColumn<QString>("what");

    // Two commands, direct or through a link, and two kinds of node: eight rows. The row's name is
    // put together from the same values, so a failure tells which case it was.
    for (const bool import : {true, false})
        for (const bool link : {false, true}) {
            const QString name = QString::fromLatin1(import ? "--import" : "--export") +
                                 (link ? QStringLiteral(", a link to ") : QStringLiteral(", "));
            QTest::newRow(qPrintable(name + QStringLiteral("a named pipe")))
                << import << "pipe" << link << "un tube nommé";
            QTest::newRow(qPrintable(name + QStringLiteral("a character device")))
                << import << "device" << link << "un périphérique";
        }
}

void CommandLineTest::outputNotAFile() {
    QFETCH(bool, import);
    QFETCH(QString, kind);
    QFETCH(bool, link);
    QFETCH(QString, what);
    // Only the rows with a device are skipped for an ordinary user; making a named pipe needs no
    // privilege.
    if (kind == QLatin1String("device") && ::geteuid() != 0) QSKIP("making a device takes root");
    QTemporaryDir home;
    const QString node = home.filePath(QStringLiteral("noeud"));
    const QByteArray local = QFile::encodeName(node);
    // The device is /dev/null's own (1, 3), made here: the machine's is never at stake.
    QCOMPARE(kind == QLatin1String("pipe")
                 ? ::mkfifo(local.constData(), 0666)
                 : ::mknod(local.constData(), S_IFCHR | 0666, makedev(1, 3)),
             0);
    // The mode given at creation is cut by the umask: with 022, 0666 would become 0644. Setting it
    // again makes the exact comparison at the end hold on any machine.
    QCOMPARE(::chmod(local.constData(), 0666), 0);
    const QString output = link ? home.filePath(QStringLiteral("lien")) : node;
    if (link) QVERIFY(QFile::link(node, output));

    const QString qst = home.filePath(QStringLiteral("fable.qst"));
    // The question file and the bank are both valid, so a refusal can come only from the output.
    write(qst, "1\r\nQui perd son fromage ?\r\n2\r\nLe corbeau\r\nLe renard\r\n1\r\n");
    const QString bank = home.filePath(QStringLiteral("fable.gift"));
    write(bank, "Qui perd son fromage ? {=Le corbeau ~Le renard}\n");
    const QStringList arguments =
        import ? QStringList{QStringLiteral("--import"), bank, QStringLiteral("--output"), output,
                             QStringLiteral("--force")}
               : QStringList{QStringLiteral("--export"), qst,
                             QStringLiteral("--format"), QStringLiteral("gift"),
                             QStringLiteral("--output"), output};
    // Opening a named pipe for writing waits until someone reads it. Ten seconds are enough to
    // turn such a wait into status -1, instead of the minute run() allows by default.
    const Run result = run(arguments, home.path(), 10000);
    QCOMPARE(result.status, 2);
    // The path is the one given on the command line, the link and not what it leads to. The %3 is
    // the feminine ending: "écrit" for le fichier, "écrite" for la banque.
    QCOMPARE(result.err,
             QStringLiteral("olmaro : %1 %2 n'a pas pu être écrit%3 : ce n'est pas un fichier "
                            "ordinaire (c'est %4) : il n'est pas remplacé.\n")
                 .arg(import ? QStringLiteral("le fichier de questions")
                             : QStringLiteral("la banque de questions"),
                      output, import ? QString() : QStringLiteral("e"), what));
    struct stat info {};
    // The node itself is examined, not the link: it must be of the same type and have the same
    // mode as before the command.
    QCOMPARE(::lstat(local.constData(), &info), 0);
    QVERIFY(kind == QLatin1String("pipe") ? S_ISFIFO(info.st_mode) : S_ISCHR(info.st_mode));
    QCOMPARE(int(info.st_mode & 07777), 0666);
    if (link) QVERIFY(QFileInfo(output).isSymLink());
    // The node, the question file and the bank, plus the link if there is one: one more would be a
    // temporary file left behind. QDir::System is needed for pipes and devices to be listed, and
    // QDir::Hidden for names that begin with a dot.
    QCOMPARE(QDir(home.path()).entryList(QDir::Hidden | QDir::Files | QDir::System).size(),
             link ? 4 : 3);
}

// A settings file that is no ordinary file is refused with its name: a named pipe would block
// every command at its first read, for ever.
void CommandLineTest::settingsNotAFile_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("pipe");  // a named pipe; otherwise a folder
    QTest::addColumn<int>("status");

    // The status follows the command's own scale: --check answers 2 when it cannot be done, while
    // the two other commands answer 1.
    QTest::newRow("--check, a named pipe") << QStringList{"--check"} << true << 2;
    QTest::newRow("--results-csv, a named pipe") << QStringList{"--results-csv"} << true << 1;
    QTest::newRow("--set-teacher-password, a named pipe")
        << QStringList{"--set-teacher-password"} << true << 1;
    QTest::newRow("--check, a folder") << QStringList{"--check"} << false << 2;
}

void CommandLineTest::settingsNotAFile() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, pipe);
    QFETCH(int, status);
    QTemporaryDir home;
    const QString settings = home.filePath(QStringLiteral(".config/olmaro/olmaro.conf"));
    // Only the folder above is made here, because mkfifo() does not create the folders on the way.
    QVERIFY(QDir().mkpath(QFileInfo(settings).path()));
    // Either way something with the settings file's exact name exists, so the program cannot treat
    // it as absent and go on with its defaults.
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkpath(settings));
    // A program that opened the pipe to read would wait for a writer that does not come; the short
    // limit turns this into status -1.
    const Run result = run(arguments, home.path(), 10000);
    QCOMPARE(result.status, status);
    QCOMPARE(result.out, QString());
    // The whole of standard error is compared, so the refusal must be the only thing said: no
    // second message, and no prompt from the password command.
    QCOMPARE(
        result.err,
        QStringLiteral("olmaro : Le fichier de réglages « %1 » n'est pas un fichier ordinaire "
                       "(c'est %2) : il n'est pas lu. Remplacez-le par un fichier de réglages "
                       "ou supprimez-le.\n")
            .arg(settings, pipe ? QStringLiteral("un tube nommé") : QStringLiteral("un dossier")));
}

// Runs the slots under a QCoreApplication, so the tests themselves need no display. The .moc file
// is included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
