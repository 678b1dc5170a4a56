#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

namespace olmaro::results {

// One question of a run as the pupil met it.
struct AnsweredQuestion {
    QString text;        // the question
    QString typed;       // what the pupil typed for the answer that counted; empty if none yet
    int chosen = 0;      // the choice that answer named; 0 when none (not answered, or 1.5)
    QString chosenText;  // that choice's text
    int rightChoice = 0;
    QString rightText;
    QChar verdict;  // 'V' right, 'F' wrong, null when the question got no valid answer
    // The file's choice numbers in the order the pupil was shown them (« 3 1 2 »), when the
    // exercise mixed them; empty in the file's order (and in records written before).
    QString shownOrder;
    QString skill;  // the question's skill when it was run; empty when it had none

    bool operator==(const AnsweredQuestion&) const = default;
};

// One answer as the pupil typed it, in the order they came, those that named no choice too.
struct TypedAnswer {
    int question = 0;  // from 1: the question it answered
    QString typed;
    QChar verdict;    // 'V' right, 'F' wrong, '?' not a valid answer (asked again)
    int seconds = 0;  // since the text was opened

    bool operator==(const TypedAnswer&) const = default;
};

// One pupil's run of one text, as its record file keeps it.
struct RunRecord {
    QString pupil;      // as typed at sign-in
    QString textFile;   // the text's file name, without its folder
    QString textTitle;  // the text's first line
    QDate date;         // the day the run started
    QTime start;
    QTime end;
    int workingSeconds = 0;
    bool finished = false;  // false: left with F1 or F12 before the end screen
    int questionCount = 0;
    int right = 0;
    int wrong = 0;
    int invalid = 0;
    int percent = 0;   // right answers among the valid ones, rounded down; 0 with none
    QString followUp;  // V, F and ? in the order they were given
    QList<AnsweredQuestion> questions;
    // Since version 2; -1 and empty when unknown, as in an older record, which did not keep them.
    int readingSeconds = -1;     // from the text's opening to the first question asked
    int words = -1;              // the text's words, counted by wordCount
    QList<TypedAnswer> answers;  // every answer typed, one per letter of followUp
    // The name typed at sign-in, when the teacher gave the run to pupil on the class list since;
    // empty otherwise.
    QString signedInAs;

    bool operator==(const RunRecord&) const = default;
};

// The version this program writes; it reads this one and every older one.
// Version 2 added the reading time, the text's words and every answer typed.
inline constexpr int kRecordVersion = 2;
// A record larger than this is not one of ours (20 questions with long texts stay far below).
inline constexpr qint64 kMaxRecordBytes = 256 * 1024;

// The record as its file holds it: compact UTF-8 JSON, one object.
QByteArray encodeRecord(const RunRecord& record);

// Why a file was not taken as a record.
enum class Refusal {
    None,
    Damaged,  // truncated, edited by hand into something that does not hold together
    Newer,    // written by a later version of the program
    TooLarge,
    Foreign,  // not a run record of this program at all
};

struct DecodedRecord {
    Refusal refusal = Refusal::None;
    RunRecord record;
};

// How much of a record to keep: everything; all but the question, what was typed and the
// answers typed one by one, which the class's tables do not show and which make most of a
// record's size; or, besides, no text of its choices, for the spreadsheet of the runs. Each
// checks the whole record alike.
enum class Detail { Full, Figures, Numbers };

// Reads a record file's bytes. Never throws and never trusts a figure: counts, percentages and
// letters that contradict each other make the record Damaged.
DecodedRecord decodeRecord(const QByteArray& bytes, Detail detail = Detail::Full);

// decodeRecord keeps, for each thread, the short texts it read lately, to share them with the next
// records (a class's records repeat the same names, titles and choices), and the room it read the
// last record's lists into: this lets this thread's go.
void forgetSharedTexts();

// The same through the general reader, which makes every text a QString before looking at it:
// slower, and the yardstick the quick one is held to (every file refused or read alike).
DecodedRecord decodeRecordGeneral(const QByteArray& bytes, Detail detail = Detail::Full);

}  // namespace olmaro::results
