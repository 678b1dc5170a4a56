// The results report: its print lines as laid out on a page, the click that prints it, and the
// PDF back end (file names, no overwrite, failures, the text read back from the PDF).

#include <csignal>

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "canvas/palette.h"
#include "canvas/textcanvas.h"
#include "report/printer.h"
#include "report/report.h"
#include "tests/report/examplerun.h"
#include "tests/support/fakewindow.h"

using namespace olmaro;
using namespace olmaro::testing;

namespace {

// Copied from the inline variable of examplerun.h, which is defined earlier in this translation
// unit and so is initialised before this constant.
const QDateTime kMoment = kExampleMoment;
const QString kRule(28, QLatin1Char('_'));

// The report exactly as the page shows it for the example, one entry per print line.
QStringList exampleReport() {
    // Nineteen entries, whose positions other tests rely on: index 2 is the date line, 10 to 14
    // are the figures and 17 is the follow-up. The figures follow from exampleRun(): 205 seconds
    // give 03:25, and VF?V?VV holds four V, one F (Erreurs) and two ? (Divers). The date takes 10
    // columns and the time starts at column 14, hence the four blanks between them.
    return {
        kRule,
        QStringLiteral("Olmaro:"),
        QStringLiteral("03-02-2026    09:15:30"),
        kRule,
        QStringLiteral("Texte: conte.txt"),
        QStringLiteral(" 5  questions"),
        kRule,
        QStringLiteral("       Résultats de:"),
        QStringLiteral("        Léa"),
        kRule,
        QStringLiteral("Temps de travail: 03:25 s"),
        QStringLiteral(" Réponses justes: 4 sur 5 "),
        QStringLiteral("         Erreurs: 1 "),
        QStringLiteral("          Divers: 2 "),
        QStringLiteral("        Réussite: 80 %"),
        kRule,
        QStringLiteral(" V=juste    F=faux   ?=autre"),
        QStringLiteral("VF?V?VV"),
        kRule,
    };
}

// Takes the state through the two real steps, reportLines() for the content and layoutReport() for
// the positions, then reads the canvas back as plain text. FixedMeasures gives 10 units per
// column, so the blanks in the result can be compared exactly.
QStringList laidOut(const QuizState& state, const QDateTime& moment) {
    FixedMeasures measures;
    return canvasLines(layoutReport(measures, reportLines(state, moment)));
}

// A printer that keeps the job and answers with a planned outcome.
class RecordingPrinter : public ReportPrinter {
public:
    explicit RecordingPrinter(PrintOutcome outcome) : outcome_(std::move(outcome)) {}
    // Keeps a copy of the job, so that a test can look at it after the click has returned. The
    // same outcome is given however often it is called.
    PrintOutcome print(const ReportJob& job) override {
        jobs.append(job);
        return outcome_;
    }
    // In the order of the calls; its size tells how many times a click reached the printer.
    QList<ReportJob> jobs;

private:
    PrintOutcome outcome_;
};

// Returns the text of a PDF, or a null string when pdftotext cannot be started, takes more than 30
// seconds or exits with an error. The last argument "-" sends the text to standard output, and
// "-enc UTF-8" matches the decoding below, without which the accents could be lost.
QString readPdfText(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                     path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0) return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// Runs a tool with the path as its single argument, under the same rule as readPdfText(): a null
// string stands for any failure. The path is passed as a list entry and not through a shell, so
// blanks and accents in a pupil's name need no quoting.
QString runTool(const QString& tool, const QString& path) {
    QProcess process;
    process.start(tool, {path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Lines with their runs of blanks reduced to one, blank lines dropped: pdftotext's layout
// spacing depends on the font, the order and the words do not.
QStringList simplifiedLines(const QStringList& lines) {
    // simplified() also counts a form feed as a blank, so the one pdftotext puts at the end of a
    // page leaves no entry of its own. Comparisons must pass both sides through here, since
    // leading blanks are lost too.
    QStringList out;
    for (const QString& line : lines)
        if (!line.simplified().isEmpty()) out.append(line.simplified());
    return out;
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data is not a test: it fills the table for the slot of the same name, which then runs once per
// row. The first groups work on a fake canvas and a recording printer; the pdf group writes real
// files in temporary folders and needs pdftotext, pdfinfo and pdffonts to read them back.
class TestReport : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests and turns the standard locations of Qt into test ones, so that
    // nothing reaches the real folders of the person running them.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void exampleLaidOutOnPage();
    void dateAndTimeLine_data();
    void dateAndTimeLine();
    void figures_data();
    void figures();
    void pageIsBlackOnWhitePlainSerif();

    void clickPrintsThroughPrinter_data();
    void clickPrintsThroughPrinter();
    void printingTwiceDiffersOnlyInDate();

    void pdfReadsBackWithAccents();
    void pdfFileNameIsSafe_data();
    void pdfFileNameIsSafe();
    void pdfNeverOverwrites();
    void pdfVariantKeepsPerCentInName();
    void pdfFolderThatCannotBeMade();
    void pdfThatCannotBeWrittenLeavesNothing();
};

void TestReport::exampleLaidOutOnPage() {
    QCOMPARE(laidOut(exampleRun(), kMoment), exampleReport());
}

// The month comes first in the printed date: 9 January 2027 gives 01-09-2027, and the row for 25
// December leaves no doubt about the order. Every part is padded with zeros.
void TestReport::dateAndTimeLine_data() {
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::newRow("morning, one-digit month and day")
        << QDateTime(QDate(2027, 1, 9), QTime(8, 7, 6)) << "01-09-2027"
        << "08:07:06";
    QTest::newRow("afternoon on the 24-hour clock")
        << QDateTime(QDate(2026, 12, 25), QTime(17, 4, 59)) << "12-25-2026"
        << "17:04:59";
    QTest::newRow("midnight") << QDateTime(QDate(2026, 6, 30), QTime(0, 0, 0)) << "06-30-2026"
                              << "00:00:00";
}

void TestReport::dateAndTimeLine() {
    QFETCH(QDateTime, moment);
    QFETCH(QString, date);
    QFETCH(QString, time);

    FixedMeasures measures;
    const TextCanvas page = layoutReport(measures, reportLines(exampleRun(), moment));

    // Third line (top 40): the date at the left edge, the time at the next print zone (column
    // 14, 140 units with 10 per column).
    QList<CanvasRun> onLine;
    // Lines are 20 units high here, so the third has its top at 2 x 20 = 40.
    for (const CanvasRun& run : page.runs())
        if (run.topLeft.y() == 40) onLine.append(run);
    // A failed QCOMPARE returns from the test, so this check also keeps the two indexes below
    // within the list.
    QCOMPARE(onLine.size(), 2);
    QCOMPARE(onLine[0].text, date);
    QCOMPARE(onLine[0].topLeft.x(), 0.0);
    QCOMPARE(onLine[1].text, time);
    QCOMPARE(onLine[1].topLeft.x(), 140.0);
}

// The column lines11to15 counts the lines from 1; they are the entries 10 to 14 of the laid-out
// report.
void TestReport::figures_data() {
    QTest::addColumn<int>("startTime");
    QTest::addColumn<int>("endTime");
    QTest::addColumn<int>("questionCount");
    QTest::addColumn<int>("correctCount");
    QTest::addColumn<QString>("followUp");
    QTest::addColumn<QStringList>("lines11to15");

    // Seconds since midnight, the unit of startTime and endTime in the state.
    const auto at = [](int h, int m, int s) { return h * 3600 + m * 60 + s; };
    // The end is smaller than the start: 65 - 86330 = -86265, and a day of 86400 seconds added
    // gives 135, printed as 02:15.
    QTest::newRow("across midnight the time counts forward")
        << at(23, 58, 50) << at(0, 1, 5) << 2 << 1 << "VF"
        << QStringList{"Temps de travail: 02:15 s", " Réponses justes: 1 sur 2 ",
                       "         Erreurs: 1 ", "          Divers: 0 ", "        Réussite: 50 %"};
    // The run lasts 3907 seconds, that is 1 h 05 min 07 s, of which only 05:07 is printed. Two
    // right out of three is 66.67 per cent, cut to 66 and not rounded to 67.
    QTest::newRow("hours dropped, percentage rounded down")
        << at(8, 0, 0) << at(9, 5, 7) << 3 << 2 << "V?FV"
        << QStringList{"Temps de travail: 05:07 s", " Réponses justes: 2 sur 3 ",
                       "         Erreurs: 1 ", "          Divers: 1 ", "        Réussite: 66 %"};
    QTest::newRow("all right") << at(10, 0, 0) << at(10, 0, 59) << 4 << 4 << "VVVV"
                               << QStringList{"Temps de travail: 00:59 s",
                                              " Réponses justes: 4 sur 4 ", "         Erreurs: 0 ",
                                              "          Divers: 0 ", "        Réussite: 100 %"};
    // With no questions the number is left out together with the blanks around it, so the line
    // ends in "Réussite:%". The follow-up is empty as well, yet its line still takes its place on
    // the page.
    QTest::newRow("no questions: no percentage, no division by zero")
        << at(10, 0, 0) << at(10, 0, 0) << 0 << 0 << ""
        << QStringList{"Temps de travail: 00:00 s", " Réponses justes: 0 sur 0 ",
                       "         Erreurs: 0 ", "          Divers: 0 ", "        Réussite:%"};
}

void TestReport::figures() {
    QFETCH(int, startTime);
    QFETCH(int, endTime);
    QFETCH(int, questionCount);
    QFETCH(int, correctCount);
    QFETCH(QString, followUp);
    QFETCH(QStringList, lines11to15);

    // successPercent keeps the example's 80 in every row while the rows expect 50, 66, 100 or
    // nothing: the report works the percentage out from correctCount and questionCount. Erreurs
    // and Divers likewise come from the letters of followUp, as the state is given no other figure
    // for them.
    QuizState state = exampleRun();
    state.startTime = startTime;
    state.endTime = endTime;
    state.questionnaire.questionCount = questionCount;
    state.correctCount = correctCount;
    state.followUp = followUp;

    const QStringList lines = laidOut(state, kMoment);
    // The number of lines does not depend on the figures, not even with an empty follow-up. It is
    // checked first because the index 17 below needs it.
    QCOMPARE(lines.size(), 19);
    QCOMPARE(lines.mid(10, 5), lines11to15);
    QCOMPARE(lines[17], followUp);
}

void TestReport::pageIsBlackOnWhitePlainSerif() {
    FixedMeasures measures;
    const TextCanvas page = layoutReport(measures, reportLines(exampleRun(), kMoment));

    // Not the window's look (white on blue, bold): black on a white page, plain 12 point.
    QCOMPARE(page.background(), QColor(Qt::white));
    // At least one run per line, and more where a line has several print zones, as the date line
    // does. Without this check an empty page would pass the loop below.
    QVERIFY(page.runs().size() >= 19);
    for (const CanvasRun& run : page.runs()) {
        QCOMPARE(run.colour, QColor(Qt::black));
        QVERIFY(!run.font.bold());
        QCOMPARE(run.font.pointSize(), 12);
        QCOMPARE(run.font.family(), QStringLiteral("Times New Roman"));
    }
}

// The status travels through the table as an int and is turned back into the enum by the test.
// Each row separates what the child reads from what the teacher finds: the queue, the path and the
// reason appear in the notes and never in the messages. When the job is printed, neither of them
// is told anything.
void TestReport::clickPrintsThroughPrinter_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("messages");  // what the child reads
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("notes");   // what the teacher finds in the terminal
    QTest::addColumn<QStringList>("canvas");  // the canvas's lines below « Travail terminé. »

    QTest::newRow("printed: no box") << int(PrintOutcome::Status::Printed) << "file-d-attente"
                                     << "" << QStringList() << QStringList() << QStringList()
                                     << QStringList{"Impression des résultats..."};
    QTest::newRow("held by a stopped printer: the box says so, the queue for the teacher")
        << int(PrintOutcome::Status::Held) << "salle-12" << ""
        << QStringList{"L'imprimante est arrêtée : ta feuille de résultats sortira quand elle "
                       "sera remise en marche. Dis-le à ton enseignant."}
        << QStringList{"Olmaro: impression"}
        << QStringList{"l'imprimante « salle-12 » est arrêtée : les résultats de Léa attendent "
                       "dans sa file d'impression."}
        << QStringList{"Impression des résultats..."};
    QTest::newRow("saved as PDF: the child is told, the teacher where")
        << int(PrintOutcome::Status::SavedAsPdf) << "/home/eleve/Documents/Olmaro/r.pdf" << ""
        << QStringList{"Il n'y a pas d'imprimante : ta feuille de résultats est enregistrée, "
                       "montre ton écran à ton enseignant."}
        << QStringList{"Olmaro: impression"}
        << QStringList{"aucune imprimante n'est disponible. Les résultats de Léa ont été "
                       "enregistrés dans le fichier /home/eleve/Documents/Olmaro/r.pdf"}
        << QStringList{"Impression des résultats...", "Feuille de résultats enregistrée."};
    QTest::newRow("failed: the child is told, the teacher why")
        << int(PrintOutcome::Status::Failed) << "" << "Le dossier « /x » n'a pas pu être créé."
        << QStringList{"Ta feuille de résultats n'a pas pu être imprimée. Montre ton écran à ton "
                       "enseignant."}
        << QStringList{"Olmaro: impression"}
        << QStringList{"les résultats de Léa n'ont pas pu être imprimés : Le dossier « /x » n'a "
                       "pas pu être créé."}
        << QStringList{"Impression des résultats..."};
}

void TestReport::clickPrintsThroughPrinter() {
    QFETCH(int, status);
    QFETCH(QString, path);
    QFETCH(QString, error);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, canvas);

    Harness h;
    h.state = exampleRun();
    // The click takes the moment of the report from this clock; the job is checked against it
    // below.
    h.clock.set(kMoment);
    // A line already on the canvas shows that the click adds its own below and does not clear what
    // the pupil was reading.
    h.canvas.printText(QStringLiteral("Travail terminé."));
    // The third member of the outcome is its reason, filled from the column named error.
    RecordingPrinter printer({PrintOutcome::Status(status), path, error});

    impresultats_Click(h.context, printer);

    QCOMPARE(canvasLines(h.canvas), QStringList{"Travail terminé."} + canvas);
    QCOMPARE(h.window.teacherNotes, notes);
    // The same waits for the teacher's next sign-in.
    QCOMPARE(h.state.problemsForTeacher.size(), notes.size());
    // The first character is left out on both sides, so the two texts may differ there, for
    // instance by a capital. The row without notes is skipped because first() needs a list that is
    // not empty.
    if (!notes.isEmpty()) QCOMPARE(h.state.problemsForTeacher.first().mid(1), notes.first().mid(1));
    QCOMPARE(printer.jobs.size(), 1);
    QCOMPARE(printer.jobs[0].moment, kMoment);
    QCOMPARE(printer.jobs[0].userName, QStringLiteral("Léa"));
    QCOMPARE(printer.jobs[0].lines.size(), 19);
    QCOMPARE(h.window.messages(), messages);
    QStringList shownTitles;
    // Titles are taken from dialogs of every kind, so an unexpected question or input box would
    // show up here even though it is not a message.
    for (const Dialog& d : h.window.dialogs) shownTitles.append(d.title);
    QCOMPARE(shownTitles, titles);
    // Whatever happened, the run stays as it was: it can be printed again.
    const QuizState before = exampleRun();
    QCOMPARE(h.state.followUp, before.followUp);
    QCOMPARE(h.state.correctCount, before.correctCount);
    QCOMPARE(h.state.questionNo, before.questionNo);
    QCOMPARE(h.state.endTime, before.endTime);
    QVERIFY(h.window.isMenuEnabled(MenuItem::ImprResultats));
    QCOMPARE(h.window.beeps, 0);
}

// Both clicks use the same state, so this also shows that the first printing changes nothing the
// second one reads. The working time stays the same because it comes from the stored start and
// end, not from the clock.
void TestReport::printingTwiceDiffersOnlyInDate() {
    Harness h;
    h.state = exampleRun();
    h.clock.set(kMoment);
    RecordingPrinter printer({PrintOutcome::Status::Printed, {}, {}});

    impresultats_Click(h.context, printer);
    // A day, a minute and a second: 2 March 09:15:30 becomes 3 March 09:16:31, so the date and
    // each part of the time except the hour change.
    h.clock.advance(3600 * 24 + 61);
    impresultats_Click(h.context, printer);

    QCOMPARE(printer.jobs.size(), 2);
    const auto texts = [](const QList<PrintLine>& lines) {
        QStringList out;
        for (const PrintLine& line : lines) {
            QString joined;
            // The bar after each item makes the division into items count: "ab" and "c" would
            // otherwise compare equal to "a" and "bc".
            for (const PrintItem& item : line) joined += renderedValue(item) + u'|';
            out.append(joined);
        }
        return out;
    };
    QStringList first = texts(printer.jobs[0].lines), second = texts(printer.jobs[1].lines);
    QCOMPARE(first[2], QStringLiteral("03-02-2026|09:15:30|"));
    QCOMPARE(second[2], QStringLiteral("03-03-2026|09:16:31|"));
    // Only the date line goes; all the other lines must be equal item by item.
    first.removeAt(2);
    second.removeAt(2);
    QCOMPARE(first, second);
}

void TestReport::pdfReadsBackWithAccents() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // Neither level of this path exists yet in the new temporary folder, so the printer has to
    // make both.
    const QString folder = home.filePath(QStringLiteral("Documents/Olmaro"));
    QtReportPrinter printer(QtReportPrinter::Mode::PdfOnly, folder);

    const ReportJob job{reportLines(exampleRun(), kMoment), kMoment, QStringLiteral("Léa")};
    const PrintOutcome outcome = printer.print(job);

    QCOMPARE(int(outcome.status), int(PrintOutcome::Status::SavedAsPdf));
    // The file name puts the year first, unlike the month-first date on the page, and has hyphens
    // in the time where the page has colons.
    QCOMPARE(outcome.path, QDir(folder).filePath(QStringLiteral("2026-03-02_09-15-30_Léa.pdf")));
    QVERIFY(QFileInfo(outcome.path).size() > 0);

    const QString text = readPdfText(outcome.path);
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
    QCOMPARE(simplifiedLines(text.split(u'\n')), simplifiedLines(exampleReport()));
    // The time stands apart from the date, at its print zone.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("03-02-2026 {2,}09:15:30"))));

    const QString info = runTool(QStringLiteral("pdfinfo"), outcome.path);
    // The line end in the pattern matters: without it 10 or more pages would match as well. The
    // report must fit on one page.
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages: +1\n"))));
    // A plain serif: Liberation Serif stands in for Times New Roman, never its bold face.
    const QString fonts = runTool(QStringLiteral("pdffonts"), outcome.path);
    // This check comes before the one for Bold because an empty output, which is what runTool()
    // gives on failure, would pass that one.
    QVERIFY2(fonts.contains(QStringLiteral("Serif")), qPrintable(fonts));
    QVERIFY2(!fonts.contains(QStringLiteral("Bold")), qPrintable(fonts));
}

// Characters that are refused are dropped, not replaced, so "a/b" becomes "ab". Blanks and dots
// are then absent from both ends, and a name of which nothing is left becomes "élève".
void TestReport::pdfFileNameIsSafe_data() {
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("namePart");

    QTest::newRow("climbs out of the folder") << "../../x"
                                              << "x";
    QTest::newRow("folder separator") << "a/b"
                                      << "ab";
    QTest::newRow("backslash") << "a\\b"
                               << "ab";
    QTest::newRow("hidden file") << ".hidden"
                                 << "hidden";
    QTest::newRow("only dots") << ".."
                               << "élève";
    QTest::newRow("empty") << ""
                           << "élève";
    QTest::newRow("only blanks") << "   "
                                 << "élève";
    QTest::newRow("accents kept") << "Zoé Müller-Çelik"
                                  << "Zoé Müller-Çelik";
    // Only the control characters go, among them the escape; the printable "[0m" that followed it
    // stays.
    QTest::newRow("control characters") << "Tom\t\n\r\x1b[0m"
                                        << "Tom[0m";
    // U+202E makes the text after it display backwards, so this name would be shown ending in
    // "exe.pdf".
    QTest::newRow("bidirectional override")
        << QString::fromUtf8("Ana\u202Efdp.exe") << "Anafdp.exe";
    QTest::newRow("refused on a USB stick") << "Qui?<moi>:\"*|"
                                            << "Quimoi";
    QTest::newRow("blanks and dots at the edges") << "  . Jo . "
                                                  << "Jo";
    // The fox takes two UTF-16 units, which must stay together for the name to remain valid text.
    QTest::newRow("beyond the basic plane")
        << QString::fromUtf8("Noé 🦊") << QString::fromUtf8("Noé 🦊");
    // The limit counts UTF-8 bytes and not characters: 60 é of two bytes each make 120, as do the
    // 120 plain letters of the next row. With the 20 bytes of date and time and the 4 of ".pdf"
    // the file name has 144, well below the usual limit of 255.
    QTest::newRow("very long, accented") << QString(300, u'é') << QString(60, u'é');
    QTest::newRow("very long, plain") << QString(300, u'a') << QString(120, u'a');
}

void TestReport::pdfFileNameIsSafe() {
    QFETCH(QString, userName);
    QFETCH(QString, namePart);

    // The function is tried by itself first, then through print(), which shows that the printer
    // really applies it to the name it is given.
    QCOMPARE(safeFileNamePart(userName), namePart);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString folder = home.filePath(QStringLiteral("Olmaro"));
    QtReportPrinter printer(QtReportPrinter::Mode::PdfOnly, folder);
    const PrintOutcome outcome =
        printer.print({reportLines(exampleRun(), kMoment), kMoment, userName});

    QCOMPARE(int(outcome.status), int(PrintOutcome::Status::SavedAsPdf));
    const QFileInfo written(outcome.path);
    QCOMPARE(written.absolutePath(), QDir(folder).absolutePath());
    QCOMPARE(written.fileName(), "2026-03-02_09-15-30_" + namePart + ".pdf");
    QVERIFY(written.isFile());
    // Nothing anywhere else: the temporary home holds the report folder alone, and it the file.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Olmaro"});
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{written.fileName()});
}

