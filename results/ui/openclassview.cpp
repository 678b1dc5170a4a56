/*
 * Runs a stack-allocated results dialog, destroyed on return.
 */
#include "results/ui/openclassview.h"

#include "results/ui/classview.h"

namespace olmaro::results {

void openClassResults(const QString& folder, ReportPrinterFactory printers, const Clock& clock,
                      QWidget* parent) {
    // The dialog keeps clock by reference, so it must outlive exec().
    ClassResultsDialog dialog(folder, std::move(printers), clock, parent);
    dialog.exec();
}

}  // namespace olmaro::results
