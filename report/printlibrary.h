#pragma once

// The system's report printer in a library of its own (olmaro-print.so), which the window loads
// the first time a report is printed: Qt PrintSupport is not loaded at every start.

namespace olmaro {
class ReportPrinter;
}

// The name the window looks the maker up by.
inline constexpr char kMakeReportPrinterSymbol[] = "olmaro_make_report_printer";

extern "C" {
// makeSystemReportPrinter's printer; the caller owns it.
__attribute__((visibility("default"))) olmaro::ReportPrinter* olmaro_make_report_printer();
}
using MakeReportPrinter = olmaro::ReportPrinter* (*)();
