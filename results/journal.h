#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include "files/outcome.h"
#include "results/record.h"

namespace olmaro::results {

// The name of a record file: the moment, the computer, the process and a random number, all in
// lower case (a school share may ignore case), with nothing a share refuses:
// "run-20260302-091530-pc-salle2-4242-3f9a1c2b.json".
QString recordFileName(const QDateTime& moment, const QString& host, qint64 pid, quint32 random);

// The computer's name made fit for a file name: lower-case letters, digits and hyphens only.
QString hostNamePart(const QString& host);

// What writing a record gave; when not ok, the reason in French names the folder.
struct RecordWritten {
    QString path;  // the record written
};
using WriteOutcome = Outcome<RecordWritten>;

// Writes one record into folder, which must exist, under a name no other writer can take at the
// same moment. The bytes go to a hidden temporary file that is then renamed, never over an
// existing file: a reader sees the whole record or none. No lock is taken, and the folder is
// never listed: pupils may write into a folder they cannot read (mode 3733). The record is written
// mode 0640, whatever the umask.
WriteOutcome writeRecord(const QString& folder, const RunRecord& record, const QDateTime& moment);

// Whether records can be written into folder now: a real file is created and removed, since on
// a share the permission bits say yes where a write fails.
WriteOutcome probeFolder(const QString& folder);

// A record read from the folder, with its file name.
struct JournalEntry {
    RunRecord record;
    QByteArray localName;  // the name's bytes as the folder gave them, to open or remove it by
    // The name to show: made when asked, since ten thousand runs' names are seldom all shown.
    QString fileName() const { return QFile::decodeName(localName); }
};

// Files of the folder that were not taken as records.
struct SkippedFiles {
    int damaged = 0;     // truncated or edited into something that does not hold together
    int newer = 0;       // written by a later version
    int tooLarge = 0;    // larger than any record
    int foreign = 0;     // something else that lies in the folder
    int unreadable = 0;  // could not be opened or read
    int total() const { return damaged + newer + tooLarge + foreign + unreadable; }
    bool operator==(const SkippedFiles&) const = default;
};

// The records of a folder. Not ok when the folder itself cannot be listed (the reason in French).
struct Journal {
    QList<JournalEntry> entries;  // by date, start time, then file name
    SkippedFiles skipped;
};
using JournalRead = Outcome<Journal>;

// Reads every record of folder. Hidden files (records still being written) and subfolders are
// left out; any other file that is no record is skipped and counted, never fatal.
JournalRead readJournal(const QString& folder, Detail detail = Detail::Full);

// A record made into a line by a reader's thread (a line of the runs' spreadsheet), with what it
// is sorted by.
struct JournalRow {
    QDate date;
    QTime start;
    QByteArray localName;    // the file's name as the folder gave it
    bool plainName = false;  // whether that name is ASCII, as the program's records' names are
    int questionCount = 0;
    // Its line: the bytes [at, at + size) of its reader's block of lines (Rows::line).
    int block = 0;
    qsizetype at = 0;
    qsizetype size = 0;
};

// Appends a record's row to the lines of the thread that read it, and says true; or false, and
// leaves the lines as they were, for a record left out. Called from several threads at once.
using RowMaker = std::function<bool(const JournalEntry&, std::string& lines)>;

// The rows made of a folder's records. Not ok when the folder itself cannot be listed (the
// reason in French).
struct Rows {
    QList<JournalRow> rows;  // by date, start time, then file name, as readJournal's entries
    SkippedFiles skipped;
    // The lines, one block for each reader: a hundred thousand lines are not as many strings.
    std::vector<std::string> blocks;

    QByteArrayView line(const JournalRow& row) const {
        return QByteArrayView(blocks[size_t(row.block)].data() + row.at, row.size);
    }
};
using JournalRows = Outcome<Rows>;

// Reads every record of folder as readJournal does, keeping only the row makeRow makes of each:
// a hundred thousand runs are never held whole at once.
JournalRows readJournalRows(const QString& folder, Detail detail, const RowMaker& makeRow);

// One record file of folder read whole, by the name's bytes as the folder gave them, or nothing
// when it is no longer a record (or no ordinary file).
std::optional<RunRecord> readRecordFile(const QString& folder, const QByteArray& localName);

struct DeleteOutcome {
    int deleted = 0;
    int failed = 0;
    QString reason;  // the first failure, in French
};

// Deletes the record files of folder named by their bytes as the folder gave them (a name that
// is not UTF-8 does not come back whole from text); a file already gone counts as deleted.
DeleteOutcome deleteRecords(const QString& folder, const QList<QByteArray>& localNames);

}  // namespace olmaro::results
