#include "results/printout.h"

namespace olmaro::results {

namespace {

// A page of the report's font holds about fifty lines; the heading takes six.
constexpr int kMaxTextLines = 40;

PrintLine rule() {
    return {textItem(QString(60, u'_'))};
}

}  // namespace

QList<PrintLine> classSummaryLines(const QList<TextSummary>& texts, const QDateTime& moment) {
    QList<PrintLine> lines = {
        rule(),
        {textItem(QStringLiteral("Olmaro : résultats de la classe"))},
        {textItem(QStringLiteral("le ") + moment.date().toString(QStringLiteral("dd/MM/yyyy")))},
        rule(),
        {textItem(QStringLiteral("Texte ; séances ; moyenne de la classe ; question la plus "
                                 "manquée"))},
        rule(),
    };
    for (int i = 0; i < texts.size() && i < kMaxTextLines; ++i) {
        const TextSummary& t = texts[i];
        QString line = t.textFile + QStringLiteral(" ; %1 séance(s) ; ").arg(t.runs);
        line += t.finishedRuns > 0 ? decimalText(t.averagePercent, 1) + QStringLiteral(" %")
                                   : QStringLiteral("aucune terminée");
        if (t.missedQuestion > 0)
            line += QStringLiteral(" ; question %1 (%2 % de réponses justes)")
                        .arg(t.missedQuestion)
                        .arg(decimalText(100 * t.questions[t.missedQuestion - 1].share, 0));
        lines.append({textItem(line)});
    }
    if (texts.size() > kMaxTextLines)
        lines.append({textItem(QStringLiteral("… et %1 autre(s) texte(s), à voir à l'écran ou dans "
                                              "l'export.")
                                   .arg(texts.size() - kMaxTextLines))});
    if (texts.isEmpty()) lines.append({textItem(QStringLiteral("Aucune séance enregistrée."))});
    lines.append(rule());
    return lines;
}

}  // namespace olmaro::results
