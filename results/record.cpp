#include "results/record.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace olmaro::results {

namespace {

const QString kFormatName = QStringLiteral("olmaro-run");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

constexpr int kMaxQuestions = 20;
constexpr int kMaxChoices = 10;
constexpr int kMaxWorkingSeconds = 7 * 24 * 3600;
// Far more than any reading text; a record's size keeps the answers fewer than this anyway.
constexpr int kMaxWords = 10'000'000;
constexpr int kMaxAnswers = 1 << 20;

QString verdictText(QChar verdict) {
    return verdict.isNull() ? QString() : QString(verdict);
}

// The fields of a record file as read, each unset when missing or not of its kind.
// QJsonDocument is not used to read: building its tree and taking the values out of it cost
// several times more than reading the same bytes from the disk, and the teacher's view reads
// thousands of records at once. This reader fills the fields straight from the bytes.
// A verdict's text as a letter: '\0' when empty, 'V', 'F' or '?', and 'x' for anything else.
// The general reader makes it a QString first; the quick one reads it from the bytes.
using Letter = std::optional<char>;

struct QuestionFields {
    std::optional<QString> text, typed, chosenText, rightText, verdict, shownOrder, skill;
    Letter verdictLetter;
    std::optional<double> chosen, rightChoice;
};

struct AnswerFields {
    std::optional<QString> typed, verdict;
    Letter verdictLetter;
    std::optional<double> question, seconds;
};

struct RecordFields {
    std::optional<QString> format, pupil, textFile, textTitle, date, start, end, followUp;
    // The quick reader's: whether format named ours, the date and times read from the bytes
    // (invalid when the text is one but no date or time).
    std::optional<bool> ours;
    std::optional<QDate> day;
    std::optional<QTime> started, ended;
    std::optional<QString> signedInAs;
    std::optional<double> version, workingSeconds, questionCount, right, wrong, invalid, percent;
    std::optional<double> readingSeconds, words;
    std::optional<bool> finished;
    // Into the thread's lists, which keep their room from one record to the next (a record's
    // lists made and freed are a large part of its reading); null when missing, not an array, or
    // when one of its items is no object.
    std::vector<QuestionFields>* questions = nullptr;
    std::vector<AnswerFields>* answers = nullptr;
};

constexpr size_t kListRoomKept = 64;

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The texts a thread has read lately, by their UTF-8: a class's records repeat the same pupils,
// titles and choices thousands of times, and each is then one shared QString, not one made and
// freed a record at a time. Bounded: long texts are not kept, and the lot is forgotten when full.
using SharedTexts = std::unordered_map<std::string, QString, TextHash, std::equal_to<>>;

// In front of them, the text last met at each of a few places, found by the text's length and its
// first and last bytes: a record's texts come back in the same places record after record, and
// the comparison saves hashing the whole text and walking the table (a tenth of the reading).
struct RecentText {
    std::string utf8;
    QString text;
};
constexpr size_t kRecentPlaces = 1024;

size_t recentPlace(std::string_view utf8) {
    quint64 first = 0, last = 0;
    if (utf8.size() >= 8) {  // two words loaded, not copies of a length known only here
        std::memcpy(&first, utf8.data(), 8);
        std::memcpy(&last, utf8.data() + utf8.size() - 8, 8);
    } else
        for (const char c : utf8) first = first << 8 | uchar(c);
    quint64 mix = (first * 0x9E3779B97F4A7C15ull) ^ (last + utf8.size()) * 0xC2B2AE3D27D4EB4Full;
    return size_t(mix >> 54) % kRecentPlaces;
}

// What a thread keeps from one record to the next: the texts it read lately, the lists it reads
// records' questions and answers into, and the answers it checks and does not keep. Reached
// once a record (a thread's own variable, in a library, is a call to reach).
struct ThreadRoom {
    SharedTexts texts;
    std::vector<RecentText> recent = std::vector<RecentText>(kRecentPlaces);
    std::vector<QuestionFields> questions;
    std::vector<AnswerFields> answers;
    QList<TypedAnswer> unkeptAnswers;

