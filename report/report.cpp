/*
 * Turns a run's state into a printed results sheet and tells the pupil and the teacher what became
 * of it. The click handler builds the lines and passes them in a job to the printer, which calls
 * back into the layout here with the measures of its own device. The outcome that comes back
 * decides the messages: simple words for the pupil in a box, the details for the teacher. The
 * figures are read from the state as they stand, so the tally and the end time must be final
 * before the click.
 */
#include "report/report.h"

#include <QDir>

#include "canvas/palette.h"
#include "canvas/textcanvas.h"
#include "report/printer.h"
#include "state/clock.h"
#include "state/context.h"
#include "state/quizstate.h"
#include "state/window.h"

namespace olmaro {

namespace {

// The rules between the parts of the report.
constexpr int kReportRuleWidth = 28;
const QString kPrintTitle = QStringLiteral("Olmaro: impression");

PrintLine ruleLine() {
    return {textItem(rule(kReportRuleWidth))};
}

constexpr auto Semi = Separator::Semicolon;

}  // namespace

// Correct answers, errors and percentage are all taken against the whole questionnaire, not
// against the questions answered so far. The percentage is an integer division that drops the
// fraction: 7 right out of 9 gives 700 / 9, printed as 77.
QList<PrintLine> reportLines(const QuizState& state, const QDateTime& moment) {
    const int questionCount = state.questionnaire.questionCount;
    const int correct = state.correctCount;
    // A report of a run without questions has no percentage; nothing is divided by zero.
    const PrintItem percent = questionCount > 0
                                  ? numberItem(qint64(100) * correct / questionCount, Semi)
                                  : unsetItem(Semi);
    // endTime before startTime means midnight passed: the time counts forward into the next day.
    const qint64 working = elapsedSeconds(state.startTime, state.endTime);

    // The "Divers" figure is what remains of the follow-up once each question has its one V or F,
    // that is, the invalid answers: 12 letters for 10 questions give 2. It relies on the last
    // question's verdict having already joined the follow-up.
    return {
        ruleLine(),
        {textItem(QStringLiteral("Olmaro:"))},
        {textItem(moment.date().toString(QStringLiteral("MM-dd-yyyy")), Separator::Comma),
         textItem(moment.time().toString(QStringLiteral("HH:mm:ss")))},
        ruleLine(),
        {textItem(QStringLiteral("Texte: "), Semi), textItem(state.textFileName)},
        {numberItem(questionCount, Semi), textItem(QStringLiteral(" questions"))},
        ruleLine(),
        {textItem(QStringLiteral("       Résultats de:"))},
        {textItem(QStringLiteral("        "), Semi), textItem(state.userName)},
        ruleLine(),
        {textItem(QStringLiteral("Temps de travail: "), Semi), textItem(ElapsedText(working), Semi),
         textItem(QStringLiteral(" s"))},
        {textItem(QStringLiteral(" Réponses justes:"), Semi), numberItem(correct, Semi),
         textItem(QStringLiteral("sur"), Semi), numberItem(questionCount)},
        {textItem(QStringLiteral("         Erreurs:"), Semi), numberItem(questionCount - correct)},
        {textItem(QStringLiteral("          Divers:"), Semi),
         numberItem(state.followUp.size() - questionCount)},
        {textItem(QStringLiteral("        Réussite:"), Semi), percent,
         textItem(QStringLiteral("%"))},
        ruleLine(),
        {textItem(QStringLiteral(" V=juste    F=faux   ?=autre"))},
        {textItem(state.followUp)},
        ruleLine(),
    };
}

// The serif hint guides Qt to a similar face where Times New Roman is not installed. The size is
// in points, so the text keeps its physical size whatever the printer's resolution.
QFont reportFont() {
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPointSize(12);
    font.setBold(false);
    return font;
}

// The measures must come from the device the page will be painted on, since the layout is worked
// out with them.
TextCanvas layoutReport(const FontMeasures& measures, const QList<PrintLine>& lines) {
    TextCanvas page(measures, reportFont());
    page.setBackgroundColor(Qt::white);
    page.setTextColor(Palette::Black);
    for (const PrintLine& line : lines) page.printLine(line);
    return page;
}

void impresultats_Click(Context& context, ReportPrinter& printer) {
    // The teacher's trial of questions being edited is not a pupil's work: it is never printed.
    if (context.state.trial) {
        context.window.messageBox(QStringLiteral("Un essai de l'enseignant ne s'imprime pas."),
                                  kPrintTitle);
        return;
    }
    context.canvas.printText(QStringLiteral("Impression des résultats..."));

    // The clock is read once, so the date printed on the sheet and the one in a PDF's file name
    // agree.
    const QDateTime moment = context.clock.now();
    const ReportJob job{reportLines(context.state, moment), moment, context.state.userName};
    const PrintOutcome outcome = printer.print(job);

    // A child reads what happened in words of its own; the queue, the file and the reason go
    // to the terminal, and to the teacher's next sign-in.
    Window& window = context.window;
    // The detail must not be empty, because its first letter is raised to a capital for the
    // waiting list. That list is filled only while no teacher is signed in, and an identical
    // message is kept once: printing again on the same stopped printer for the same pupil adds
    // nothing.
    const auto tellTeacher = [&context](const QString& detail) {
        context.window.noteForTeacher(detail);
        QString told = detail;
        told[0] = told[0].toUpper();
        QStringList& waiting = context.state.problemsForTeacher;
        if (!context.state.teacherSignedIn && !waiting.contains(told)) waiting.append(told);
    };
    switch (outcome.status) {
        case PrintOutcome::Status::Printed:
            break;
        // Here the outcome's path holds the printer's name, not a file. Both values go into one
        // arg call, so a pupil's name that contains "%2" is not itself replaced.
        case PrintOutcome::Status::Held:
            tellTeacher(
                QStringLiteral("l'imprimante « %1 » est arrêtée : les résultats de %2 attendent "
                               "dans sa file d'impression.")
                    .arg(outcome.path, context.state.userName));
            window.messageBox(QStringLiteral("L'imprimante est arrêtée : ta feuille de résultats "
                                             "sortira quand elle sera remise en marche. Dis-le à "
                                             "ton enseignant."),
                              kPrintTitle);
            break;
        case PrintOutcome::Status::SavedAsPdf:
            tellTeacher(
                QStringLiteral("aucune imprimante n'est disponible. Les résultats de %1 ont été "
                               "enregistrés dans le fichier %2")
                    .arg(context.state.userName, QDir::toNativeSeparators(outcome.path)));
            context.canvas.printText(QStringLiteral("Feuille de résultats enregistrée."));
            window.messageBox(QStringLiteral("Il n'y a pas d'imprimante : ta feuille de résultats "
                                             "est enregistrée, montre ton écran à ton "
                                             "enseignant."),
                              kPrintTitle);
            break;
        // The printer's reasons are whole sentences with their own full stop, so none is added
        // after them.
        case PrintOutcome::Status::Failed:
            tellTeacher(QStringLiteral("les résultats de %1 n'ont pas pu être "
                                       "imprimés : %2")
                            .arg(context.state.userName, outcome.reason));
            window.messageBox(QStringLiteral("Ta feuille de résultats n'a pas pu être imprimée. "
                                             "Montre ton écran à ton enseignant."),
                              kPrintTitle);
            break;
    }
}

}  // namespace olmaro
