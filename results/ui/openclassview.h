#pragma once

#include <QString>

#include "report/printer.h"

class QWidget;

namespace olmaro {
class Clock;
}

namespace olmaro::results {

// « Résultats de la classe » over the records in folder, as a modal window of parent, until the
// teacher closes it. Here (openclassview.cpp) it is the view itself; the window's library has its
// own, which loads the view from olmaro-classview.so the first time (app/classviewloader.cpp), so
// that Qt Charts is not loaded at every start.
void openClassResults(const QString& folder, ReportPrinterFactory printers, const Clock& clock,
                      QWidget* parent);

}  // namespace olmaro::results
