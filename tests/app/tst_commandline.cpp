// The command line: what each set of arguments asks for, and the texts printed.

#include <QTest>

#include "app/commandline.h"

using namespace olmaro;
using Action = CommandLine::Action;

Q_DECLARE_METATYPE(CommandLine::Action)

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void texts();
};

void CommandLineTest::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("error");

    QTest::newRow("nothing opens the window") << QStringList{} << Action::Run << "";
    QTest::newRow("--help") << QStringList{"--help"} << Action::Help << "";
    QTest::newRow("-h") << QStringList{"-h"} << Action::Help << "";
    QTest::newRow("--version") << QStringList{"--version"} << Action::Version << "";
    QTest::newRow("--set-teacher-password")
        << QStringList{"--set-teacher-password"} << Action::SetTeacherPassword << "";
    QTest::newRow("help wins over the password command")
        << QStringList{"--set-teacher-password", "--help"} << Action::Help << "";
    QTest::newRow("the toolkit's options are let through")
        << QStringList{"-platform", "offscreen", "--style", "fusion", "-reverse"} << Action::Run
        << "";
    QTest::newRow("a toolkit option's value is not taken for an argument")
        << QStringList{"-display", ":1", "--version"} << Action::Version << "";
    QTest::newRow("unknown option")
        << QStringList{"--bavard"} << Action::Error << "option inconnue « --bavard »";
    QTest::newRow("unknown option after a good one")
        << QStringList{"--version", "-x"} << Action::Error << "option inconnue « -x »";
    QTest::newRow("a misspelt option is not guessed")
        << QStringList{"--set-teacher-pasword"} << Action::Error
        << "option inconnue « --set-teacher-pasword »";
    QTest::newRow("a password on the command line is refused")
        << QStringList{"--set-teacher-password", "secret"} << Action::Error
        << "argument inattendu « secret »";
    QTest::newRow("--system with the password command")
        << QStringList{"--set-teacher-password", "--system"} << Action::SetTeacherPassword << "";
    QTest::newRow("--system alone") << QStringList{"--system"} << Action::Error
                                    << "l'option « --system » ne va qu'avec --set-teacher-password";
    QTest::newRow("toolkit option without its value")
        << QStringList{"-platform"} << Action::Error << "l'option « -platform » attend une valeur";
}

void CommandLineTest::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, error);
    const CommandLine command = parseCommandLine(arguments);
    QCOMPARE(command.action, action);
    QCOMPARE(command.error, error);
    QCOMPARE(command.system, arguments.contains(QStringLiteral("--system")) &&
                                 action == Action::SetTeacherPassword);
}

void CommandLineTest::texts() {
    QCOMPARE(versionText(), QStringLiteral("olmaro 3.0.0\n"));
    const QString usage = usageText();
    QVERIFY(usage.startsWith(QStringLiteral("Utilisation : olmaro")));
    for (const char* option : {"--set-teacher-password", "--system", "--help", "--version"})
        QVERIFY2(usage.contains(QLatin1String(option)), option);
    QVERIFY(usage.endsWith(QLatin1Char('\n')));
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
