#pragma once

#include <memory>

namespace olmaro {

// Where a results report goes: the default printer, or a PDF file when there is none.
class ReportPrinter {
public:
    virtual ~ReportPrinter() = default;
};

// The printer the program uses: the system's default printer, or a PDF in the documents folder.
std::unique_ptr<ReportPrinter> makeSystemReportPrinter();

}  // namespace olmaro
