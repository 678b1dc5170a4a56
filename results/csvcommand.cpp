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

int runResultsCsv(const QString& folder, const RunFilter& filter, std::FILE* out, std::FILE* err) {
    if (folder.isEmpty()) {
        say(err, QStringLiteral("olmaro : aucun dossier de résultats n'est réglé (resultsFolder "
                                "dans olmaro.conf) : rien n'est enregistré.\n"));
        return 1;
    }
    const JournalRead read = readJournal(folder);
    if (!read.ok) {
        say(err, QStringLiteral("olmaro : ") + read.error + u'\n');
        return 1;
    }
    const QByteArray csv = runsCsv(filtered(read.entries, filter));
    if (std::fwrite(csv.constData(), 1, size_t(csv.size()), out) != size_t(csv.size()) ||
        std::fflush(out) != 0) {
        say(err, QStringLiteral("olmaro : le tableau n'a pas pu être écrit en entier.\n"));
        return 1;
    }
    if (read.skipped.total() > 0)
        say(err, QStringLiteral("olmaro : %1 fichier(s) du dossier ignoré(s) : ce ne sont pas des "
                                "résultats lisibles.\n")
                     .arg(read.skipped.total()));
    return 0;
}

}  // namespace olmaro::results
