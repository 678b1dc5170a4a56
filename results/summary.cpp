/*
 * Turns the runs of a results folder into figures by text, by pupil and by skill, and picks out
 * runs or their files by text, pupil or date. Each summary first gathers the entries into a map
 * keyed by a lowered file name or a folded pupil name, then walks that map, whose key order
 * becomes the order of the result. The entries must come oldest first, since which record is the
 * first or the latest is told by its place in the list and not by its date. No state is kept
 * between calls, and the disk is read only to fetch the questions' texts.
 */
#include "results/summary.h"

#include "state/classlist.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace olmaro::results {

namespace {

// The key under which runs of one text meet, whatever the case of the file name. As the maps are
// sorted by it, it also sets the order of the texts' summaries.
QString textKey(const QString& textFile) {
    return textFile.toLower();
}

// The extension may be missing from wanted but not from the record: "loup" finds a record of
// "Loup.txt", while "loup.txt" does not find a record of "loup".
bool sameText(const QString& recordFile, const QString& wanted) {
    if (recordFile.compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return recordFile.compare(wanted + QLatin1String(".txt"), Qt::CaseInsensitive) == 0;
}

// The sum is made a double before the division, so that 100 and 33 over two runs give 66.5 and not
// 66. No runs give 0 instead of a division by zero.
double average(qint64 sum, int count) {
    return count > 0 ? double(sum) / count : 0;
}

}  // namespace

namespace {

// Combining marks count as part of a word, so that an accent stored as a character of its own
// after its letter does not cut the word in two.
bool inWord(QChar c) {
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing ||
           c.category() == QChar::Mark_SpacingCombining;
}

// Straight and curly apostrophes, the plain hyphen, and Unicode's hyphen and non-breaking hyphen.
// An en dash is not among them, so it parts two words.
bool joinsLetters(QChar c) {
    return c == u'\'' || c == u'\u2019' || c == u'-' || c == u'\u2010' || c == u'\u2011';
}

bool joinsDigits(QChar c) {
    return c == u',' || c == u'.';
}

}  // namespace

// A word is counted at its first character, and inside tells whether the scan is still in it. In «
// l'eau, 3,5 » the apostrophe and the second comma are passed over with inside still true, while
// the first comma closes the word: two words.
int wordCount(const QString& text) {
    int words = 0;
    bool inside = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inWord(c)) {
            if (!inside) ++words;
            inside = true;
            continue;
        }
        // A joiner between two parts of a word keeps the word going.
        const bool next = i + 1 < text.size() && inWord(text[i + 1]);
        if (inside && next && joinsLetters(c)) continue;
        // inside is true here only when the character before belongs to a word, so i is at least 1
        // and text[i - 1] exists.
        if (inside && next && joinsDigits(c) && text[i - 1].isDigit() && text[i + 1].isDigit())
            continue;
        // A joiner with no word character right after it ends up here too: « a--b » counts two
        // words, and a hyphen at the end of the text adds none.
        inside = false;
    }
    return words;
}

// A negative word count stands for a record without one. 150 words read in 40 seconds give 225.
std::optional<int> wordsPerMinute(const RunRecord& r) {
    if (r.words < 0 || r.readingSeconds <= 0) return std::nullopt;
    return int(std::lround(r.words * 60.0 / r.readingSeconds));
}

// The multiplication comes first because the division is between integers: 2 right of 3 gives 200
// / 3, so 66, where 2 / 3 would already be 0.
int runScore(const RunRecord& r) {
    return r.questionCount > 0 ? 100 * r.right / r.questionCount : 0;
}

// Questions left without a valid answer are in neither count, so this can be less than
// questionCount.
int answeredCount(const RunRecord& r) {
    return r.right + r.wrong;
}

QString foldedName(const QString& name) {
    return foldedPupilName(name);
}

namespace {

using TextKeys = MadeOnce<textKey>;

}  // namespace

