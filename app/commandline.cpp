/*
 * Turns the program's arguments into one Command, or into a French message saying why they cannot
 * be read. parseCommandLine works in two passes: readArguments walks the list from left to right
 * and fills a Given, then combine looks at the finished Given, so a rule about two options does
 * not depend on which came first. The first failure ends the work, and one met while reading wins
 * over anything combine would say, even when --help is there. Nothing is run or opened here; the
 * usage and version texts are only built for the caller to print.
 */
#include "app/commandline.h"

#include <optional>

#include <QSet>

namespace olmaro {

namespace {

// The toolkit's options, which QApplication takes out of the arguments itself.
const QSet<QString>& toolkitOptionsWithValue() {
    // Names stand without dashes, because skipToolkitOption strips them before looking. A name
    // listed here makes the argument after it disappear as its value, so an option that takes none
    // belongs in toolkitFlags instead.
    static const QSet<QString> options = {
        QStringLiteral("platform"),
        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),
        QStringLiteral("display"),
        QStringLiteral("geometry"),
        QStringLiteral("title"),
        QStringLiteral("name"),
        QStringLiteral("visual"),
        QStringLiteral("style"),
        QStringLiteral("stylesheet"),
        QStringLiteral("session"),
        QStringLiteral("qmljsdebugger"),
    };
    return options;
}

// These take no value: in "-sync --check", the word after the flag is still read as an option of
// its own.
const QSet<QString>& toolkitFlags() {
    static const QSet<QString> flags = {
        QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("sync"),
        QStringLiteral("nograb"),  QStringLiteral("dograb"),
    };
    return flags;
}

// Where a function returns an optional, returning this fills it, which is how the readers signal
// that they stopped.
CommandLine failure(const QString& reason) {
    return CommandLine::failure(reason);
}

// Leaves every other field at its default, so nothing read for another command comes along.
Command only(Command::Action action) {
    Command command;
    command.action = action;
    return command;
}

// What the arguments asked for, before their combinations are checked.
struct Given {
    bool help = false;
    bool version = false;
    bool setPassword = false;
    bool system = false;
    bool resultsCsv = false;
    // Empty means --text was not given; readArguments refuses an empty name so that the two cannot
    // be confused.
    QString resultsText;
    // A null date means --since was not given; combine tells by isValid().
    QDate resultsSince;
    bool resultsQuestions = false;
    Command workshop;  // --check, --import or --export with what they take
};

// A toolkit option at arguments[i] ("-style x" and "--style x" alike), its value skipped; the
// failure when it is none.
std::optional<CommandLine> skipToolkitOption(const QStringList& arguments, qsizetype& i) {
    const QString& argument = arguments[i];
    // "--style" loses two characters and "-style" one, so both give "style". The whole rest must
    // match: "-style=x" gives "style=x", which is refused as unknown.
    const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    if (toolkitFlags().contains(name)) return std::nullopt;
    if (!toolkitOptionsWithValue().contains(name))
        return failure(QStringLiteral("option inconnue « %1 »").arg(argument));
    if (i + 1 >= arguments.size())
        return failure(QStringLiteral("l'option « %1 » attend une valeur").arg(argument));
    // i is the caller's own index. For "-style x --check" it goes from 0 to 1 here, and the loop's
    // step then brings it to 2, on --check.
    ++i;
    return std::nullopt;
}

// Reads every argument into given; the failure at the first one that cannot be read.
std::optional<CommandLine> readArguments(const QStringList& arguments, Given& given) {
    Command& workshop = given.workshop;
    // Run doubles as the mark that no workshop command has been read yet; workshopAction and
    // combine both rely on it.
    workshop.action = Command::Action::Run;
    auto value = [&](qsizetype& i, QString& into) -> bool {
        // A following "--" word is the next option, not a value: "--output --force" is refused
        // instead of naming a file "--force". A single dash is let through, so "--output -x" takes
        // "-x". On refusal, i and the target stay as they were.
        if (i + 1 >= arguments.size() || arguments[i + 1].startsWith(QLatin1String("--")))
            return false;
        into = arguments[++i];
        return true;
    };
    auto needsValue = [](const QString& option) {
        return failure(QStringLiteral("l'option « %1 » attend une valeur").arg(option));
    };
    // The failure when another workshop command was given already.
    auto workshopAction = [&](Command::Action action,
                              const QString& option) -> std::optional<CommandLine> {
        // The same command may come twice: "--check a --check b" gathers both paths, while a
        // second --import replaces the first one's input. "--check a --import b" is refused.
        if (workshop.action != Command::Action::Run && workshop.action != action)
            return failure(QStringLiteral("« %1 » ne va pas avec une autre commande").arg(option));
        workshop.action = action;
        return std::nullopt;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // Bound before i moves on to a value, so the messages below still name the option and not
        // its value.
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--check")) {
            // The test is whether the optional is filled, and it is filled only with a failure; an
            // empty one means the reading goes on.
            if (std::optional<CommandLine> refused =
                    workshopAction(Command::Action::Check, argument))
                return refused;
            // What follows, up to the next option, are the paths to check.
            while (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1String("--")))
                workshop.paths.append(arguments[++i]);
        } else if (argument == QLatin1String("--import") || argument == QLatin1String("--export")) {
            // Both commands keep their file in the same input field; the action alone says whether
            // it is a bank or a question file.
            const bool import = argument == QLatin1String("--import");
            if (std::optional<CommandLine> refused = workshopAction(
                    import ? Command::Action::Import : Command::Action::Export, argument))
                return refused;
            if (!value(i, workshop.input)) return needsValue(argument);
        } else if (argument == QLatin1String("--output")) {
            if (!value(i, workshop.output)) return needsValue(argument);
        } else if (argument == QLatin1String("--format")) {
            if (!value(i, workshop.format)) return needsValue(argument);
            // Checked while reading, so that an empty format in combine can only mean that
            // --format was not given.
            if (workshop.format != QLatin1String("gift") &&
                workshop.format != QLatin1String("aiken"))
                return failure(QStringLiteral("format inconnu « %1 » : « gift » ou « aiken »")
                                   .arg(workshop.format));
        } else if (argument == QLatin1String("--force")) {
            workshop.force = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            given.help = true;
        } else if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            given.version = true;
        } else if (argument == QLatin1String("--set-teacher-password")) {
            given.setPassword = true;
        } else if (argument == QLatin1String("--system")) {
            given.system = true;
        } else if (argument == QLatin1String("--results-csv")) {
            given.resultsCsv = true;
        } else if (argument == QLatin1String("--questions")) {
            given.resultsQuestions = true;
        } else if (argument == QLatin1String("--text")) {
            // value accepts an empty argument, as in --text "", but combine would take an empty
            // name for a missing option, so it is refused here.
            if (!value(i, given.resultsText) || given.resultsText.isEmpty())
                return needsValue(argument);
        } else if (argument == QLatin1String("--since")) {
            QString day;
            if (!value(i, day) || day.isEmpty()) return needsValue(argument);
            given.resultsSince = QDate::fromString(day, QStringLiteral("dd/MM/yyyy"));
            // A day that does not exist, such as 31/02/2024, gives an invalid date too, and is
            // refused like a badly written one.
            if (!given.resultsSince.isValid())
                return failure(QStringLiteral("« %1 » n'est pas une date JJ/MM/AAAA").arg(day));
        } else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            // This test must stay after the named options: it refuses every dashed word the
            // toolkit does not list, and would refuse -h and -v as well. A lone "-" is too short
            // for it and ends as a stray argument.
            if (std::optional<CommandLine> refused = skipToolkitOption(arguments, i))
                return refused;
        } else {
            return failure(QStringLiteral("argument inattendu « %1 »").arg(argument));
        }
    }
    return std::nullopt;
}

