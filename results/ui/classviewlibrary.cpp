/*
 * Forwards the C-linkage entry point to openClassResults, which receives its own copy of printers.
 */
#include "results/ui/classviewlibrary.h"

void olmaro_open_class_results(const QString& folder, const olmaro::ReportPrinterFactory& printers,
                               const olmaro::Clock& clock, QWidget* parent) {
    olmaro::results::openClassResults(folder, printers, clock, parent);
}
