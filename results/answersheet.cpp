/*
 * Turns one run's record into the rows and heading of a pupil's answer sheet. Rows come from the
 * typed answers when the record has some, otherwise from the verdict kept with each question; both
 * ways note in answered which questions are settled, and a last pass adds a row for the rest. The
 * heading is built apart, from the record's own figures and those computed by the summary
 * functions.
 */
#include "results/answersheet.h"

#include "results/summary.h"

namespace olmaro::results {

namespace {

QString verdictWord(QChar verdict) {
    if (verdict == u'V') return QStringLiteral("juste");
    if (verdict == u'F') return QStringLiteral("erreur");
    if (verdict == u'?') return QStringLiteral("pas valable");
    return QStringLiteral("sans réponse");
}

// Minutes are not carried into hours: 65 gives 01:05 and 3725 gives 62:05.
QString minutesSeconds(int seconds) {
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// What the answer named: the choice's text, or why there is none.
QString chosenOf(const AnsweredQuestion& q, QChar verdict) {
    if (verdict == u'?') return QStringLiteral("(aucun choix)");
    if (q.chosen == 0) return QStringLiteral("(aucun choix : pas un numéro de choix)");
    // The number goes in before the text, so a "%1" inside the choice's text is not taken for a
    // place to fill.
    return QStringLiteral("%1- %2").arg(q.chosen).arg(q.chosenText);
}

QString rightOf(const AnsweredQuestion& q) {
    return QStringLiteral("%1- %2").arg(q.rightChoice).arg(q.rightText);
}

}  // namespace

QList<SheetLine> answerSheet(const RunRecord& r) {
    QList<SheetLine> lines;
    QList<bool> answered(r.questions.size(), false);
    if (!r.answers.isEmpty()) {
        for (const TypedAnswer& a : r.answers) {
            // Question numbers start at 1; one outside the list is dropped before it can index
            // questions or answered.
            if (a.question < 1 || a.question > r.questions.size()) continue;
            const AnsweredQuestion& q = r.questions[a.question - 1];
            // An answer with verdict '?' gets its row but does not settle the question, which also
            // gets a « sans réponse » row below if no other answer does.
            if (a.verdict != u'?') answered[a.question - 1] = true;
            lines.append({a.question, q.text, a.typed, verdictWord(a.verdict),
                          chosenOf(q, a.verdict), rightOf(q), minutesSeconds(a.seconds)});
        }
    } else {
        for (qsizetype i = 0; i < r.questions.size(); ++i) {
            const AnsweredQuestion& q = r.questions[i];
            if (q.verdict.isNull()) continue;
            answered[i] = true;
            lines.append({int(i + 1), q.text, q.typed, verdictWord(q.verdict),
                          chosenOf(q, q.verdict), rightOf(q), QString()});
        }
    }
    // These rows come after all the others, in question order, not in between them.
    for (qsizetype i = 0; i < r.questions.size(); ++i)
        if (!answered[i])
            lines.append({int(i + 1), r.questions[i].text, QString(), verdictWord(QChar()),
                          QString(), rightOf(r.questions[i]), QString()});
    return lines;
}

QString sheetHeading(const RunRecord& r) {
    // The five texts go in with a single arg call, so a "%2" in a name or title stays as it is.
    QString heading =
        QStringLiteral("%1 — %2 (%3) — le %4 à %5\n")
            .arg(r.pupil, r.textFile, r.textTitle, r.date.toString(QStringLiteral("dd/MM/yyyy")),
                 r.start.toString(QStringLiteral("HH:mm")));
    // A run given to a pupil of the class list says under which name it was made.
    if (!r.signedInAs.isEmpty())
        heading +=
            QStringLiteral("Attribuée par l'enseignant : l'élève s'était connecté sous « %1 ».\n")
                .arg(r.signedInAs);
    heading += QStringLiteral("Réussite : %1 % (%2 juste(s) sur %3 question(s), %4 répondue(s))")
                   .arg(runScore(r))
                   .arg(r.right)
                   .arg(r.questionCount)
                   .arg(answeredCount(r));
    heading += r.finished ? QStringLiteral(" ; terminée") : QStringLiteral(" ; non terminée");
    heading += QStringLiteral(" ; temps de travail %1").arg(minutesSeconds(r.workingSeconds));
    // A negative reading time means none is known; 0 is still shown, as 00:00.
    if (r.readingSeconds >= 0) {
        heading += QStringLiteral("\nLecture : %1 avant la première question")
                       .arg(minutesSeconds(r.readingSeconds));
        if (const std::optional<int> speed = wordsPerMinute(r))
            heading += QStringLiteral(", %1 mots, %2 mots par minute").arg(r.words).arg(*speed);
    }
    // Both tests are needed: a run with a known word count but no typed answer does not get this
    // note.
    if (r.answers.isEmpty() && r.words < 0)
        heading += QStringLiteral(
            "\nCette séance a été enregistrée par une version plus ancienne "
            "d'Olmaro : seule la réponse retenue de chaque question est "
            "connue, sans son heure.");
    return heading;
}

}  // namespace olmaro::results
