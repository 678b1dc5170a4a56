#include "report/printer.h"

#include <cerrno>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include "canvas/textcanvas.h"
#include "files/fileerror.h"
#include "files/replace.h"
#include "files/textfile.h"
#include "report/report.h"

namespace olmaro {

namespace {

// A name part longer than this (in UTF-8 bytes) is cut, so that the whole file name, with its
// date, a " (n)" and ".pdf", stays well below the 255 bytes most file systems allow.
constexpr int kMaxNameBytes = 120;
// How many " (n)" variants are tried before giving up on a free file name.
constexpr int kMaxVariants = 999;

const QMarginsF kPageMargins(20, 20, 20, 20);  // millimetres

PrintOutcome failed(const QString& reason) {
    return {PrintOutcome::Status::Failed, QString(), reason};
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Why a file operation failed, in French: from the system's error number, taken right after the
// call, or from Qt's own words when there is none.
QString reasonFor(int error, const QString& fallback) {
    return error != 0 ? fileErrorReason(error) : fallback;
}

int utf8Length(char32_t c) {
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return 4;
}

bool refusedInFileName(char32_t c) {
    // Folder separators, and what FAT or NTFS volumes (a USB stick) refuse.
    if (c < 0x80 && QByteArrayView("/\\<>:\"|?*").contains(char(c))) return true;
    switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:  // invisible, and bidirectional overrides that disguise names
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_NotAssigned:
            return true;
        default:
            return false;
    }
}

bool trimmedAtEdge(char32_t c) {
    return c == U'.' || QChar::isSpace(c);
}

// The report laid out by the canvas engine on one page of device, which painter has begun, then
// the job's further pages.
void paintReport(QPagedPaintDevice& device, QPainter& painter, const ReportJob& job) {
    const DeviceMeasures measures(&device);
    const TextCanvas page = layoutReport(measures, job.lines);
    const QRectF area(0, 0, device.width(), device.height());
    page.paint(painter, area);
    for (const auto& more : job.morePages) {
        device.newPage();
        more(painter, area);
    }
}

QString documentName(const ReportJob& job) {
    return QStringLiteral("Olmaro : résultats de %1").arg(job.userName);
}

}  // namespace

QString safeFileNamePart(const QString& userName) {
    QList<char32_t> kept;
    for (char32_t c : userName.toUcs4())
        if (!refusedInFileName(c)) kept.append(c);
    // No hidden file, no name made of dots, nothing Windows would trim silently.
    while (!kept.isEmpty() && trimmedAtEdge(kept.first())) kept.removeFirst();
    int bytes = 0, end = 0;
    while (end < kept.size() && bytes + utf8Length(kept[end]) <= kMaxNameBytes)
        bytes += utf8Length(kept[end++]);
    kept.resize(end);
    while (!kept.isEmpty() && trimmedAtEdge(kept.last())) kept.removeLast();
    if (kept.isEmpty()) return QStringLiteral("élève");
    return QString::fromUcs4(kept.constData(), kept.size());
}

QString reportFileName(const QDateTime& moment, const QString& userName) {
    return moment.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QLatin1Char('_') +
           safeFileNamePart(userName) + QStringLiteral(".pdf");
}

QtReportPrinter::QtReportPrinter(Mode mode, const QString& pdfFolder)
    : mode_(mode), pdfFolder_(pdfFolder) {}

PrintOutcome QtReportPrinter::print(const ReportJob& job) {
    // Asked at each print, so that a printer installed while the program runs is used.
    if (mode_ == Mode::SystemPrinterIfAny && !QPrinterInfo::defaultPrinter().isNull())
        return printOnDefaultPrinter(job);
    return writePdf(job);
}

PrintOutcome QtReportPrinter::printOnDefaultPrinter(const ReportJob& job) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(documentName(job));
    printer.setPageMargins(kPageMargins, QPageLayout::Millimeter);

    QPainter painter;
    if (!painter.begin(&printer))
        return failed(QStringLiteral("L'imprimante « %1 » n'a pas accepté le travail "
                                     "d'impression. Vérifiez qu'elle est allumée et prête.")
                          .arg(info.printerName()));
    paintReport(printer, painter, job);
    // Ending the painter ends the job: only then does the page go to the printer.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return failed(QStringLiteral("L'envoi du rapport à l'imprimante « %1 » a échoué.")
                          .arg(info.printerName()));
    // A stopped printer (out of paper, paused by the teacher) keeps the job until it restarts;
    // the pupil should know the page is not coming yet.
    const bool stopped = info.state() == QPrinter::Error;
    return {stopped ? PrintOutcome::Status::Held : PrintOutcome::Status::Printed,
            info.printerName(), QString()};
}

PrintOutcome QtReportPrinter::writePdf(const ReportJob& job) {
    // The page is made in memory first: nothing is created when it cannot be drawn.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(documentName(job));
        writer.setCreator(QStringLiteral("Olmaro " OLMARO_VERSION));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(kPageMargins, QPageLayout::Millimeter);
        QPainter painter;
        if (!painter.begin(&writer))
            return failed(QStringLiteral("La page du rapport n'a pas pu être préparée."));
        paintReport(writer, painter, job);
        if (!painter.end() || pdf.isEmpty())
            return failed(QStringLiteral("La page du rapport n'a pas pu être préparée."));
    }

    errno = 0;
    if (pdfFolder_.isEmpty() || !QDir().mkpath(pdfFolder_)) {
        const int error = errno;
        return failed(
            QStringLiteral("Le dossier « %1 » n'a pas pu être créé : %2.")
                .arg(native(pdfFolder_), reasonFor(error, QStringLiteral("il n'a pas de nom"))));
    }
    const QDir folder(pdfFolder_);

    // The name is taken by creating the file: NewOnly refuses an existing one, so an earlier
    // report (or anything else) is never overwritten.
    const QString first = reportFileName(job.moment, job.userName);
    const QString stem = first.chopped(4);  // without ".pdf"
    QString path;
    for (int n = 1; n <= kMaxVariants && path.isEmpty(); ++n) {
        QFile file(folder.absoluteFilePath(
            n == 1 ? first : QStringLiteral("%1 (%2).pdf").arg(stem, QString::number(n))));
        errno = 0;
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            path = file.fileName();
        } else if (const int error = errno; !file.exists()) {
            return failed(QStringLiteral("Le fichier « %1 » n'a pas pu être créé : %2.")
                              .arg(native(file.fileName()), reasonFor(error, file.errorString())));
        }
    }
    if (path.isEmpty())
        return failed(QStringLiteral("Le dossier « %1 » contient déjà trop de rapports de ce "
                                     "nom.")
                          .arg(native(pdfFolder_)));

    // The reserved empty file is then replaced in one step by the whole report.
    const FileWrite written = replaceFile(path, pdf);
    if (!written.ok) {
        QFile::remove(path);
        return failed(QStringLiteral("Le fichier « %1 » n'a pas pu être écrit : %2.")
                          .arg(native(path), written.reason));
    }
    return {PrintOutcome::Status::SavedAsPdf, path, QString()};
}

std::unique_ptr<ReportPrinter> makeSystemReportPrinter() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) documents = QDir::homePath();
    return std::make_unique<QtReportPrinter>(QtReportPrinter::Mode::SystemPrinterIfAny,
                                             documents + QStringLiteral("/Olmaro"));
}

}  // namespace olmaro
