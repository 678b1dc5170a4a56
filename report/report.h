#pragma once

namespace olmaro {

struct Context;
class ReportPrinter;

// Prints the results report of the finished run.
void imprésultats_Click(Context& context, ReportPrinter& printer);

}  // namespace olmaro