void TestReport::pdfNeverOverwrites() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString folder = home.filePath(QStringLiteral("Olmaro"));
    // The folder is made here because the printer has not run yet and the file below needs it.
    QVERIFY(QDir().mkpath(folder));
    // Someone else's file already has the first name.
    const QString taken = QDir(folder).filePath(QStringLiteral("2026-03-02_09-15-30_Léa.pdf"));
    {
        // The enclosing block closes the file, so its content is on disk before the printer looks
        // at the folder.
        QFile file(taken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("précieux");
    }
    QtReportPrinter printer(QtReportPrinter::Mode::PdfOnly, folder);
    const ReportJob job{reportLines(exampleRun(), kMoment), kMoment, QStringLiteral("Léa")};

    // The same job gives the same file name each time. With the plain name taken, numbering starts
    // at 2 and goes on to the next free number.
    const PrintOutcome second = printer.print(job);
    const PrintOutcome third = printer.print(job);

    QCOMPARE(QFileInfo(second.path).fileName(), QStringLiteral("2026-03-02_09-15-30_Léa (2).pdf"));
    QCOMPARE(QFileInfo(third.path).fileName(), QStringLiteral("2026-03-02_09-15-30_Léa (3).pdf"));
    QFile file(taken);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("précieux"));
    QVERIFY(readPdfText(second.path).contains(QStringLiteral("Réussite: 80 %")));
    QVERIFY(readPdfText(third.path).contains(QStringLiteral("Réussite: 80 %")));
}

