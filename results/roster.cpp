#include "results/roster.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSet>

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
        std::optional<RunRecord> record = readRecordFile(folder, local);
        QString error;
        if (!record) {
            error = QStringLiteral("la séance « %1 » n'est plus lisible").arg(name);
        } else {
            // A new record of the teacher's own, then the old one removed: a pupil's record may
            // be no one else's to write (mode 0640), while the folder's owner may remove it.
            if (record->signedInAs.isEmpty()) record->signedInAs = record->pupil;
            record->pupil = pupil;
            const WriteOutcome written =
                writeRecord(folder, *record, QDateTime(record->date, record->start));
            if (!written.ok) {
                error = written.reason;
            } else {
                const DeleteOutcome removed = deleteRecords(folder, {local});
                if (removed.failed > 0) {
                    // Both would count: the new one goes again.
                    ::unlink(QFile::encodeName(written.path).constData());
                    error = removed.reason;
                }
            }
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