    std::vector<QuestionFields>& list(QuestionFields*) { return questions; }
    std::vector<AnswerFields>& list(AnswerFields*) { return answers; }
};

ThreadRoom& threadRoom() {
    thread_local ThreadRoom room;
    return room;
}

QString shared(SharedTexts& texts, std::vector<RecentText>& recent, std::string_view utf8) {
    constexpr size_t kLongest = 256;
    constexpr size_t kMost = 4096;
    if (utf8.empty() || utf8.size() > kLongest)
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    RecentText& place = recent[recentPlace(utf8)];
    if (place.utf8 == utf8) return place.text;
    QString text;
    if (const auto found = texts.find(utf8); found != texts.end())
        text = found->second;
    else {
        if (texts.size() >= kMost) texts.clear();
        text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        texts.emplace(std::string(utf8), text);
    }
    place.utf8.assign(utf8);
    place.text = text;
    return text;
}

// The members of each object, in the order the program writes them (its JSON writer sorts
// them). The quick reader expects the next few of them at each key and reads the key as a text
// only when it is none of them; either way, a member is handled by its place here.
// Each key also as the sixteen bytes that follow the opening quote where it is written (its name,
// the closing quote, then bytes not looked at), to be found without a call to memcmp.
struct Key {
    std::string_view name;
    quint64 word[2] = {};
    quint64 mask[2] = {};
};

constexpr Key key(std::string_view name) {
    if (name.size() > 14) throw "a key and its closing quote must fit in sixteen bytes";
    Key k{name};
    for (size_t i = 0; i <= name.size(); ++i) {
        const quint64 byte = uchar(i < name.size() ? name[i] : '"');
        k.word[i / 8] |= byte << (8 * (i % 8));
        k.mask[i / 8] |= quint64(0xFF) << (8 * (i % 8));
    }
    return k;
}

using Keys = std::span<const Key>;

enum RecordKey {
    kAnswers,
    kDate,
    kEnd,
    kFinished,
    kFollowUp,
    kFormat,
    kInvalid,
    kPercent,
    kPupil,
    kQuestionCount,
    kQuestions,
    kReadingSeconds,
    kRight,
    kSignedInAs,
    kStart,
    kTextFile,
    kTextTitle,
    kVersion,
    kWords,
    kWorkingSeconds,
    kWrong,
};
constexpr Key kRecordKeys[] = {
    key("answers"),   key("date"),          key("end"),       key("finished"),
    key("followUp"),  key("format"),        key("invalid"),   key("percent"),
    key("pupil"),     key("questionCount"), key("questions"), key("readingSeconds"),
    key("right"),     key("signedInAs"),    key("start"),     key("textFile"),
    key("textTitle"), key("version"),       key("words"),     key("workingSeconds"),
    key("wrong"),
};
static_assert(std::size(kRecordKeys) == kWrong + 1);

enum QuestionKey {
    kChosen,
    kChosenText,
    kRightChoice,
    kRightText,
    kShownOrder,
    kSkill,
    kText,
    kQuestionTyped,
    kQuestionVerdict,
};
constexpr Key kQuestionKeys[] = {
    key("chosen"), key("chosenText"), key("rightChoice"), key("rightText"), key("shownOrder"),
    key("skill"),  key("text"),       key("typed"),       key("verdict"),
};
static_assert(std::size(kQuestionKeys) == kQuestionVerdict + 1);

enum AnswerKey { kQuestion, kSeconds, kAnswerTyped, kAnswerVerdict };
constexpr Key kAnswerKeys[] = {
    key("question"),
    key("seconds"),
    key("typed"),
    key("verdict"),
};
static_assert(std::size(kAnswerKeys) == kAnswerVerdict + 1);

// Strict JSON (RFC 8259) from UTF-8 bytes; nesting deeper than a record's is refused.
class Parser {
public:
    Parser(const QByteArray& bytes, Detail detail, bool general, ThreadRoom& room)
        : p_(bytes.constData()),
          end_(bytes.constData() + bytes.size()),
          keepTexts_(detail == Detail::Full),
          keepChoices_(detail != Detail::Numbers),
          general_(general),
          room_(room) {}

    // False when the bytes are not one JSON value; isObject tells whether it was an object.
    bool record(RecordFields& fields, bool& isObject) {
        skipSpace();
        isObject = p_ < end_ && *p_ == '{';
        const bool read =
            isObject ? members(kRecordKeys, [&](int key) { return recordMember(key, fields); })
                     : skipValue(0);
        skipSpace();
        return read && p_ == end_;
    }

private:
    static constexpr int kMaxDepth = 16;