// A per cent sign in the pupil's name is part of the name: "%1" in it must not take the number's
// place in the second report's name.
void TestReport::pdfVariantKeepsPerCentInName() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QtReportPrinter printer(QtReportPrinter::Mode::PdfOnly, home.path());
    const ReportJob job{reportLines(exampleRun(), kMoment), kMoment, QStringLiteral("Zoé%1")};

    // The first name carries no number; only the second print puts one in. If the name were part
    // of a pattern given to QString::arg(), its own %1 would be replaced too, giving "Zoé2
    // (2).pdf".
    const PrintOutcome first = printer.print(job);
    const PrintOutcome second = printer.print(job);

    QCOMPARE(QFileInfo(first.path).fileName(), QStringLiteral("2026-03-02_09-15-30_Zoé%1.pdf"));
    QCOMPARE(QFileInfo(second.path).fileName(),
             QStringLiteral("2026-03-02_09-15-30_Zoé%1 (2).pdf"));
}

void TestReport::pdfFolderThatCannotBeMade() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // A plain file stands where a folder would have to be made.
    const QString blocker = home.filePath(QStringLiteral("Documents"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString folder = blocker + QStringLiteral("/Olmaro");
    QtReportPrinter printer(QtReportPrinter::Mode::PdfOnly, folder);

    Harness h;
    h.state = exampleRun();
    h.clock.set(kMoment);
    // Going through the click and not print() alone covers the whole path of a failure, from the
    // printer's reason to the box and the teacher's note.
    impresultats_Click(h.context, printer);

    // The child is told in words of its own; the teacher finds the folder and the reason.
    QCOMPARE(h.window.messages(),
             QStringList{"Ta feuille de résultats n'a pas pu être imprimée. Montre ton écran à "
                         "ton enseignant."});
    QCOMPARE(
        h.window.teacherNotes,
        QStringList{"les résultats de Léa n'ont pas pu être imprimés : Le dossier « " + folder +
                    " » n'a pas pu être créé : un élément de son chemin n'est pas un "
                    "dossier."});
    // The file in the way is neither removed, replaced nor written to in order to make room for
    // the folder.
    QCOMPARE(QFileInfo(blocker).isFile(), true);
    QCOMPARE(QFileInfo(blocker).size(), 0);
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"Documents"});
}

