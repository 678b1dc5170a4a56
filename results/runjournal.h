#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "results/journal.h"
#include "results/record.h"

class QFont;

namespace olmaro {
struct Context;
class FontMeasures;
struct QuizState;
}  // namespace olmaro

namespace olmaro::results {

// The record of the run in state as it stands at moment: finished (the end screen was reached)
// or left before the end.
RunRecord recordOfRun(const QuizState& state, const QDateTime& moment, bool finished);

// Whether state holds a pupil's run with at least one valid answer.
bool runHasAnswers(const QuizState& state);

// text cut into lines no wider than width in font: at spaces, and a word wider than a line (a
// folder's path) after its last '/' that fits, else where it must.
QStringList wrappedLines(const FontMeasures& measures, const QFont& font, const QString& text,
                         double width);

// What the program keeps of its pupils' runs: one record per run in the results folder. A record
// that cannot be written is held in memory and written with the next one that can, so that a share
// back after a break loses nothing that the program still holds.
class RunJournal {
public:
    // An empty folder turns the journal off: nothing is ever written.
    explicit RunJournal(QString folder);

    bool enabled() const { return !folder_.isEmpty(); }
    const QString& folder() const { return folder_; }
    int waiting() const { return int(waiting_.size()); }

    // Writes record, after the records still waiting. Not ok when any could not be written;
    // error then says why, in French.
    WriteOutcome keep(const RunRecord& record, const QDateTime& moment);
    // Writes the records still waiting.
    WriteOutcome flush();

    // Whether the run that started at startTime for that pupil and text was already kept.
    bool kept(const QuizState& state) const;
    void markKept(const QuizState& state);

private:
    struct Waiting {
        RunRecord record;
        QDateTime moment;
    };
    QString folder_;
    QList<Waiting> waiting_;
    QString lastRun_;
};

// Hooks that the window calls around its handlers; each does nothing while the journal is off.
//
// After fin_Click: the finished run is kept; when it cannot be, the end screen says so below the
// results, and the pupil can go on (nothing is asked).
void afterFinish(Context& context, RunJournal& journal);
// Before F1 (a new sign-in) or F12 (quit): a run left with at least one valid answer is kept,
// marked as unfinished.
void beforeLeaving(Context& context, RunJournal& journal);
// After a sign-in: the teacher is told when the results folder cannot be written, and how many
// runs are waiting for it.
void afterSignIn(Context& context, RunJournal& journal);

}  // namespace olmaro::results
