#include "results/roster.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include "files/replace.h"
#include "results/summary.h"

namespace olmaro::results {

QStringList unlistedNames(const QList<JournalEntry>& entries, const QStringList& list) {
    QSet<QString> listed;
    for (const QString& name : list) listed.insert(foldedName(name));
    QStringList names;
    QSet<QString> met;
    for (const JournalEntry& entry : entries) {
        const QString folded = foldedName(entry.record.pupil);
        if (listed.contains(folded) || met.contains(folded)) continue;
        met.insert(folded);
        names.append(entry.record.pupil);
    }
    return names;
}

GiveOutcome giveRuns(const QString& folder, const QList<QByteArray>& localNames,
                     const QString& pupil) {
    GiveOutcome outcome;
    for (const QByteArray& local : localNames) {
        const QString name = QFile::decodeName(local);
        const QString path = QFile::decodeName(QFile::encodeName(folder) + '/' + local);
        std::optional<RunRecord> record = readRecordFile(folder, local);
        QString error;
        if (!record) {
            error = QStringLiteral("la séance « %1 » n'est plus lisible").arg(name);
        } else {
            if (record->signedInAs.isEmpty()) record->signedInAs = record->pupil;
            record->pupil = pupil;
            const FileWrite written = replaceFile(path, encodeRecord(*record));
            if (!written.ok)
                error = QStringLiteral("« %1 » n'a pas pu être réécrit : %2")
                            .arg(QDir::toNativeSeparators(path), written.reason);
        }
        if (error.isEmpty()) {
            ++outcome.given;
            continue;
        }
        ++outcome.failed;
        if (outcome.error.isEmpty()) outcome.error = error;
    }
    return outcome;
}

}  // namespace olmaro::results