// Works in two passes: the entries are tallied by text, then the averages, shares and most missed
// question are derived once the tallies are complete.
QList<TextSummary> summariseTexts(const QList<JournalEntry>& entries) {
    struct Building {
        TextSummary summary;
        qint64 percentSum = 0;
        std::set<QString> pupils;
    };
    std::map<QString, Building> byText;
    NameFolder fold;
    TextKeys key;
    // What the latest record gives wins (the texts, the right choice, each choice's text): read
    // from the latest back, each is taken the first time it is met, and never copied again. The
    // records' texts are shared within each reader thread, not between them, so taking each
    // record's in turn made and let go a copy for most of them, far from the caches.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const RunRecord& r = it->record;
        Building& b = byText[key(r.textFile)];
        TextSummary& s = b.summary;
        // No run counted yet means that this is the text's latest record, as the walk goes
        // backwards. The test must stay ahead of the increment below.
        if (s.runs == 0) {
            s.textFile = r.textFile;
            s.textTitle = r.textTitle;
        }
        ++s.runs;
        // A set of folded names, so a pupil who ran the text three times counts as one pupil but
        // as three runs.
        b.pupils.insert(fold(r.pupil));
        if (r.finished) ++s.finishedRuns;
        b.percentSum += runScore(r);
        // Only ever grows: when an older record has more questions than the latest, the further
        // ones are added and take their text and right choice from that older record.
        if (s.questions.size() < r.questions.size()) s.questions.resize(r.questions.size());
        for (int q = 0; q < r.questions.size(); ++q) {
            QuestionShare& share = s.questions[q];
            const AnsweredQuestion& a = r.questions[q];
            // Numbers start at 1, so 0 marks a slot that no record has filled yet.
            if (share.number == 0) {
                share.number = q + 1;
                share.text = a.text;
                share.rightChoice = a.rightChoice;
            }
            share.choices = std::max(share.choices, a.rightChoice);
            // Within a record, its chosen choice's text was taken after its right one's.
            if (!a.verdict.isNull()) {
                ++share.answered;
                if (a.verdict == u'V') ++share.right;
                // Keeps the index within the array's slots, 1 to kMaxChoices. An answer outside
                // them still counts as answered, but for no choice.
                if (a.chosen >= 1 && a.chosen <= QuestionShare::kMaxChoices) {
                    ++share.chosen[a.chosen];
                    share.choices = std::max(share.choices, a.chosen);
                    QString& text = share.choiceText[a.chosen];
                    if (text.isEmpty() && !a.chosenText.isEmpty()) text = a.chosenText;
                }
            }
            QString& right = share.choiceText[a.rightChoice];
            if (right.isEmpty() && !a.rightText.isEmpty()) right = a.rightText;
        }
    }
    QList<TextSummary> summaries;
    for (auto& [key, b] : byText) {
        TextSummary& s = b.summary;
        s.pupils = int(b.pupils.size());
        s.averagePercent = average(b.percentSum, s.runs);
        // Above the highest possible share, 1, so the first answered question is always taken. The
        // strict comparison below then keeps the lower number in a tie: shares of 0.5, 0.25 and
        // 0.25 give question 2.
        double lowest = 2;
        for (QuestionShare& share : s.questions) {
            // Going up with a strict comparison keeps the lowest choice of a tie: if 2 is right
            // and choices 1, 3 and 4 were given 3, 3 and 1 times, the result is 1.
            for (int k = 1; k <= QuestionShare::kMaxChoices; ++k)
                if (k != share.rightChoice && share.chosen[k] > 0 &&
                    (share.mostGivenWrong == 0 ||
                     share.chosen[k] > share.chosen[share.mostGivenWrong]))
                    share.mostGivenWrong = k;
            // A question nobody answered keeps its share of 0 but must not compete for the most
            // missed, which it would otherwise win.
            if (share.answered == 0) continue;
            share.share = double(share.right) / share.answered;
            if (share.share < lowest) {
                lowest = share.share;
                s.missedQuestion = share.number;
            }
        }
        summaries.append(s);
    }
    return summaries;
}