    bool recordMember(int key, RecordFields& f) {
        switch (key) {
            case kFormat:
                if (general_) return string(f.format);
                return bytes(f.ours, [](std::string_view t) { return t == "olmaro-run"; });
            case kDate:
                return general_ ? string(f.date) : bytes(f.day, dateOfBytes);
            case kStart:
                return general_ ? string(f.start) : bytes(f.started, timeOfBytes);
            case kEnd:
                return general_ ? string(f.end) : bytes(f.ended, timeOfBytes);
            case kVersion:
                return number(f.version);
            case kPupil:
                return string(f.pupil);
            case kTextFile:
                return string(f.textFile);
            case kTextTitle:
                return string(f.textTitle);
            case kWorkingSeconds:
                return number(f.workingSeconds);
            case kFinished:
                return boolean(f.finished);
            case kQuestionCount:
                return number(f.questionCount);
            case kRight:
                return number(f.right);
            case kWrong:
                return number(f.wrong);
            case kInvalid:
                return number(f.invalid);
            case kPercent:
                return number(f.percent);
            case kFollowUp:
                return string(f.followUp);
            case kQuestions:
                return objects(f.questions, kQuestionKeys, &Parser::questionMember);
            case kReadingSeconds:
                return number(f.readingSeconds);
            case kWords:
                return number(f.words);
            case kSignedInAs:
                return string(f.signedInAs);
            case kAnswers:
                return objects(f.answers, kAnswerKeys, &Parser::answerMember);
            default:
                return skipValue(1);
        }
    }

    bool answerMember(int key, AnswerFields& a) {
        switch (key) {
            case kQuestion:
                return number(a.question);
            case kAnswerTyped:
                return string(a.typed, keepTexts_);
            case kAnswerVerdict:
                return general_ ? string(a.verdict) : bytes(a.verdictLetter, letterOf);
            case kSeconds:
                return number(a.seconds);
            default:
                return skipValue(3);
        }
    }

    bool questionMember(int key, QuestionFields& q) {
        // The texts are checked in any case, and kept only when asked for.
        switch (key) {
            case kText:
                return string(q.text, keepTexts_);
            case kQuestionTyped:
                return string(q.typed, keepTexts_);
            case kChosen:
                return number(q.chosen);
            case kChosenText:
                return string(q.chosenText, keepChoices_);
            case kRightChoice:
                return number(q.rightChoice);
            case kRightText:
                return string(q.rightText, keepChoices_);
            case kQuestionVerdict:
                return general_ ? string(q.verdict) : bytes(q.verdictLetter, letterOf);
            // Later than the first records: optional, and a skill is counted even in figures.
            case kShownOrder:
                return string(q.shownOrder);
            case kSkill:
                return string(q.skill);
            default:
                return skipValue(3);
        }
    }

    // An array of objects, each read by member into the thread's list for them.
    template <typename Fields>
    bool objects(std::vector<Fields>*& out, Keys keys, bool (Parser::*member)(int, Fields&)) {
        out = nullptr;
        if (p_ == end_ || *p_ != '[') return skipValue(1);
        std::vector<Fields>& list = room_.list(static_cast<Fields*>(nullptr));
        // The room of a record's lists is kept, not that of a file of thousands of items.
        if (list.capacity() > kListRoomKept) std::vector<Fields>().swap(list);
        list.clear();
        bool allObjects = true;
        const bool read = items([&] {
            if (p_ == end_ || *p_ != '{') {
                allObjects = false;
                return skipValue(2);
            }
            list.emplace_back();
            Fields& fields = list.back();
            if (!general_) {
                const char* start = p_;
                if (asWritten(fields)) return true;
                p_ = start;
                fields = Fields();
            }
            return members(keys, [&](int key) { return (this->*member)(key, fields); });
        });
        if (read && allObjects) out = &list;
        return read;
    }

    // A question or an answer as the program writes it: every member in its place, in order, with
    // no blank. Each value is read as members() reads it, so that what is read is the same; any
    // other form is refused here, and read again by members() from the object's start. Most of a
    // record is its questions and answers, and this saves finding each key among the expected
    // ones, and the blanks looked for around every key and value.
    bool asWritten(QuestionFields& q) {
        if (!literal("{\"chosen\":") || !number(q.chosen) || !literal(",\"chosenText\":") ||
            !string(q.chosenText, keepChoices_) || !literal(",\"rightChoice\":") ||
            !number(q.rightChoice) || !literal(",\"rightText\":") ||
            !string(q.rightText, keepChoices_))
            return false;
        if (literal(",\"shownOrder\":") && !string(q.shownOrder)) return false;
        if (literal(",\"skill\":") && !string(q.skill)) return false;
        return literal(",\"text\":") && string(q.text, keepTexts_) && literal(",\"typed\":") &&
               string(q.typed, keepTexts_) && literal(",\"verdict\":") &&
               bytes(q.verdictLetter, letterOf) && literal("}");
    }

    bool asWritten(AnswerFields& a) {
        return literal("{\"question\":") && number(a.question) && literal(",\"seconds\":") &&
               number(a.seconds) && literal(",\"typed\":") && string(a.typed, keepTexts_) &&
               literal(",\"verdict\":") && bytes(a.verdictLetter, letterOf) && literal("}");
    }

