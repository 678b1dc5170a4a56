// Prints the example report through the program's real printing code: on the system's default
// printer when there is one, otherwise as a PDF in the folder given as the first argument.
// Prints what became of it and exits with 0 when it reached a printer, 3 when that printer is
// stopped and holds the job, 2 for a PDF, 1 on failure.

#include <cstdio>

#include <QGuiApplication>

#include "report/printer.h"
#include "report/report.h"
#include "state/quizstate.h"
#include "tests/report/examplerun.h"

using namespace olmaro;

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PDF_FOLDER\n", argv[0]);
        return 1;
    }
    const QuizState state = testing::exampleRun();
    const QDateTime moment = testing::kExampleMoment;

    QtReportPrinter printer(QtReportPrinter::Mode::SystemPrinterIfAny,
                            QString::fromLocal8Bit(argv[1]));
    const PrintOutcome outcome =
        printer.print({reportLines(state, moment), moment, state.userName});
    switch (outcome.status) {
        case PrintOutcome::Status::Printed:
            std::printf("printed on %s\n", qPrintable(outcome.path));
            return 0;
        case PrintOutcome::Status::Held:
            std::printf("held by %s\n", qPrintable(outcome.path));
            return 3;
        case PrintOutcome::Status::SavedAsPdf:
            std::printf("saved as %s\n", qPrintable(outcome.path));
            return 2;
        case PrintOutcome::Status::Failed:
            break;
    }
    std::printf("failed: %s\n", qPrintable(outcome.reason));
    return 1;
}
