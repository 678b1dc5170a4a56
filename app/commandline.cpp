#include "app/commandline.h"

#include <QSet>

namespace olmaro {

namespace {

// The toolkit's options, which QApplication takes out of the arguments itself.
const QSet<QString>& toolkitOptionsWithValue() {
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

const QSet<QString>& toolkitFlags() {
    static const QSet<QString> flags = {
        QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("sync"),
        QStringLiteral("nograb"),  QStringLiteral("dograb"),
    };
    return flags;
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    bool help = false;
    bool version = false;
    bool setPassword = false;
    bool system = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            help = true;
        } else if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            version = true;
        } else if (argument == QLatin1String("--set-teacher-password")) {
            setPassword = true;
        } else if (argument == QLatin1String("--system")) {
            system = true;
        } else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            // The toolkit reads "-style x" and "--style x" alike.
            const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
            if (toolkitFlags().contains(name)) continue;
            if (!toolkitOptionsWithValue().contains(name))
                return {CommandLine::Action::Error,
                        QStringLiteral("option inconnue « %1 »").arg(argument)};
            if (i + 1 >= arguments.size())
                return {CommandLine::Action::Error,
                        QStringLiteral("l'option « %1 » attend une valeur").arg(argument)};
            ++i;
        } else {
            return {CommandLine::Action::Error,
                    QStringLiteral("argument inattendu « %1 »").arg(argument)};
        }
    }
    if (help) return {CommandLine::Action::Help, {}};
    if (version) return {CommandLine::Action::Version, {}};
    if (system && !setPassword)
        return {CommandLine::Action::Error,
                QStringLiteral("l'option « --system » ne va qu'avec --set-teacher-password")};
    if (setPassword) return {CommandLine::Action::SetTeacherPassword, {}, system};
    return {};
}

QString usageText() {
    return QStringLiteral(
        "Utilisation : olmaro [option]\n"
        "Lecture en classe : un texte à lire, puis des questions à choix multiple.\n"
        "\n"
        "Sans option, le programme ouvre sa fenêtre et demande le nom de l'élève.\n"
        "\n"
        "Options :\n"
        "  --set-teacher-password  enregistre le mot de passe de l'enseignant : sur un\n"
        "                          terminal, il est demandé deux fois sans être affiché ;\n"
        "                          sinon, une ligne est lue sur l'entrée standard.\n"
        "                          Seule son empreinte (argon2id) est enregistrée.\n"
        "                          Pour changer un mot de passe, l'ancien est demandé.\n"
        "  --system                avec --set-teacher-password : l'enregistre pour toute\n"
        "                          la classe, dans /etc/xdg/olmaro/olmaro.conf, où il\n"
        "                          l'emporte sur celui de chaque compte (root seulement).\n"
        "  -h, --help              affiche cette aide\n"
        "  -v, --version           affiche la version\n"
        "\n"
        "Réglages : ~/.config/olmaro/olmaro.conf (teacherName, libraryRoot) ; pour toute la\n"
        "classe : /etc/xdg/olmaro/olmaro.conf, dont teacherName et le mot de passe\n"
        "l'emportent.\n");
}

QString versionText() {
    return QStringLiteral("olmaro " OLMARO_VERSION "\n");
}

}  // namespace olmaro