    // JSON's digits, whatever the locale.
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    void skipSpace() {
        // The program writes no blanks: most calls find none.
        if (p_ < end_ && uchar(*p_) > ' ') return;
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // The bytes of word at p_. Their count is known here: from 8 to 16 of them are compared as two
    // words, which may overlap, and no call is made.
    template <size_t N>
    [[gnu::always_inline]] bool literal(const char (&word)[N]) {
        constexpr size_t size = N - 1;
        if (size_t(end_ - p_) < size) return false;
        if constexpr (size >= 8 && size <= 16) {
            quint64 first, wordFirst, last, wordLast;
            std::memcpy(&first, p_, 8);
            std::memcpy(&wordFirst, word, 8);
            std::memcpy(&last, p_ + size - 8, 8);
            std::memcpy(&wordLast, word + size - 8, 8);
            if (((first ^ wordFirst) | (last ^ wordLast)) != 0) return false;
        } else if (std::memcmp(p_, word, size) != 0)
            return false;
        p_ += size;
        return true;
    }

    // One of the next few of keys from next, when it is at p_ as written (a quote, the name, a
    // quote): its place, and p_ after it; -1 otherwise, p_ left.
    int expectedKey(Keys keys, size_t next) {
        constexpr size_t kLookahead = 3;  // optional members the program leaves out
        const size_t last = std::min(keys.size(), next + kLookahead);
        if (std::endian::native == std::endian::little && end_ - p_ > 16) {
            quint64 word[2];
            std::memcpy(word, p_ + 1, 16);
            for (size_t k = next; k < last; ++k) {
                const Key& key = keys[k];
                if (((word[0] ^ key.word[0]) & key.mask[0]) == 0 &&
                    ((word[1] ^ key.word[1]) & key.mask[1]) == 0) {
                    p_ += key.name.size() + 2;
                    return int(k);
                }
            }
            return -1;
        }
        for (size_t k = next; k < last; ++k) {
            const std::string_view name = keys[k].name;
            if (size_t(end_ - p_) > name.size() + 1 && p_[name.size() + 1] == '"' &&
                std::memcmp(p_ + 1, name.data(), name.size()) == 0) {
                p_ += name.size() + 2;
                return int(k);
            }
        }
        return -1;
    }

    // An object at p_: each member's value is read by member(its place in keys, or -1 for a key
    // not among them), which leaves p_ after it.
    template <typename Member>
    bool members(Keys keys, Member member) {
        ++p_;
        skipSpace();
        if (p_ < end_ && *p_ == '}') return ++p_, true;
        size_t next = 0;
        while (true) {
            skipSpace();
            if (p_ == end_ || *p_ != '"') return false;
            int key = general_ ? -1 : expectedKey(keys, next);
            if (key < 0) {
                std::string_view name;
                QByteArray unescaped;
                if (!rawString(name, unescaped)) return false;
                key = int(std::find_if(keys.begin(), keys.end(),
                                       [&](const Key& k) { return k.name == name; }) -
                          keys.begin());
                if (key == int(keys.size())) key = -1;
            }
            if (key >= 0) next = size_t(key) + 1;
            skipSpace();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            skipSpace();
            if (!member(key)) return false;
            skipSpace();
            if (p_ == end_) return false;
            if (*p_ == '}') return ++p_, true;
            if (*p_++ != ',') return false;
        }
    }

    // An array at p_: each item is read by item(), which leaves p_ after it.
    template <typename Item>
    bool items(Item item) {
        ++p_;
        skipSpace();
        if (p_ < end_ && *p_ == ']') return ++p_, true;
        while (true) {
            skipSpace();
            if (!item()) return false;
            skipSpace();
            if (p_ == end_) return false;
            if (*p_ == ']') return ++p_, true;
            if (*p_++ != ',') return false;
        }
    }

    // Any value, checked and left aside.
    bool skipValue(int depth) {
        if (p_ == end_ || depth > kMaxDepth) return false;
        switch (*p_) {
            case '{':
                return members({}, [&](int) {
                    skipSpace();
                    return skipValue(depth + 1);
                });
            case '[':
                return items([&] { return skipValue(depth + 1); });
            case '"': {
                std::string_view text;
                QByteArray unescaped;
                return rawString(text, unescaped);
            }
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default: {
                double ignored;
                return rawNumber(ignored);
            }
        }
    }

    // A value where a text is expected: out is set only when it is one (to an empty text when
    // it need not be kept).
    bool string(std::optional<QString>& out, bool keep = true) {
        out.reset();
        if (p_ == end_ || *p_ != '"') return skipValue(1);
        std::string_view text;
        QByteArray unescaped;
        if (!rawString(text, unescaped)) return false;
        if (!keep)
            out = QString();
        else if (general_)
            out = QString::fromUtf8(text.data(), qsizetype(text.size()));
        else
            out = shared(room_.texts, room_.recent, text);
        return true;
    }

    // A value where a text is expected, made into what read makes of its UTF-8 (escapes undone):
    // out is set only when it is a text.
    template <typename T, typename Read>
    bool bytes(std::optional<T>& out, Read read) {
        out.reset();
        if (p_ == end_ || *p_ != '"') return skipValue(1);
        std::string_view text;
        QByteArray unescaped;
        if (!rawString(text, unescaped)) return false;
        out = read(text);
        return true;
    }

    static char letterOf(std::string_view text) {
        if (text.empty()) return '\0';
        if (text == "V" || text == "F" || text == "?") return text.front();
        return 'x';
    }

    static bool digitsOf(std::string_view t, size_t at, int& out) {
        if (t[at] < '0' || t[at] > '9' || t[at + 1] < '0' || t[at + 1] > '9') return false;
        out = (t[at] - '0') * 10 + (t[at + 1] - '0');
        return true;
    }

    // As dateOf and timeOf below, from the bytes: a text that makes ten (eight) characters of
    // digits and separators is those ten (eight) ASCII bytes.
    static QDate dateOfBytes(std::string_view t) {
        int century, year, month, day;
        if (t.size() != 10 || t[4] != '-' || t[7] != '-' || !digitsOf(t, 0, century) ||
            !digitsOf(t, 2, year) || !digitsOf(t, 5, month) || !digitsOf(t, 8, day))
            return QDate();
        return QDate(century * 100 + year, month, day);
    }

    static QTime timeOfBytes(std::string_view t) {
        int hour, minute, second;
        if (t.size() != 8 || t[2] != ':' || t[5] != ':' || !digitsOf(t, 0, hour) ||
            !digitsOf(t, 3, minute) || !digitsOf(t, 6, second))
            return QTime();
        return QTime(hour, minute, second);
    }

    bool number(std::optional<double>& out) {
        out.reset();
        if (p_ == end_ || (*p_ != '-' && !digit(*p_))) return skipValue(1);
        double value;
        if (!rawNumber(value)) return false;
        out = value;
        return true;
    }

    bool boolean(std::optional<bool>& out) {
        out.reset();
        if (literal("true")) return out = true, true;
        if (literal("false")) return out = false, true;
        return skipValue(1);
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool unit(char32_t& code) {
        if (end_ - p_ < 4) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hex(*p_++);
            if (digit < 0) return false;
            code = code * 16 + char32_t(digit);
        }
        return true;
    }

    static void appendUtf8(QByteArray& out, char32_t c) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }

