#pragma once

#include <cstdio>
#include <functional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "results/journal.h"
#include "results/summary.h"

namespace olmaro::results {

// A text as it may be shown or printed: the control characters (U+0000 to U+001F, U+007F and
// U+0080 to U+009F) taken out, a tab or a line end made a blank so that the words stay apart.
QString withoutControls(const QString& text);

// A field of the spreadsheet file: without its control characters; with an apostrophe in front
// when the first character that shows would start a formula (=, +, -, @), whatever blanks or
// invisible characters stand before it; quoted when it holds a separator or a quote.
QString csvField(const QString& value);

// One column of a spreadsheet file: its heading and how a row gives its field. The field is made
// safe by the writer (csvField), so a column gives the plain value.
template <typename Row>
struct CsvColumn {
    QString header;
    std::function<QString(const Row&)> format;
};

// The file for a French setting: UTF-8 with a byte-order mark, ";" between fields, CR LF line
// ends, one heading line, then a line per row.
template <typename Row>
QByteArray csvTable(const QList<CsvColumn<Row>>& columns, const QList<Row>& rows) {
    // Written as UTF-8 field by field: a hundred thousand runs are never held twice over.
    QByteArray csv = QByteArrayLiteral("\xEF\xBB\xBF");
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (c > 0) csv += ';';
        csv += csvField(columns[c].header).toUtf8();
    }
    csv += "\r\n";
    for (const Row& row : rows) {
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (c > 0) csv += ';';
            csv += csvField(columns[c].format(row)).toUtf8();
        }
        csv += "\r\n";
    }
    return csv;
}

// The runs' headings, in their order; answerColumns is the number of « Q1 » … columns that follow
// the others (the most questions of the runs shown).
QStringList runHeaders(int answerColumns);

// The runs as a spreadsheet file, dates as JJ/MM/AAAA, a decimal comma.
QByteArray runsCsv(const QList<JournalEntry>& entries);

// The same file from rows a reader made one by one (readJournalRows): runRow gives each run that
// filter keeps its line, runsCsv(rows) puts the heading before them.
RowMaker runRow(const RunFilter& filter);
QByteArray runsCsv(const JournalRows& rows);
// The same file written on out as it is made, without a copy of it whole; false when a write
// failed.
bool writeRunsCsv(const JournalRows& rows, std::FILE* out);

// One line per question of each text: its share of right answers and, for each of ten choices,
// the runs that gave it (olmaro --results-csv --questions).
QByteArray questionsCsv(const QList<TextSummary>& texts);

}  // namespace olmaro::results
