#include "results/printout.h"

#include "results/csv.h"

namespace olmaro::results {

namespace {

// A page of the report's font holds about fifty lines of about seventy characters; the heading
// takes six lines, each text two.
constexpr int kMaxTexts = 20;
constexpr int kLineWidth = 70;

PrintLine rule() {
    return {textItem(QString(60, u'_'))};
}

// No line runs off the page: a long name is cut, and says so. A control character in a name
// would move the print position: none is printed.
QString fitted(const QString& raw) {
    const QString text = withoutControls(raw);
    return text.size() <= kLineWidth ? text : text.left(kLineWidth - 1) + u'…';
}

}  // namespace

QList<PrintLine> classSummaryLines(const QList<TextSummary>& texts, const QDateTime& moment) {
    QList<PrintLine> lines = {
        rule(),
        {textItem(QStringLiteral("Olmaro : résultats de la classe"))},
        {textItem(QStringLiteral("le ") + moment.date().toString(QStringLiteral("dd/MM/yyyy")))},
        rule(),
        {textItem(
            QStringLiteral("Pour chaque texte : séances, moyenne, question (Q) la plus manquée"))},
        rule(),
    };
    for (int i = 0; i < texts.size() && i < kMaxTexts; ++i) {
        const TextSummary& t = texts[i];
        lines.append({textItem(fitted(t.textTitle.isEmpty()
                                          ? t.textFile
                                          : t.textFile + QStringLiteral(" : ") + t.textTitle))});
        QString figures = QStringLiteral("    %1 séance(s)").arg(t.runs);
        if (t.finishedRuns < t.runs)
            figures += QStringLiteral(", %1 non finie(s)").arg(t.runs - t.finishedRuns);
        figures +=
            QStringLiteral(" ; moyenne ") + decimalText(t.averagePercent, 1) + QStringLiteral(" %");
        if (t.missedQuestion > 0)
            figures += QStringLiteral(" ; Q%1 : %2 % de justes")
                           .arg(t.missedQuestion)
                           .arg(decimalText(100 * t.questions[t.missedQuestion - 1].share, 0));
        lines.append({textItem(fitted(figures))});
    }
    if (texts.size() > kMaxTexts)
        lines.append({textItem(QStringLiteral("… et %1 autre(s) texte(s), à voir à l'écran ou dans "
                                              "l'export.")
                                   .arg(texts.size() - kMaxTexts))});
    if (texts.isEmpty()) lines.append({textItem(QStringLiteral("Aucune séance enregistrée."))});
    lines.append(rule());
    return lines;
}

}  // namespace olmaro::results