    static bool plain(char c) { return c != '"' && c != '\\' && uchar(c) >= 0x20; }

    // Moves p_ to the first quote, backslash or control character, or to the end. The general
    // reader looks at each byte; the quick one at sixteen at a time (eight without SSE2).
    void skipPlain() {
        if (!general_) {
#if defined(__SSE2__)
            const __m128i quote = _mm_set1_epi8('"');
            const __m128i backslash = _mm_set1_epi8('\\');
            const __m128i highestControl = _mm_set1_epi8(0x1F);
            while (end_ - p_ >= 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
                // A byte is a control character when the larger of it and 0x1F is 0x1F.
                const __m128i signs = _mm_or_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                    _mm_cmpeq_epi8(_mm_max_epu8(bytes, highestControl), highestControl));
                const int mask = _mm_movemask_epi8(signs);
                if (mask != 0) {
                    p_ += __builtin_ctz(unsigned(mask));
                    return;
                }
                p_ += 16;
            }
#else
            constexpr quint64 kOnes = 0x0101010101010101ULL;
            constexpr quint64 kHighs = 0x8080808080808080ULL;
            while (end_ - p_ >= 8) {
                quint64 word;
                std::memcpy(&word, p_, 8);
                const quint64 quote = word ^ (kOnes * '"');
                const quint64 backslash = word ^ (kOnes * '\\');
                const quint64 signs = ((quote - kOnes) & ~quote) |
                                      ((backslash - kOnes) & ~backslash) |
                                      ((word - kOnes * 0x20) & ~word);
                if (signs & kHighs) break;
                p_ += 8;
            }
#endif
        }
        while (p_ < end_ && plain(*p_)) ++p_;
    }

