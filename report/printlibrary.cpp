/*
 * Releases the smart pointer so the printer crosses the C interface raw.
 */
#include "report/printlibrary.h"

#include "report/printer.h"

olmaro::ReportPrinter* olmaro_make_report_printer() {
    return olmaro::makeSystemReportPrinter().release();
}
