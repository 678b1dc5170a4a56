#pragma once

#include <QList>
#include <QString>

#include "results/record.h"

namespace olmaro::results {

// One line of a pupil's answer sheet: an answer as it was typed, or a question left unanswered.
struct SheetLine {
    int question = 0;  // from 1
    QString questionText;
    QString typed;       // as typed, blanks kept
    QString verdict;     // « juste », « erreur », « pas valable », « sans réponse »
    QString chosenText;  // the choice the answer named, or why none
    QString rightText;
    QString time;  // « mm:ss » since the text was opened; empty when the record has none
    bool operator==(const SheetLine&) const = default;
};

// The sheet of a run: every answer typed in order, those that named no choice too, then the
// questions that got none. A record of version 1 kept only the answer that counted for each
// question, without its time: the sheet has one line per question.
QList<SheetLine> answerSheet(const RunRecord& record);

// What the sheet says above its lines: the pupil, the text, the day, the score and the reading.
QString sheetHeading(const RunRecord& record);

}  // namespace olmaro::results