    // A string's UTF-8, escapes undone; a lone surrogate or a control character is refused. Without
    // escapes, text points into the bytes read; with them, into out.
    bool rawString(std::string_view& text, QByteArray& out) {
        ++p_;
        const char* run = p_;
        skipPlain();
        if (p_ < end_ && *p_ == '"') {
            text = std::string_view(run, size_t(p_ - run));
            ++p_;
            return true;
        }
        out = QByteArray(run, p_ - run);
        while (p_ < end_) {
            const char c = *p_;
            if (c == '"') {
                text = std::string_view(out.constData(), size_t(out.size()));
                return ++p_, true;
            }
            if (uchar(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                ++p_;
                continue;
            }
            if (++p_ == end_) return false;
            switch (*p_++) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    char32_t code;
                    if (!unit(code)) return false;
                    if (code >= 0xDC00 && code <= 0xDFFF) return false;
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        char32_t low;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        if (!unit(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, code);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    bool rawNumber(double& out) {
        const char* start = p_;
        const bool negative = p_ < end_ && *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !digit(*p_)) return false;
        const char* digits = p_;
        quint64 whole = 0;
        if (*p_ == '0')
            ++p_;
        else
            while (p_ < end_ && digit(*p_)) whole = whole * 10 + quint64(*p_++ - '0');
        // A whole number of up to 15 digits, as every figure of a record is, is that double
        // exactly: the quick reader takes it so, the general one from from_chars.
        if (!general_ && p_ - digits <= 15 &&
            (p_ == end_ || (*p_ != '.' && *p_ != 'e' && *p_ != 'E'))) {
            out = negative ? -double(whole) : double(whole);
            return true;
        }
        if (p_ < end_ && *p_ == '.') {
            if (++p_ == end_ || !digit(*p_)) return false;
            while (p_ < end_ && digit(*p_)) ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ < end_ && digit(*p_)) ++p_;
        }
        const auto [where, error] = std::from_chars(start, p_, out);
        // Out of range is a number all the same, too large for any field.
        if (error == std::errc::result_out_of_range) {
            out = HUGE_VAL;
            return true;
        }
        return error == std::errc() && where == p_;
    }

    const char* p_;
    const char* end_;
    bool keepTexts_;
    bool keepChoices_;
    bool general_;
    ThreadRoom& room_;  // the thread's
};

// Fixed-width fields of digits and separators: "2026-03-02", "09:00:00". QDate::fromString
// with a format is far slower than the rest of a record together.
bool digits(const QString& text, qsizetype at, int& out) {
    if (!text[at].isDigit() || !text[at + 1].isDigit() || text[at].unicode() > '9' ||
        text[at + 1].unicode() > '9')
        return false;
    out = (text[at].unicode() - '0') * 10 + (text[at + 1].unicode() - '0');
    return true;
}

QDate dateOf(const QString& text) {
    int century, year, month, day;
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-' || !digits(text, 0, century) ||
        !digits(text, 2, year) || !digits(text, 5, month) || !digits(text, 8, day))
        return QDate();
    return QDate(century * 100 + year, month, day);
}

QTime timeOf(const QString& text) {
    int hour, minute, second;
    if (text.size() != 8 || text[2] != u':' || text[5] != u':' || !digits(text, 0, hour) ||
        !digits(text, 3, minute) || !digits(text, 6, second))
        return QTime();
    return QTime(hour, minute, second);
}

// A whole number in [low, high], or nothing.
bool wholeNumber(const std::optional<double>& value, int low, int high, int& out) {
    if (!value) return false;
    const double number = *value;
    if (!std::isfinite(number) || number != std::floor(number) || number < low || number > high)
        return false;
    out = int(number);
    return true;
}

bool text(std::optional<QString>& value, QString& out) {
    if (!value) return false;
    out = std::move(*value);
    return true;
}

// A verdict's letter, from the general reader's text or the quick reader's letter.
Letter letter(const std::optional<QString>& text, const Letter& quick, bool general) {
    if (!general) return quick;
    if (!text) return std::nullopt;
    if (text->isEmpty()) return '\0';
    const QChar c = text->front();
    return text->size() == 1 && (c == u'V' || c == u'F' || c == u'?') ? char(c.unicode()) : 'x';
}

bool decodeQuestion(QuestionFields& q, AnsweredQuestion& question, bool general) {
    const Letter verdict = letter(q.verdict, q.verdictLetter, general);
    if (!text(q.text, question.text) || !text(q.typed, question.typed) ||
        !wholeNumber(q.chosen, 0, kMaxChoices, question.chosen) ||
        !text(q.chosenText, question.chosenText) ||
        !wholeNumber(q.rightChoice, 1, kMaxChoices, question.rightChoice) ||
        !text(q.rightText, question.rightText) || !verdict)
        return false;
    question.shownOrder = q.shownOrder.value_or(QString());
    question.skill = q.skill.value_or(QString());
    if (*verdict == '\0') return question.chosen == 0;
    question.verdict = QChar(*verdict);
    if (*verdict == 'V') return question.chosen == question.rightChoice;
    if (*verdict == 'F') return question.chosen != question.rightChoice;
    return false;
}

// An answer typed, as version 2 keeps it.
bool decodeAnswer(AnswerFields& a, TypedAnswer& answer, bool general) {
    const Letter verdict = letter(a.verdict, a.verdictLetter, general);
    if (!wholeNumber(a.question, 1, kMaxQuestions, answer.question) ||
        !text(a.typed, answer.typed) || !verdict ||
        !wholeNumber(a.seconds, 0, kMaxWorkingSeconds, answer.seconds))
        return false;
    answer.verdict = QChar(*verdict);
    return *verdict == 'V' || *verdict == 'F' || *verdict == '?';
}

// The answers typed must be the follow-up's letters, in order, each on the question it answered:
// a valid answer moves on to the next question, one that is not asks the same again.
bool answersAgree(const RunRecord& r, const QList<TypedAnswer>& answers) {
    if (answers.size() != r.followUp.size()) return false;
    int question = 1;
    int seconds = 0;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const TypedAnswer& a = answers[i];
        if (a.verdict != r.followUp[i] || a.question != question || a.seconds < seconds)
            return false;
        seconds = a.seconds;
        if (a.verdict != u'?') ++question;
    }
    return true;
}

