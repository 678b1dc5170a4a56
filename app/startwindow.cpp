// The window with its sign-in: the settings, the sample library on a first run, then Form1.

#include "app/startwindow.h"

#include <cstdio>

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTranslator>

#include "access/zoom.h"
#include "app/beside.h"
#include "app/faces.h"
#include "app/form1.h"
#include "app/settingsfiles.h"
#include "files/within.h"
#include "files/worker.h"
#include "library/samplelibrary.h"
#include "report/printer.h"
#include "report/printlibrary.h"
#include "state/clock.h"
#include "state/settings.h"
#include "state/window.h"

namespace {

// What prints when the printing library cannot be loaded: every report says why.
class NoPrinter : public olmaro::ReportPrinter {
public:
    explicit NoPrinter(const QString& reason) : reason_(reason) {}
    olmaro::PrintOutcome print(const olmaro::ReportJob&) override {
        olmaro::PrintOutcome outcome;
        outcome.reason = QStringLiteral(
                             "Le rapport ne peut être ni imprimé ni enregistré : la partie du "
                             "programme qui imprime n'a pas pu être chargée (%1). Réinstallez le "
                             "programme.")
                             .arg(reason_);
        return outcome;
    }

private:
    QString reason_;
};

// The system's printer (makeSystemReportPrinter), from olmaro-print.so, loaded for the first
// report printed.
std::unique_ptr<olmaro::ReportPrinter> loadSystemReportPrinter() {
    static QString reason;
    static const auto make = reinterpret_cast<MakeReportPrinter>(
        olmaro::findBesideWindow("olmaro-print.so", kMakeReportPrinterSymbol, &reason));
    if (make == nullptr) return std::make_unique<NoPrinter>(reason);
    return std::unique_ptr<olmaro::ReportPrinter>(make());
}

// The window with its sign-in, until the program is asked to end.
int runWindow(int& argc, char** argv) {
    QApplication app(argc, argv);
    olmaro::nameTheApplication();
    QGuiApplication::setDesktopFileName(QStringLiteral("olmaro"));
    olmaro::askForSansSerifControls();

    // French buttons in the standard dialogs ("OK", "Annuler").
    QTranslator translator;
    if (translator.load(QStringLiteral("qtbase_fr"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);

    if (const QString problem = olmaro::settingsProblem(); !problem.isEmpty()) {
        QMessageBox box(QMessageBox::Critical, olmaro::kApplicationTitle, problem, QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        std::fputs(
            (QStringLiteral("olmaro : ") + problem + QLatin1Char('\n')).toLocal8Bit().constData(),
            stderr);
        return 1;
    }
    QSettings* store = olmaro::openUserSettings(&app);
    QSettings* classroom = olmaro::openClassroomSettings(&app);
    const olmaro::QSettingsSource source(*store, classroom);
    const olmaro::Settings settings = source.load();
    // Large classroom screens get a larger window, before any window (the sign-in box too).
    olmaro::applyWindowScale(settings.scale, olmaro::Form1::clientAreaAtOne());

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
    olmaro::Form1 window(source, clock, loadSystemReportPrinter, nullptr,
                         olmaro::Form1::MenuBar::OnceSignInBoxShows);
    window.load();  // the sign-in comes before the window is shown
    if (window.quitRequested()) return 0;
    window.show();
    return app.exec();
}

}  // namespace

int olmaro_start_window(int argc, char** argv) {
    // Every bounded file operation runs on a thread of this worker, and none outlives the window.
    olmaro::FileWorker files;
    const int code = runWindow(argc, argv);
    // A job still held by a share gone silent is waited for no longer than any other file
    // operation; the process then ends with it.
    if (!files.stop(olmaro::kFileWaitLimit)) olmaro::endProcessNow(code);
    return code;
}
