#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "results/journal.h"

namespace olmaro::results {

// The names under which runs were kept that the class list does not give (case, accents and
// blanks aside), each once as first met, in the order first met.
QStringList unlistedNames(const QList<JournalEntry>& entries, const QStringList& list);

struct GiveOutcome {
    int given = 0;
    int failed = 0;
    QString error;  // the first failure, in French
};

// Gives the record files of folder, named by their bytes as the folder gave them, to pupil, a
// name of the class list: each record is written anew under that name, keeping the name typed at
// sign-in in signedInAs (the first one, when it was given before), so that the record says so;
// the old record is then removed.
GiveOutcome giveRuns(const QString& folder, const QList<QByteArray>& localNames,
                     const QString& pupil);

}  // namespace olmaro::results