// The figures of a record must agree with each other: a hand-edited score is not believed.
bool consistent(const RunRecord& r, const QList<TypedAnswer>& answers) {
    if (r.pupil.isEmpty() || r.textFile.isEmpty()) return false;
    if (r.questions.size() != r.questionCount) return false;
    const int valid = r.right + r.wrong;
    if (valid > r.questionCount || (r.finished && valid != r.questionCount)) return false;
    if (r.percent != (valid > 0 ? 100 * r.right / valid : 0)) return false;
    if (r.followUp.count(u'V') != r.right || r.followUp.count(u'F') != r.wrong ||
        r.followUp.count(u'?') != r.invalid || r.followUp.size() != valid + r.invalid)
        return false;
    // The valid letters answer the questions in order: the k-th V or F is question k's verdict.
    int k = 0;
    for (QChar letter : r.followUp)
        if (letter != u'?' && r.questions[k++].verdict != letter) return false;
    for (int q = k; q < r.questionCount; ++q)
        if (!r.questions[q].verdict.isNull()) return false;
    // An older record kept no answers typed.
    return answers.isEmpty() || answersAgree(r, answers);
}

}  // namespace

QByteArray encodeRecord(const RunRecord& r) {
    QJsonArray questions;
    for (const AnsweredQuestion& q : r.questions) {
        QJsonObject question{
            {QStringLiteral("text"), q.text},
            {QStringLiteral("typed"), q.typed},
            {QStringLiteral("chosen"), q.chosen},
            {QStringLiteral("chosenText"), q.chosenText},
            {QStringLiteral("rightChoice"), q.rightChoice},
            {QStringLiteral("rightText"), q.rightText},
            {QStringLiteral("verdict"), verdictText(q.verdict)},
        };
        // Only when they say something: a record without them reads as before, in any version.
        if (!q.shownOrder.isEmpty()) question.insert(QStringLiteral("shownOrder"), q.shownOrder);
        if (!q.skill.isEmpty()) question.insert(QStringLiteral("skill"), q.skill);
        questions.append(question);
    }
    QJsonArray answers;
    for (const TypedAnswer& a : r.answers)
        answers.append(QJsonObject{
            {QStringLiteral("question"), a.question},
            {QStringLiteral("typed"), a.typed},
            {QStringLiteral("verdict"), verdictText(a.verdict)},
            {QStringLiteral("seconds"), a.seconds},
        });
    QJsonObject object{
        {QStringLiteral("format"), kFormatName},
        {QStringLiteral("version"), kRecordVersion},
        {QStringLiteral("pupil"), r.pupil},
        {QStringLiteral("textFile"), r.textFile},
        {QStringLiteral("textTitle"), r.textTitle},
        {QStringLiteral("date"), r.date.toString(kDateFormat)},
        {QStringLiteral("start"), r.start.toString(kTimeFormat)},
        {QStringLiteral("end"), r.end.toString(kTimeFormat)},
        {QStringLiteral("workingSeconds"), r.workingSeconds},
        {QStringLiteral("finished"), r.finished},
        {QStringLiteral("questionCount"), r.questionCount},
        {QStringLiteral("right"), r.right},
        {QStringLiteral("wrong"), r.wrong},
        {QStringLiteral("invalid"), r.invalid},
        {QStringLiteral("percent"), r.percent},
        {QStringLiteral("followUp"), r.followUp},
        {QStringLiteral("questions"), questions},
        {QStringLiteral("readingSeconds"), r.readingSeconds},
        {QStringLiteral("words"), r.words},
        {QStringLiteral("answers"), answers},
    };
    if (!r.signedInAs.isEmpty()) object.insert(QStringLiteral("signedInAs"), r.signedInAs);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

namespace {

DecodedRecord decode(const QByteArray& bytes, Detail detail, bool general) {
    if (bytes.size() > kMaxRecordBytes) return {Refusal::TooLarge, {}};
    // Nothing this program writes is empty: an empty record file was cut short.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return std::isspace(uchar(c)); }))
        return {Refusal::Damaged, {}};
    RecordFields f;
    bool isObject = false;
    ThreadRoom& room = threadRoom();
    if (!Parser(bytes, detail, general, room).record(f, isObject)) {
        // Cut short or mangled JSON is a damaged record when it began as one of ours.
        return {bytes.contains("\"olmaro-run\"") ? Refusal::Damaged : Refusal::Foreign, {}};
    }
    if (!isObject || (general ? f.format != kFormatName : !f.ours.value_or(false)))
        return {Refusal::Foreign, {}};

    int version = 0;
    if (!wholeNumber(f.version, 1, 1 << 30, version)) return {Refusal::Damaged, {}};
    if (version > kRecordVersion) return {Refusal::Newer, {}};

    DecodedRecord decoded;
    RunRecord& r = decoded.record;
    const bool fieldsRead =
        text(f.pupil, r.pupil) && text(f.textFile, r.textFile) && text(f.textTitle, r.textTitle) &&
        (general ? f.date && f.start && f.end : f.day && f.started && f.ended) &&
        wholeNumber(f.workingSeconds, 0, kMaxWorkingSeconds, r.workingSeconds) && f.finished &&
        wholeNumber(f.questionCount, 1, kMaxQuestions, r.questionCount) &&
        wholeNumber(f.right, 0, kMaxQuestions, r.right) &&
        wholeNumber(f.wrong, 0, kMaxQuestions, r.wrong) &&
        wholeNumber(f.invalid, 0, 1 << 20, r.invalid) &&
        wholeNumber(f.percent, 0, 100, r.percent) && text(f.followUp, r.followUp) && f.questions;
    if (!fieldsRead) return {Refusal::Damaged, {}};
    r.finished = *f.finished;
    r.date = general ? dateOf(*f.date) : *f.day;
    r.start = general ? timeOf(*f.start) : *f.started;
    r.end = general ? timeOf(*f.end) : *f.ended;
    if (!r.date.isValid() || !r.start.isValid() || !r.end.isValid()) return {Refusal::Damaged, {}};
    if (f.questions->size() > size_t(kMaxQuestions)) return {Refusal::Damaged, {}};
    r.questions.resize(qsizetype(f.questions->size()));
    for (size_t q = 0; q < f.questions->size(); ++q)
        if (!decodeQuestion((*f.questions)[q], r.questions[qsizetype(q)], general))
            return {Refusal::Damaged, {}};
    if (f.signedInAs) r.signedInAs = *f.signedInAs;
    if (version >= 2) {
        if (!wholeNumber(f.readingSeconds, -1, kMaxWorkingSeconds, r.readingSeconds) ||
            !wholeNumber(f.words, -1, kMaxWords, r.words) || !f.answers ||
            f.answers->size() > size_t(kMaxAnswers))
            return {Refusal::Damaged, {}};
    }
    // Checked, the answers typed are no part of the figures: the class's tables and the runs'
    // spreadsheet of a hundred thousand records would hold a million of them for nothing (an
    // answer sheet reads its record whole). They are then read into the thread's list, and left
    // there.
    QList<TypedAnswer>& unkept = room.unkeptAnswers;
    if (unkept.capacity() > qsizetype(kListRoomKept)) unkept = {};
    QList<TypedAnswer>& answers = detail == Detail::Full ? r.answers : unkept;
    answers.resize(f.answers && version >= 2 ? qsizetype(f.answers->size()) : 0);
    for (qsizetype a = 0; a < answers.size(); ++a)
        if (!decodeAnswer((*f.answers)[size_t(a)], answers[a], general))
            return {Refusal::Damaged, {}};
    if (!consistent(r, answers)) return {Refusal::Damaged, {}};
    return decoded;
}

}  // namespace

DecodedRecord decodeRecord(const QByteArray& bytes, Detail detail) {
    return decode(bytes, detail, false);
}

void forgetSharedTexts() {
    threadRoom() = ThreadRoom();
}

DecodedRecord decodeRecordGeneral(const QByteArray& bytes, Detail detail) {
    return decode(bytes, detail, true);
}

}  // namespace olmaro::results
