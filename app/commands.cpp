// The program's commands, in a library of their own that main loads when it is given arguments:
// they need Qt Core alone, and the window's start does not wait for them.

#include "app/commands.h"

#include <cstdio>

#include <QCoreApplication>
#include <QSettings>
#include <QString>
#include <QStringList>

#include "app/commandline.h"
#include "app/settingsfiles.h"
#include "files/within.h"
#include "files/worker.h"
#include "results/csvcommand.h"
#include "state/passwordcommand.h"
#include "state/settings.h"
#include "workshop/commands.h"

namespace {

QStringList argumentsAfterProgram(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

int refuseSettings(const QString& problem, int status) {
    print(stderr, QStringLiteral("olmaro : ") + problem + QLatin1Char('\n'));
    return status;
}

int runCommand(int argc, char** argv) {
    const olmaro::CommandLine command = olmaro::parseCommandLine(argumentsAfterProgram(argc, argv));
    if (!command.ok) {
        print(stderr, QStringLiteral("olmaro : ") + command.reason + QStringLiteral("\n\n") +
                          olmaro::usageText());
        return 2;
    }
    switch (command.action) {
        case olmaro::Command::Action::Help:
            print(stdout, olmaro::usageText());
            return 0;
        case olmaro::Command::Action::Version:
            print(stdout, olmaro::versionText());
            return 0;
        case olmaro::Command::Action::SetTeacherPassword: {
            // No window: this works over ssh or in a script, without a display.
            QCoreApplication app(argc, argv);
            olmaro::nameTheApplication();
            if (const QString problem = olmaro::settingsProblem(); !problem.isEmpty())
                return refuseSettings(problem, 1);
            QSettings* classroom = olmaro::openClassroomSettings(&app);
            if (command.system)
                return olmaro::runSetTeacherPassword({*classroom, nullptr, true}, stdin, stdout);
            QSettings* store = olmaro::openUserSettings(&app);
            return olmaro::runSetTeacherPassword({*store, classroom, false}, stdin, stdout);
        }
        case olmaro::Command::Action::ResultsCsv: {
            QCoreApplication app(argc, argv);
            olmaro::nameTheApplication();
            if (const QString problem = olmaro::settingsProblem(); !problem.isEmpty())
                return refuseSettings(problem, 1);
            QSettings* store = olmaro::openUserSettings(&app);
            const QSettings* classroom = olmaro::openClassroomSettings(&app);
            return olmaro::results::runResultsCsv(
                olmaro::loadSettings(*store, classroom).resultsFolder,
                {command.resultsText, command.resultsSince},
                command.resultsQuestions ? olmaro::results::CsvTable::Questions
                                         : olmaro::results::CsvTable::Runs,
                stdout, stderr);
        }
        case olmaro::Command::Action::Check: {
            QCoreApplication app(argc, argv);
            olmaro::nameTheApplication();
            if (const QString problem = olmaro::settingsProblem(); !problem.isEmpty())
                return refuseSettings(problem, 2);
            QSettings* store = olmaro::openUserSettings(&app);
            const QSettings* classroom = olmaro::openClassroomSettings(&app);
            const olmaro::Settings settings = olmaro::loadSettings(*store, classroom);
            return olmaro::runCheck(command.paths, settings.libraryRoot, stdout, stderr);
        }
        case olmaro::Command::Action::Import: {
            QCoreApplication app(argc, argv);
            return olmaro::runImport(command.input, command.output, command.format, command.force,
                                     stdout, stderr);
        }
        case olmaro::Command::Action::Export: {
            QCoreApplication app(argc, argv);
            return olmaro::runExport(command.input, command.format, command.output, stdout, stderr);
        }
        case olmaro::Command::Action::Run:
            break;
    }
    return kOpenTheWindow;
}

}  // namespace

int olmaro_run_command(int argc, char** argv) {
    // Every bounded file operation of a command runs on a thread of this worker, and none
    // outlives the command.
    olmaro::FileWorker files;
    const int code = runCommand(argc, argv);
    // A job still held by a share gone silent is waited for no longer than any other file
    // operation; the process then ends with it.
    if (!files.stop(olmaro::kFileWaitLimit)) olmaro::endProcessNow(code);
    return code;
}
