// The program's entry: the commands, which need Qt Core alone, and the window, whose library is
// loaded only when it is wanted, so that a script running a command a thousand times does not
// load the toolkit's window, printing and speech libraries a thousand times.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

#include <QByteArray>
#include <QCoreApplication>
#include <QSettings>
#include <QString>
#include <QStringList>

#include "app/commandline.h"
#include "app/settingsfiles.h"
#include "app/startwindow.h"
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

// The folder of the program's own file, as the kernel has it (not argv[0], which the caller
// chooses), with its last "/".
QByteArray programFolder() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length == sizeof path) return {};
    QByteArray folder(path, length);
    return folder.left(folder.lastIndexOf('/') + 1);
}

// Loads the window's library and runs the window. The library is where the package puts it
// (OLMARO_WINDOW_FOLDER from the program's folder: ../lib/x86_64-linux-gnu/olmaro) or, in a
// build tree, beside the program: both are found from the program's own place, never from the
// environment or the working folder.
int runWindow(int argc, char** argv) {
    const QByteArray folder = programFolder();
    QByteArray reason = folder.isEmpty() ? "le programme ne trouve pas son propre dossier"
                                         : OLMARO_WINDOW_LIBRARY " est introuvable";
    for (const QByteArray& path : {folder + OLMARO_WINDOW_FOLDER "/" OLMARO_WINDOW_LIBRARY,
                                   folder + OLMARO_WINDOW_LIBRARY}) {
        if (folder.isEmpty() || ::access(path.constData(), F_OK) != 0) continue;
        void* library = ::dlopen(path.constData(), RTLD_LAZY | RTLD_LOCAL);
        auto start = library != nullptr
                         ? reinterpret_cast<StartWindow>(::dlsym(library, kStartWindowSymbol))
                         : nullptr;
        if (start != nullptr) return start(argc, argv);
        reason = ::dlerror();
        break;
    }
    print(stderr, QStringLiteral("olmaro : la fenêtre n'a pas pu être chargée (%1) ; "
                                 "réinstallez le programme.\n")
                      .arg(QString::fromLocal8Bit(reason)));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const olmaro::CommandLine command = olmaro::parseCommandLine(argumentsAfterProgram(argc, argv));
    switch (command.action) {
        case olmaro::CommandLine::Action::Help:
            print(stdout, olmaro::usageText());
            return 0;
        case olmaro::CommandLine::Action::Version:
            print(stdout, olmaro::versionText());
            return 0;
        case olmaro::CommandLine::Action::Error:
            print(stderr, QStringLiteral("olmaro : ") + command.error + QStringLiteral("\n\n") +
                              olmaro::usageText());
            return 2;
        case olmaro::CommandLine::Action::SetTeacherPassword: {
            // No window: this works over ssh or in a script, without a display.
            QCoreApplication app(argc, argv);
            olmaro::nameTheApplication();
            QSettings* classroom = olmaro::openClassroomSettings(&app);
            if (command.system)
                return olmaro::runSetTeacherPassword({*classroom, nullptr, true}, stdin, stdout);
            // Only the user's own file: what it holds, not what it falls back to.
            QSettings* store = olmaro::openSettings(&app);
            store->setFallbacksEnabled(false);
            return olmaro::runSetTeacherPassword({*store, classroom, false}, stdin, stdout);
        }
        case olmaro::CommandLine::Action::ResultsCsv: {
            QCoreApplication app(argc, argv);
            olmaro::nameTheApplication();
            QSettings* store = olmaro::openSettings(&app);
            return olmaro::results::runResultsCsv(olmaro::loadSettings(*store).resultsFolder,
                                                  {command.resultsText, command.resultsSince},
                                                  stdout, stderr);
        }
        case olmaro::CommandLine::Action::Check: {
            QCoreApplication app(argc, argv);
            olmaro::nameTheApplication();
            QSettings* store = olmaro::openSettings(&app);
            const olmaro::Settings settings = olmaro::loadSettings(*store);
            return olmaro::runCheck(command.paths, settings.libraryRoot, stdout, stderr);
        }
        case olmaro::CommandLine::Action::Import: {
            QCoreApplication app(argc, argv);
            return olmaro::runImport(command.input, command.output, command.format, command.force,
                                     stdout, stderr);
        }
        case olmaro::CommandLine::Action::Export: {
            QCoreApplication app(argc, argv);
            return olmaro::runExport(command.input, command.format, command.output, stdout, stderr);
        }
        case olmaro::CommandLine::Action::Run:
            break;
    }

    return runWindow(argc, argv);
}
