// Not written yet.
#include "report/printer.h"
#include "report/report.h"
namespace olmaro {
void imprésultats_Click(Context&, ReportPrinter&) {}
std::unique_ptr<ReportPrinter> makeSystemReportPrinter() { return std::make_unique<ReportPrinter>(); }
}