// The command the arguments make together, or the failure of a combination that makes none.
CommandLine combine(const Given& given) {
    const Command& workshop = given.workshop;
    // Help, then version, come before the combination rules, so "--help --system" still prints the
    // usage.
    if (given.help) return CommandLine::success(only(Command::Action::Help));
    if (given.version) return CommandLine::success(only(Command::Action::Version));
    // Without this, a filter given alone would be dropped silently and the window would open.
    if ((!given.resultsText.isEmpty() || given.resultsSince.isValid() || given.resultsQuestions) &&
        !given.resultsCsv)
        return failure(
            QStringLiteral("--text, --since et --questions ne vont qu'avec --results-csv"));
    if (given.resultsCsv && given.setPassword)
        return failure(
            QStringLiteral("--results-csv et --set-teacher-password ne vont pas ensemble"));
    if (given.setPassword && workshop.action != Command::Action::Run)
        return failure(
            QStringLiteral("« --set-teacher-password » ne va pas avec une autre commande"));
    if (given.system && !given.setPassword)
        return failure(
            QStringLiteral("l'option « --system » ne va qu'avec --set-teacher-password"));
    if (given.setPassword) {
        Command command = only(Command::Action::SetTeacherPassword);
        command.system = given.system;
        return CommandLine::success(command);
    }

    if (given.resultsCsv) {
        // The action alone is not enough to check: --output, --format and --force leave it at Run,
        // so "--results-csv --force" shows only in the force field.
        if (workshop.action != Command::Action::Run || !workshop.output.isEmpty() ||
            !workshop.format.isEmpty() || workshop.force)
            return failure(QStringLiteral("« --results-csv » ne va pas avec une autre commande"));
        Command command = only(Command::Action::ResultsCsv);
        command.resultsText = given.resultsText;
        command.resultsSince = given.resultsSince;
        command.resultsQuestions = given.resultsQuestions;
        return CommandLine::success(command);
    }

    const bool importing = workshop.action == Command::Action::Import;
    const bool exporting = workshop.action == Command::Action::Export;
    // Only the output is required: an import without --format goes through with an empty format,
    // to be guessed from the bank.
    if (importing && workshop.output.isEmpty())
        return failure(QStringLiteral("« --import » attend « --output FICHIER.qst »"));
    // The reverse of an import: the format must be stated, while an empty output stands for the
    // standard output.
    if (exporting && workshop.format.isEmpty())
        return failure(
            QStringLiteral("« --export » attend « --format gift » ou « --format aiken »"));
    // Run is here for options left without their command: "--output x" alone would otherwise open
    // the window and ignore the file.
    if (workshop.action == Command::Action::Run || workshop.action == Command::Action::Check) {
        if (!workshop.output.isEmpty() || !workshop.format.isEmpty() || workshop.force)
            return failure(
                QStringLiteral("« --output », « --format » et « --force » vont avec "
                               "« --import » ou « --export »"));
    }
    // Only an import has a use for --force, so an export refuses it instead of ignoring it.
    if (exporting && workshop.force)
        return failure(QStringLiteral("« --force » va avec « --import »"));
    // With no arguments, or only toolkit options, this is still the default Run command, which
    // opens the window.
    return CommandLine::success(workshop);
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    Given given;
    // combine needs a Given that was read to its end, so it is not called after a failure.
    if (std::optional<CommandLine> refused = readArguments(arguments, given)) return *refused;
    return combine(given);
}

