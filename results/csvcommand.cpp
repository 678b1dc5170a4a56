#include "results/csvcommand.h"

#include "results/csv.h"
#include "results/journal.h"

namespace olmaro::results {

namespace {

void say(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

}  // namespace

int runResultsCsv(const QString& folder, const RunFilter& filter, CsvTable table, std::FILE* out,
                  std::FILE* err) {
    if (folder.isEmpty()) {
        say(err, QStringLiteral("olmaro : aucun dossier de résultats n'est réglé (resultsFolder "
                                "dans olmaro.conf) : rien n'est enregistré.\n"));
        return 1;
    }
    QByteArray csv;
    SkippedFiles skipped;
    bool written = true;
    if (table == CsvTable::Runs) {
        // Each run is made into its line as it is read, with no text of its questions: a hundred
        // thousand records are never held at once, nor the file whole.
        const JournalRows rows = readJournalRows(folder, Detail::Numbers, runRow(filter));
        if (!rows.ok) {
            say(err, QStringLiteral("olmaro : ") + rows.reason + u'\n');
            return 1;
        }
        skipped = rows.skipped;
        written = writeRunsCsv(rows, out);
    } else {
        const JournalRead read = readJournal(folder, Detail::Figures);
        if (!read.ok) {
            say(err, QStringLiteral("olmaro : ") + read.reason + u'\n');
            return 1;
        }
        skipped = read.skipped;
        const QList<JournalEntry> kept = filtered(read.entries, filter);
        QList<TextSummary> texts = summariseTexts(kept);
        addQuestionTexts(texts, kept, folder);
        csv = questionsCsv(texts);
    }
    written =
        written && std::fwrite(csv.constData(), 1, size_t(csv.size()), out) == size_t(csv.size());
    if (!written || std::fflush(out) != 0) {
        say(err, QStringLiteral("olmaro : le tableau n'a pas pu être écrit en entier.\n"));
        return 1;
    }
    if (skipped.total() > skipped.newer)
        say(err, QStringLiteral("olmaro : %1 fichier(s) du dossier ignoré(s) : ce ne sont pas des "
                                "résultats lisibles.\n")
                     .arg(skipped.total() - skipped.newer));
    // Those are good records this version cannot read: the teacher should know why they are
    // missing, and that they are kept.
    if (skipped.newer > 0)
        say(err, QStringLiteral("olmaro : %1 séance(s) enregistrée(s) par une version plus récente "
                                "d'Olmaro ne sont pas dans le tableau : elles sont gardées dans "
                                "le dossier ; mettez Olmaro à jour pour les lire.\n")
                     .arg(skipped.newer));
    return 0;
}

}  // namespace olmaro::results