void addQuestionTexts(QList<TextSummary>& texts, const QList<JournalEntry>& entries,
                      const QString& folder) {
    // Each text's latest record: looked for from the last back, until every text has its own.
    QHash<QString, QByteArray> latest;
    // Also what ends the search: a key is removed when its latest record is met, so older records
    // of that text are passed by, and the loop stops once the set is empty.
    QSet<QString> wanted;
    TextKeys key;
    for (const TextSummary& text : texts) wanted.insert(textKey(text.textFile));
    for (auto it = entries.crbegin(); it != entries.crend() && !wanted.isEmpty(); ++it) {
        const QString& k = key(it->record.textFile);
        if (wanted.remove(k)) latest.insert(k, it->localName);
    }
    for (TextSummary& text : texts) {
        // A record that cannot be read leaves the text's questions as they were.
        const std::optional<RunRecord> full =
            readRecordFile(folder, latest.value(textKey(text.textFile)));
        if (!full) continue;
        // The summary can hold more questions than the latest record, taken from older runs; those
        // keep the text they have.
        for (QuestionShare& share : text.questions)
            if (share.number <= full->questions.size())
                share.text = full->questions[share.number - 1].text;
    }
}

// One walk from the oldest run on gives the name as first typed, the order of the texts and of the
// progress, and the first and last speeds, so all of these rest on the order of the entries.
QList<PupilSummary> summarisePupils(const QList<JournalEntry>& entries) {
    struct Building {
        PupilSummary summary;
        qint64 percentSum = 0;
        std::set<QString> texts;
        qint64 speedSum = 0;
        int speeds = 0;
        std::optional<int> firstSpeed, lastSpeed;
    };
    std::map<QString, Building> byPupil;
    NameFolder fold;
    TextKeys key;
    for (const JournalEntry& entry : entries) {
        const RunRecord& r = entry.record;
        Building& b = byPupil[fold(r.pupil)];
        PupilSummary& s = b.summary;
        if (s.runs == 0) s.name = r.pupil;
        ++s.runs;
        if (r.finished) ++s.finishedRuns;
        b.percentSum += runScore(r);
        // The set decides by lowered name whether the text is new to the pupil; the list keeps the
        // spelling and the order of the first meeting.
        if (b.texts.insert(key(r.textFile)).second) s.texts.append(r.textFile);
        const std::optional<int> speed = wordsPerMinute(r);
        s.progress.append({r.date, r.start, r.textFile, runScore(r), speed});
        if (speed) {
            b.speedSum += *speed;
            ++b.speeds;
            if (!b.firstSpeed) b.firstSpeed = speed;
            b.lastSpeed = speed;
        }
        // Found by comparing dates, so unlike the speeds it does not depend on the order of the
        // entries.
        if (!s.lastDate.isValid() || r.date > s.lastDate) s.lastDate = r.date;
    }
    QList<PupilSummary> summaries;
    for (auto& [key, b] : byPupil) {
        b.summary.averagePercent = average(b.percentSum, b.summary.runs);
        if (b.speeds > 0) b.summary.averageSpeed = average(b.speedSum, b.speeds);
        // Speeds of 90, 110 and 105 give 15. A single speed would give 0, which would read as no
        // progress, so the field is left empty.
        if (b.speeds > 1) b.summary.speedChange = *b.lastSpeed - *b.firstSpeed;
        summaries.append(b.summary);
    }
    return summaries;
}

bool RunFilter::keeps(const RunRecord& record) const {
    if (!textFile.isEmpty() && !sameText(record.textFile, textFile)) return false;
    if (since.isValid() && record.date < since) return false;
    return true;
}

QList<JournalEntry> filtered(const QList<JournalEntry>& entries, const RunFilter& filter) {
    // Every run kept: the same list, shared, not a copy of each.
    if (filter.textFile.isEmpty() && !filter.since.isValid()) return entries;
    // The order of the entries is kept, so the result can go straight to the summaries, which need
    // it.
    QList<JournalEntry> kept;
    for (const JournalEntry& entry : entries)
        if (filter.keeps(entry.record)) kept.append(entry);
    return kept;
}

