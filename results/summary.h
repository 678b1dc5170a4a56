#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "results/journal.h"

namespace olmaro::results {

// A pupil's name as it is grouped: lower case, accents and ligatures taken off, blanks trimmed
// and runs of blanks made one, so that « Léa », « lea » and « LÉA  » are one pupil.
QString foldedName(const QString& name);

// The share of right answers of one question of a text.
struct QuestionShare {
    int number = 0;    // from 1
    QString text;      // as the latest record gives it
    int answered = 0;  // runs that gave it a valid answer
    int right = 0;
    double share = 0;  // right / answered, 0 to 1; 0 when nobody answered it
};

struct TextSummary {
    QString textFile;
    QString textTitle;  // the latest record's
    int runs = 0;
    int finishedRuns = 0;
    int pupils = 0;
    double averagePercent = 0;  // over the finished runs; 0 with none
    QList<QuestionShare> questions;
    int missedQuestion = 0;  // the number of the question with the lowest share; 0 if none
};

struct PupilSummary {
    QString name;  // as first typed
    int runs = 0;
    int finishedRuns = 0;
    QStringList texts;          // the texts done, finished or not, in the order first met
    double averagePercent = 0;  // over the finished runs; 0 with none
    QDate lastDate;
};

// Per text, by file name (case ignored); per pupil, by folded name. The entries come in the order
// readJournal gives them, oldest first. Sorted by file name or folded name.
QList<TextSummary> summariseTexts(const QList<JournalEntry>& entries);
QList<PupilSummary> summarisePupils(const QList<JournalEntry>& entries);

// Which runs a filter keeps. An empty text keeps every text; a null date every date.
struct RunFilter {
    QString textFile;  // the file name, case ignored, ".txt" may be left out
    QDate since;       // runs on this day or later
    bool keeps(const RunRecord& record) const;
};
QList<JournalEntry> filtered(const QList<JournalEntry>& entries, const RunFilter& filter);

// The record files of one pupil (folded name), of one text (file name, case ignored), or of the
// runs before a day, by their names' bytes as the folder gave them.
QList<QByteArray> filesOfPupil(const QList<JournalEntry>& entries, const QString& name);
QList<QByteArray> filesOfText(const QList<JournalEntry>& entries, const QString& textFile);
QList<QByteArray> filesBefore(const QList<JournalEntry>& entries, const QDate& day);

// The runs as a spreadsheet file for a French setting: UTF-8 with a byte-order mark, ";"
// between fields, CR LF line ends, decimal comma, dates as JJ/MM/AAAA; one heading line.
QByteArray runsCsv(const QList<JournalEntry>& entries);

// A number with the given decimals and a decimal comma: decimalText(12.5, 2) is "12,50".
QString decimalText(double value, int decimals);

}  // namespace olmaro::results