// Nothing ties this text to the parser: an option added to readArguments must be described here by
// hand. It is printed on stdout for --help, and on stderr after the reason when the arguments are
// refused.
QString usageText() {
    return QStringLiteral(
        "Utilisation : olmaro [option]\n"
        "Lecture en classe : un texte à lire, puis des questions à choix multiple.\n"
        "\n"
        "Sans option, le programme ouvre sa fenêtre et demande le nom de l'élève.\n"
        "\n"
        "Options :\n"
        "  --check [CHEMIN...]     vérifie la bibliothèque (ou les dossiers et fichiers\n"
        "                          donnés) : une ligne FICHIER:LIGNE: message par\n"
        "                          problème ; sort avec 0 si tout va bien, 1 si un\n"
        "                          problème est trouvé, 2 si la vérification n'a pas pu\n"
        "                          se faire.\n"
        "  --import BANQUE --output FICHIER.qst [--force] [--format gift|aiken]\n"
        "                          importe les questions à choix d'une banque GIFT ou\n"
        "                          Aiken ; les autres sont listées avec leur ligne.\n"
        "                          Un fichier existant n'est remplacé qu'avec --force.\n"
        "  --export FICHIER.qst --format gift|aiken [--output BANQUE]\n"
        "                          écrit les questions en GIFT ou en Aiken (sur la\n"
        "                          sortie standard sans --output).\n"
        "  --set-teacher-password  enregistre le mot de passe de l'enseignant : sur un\n"
        "                          terminal, il est demandé deux fois sans être affiché ;\n"
        "                          sinon, une ligne est lue sur l'entrée standard.\n"
        "                          Seule son empreinte (argon2id) est enregistrée.\n"
        "                          Pour changer un mot de passe, l'ancien est demandé.\n"
        "  --system                avec --set-teacher-password : l'enregistre pour toute\n"
        "                          la classe, dans /etc/xdg/olmaro/olmaro.conf, où il\n"
        "                          l'emporte sur celui de chaque compte (root seulement).\n"
        "  --results-csv [--text NOM] [--since JJ/MM/AAAA] [--questions]\n"
        "                          écrit sur la sortie standard les résultats de la classe\n"
        "                          (réglage resultsFolder), en tableau pour un tableur :\n"
        "                          ceux d'un texte, ceux depuis une date ; avec\n"
        "                          --questions, une ligne par question et par texte, avec\n"
        "                          le nombre de séances qui ont donné chaque choix.\n"
        "  -h, --help              affiche cette aide\n"
        "  -v, --version           affiche la version\n"
        "\n"
        "Réglages : ~/.config/olmaro/olmaro.conf (teacherName, libraryRoot, resultsFolder) ;\n"
        "pour toute la classe : /etc/xdg/olmaro/olmaro.conf, dont teacherName et le mot de\n"
        "passe l'emportent.\n");
}

QString versionText() {
    // OLMARO_VERSION must be a quoted string: the compiler joins it to the literals on either side
    // of it.
    return QStringLiteral("olmaro " OLMARO_VERSION "\n");
}

}  // namespace olmaro