// Finds the files under all spellings that fold alike: asking for « lea » also gives the runs
// typed « LÉA ».
QList<QByteArray> filesOfPupil(const QList<JournalEntry>& entries, const QString& name) {
    const QString wanted = foldedName(name);
    QList<QByteArray> files;
    NameFolder fold;
    for (const JournalEntry& entry : entries)
        if (fold(entry.record.pupil) == wanted) files.append(entry.localName);
    return files;
}

// Needs the whole file name: unlike RunFilter, it does not accept one without its ".txt".
QList<QByteArray> filesOfText(const QList<JournalEntry>& entries, const QString& textFile) {
    QList<QByteArray> files;
    for (const JournalEntry& entry : entries)
        if (entry.record.textFile.compare(textFile, Qt::CaseInsensitive) == 0)
            files.append(entry.localName);
    return files;
}

// The day itself is left out: the runs of that day stay.
QList<QByteArray> filesBefore(const QList<JournalEntry>& entries, const QDate& day) {
    QList<QByteArray> files;
    for (const JournalEntry& entry : entries)
        if (entry.record.date < day) files.append(entry.localName);
    return files;
}

// QString::number writes a point whatever the system's language and never groups digits, so the
// one point there can be is the decimal one.
QString decimalText(double value, int decimals) {
    return QString::number(value, 'f', decimals).replace(u'.', u',');
}

// Counts each answered question twice, for its pupil and for the class, then lays both out along
// one sorted list of skills.
SkillTable summariseSkills(const QList<JournalEntry>& entries) {
    SkillTable table;
    QMap<QString, QString> pupilNames;  // folded name → as first typed
    QMap<QString, QMap<QString, SkillCount>> byPupil;
    QMap<QString, SkillCount> byClass;
    QSet<QString> skills;
    NameFolder fold;
    for (const JournalEntry& entry : entries) {
        const RunRecord& record = entry.record;
        const QString& pupil = fold(record.pupil);
        for (const AnsweredQuestion& question : record.questions) {
            // Skipped before the pupil's name is noted, so a pupil with no answered question that
            // carries a skill gets no row.
            if (question.skill.isEmpty() || question.verdict.isNull()) continue;
            skills.insert(question.skill);
            if (!pupilNames.contains(pupil)) pupilNames.insert(pupil, record.pupil);
            SkillCount& own = byPupil[pupil][question.skill];
            SkillCount& all = byClass[question.skill];
            ++own.answered;
            ++all.answered;
            if (question.verdict == u'V') {
                ++own.right;
                ++all.right;
            }
        }
    }
    table.skills = QStringList(skills.begin(), skills.end());
    QCollator french(QLocale(QLocale::French, QLocale::France));
    // A set has no order of its own. Sorting comes before the rows are built because a count is
    // matched to its skill by position alone.
    std::sort(table.skills.begin(), table.skills.end(),
              [&french](const QString& a, const QString& b) { return french.compare(a, b) < 0; });
    for (auto it = byPupil.cbegin(); it != byPupil.cend(); ++it) {
        SkillTable::PupilRow row{pupilNames.value(it.key()), {}};
        // A skill the pupil never answered gives a count of 0 of 0, which keeps the row as long as
        // the list of skills.
        for (const QString& skill : table.skills) row.bySkill.append(it.value().value(skill));
        table.pupils.append(row);
    }
    for (const QString& skill : table.skills) table.classBySkill.append(byClass.value(skill));
    return table;
}

// The percentage is rounded down, as in runScore: 2 of 3 gives « 2 / 3 (66 %) ».
QString skillShareText(const SkillCount& count) {
    if (count.answered == 0) return QString();
    return QStringLiteral("%1 / %2 (%3 %)")
        .arg(count.right)
        .arg(count.answered)
        .arg(100 * count.right / count.answered);
}

}  // namespace olmaro::results