void TestReport::pdfThatCannotBeWrittenLeavesNothing() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString folder = home.filePath(QStringLiteral("Olmaro"));
    QtReportPrinter printer(QtReportPrinter::Mode::PdfOnly, folder);
    const ReportJob job{reportLines(exampleRun(), kMoment), kMoment, QStringLiteral("Léa")};

    // Files of this process may not grow past 2000 bytes, far less than a report: the write
    // fails half-way, as on a full disk.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error instead, which the printer can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard one keeps its value, since an ordinary process
    // could not raise it again afterwards.
    small.rlim_cur = 2000;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const PrintOutcome outcome = printer.print(job);
    // The limit and the handler are put back before any check: a failing check leaves the function
    // at once, and the limit holds for every file this process writes, not just the report.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(int(outcome.status), int(PrintOutcome::Status::Failed));
    const QString path = QDir(folder).filePath(QStringLiteral("2026-03-02_09-15-30_Léa.pdf"));
    // Only the start of the reason is compared, as what follows the colon depends on the error
    // met.
    QVERIFY2(outcome.reason.startsWith("Le fichier « " + path + " » n'a pas pu être écrit : "),
             qPrintable(outcome.reason));
    // Hidden entries count here as well: no half-written report and no temporary file may remain.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());

    // With room again, the same report is written whole.
    QCOMPARE(int(printer.print(job).status), int(PrintOutcome::Status::SavedAsPdf));
    // The text is read from the plain name, without a number, so the failed attempt has not left
    // that name taken.
    QVERIFY(readPdfText(path).contains(QStringLiteral("Réussite: 80 %")));
}

// Provides main() with the Qt application object that fonts and PDF painting need. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
