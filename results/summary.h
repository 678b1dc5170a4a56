#pragma once

#include <array>
#include <optional>
#include <unordered_map>
#include <utility>

#include <QDate>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include "results/journal.h"

namespace olmaro::results {

// A pupil's name as it is grouped: lower case, accents and ligatures taken off, blanks trimmed
// and runs of blanks made one, so that « Léa », « lea » and « LÉA  » are one pupil.
QString foldedName(const QString& name);

// make of the names and texts of a class's runs, few and each met thousands of times: each made
// once. A text is found first by where it lies, since the folder's reader gives the records that
// bear one name one shared text, and only then by its characters. What it gives stays where it is
// while this lives; so does each text given, which is kept, so that its place is never another's.
template <QString (*make)(const QString&)>
class MadeOnce {
public:
    const QString& operator()(const QString& text) {
        Kept& kept = byPlace_[{text.constData(), text.size()}];
        if (!kept.made) {
            auto it = byText_.find(text);
            if (it == byText_.end()) it = byText_.emplace(text, make(text)).first;
            kept = {text, &it->second};
        }
        return *kept.made;
    }

private:
    struct Kept {
        QString text;
        const QString* made = nullptr;
    };
    struct PlaceHash {
        size_t operator()(const std::pair<const QChar*, qsizetype>& place) const {
            return qHashMulti(0, place.first, place.second);
        }
    };
    std::unordered_map<QString, QString> byText_;
    std::unordered_map<std::pair<const QChar*, qsizetype>, Kept, PlaceHash> byPlace_;
};
using NameFolder = MadeOnce<foldedName>;

// A run's score: its right answers over all the questions of its text, rounded down, so that a
// run left after 2 right answers of 4 scores 50, as the same answers finished with two wrong
// would. A finished run scores its record's percentage.
int runScore(const RunRecord& record);
// The questions of a run that got a valid answer.
int answeredCount(const RunRecord& record);

// The words of a text for its reading speed: runs of letters or digits, where an apostrophe or
// a hyphen between two of them joins them into one word (« l'eau », « arc-en-ciel »), as does a
// decimal comma or point between digits (« 3,5 »). Numbers count as words.
int wordCount(const QString& text);
// A run's reading speed: its text's words over the time from the opening to the first question,
// rounded; nothing for a record that did not keep them, or a reading of no time.
std::optional<int> wordsPerMinute(const RunRecord& record);

// The share of right answers of one question of a text.
struct QuestionShare {
    static constexpr int kMaxChoices = 10;
    static constexpr int kMaxQuestions = 20;
    int number = 0;    // from 1
    QString text;      // as the latest record gives it
    int answered = 0;  // runs that gave it a valid answer
    int right = 0;
    double share = 0;     // right / answered, 0 to 1; 0 when nobody answered it
    int rightChoice = 0;  // as the latest record gives it
    // For each choice (slot 0 unused), the runs that gave it as their answer, and its text as a
    // record gave it (empty for a choice nobody gave, whose text no record holds).
    std::array<int, kMaxChoices + 1> chosen{};
    std::array<QString, kMaxChoices + 1> choiceText;
    int choices = 0;         // the highest choice known: the right one or one given
    int mostGivenWrong = 0;  // the wrong choice given most (the lowest of a tie); 0 if none
};

struct TextSummary {
    QString textFile;
    QString textTitle;  // the latest record's
    int runs = 0;
    int finishedRuns = 0;
    int pupils = 0;
    double averagePercent = 0;  // the runs' scores, finished or not; 0 with none
    QList<QuestionShare> questions;
    int missedQuestion = 0;  // the number of the question with the lowest share; 0 if none
};

// One run in a pupil's progress.
struct ProgressPoint {
    QDate date;
    QTime start;
    QString textFile;
    int score = 0;             // runScore
    std::optional<int> speed;  // wordsPerMinute
    bool operator==(const ProgressPoint&) const = default;
};

struct PupilSummary {
    QString name;  // as first typed
    int runs = 0;
    int finishedRuns = 0;
    QStringList texts;          // the texts done, finished or not, in the order first met
    double averagePercent = 0;  // the runs' scores, finished or not; 0 with none
    QDate lastDate;
    std::optional<double> averageSpeed;  // over the runs whose speed is known
    // The latest known speed less the first: how the pupil's reading goes; nothing with fewer
    // than two runs of known speed.
    std::optional<int> speedChange;
    QList<ProgressPoint> progress;  // the runs, oldest first
};

// The question texts of each text, from its latest record read whole from folder (the figures
// are read without them).
void addQuestionTexts(QList<TextSummary>& texts, const QList<JournalEntry>& entries,
                      const QString& folder);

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

// Right answers among the answered questions of one skill.
struct SkillCount {
    int right = 0;
    int answered = 0;  // questions with a verdict, right or wrong
    bool operator==(const SkillCount&) const = default;
};
// The share of right answers by skill, for each pupil and for the class: the skills the runs'
// questions carried when they were run, in French order; a question without a skill counts for
// none.
struct SkillTable {
    QStringList skills;
    struct PupilRow {
        QString name;               // as first typed
        QList<SkillCount> bySkill;  // as skills
    };
    QList<PupilRow> pupils;          // by folded name
    QList<SkillCount> classBySkill;  // as skills
};
SkillTable summariseSkills(const QList<JournalEntry>& entries);
// « 7 / 10 (70 %) », or nothing when no question of the skill was answered.
QString skillShareText(const SkillCount& count);

// A number with the given decimals and a decimal comma: decimalText(12.5, 2) is "12,50".
QString decimalText(double value, int decimals);

}  // namespace olmaro::results
