#pragma once

#include <functional>
#include <memory>

#include <QDateTime>
#include <QList>
#include <QString>

#include "canvas/printitem.h"

class QPainter;
class QRectF;

namespace olmaro {

// One results report to print: its print lines, when it was asked for and for whom.
struct ReportJob {
    QList<PrintLine> lines;
    QDateTime moment;
    QString userName;
    // Pages drawn after the lines' page, each on its own page within area (charts of the class's
    // summary); none for a pupil's report.
    QList<std::function<void(QPainter& painter, const QRectF& area)>> morePages;
};

// What became of a report: one of three ways to be done, or failed with a reason, as every
// result's (a four-way outcome, not a value or a reason: see Outcome).
struct PrintOutcome {
    enum class Status {
        Printed,     // sent to the system's default printer (its name in path)
        Held,        // sent, but that printer is stopped: the job waits in its queue
        SavedAsPdf,  // written as a PDF file, at path
        Failed,      // nothing printed or written; reason says why, in French
    };
    Status status = Status::Failed;
    QString path;
    QString reason;
};

// Where a results report goes: the default printer, or a PDF file when there is none.
class ReportPrinter {
public:
    virtual ~ReportPrinter() = default;
    // Prints the report on one page and ends the job.
    virtual PrintOutcome print(const ReportJob& job) = 0;
};

// The real back end: the system's default printer through Qt PrintSupport when allowed and one
// exists, otherwise a PDF file in pdfFolder.
class QtReportPrinter : public ReportPrinter {
public:
    enum class Mode {
        SystemPrinterIfAny,  // the default printer when there is one, a PDF otherwise
        PdfOnly,             // always a PDF
    };
    QtReportPrinter(Mode mode, const QString& pdfFolder);
    PrintOutcome print(const ReportJob& job) override;

private:
    PrintOutcome printOnDefaultPrinter(const ReportJob& job);
    PrintOutcome writePdf(const ReportJob& job);

    Mode mode_;
    QString pdfFolder_;
};

// The printer the program uses: the system's default printer, or a PDF in the documents folder
// (its "Olmaro" subfolder).
std::unique_ptr<ReportPrinter> makeSystemReportPrinter();

// Makes the printer for each report.
using ReportPrinterFactory = std::function<std::unique_ptr<ReportPrinter>()>;

// The pupil's name made fit for a file name: no folder separators, control characters or
// characters other systems refuse, no leading dots or surrounding blanks, at most 120 bytes in
// UTF-8; "élève" when nothing is left. Accents stay.
QString safeFileNamePart(const QString& userName);

// "2026-03-02_09-15-30_Léa.pdf" for a report of Léa at that moment.
QString reportFileName(const QDateTime& moment, const QString& userName);

}  // namespace olmaro
