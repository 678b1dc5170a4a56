// Not written yet.
#include "report/report.h"
namespace olmaro {
void imprésultats_Click(Context&, ReportPrinter&) {}
}
