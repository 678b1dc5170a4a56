// The program's entry: the command line, the settings, the sample library on a first run, then
// the window with its sign-in.

#include <cstdio>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTranslator>

#include "access/zoom.h"
#include "app/commandline.h"
#include "app/faces.h"
#include "app/form1.h"
#include "library/samplelibrary.h"
#include "report/printer.h"
#include "results/csvcommand.h"
#include "state/clock.h"
#include "state/passwordcommand.h"
#include "state/settings.h"
#include "state/window.h"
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

void nameTheApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("olmaro"));
    QCoreApplication::setApplicationName(QStringLiteral("olmaro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(OLMARO_VERSION));
}

// Why the settings cannot be read, naming the file; empty when both files can be. Checked before
// any is opened: reading a named pipe would never end.
QString settingsProblem() {
    for (const QString& path : {olmaro::userSettingsPath(), olmaro::kClassroomSettingsPath}) {
        const QString problem = olmaro::settingsFileProblem(path);
        if (!problem.isEmpty()) return problem;
    }
    return {};
}

int refuseSettings(const QString& problem, int status) {
    print(stderr, QStringLiteral("olmaro : ") + problem + QLatin1Char('\n'));
    return status;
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
            nameTheApplication();
            if (const QString problem = settingsProblem(); !problem.isEmpty())
                return refuseSettings(problem, 1);
            QSettings* classroom = olmaro::openClassroomSettings(&app);
            if (command.system)
                return olmaro::runSetTeacherPassword({*classroom, nullptr, true}, stdin, stdout);
            QSettings* store = olmaro::openUserSettings(&app);
            return olmaro::runSetTeacherPassword({*store, classroom, false}, stdin, stdout);
        }
        case olmaro::CommandLine::Action::ResultsCsv: {
            QCoreApplication app(argc, argv);
            nameTheApplication();
            if (const QString problem = settingsProblem(); !problem.isEmpty())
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
        case olmaro::CommandLine::Action::Check: {
            QCoreApplication app(argc, argv);
            nameTheApplication();
            if (const QString problem = settingsProblem(); !problem.isEmpty())
                return refuseSettings(problem, 2);
            QSettings* store = olmaro::openUserSettings(&app);
            const QSettings* classroom = olmaro::openClassroomSettings(&app);
            const olmaro::Settings settings = olmaro::loadSettings(*store, classroom);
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

    QApplication app(argc, argv);
    nameTheApplication();
    QGuiApplication::setDesktopFileName(QStringLiteral("olmaro"));
    olmaro::askForSansSerifControls();

    // French buttons in the standard dialogs ("OK", "Annuler").
    QTranslator translator;
    if (translator.load(QStringLiteral("qtbase_fr"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);

    if (const QString problem = settingsProblem(); !problem.isEmpty()) {
        QMessageBox box(QMessageBox::Critical, olmaro::kApplicationTitle, problem, QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return refuseSettings(problem, 1);
    }
    QSettings* store = olmaro::openUserSettings(&app);
    QSettings* classroom = olmaro::openClassroomSettings(&app);
    const olmaro::QSettingsSource source(*store, classroom);
    const olmaro::Settings settings = source.load();
    // Large classroom screens get a larger window, before any window (the sign-in box too).
    olmaro::applyWindowScale(
        settings.scale,
        QSize(qRound(double(olmaro::Form1::kClientWidthTwips) / olmaro::Form1::kTwipsPerPixel),
              qRound(double(olmaro::Form1::kClientHeightTwips) / olmaro::Form1::kTwipsPerPixel)));

    // A first run finds its library filled with the sample exercises.
    {
        const QString error = olmaro::installSampleLibraryOnFirstRun(settings);
        if (!error.isEmpty()) {
            QMessageBox box(QMessageBox::Warning, olmaro::kApplicationTitle, error,
                            QMessageBox::Ok);
            box.setTextFormat(Qt::PlainText);
            box.exec();
        }
    }

    const olmaro::SystemClock clock;
    olmaro::Form1 window(source, clock, olmaro::makeSystemReportPrinter);
    window.load();  // the sign-in comes before the window is shown
    if (window.quitRequested()) return 0;
    window.show();
    return app.exec();
}
