// Banks in the GIFT format: questions separated by blank lines, "//" comment lines, an optional
// name between "::" and "::", an optional format tag, then the answers between braces: "=" the
// right one, "~" the wrong ones, "#" their feedback. A backslash makes the next sign plain.
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QHash>
#include <QVarLengthArray>

#include "files/textfile.h"
#include "workshop/bank.h"

namespace olmaro {

using bank::isBlank;
using bank::trimBlanks;

namespace {

enum class Format { Plain, Html, Markdown };

bool isSpace(QChar c) {
    return isBlank(c) || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

QStringView trimSpaces(QStringView s) {
    qsizetype start = 0;
    qsizetype end = s.size();
    while (start < end && isSpace(s[start])) ++start;
    while (end > start && isSpace(s[end - 1])) --end;
    return s.sliced(start, end - start);
}

// The first of a, b and c at or after from; -1 when there is none. Eight characters are looked
// at together where the processor can.
[[gnu::always_inline]] inline qsizetype findAny(QStringView s, qsizetype from, char16_t a,
                                                char16_t b, char16_t c) {
    const char16_t* data = s.utf16();
    const qsizetype size = s.size();
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi16(short(a));
    const __m128i wantB = _mm_set1_epi16(short(b));
    const __m128i wantC = _mm_set1_epi16(short(c));
    for (; i + 8 <= size; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i found =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chunk, wantA), _mm_cmpeq_epi16(chunk, wantB)),
                         _mm_cmpeq_epi16(chunk, wantC));
        if (const int mask = _mm_movemask_epi8(found))
            return i + std::countr_zero(unsigned(mask)) / 2;
    }
#endif
    for (; i < size; ++i)
        if (data[i] == a || data[i] == b || data[i] == c) return i;
    return -1;
}

// The first c at or after from that no backslash makes plain; -1 when there is none.
qsizetype findUnescaped(QStringView s, qsizetype from, QChar c) {
    for (qsizetype i = from;;) {
        const qsizetype at = findAny(s, i, c.unicode(), u'\\', u'\\');
        if (at < 0 || s[at] != QLatin1Char('\\')) return at;
        i = at + 2;
    }
}

// The same for two signs, the first of which no backslash makes plain.
qsizetype findUnescaped(QStringView s, qsizetype from, QStringView what) {
    for (qsizetype i = from;;) {
        const qsizetype at = findUnescaped(s, i, what[0]);
        if (at < 0 || at + 1 >= s.size()) return -1;
        if (s[at + 1] == what[1]) return at;
        i = at + 1;
    }
}

// The signs a backslash makes plain; "\n" is a line break. Any other backslash stays.
QString unescape(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar next = s[i + 1];
            if (QStringView(u"=~#{}\\:").contains(next)) {
                out += next;
                ++i;
                continue;
            }
            if (next == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// The text without the blanks at both ends, kept in place when it has none.
QString withoutEndBlanks(QString&& text) {
    const QStringView trimmed = trimBlanks(text);
    if (trimmed.size() == text.size()) return std::move(text);
    return trimmed.toString();
}

// Plain text on one line: a line break and the blanks around it become one space; the blanks at
// both ends go. Blanks inside a line stay as they are.
QString oneLine(QStringView s) {
    if (findAny(s, 0, u'\n', u'\r', u'\r') < 0) return trimBlanks(s).toString();
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\n') || s[i] == QLatin1Char('\r')) {
            while (!out.isEmpty() && isBlank(out.back())) out.chop(1);
            while (i + 1 < s.size() && isSpace(s[i + 1])) ++i;
            out += QLatin1Char(' ');
        } else {
            out += s[i];
        }
    }
    return withoutEndBlanks(std::move(out));
}

const QHash<QString, QString>& namedEntities() {
    static const QHash<QString, QString> entities = {
        {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("nbsp"), QStringLiteral("\u00A0")},
        {QStringLiteral("laquo"), QStringLiteral("«")},
        {QStringLiteral("raquo"), QStringLiteral("»")},
        {QStringLiteral("rsquo"), QStringLiteral("’")},
        {QStringLiteral("lsquo"), QStringLiteral("‘")},
        {QStringLiteral("ldquo"), QStringLiteral("“")},
        {QStringLiteral("rdquo"), QStringLiteral("”")},
        {QStringLiteral("ndash"), QStringLiteral("–")},
        {QStringLiteral("mdash"), QStringLiteral("—")},
        {QStringLiteral("hellip"), QStringLiteral("…")},
        {QStringLiteral("euro"), QStringLiteral("€")},
        {QStringLiteral("oelig"), QStringLiteral("œ")},
        {QStringLiteral("OElig"), QStringLiteral("Œ")},
        {QStringLiteral("aelig"), QStringLiteral("æ")},
        {QStringLiteral("eacute"), QStringLiteral("é")},
        {QStringLiteral("Eacute"), QStringLiteral("É")},
        {QStringLiteral("egrave"), QStringLiteral("è")},
        {QStringLiteral("Egrave"), QStringLiteral("È")},
        {QStringLiteral("ecirc"), QStringLiteral("ê")},
        {QStringLiteral("euml"), QStringLiteral("ë")},
        {QStringLiteral("agrave"), QStringLiteral("à")},
        {QStringLiteral("Agrave"), QStringLiteral("À")},
        {QStringLiteral("acirc"), QStringLiteral("â")},
        {QStringLiteral("ccedil"), QStringLiteral("ç")},
        {QStringLiteral("Ccedil"), QStringLiteral("Ç")},
        {QStringLiteral("icirc"), QStringLiteral("î")},
        {QStringLiteral("iuml"), QStringLiteral("ï")},
        {QStringLiteral("ocirc"), QStringLiteral("ô")},
        {QStringLiteral("ugrave"), QStringLiteral("ù")},
        {QStringLiteral("ucirc"), QStringLiteral("û")},
        {QStringLiteral("uuml"), QStringLiteral("ü")},
    };
    return entities;
}

// "&eacute;", "&#233;" or "&#xE9;" starting at s[at]: the character and the length taken.
std::pair<QString, qsizetype> entityAt(QStringView s, qsizetype at) {
    // A name or a number follows the sign, or it is no entity.
    if (at + 1 >= s.size() || !(s[at + 1] == QLatin1Char('#') || s[at + 1].isLetter()))
        return {QString(), 0};
    // The longest entity read is ten signs long: looking further would make a text of many "&"
    // without ";" take a time that grows with its square.
    constexpr qsizetype kLongest = 10;
    const qsizetype end = s.first(std::min(s.size(), at + kLongest + 1)).indexOf(u';', at);
    if (end < 0) return {QString(), 0};
    const QStringView name = s.sliced(at + 1, end - at - 1);
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex =
            name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'));
        const uint code = hex ? name.sliced(2).toUInt(&ok, 16) : name.sliced(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return {QString(), 0};
        const char32_t character = code;
        return {QString::fromUcs4(&character, 1), end - at + 1};
    }
    const auto found = namedEntities().constFind(name.toString());
    if (found == namedEntities().constEnd()) return {QString(), 0};
    return {*found, end - at + 1};
}

bool isBlockTag(QStringView tag) {
    static const QStringList blocks = {
        QStringLiteral("br"), QStringLiteral("p"),  QStringLiteral("div"), QStringLiteral("li"),
        QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("tr"),  QStringLiteral("td"),
        QStringLiteral("th"), QStringLiteral("h1"), QStringLiteral("h2"),  QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"),  QStringLiteral("table"),
    };
    qsizetype start = 0;
    if (start < tag.size() && tag[start] == QLatin1Char('/')) ++start;
    qsizetype end = start;
    while (end < tag.size() && tag[end].isLetterOrNumber()) ++end;
    return blocks.contains(tag.sliced(start, end - start).toString().toLower());
}

// A text written one character at a time into room made once: no character is written past the
// size given, which the callers know is never passed.
class Written {
public:
    explicit Written(qsizetype most) : text_(most, Qt::Uninitialized), at_(text_.data()) {}
    void put(QChar c) { *at_++ = c; }
    void put(QStringView s) {
        std::copy(s.begin(), s.end(), at_);
        at_ += s.size();
    }
    // A space, unless the text is empty or already ends with one.
    void space() {
        if (at_ != text_.data() && at_[-1] != QLatin1Char(' ')) *at_++ = QLatin1Char(' ');
    }
    QString take() && {
        text_.truncate(at_ - text_.data());
        return std::move(text_);
    }

private:
    QString text_;
    QChar* at_;
};

// The next place of one sign after the places asked about, which never go back: the text is
// looked through once, however many times it is asked.
class NextSign {
public:
    NextSign(QStringView s, char16_t sign) : s_(s), sign_(sign) {}
    // The first sign after from; -1 when there is none.
    qsizetype after(qsizetype from) {
        if (found_ != kNotYet && (found_ < 0 || found_ > from)) return found_;
        // Most closing signs are a few characters on: looked for one by one first.
        const qsizetype near = std::min(s_.size(), from + 9);
        for (qsizetype i = from + 1; i < near; ++i)
            if (s_[i].unicode() == sign_) return found_ = i;
        found_ = near < s_.size() ? findAny(s_, near, sign_, sign_, sign_) : -1;
        return found_;
    }

private:
    static constexpr qsizetype kNotYet = -2;
    QStringView s_;
    char16_t sign_;
    qsizetype found_ = kNotYet;
};

// HTML as the text it shows: tags out (those that break a line leave a space), entities
// decoded, every run of white space one space. Nothing it writes is longer than what it reads: an
// entity is longer than its character, a tag than its space.
QString fromHtml(QStringView s) {
    Written text(s.size());
    // The next ">" is looked for once for every "<" before it, not once for each.
    NextSign closing(s, u'>');
    const QChar* data = s.data();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = data[i];
        if (c == QLatin1Char('<')) {
            const qsizetype close = closing.after(i);
            if (close > i) {
                if (isBlockTag(s.sliced(i + 1, close - i - 1))) text.space();
                i = close;
                continue;
            }
        } else if (c == QLatin1Char('&')) {
            const auto [character, length] = entityAt(s, i);
            if (length > 0) {
                text.put(character);
                i += length - 1;
                continue;
            }
        }
        if (isSpace(c))
            text.space();
        else
            text.put(c);
    }
    // An entity may give a space that a space follows.
    QString out = std::move(text).take();
    if (out.contains(QLatin1String("  "))) {
        Written single(out.size());
        for (QChar c : out) c == QLatin1Char(' ') ? single.space() : single.put(c);
        out = std::move(single).take();
    }
    return withoutEndBlanks(std::move(out));
}

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber();
}

// Markdown as the text it shows: emphasis, code marks and heading marks out, a link or an
// image as its words.
QString fromMarkdown(QStringView s) {
    // Nothing it writes is longer than what it reads.
    Written out(s.size());
    bool lineStart = true;
    NextSign closingBracket(s, u']');
    NextSign closingParen(s, u')');
    const QChar* data = s.data();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = data[i];
        if (lineStart) {
            qsizetype j = i;
            while (j < s.size() && isBlank(s[j])) ++j;
            qsizetype hashes = j;
            while (hashes < s.size() && s[hashes] == QLatin1Char('#')) ++hashes;
            if (hashes > j && hashes < s.size() && isBlank(s[hashes])) {
                i = hashes;
                lineStart = false;
                continue;
            }
        }
        lineStart = c == QLatin1Char('\n');
        if (c == QLatin1Char('*') || c == QLatin1Char('`')) continue;
        if (c == QLatin1Char('_')) {
            qsizetype end = i;
            while (end < s.size() && s[end] == QLatin1Char('_')) ++end;
            const bool afterWord = i > 0 && isWordCharacter(s[i - 1]);
            const bool beforeWord = end < s.size() && isWordCharacter(s[end]);
            // Emphasis opens before a word or closes after one; inside a word it is a letter.
            if (end - i <= 2 && afterWord != beforeWord) {
                i = end - 1;
                continue;
            }
            out.put(s.sliced(i, end - i));
            i = end - 1;
            continue;
        }
        if (c == QLatin1Char('!') && i + 1 < s.size() && s[i + 1] == QLatin1Char('[')) continue;
        if (c == QLatin1Char('[')) {
            const qsizetype close = closingBracket.after(i);
            if (close > i && close + 1 < s.size() && s[close + 1] == QLatin1Char('(')) {
                const qsizetype paren = closingParen.after(close + 1);
                if (paren > close) {
                    out.put(fromMarkdown(s.sliced(i + 1, close - i - 1)));
                    i = paren;
                    continue;
                }
            }
        }
        out.put(c);
    }
    QString made = std::move(out).take();
    if (findAny(made, 0, u'\n', u'\r', u'\r') < 0) return withoutEndBlanks(std::move(made));
    return oneLine(made);
}

QString cleaned(QStringView raw, Format format) {
    // Most texts of a bank are one plain line without a sign to undo: taken as they are.
    if (format == Format::Plain) {
        raw = trimSpaces(raw);
        bool plain = true;
        for (QChar c : raw)
            if (c == QLatin1Char('\\') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                plain = false;
                break;
            }
        if (plain) return trimBlanks(raw).toString();
    }
    // Without a backslash there is nothing to undo: the text is read where it stands.
    const bool escapes = raw.contains(QLatin1Char('\\'));
    const QString unescaped = escapes ? unescape(raw) : QString();
    const QStringView text = escapes ? QStringView(unescaped) : raw;
    switch (format) {
        case Format::Html:
            return fromHtml(text);
        case Format::Markdown:
            return fromMarkdown(text);
        case Format::Plain:
            break;
    }
    return oneLine(text);
}

bool isBlankText(QStringView s) {
    for (QChar c : s)
        if (!isSpace(c)) return false;
    return true;
}

// One answer between the braces: its sign, and its text with its feedback.
struct Answer {
    QChar sign;
    QStringView body;
};

// An answer's text without its feedback.
QStringView answerText(QStringView body) {
    const qsizetype hash = findUnescaped(body, 0, QLatin1Char('#'));
    return hash < 0 ? body : body.first(hash);
}

// An answer's feedback, after its first "#" up to the next one; empty when it has none.
QStringView answerFeedback(QStringView body, int which = 0) {
    qsizetype hash = findUnescaped(body, 0, QLatin1Char('#'));
    for (; hash >= 0 && which > 0; --which) hash = findUnescaped(body, hash + 1, QLatin1Char('#'));
    if (hash < 0) return {};
    const qsizetype next = findUnescaped(body, hash + 1, QLatin1Char('#'));
    return next < 0 ? body.sliced(hash + 1) : body.sliced(hash + 1, next - hash - 1);
}

// Where the question's general feedback, after "####", starts in answers; -1 when it has none.
qsizetype generalFeedbackAt(QStringView answers) {
    for (qsizetype at = findUnescaped(answers, 0, QLatin1Char('#')); at >= 0;
         at = findUnescaped(answers, at + 1, QLatin1Char('#')))
        if (answers.sliced(at).startsWith(u"####")) return at;
    return -1;
}

// A feedback or a name as the side file holds it: a pupil is shown no control character, and a
// blank that one left at an end goes, as a bank's reader would take it off.
QString showable(QString text) {
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
    return trimBlanks(text).toString();
}

// The format that a tag such as "html" names, if it names one.
std::optional<Format> formatNamed(QStringView tag) {
    if (tag.size() < 4 || tag.size() > 8) return std::nullopt;
    // The four names are ASCII and stay as long in lower case: no other tag can name one.
    const QString lower = tag.toString().toLower();
    if (lower == QLatin1String("html")) return Format::Html;
    if (lower == QLatin1String("markdown")) return Format::Markdown;
    if (lower == QLatin1String("plain") || lower == QLatin1String("moodle")) return Format::Plain;
    return std::nullopt;
}

// Reads a question's name ("::name::") into question and skips its format tag ("[html]", only read
// when there is a question to fill) from pos on; a reason when the name is not closed.
std::optional<QString> skipNameAndFormat(QStringView block, Question* question, qsizetype& pos,
                                         Format& format) {
    while (pos < block.size() && isSpace(block[pos])) ++pos;
    if (pos + 1 < block.size() && block[pos] == QLatin1Char(':') &&
        block[pos + 1] == QLatin1Char(':')) {
        const qsizetype end = findUnescaped(block, pos + 2, u"::");
        if (end < 0) return QStringLiteral("le nom de la question n'est pas fermé par « :: »");
        if (question)
            question->name = showable(cleaned(block.sliced(pos + 2, end - pos - 2), Format::Plain));
        pos = end + 2;
        while (pos < block.size() && isSpace(block[pos])) ++pos;
    }
    // The format only changes the texts; a tag holds neither a brace nor a backslash.
    if (question && pos < block.size() && block[pos] == QLatin1Char('[')) {
        // A tag names one of four formats, at most eight letters long.
        const qsizetype close = block.first(std::min(block.size(), pos + 10)).indexOf(u']', pos);
        if (close > pos) {
            if (const std::optional<Format> named =
                    formatNamed(block.sliced(pos + 1, close - pos - 1))) {
                format = *named;
                pos = close + 1;
            }
        }
    }
    return std::nullopt;
}

// The question's text: what comes before its answers, and in the missing-word form, where the
// answers stand in the sentence which then goes on, a blank and what comes after.
QString questionText(QStringView head, QStringView tail, Format format) {
    if (isBlankText(tail)) return cleaned(head, format);
    const QString before = cleaned(head, format);
    const QString after = cleaned(tail, format);
    QString text = before;
    if (!before.isEmpty() && isSpace(head.back())) text += QLatin1Char(' ');
    text += QStringLiteral("_____");
    if (!after.isEmpty() && isSpace(tail.front())) text += QLatin1Char(' ');
    text += after;
    return text;
}

// The answers between the braces, each with its sign, and what their signs and weights say.
struct AnswerList {
    QVarLengthArray<Answer, 16> read;
    int rights = 0;
    int wrongs = 0;
    bool partial = false;  // a weight other than all or nothing
};

AnswerList splitAnswers(QStringView answers) {
    // Each answer runs up to the next sign that no backslash makes plain.
    AnswerList list;
    for (qsizetype i = 0; i < answers.size();) {
        qsizetype next = i + 1;
        for (;;) {
            next = findAny(answers, next, u'=', u'~', u'\\');
            if (next < 0) {
                next = answers.size();
                break;
            }
            if (answers[next] != QLatin1Char('\\')) break;
            next += 2;
        }
        const bool right = answers[i] == QLatin1Char('=');
        (right ? list.rights : list.wrongs) += 1;
        // A weight, "%n%" after the sign, other than all or nothing gives partial points.
        QStringView body = answers.sliced(i + 1, next - i - 1);
        if (body.startsWith(QLatin1Char('%'))) {
            const qsizetype end = body.indexOf(QLatin1Char('%'), 1);
            if (end > 0) {
                bool ok = false;
                const double weight = body.sliced(1, end - 1).toDouble(&ok);
                if (ok) {
                    if (weight != (right ? 100.0 : 0.0)) list.partial = true;
                    body = body.sliced(end + 1);
                }
            }
        }
        list.read.append({answers[i], body});
        i = next;
    }
    return list;
}

// Why answers with these signs are not one multiple-choice question with one right answer.
std::optional<QString> notOneRightAnswer(const AnswerList& list) {
    if (list.wrongs == 0) {
        // Only right answers: pairs when every one of them pairs two things with "->".
        bool allPairs = true;
        for (const Answer& answer : list.read)
            if (findUnescaped(answerText(answer.body), 0, u"->") < 0) allPairs = false;
        if (allPairs)
            return QStringLiteral("c'est une question d'appariement, pas une question à choix");
        return QStringLiteral(
            "c'est une question à réponse courte (sans mauvaise réponse « ~ »), "
            "pas une question à choix");
    }
    if (list.partial)
        return QStringLiteral(
            "elle donne des points partiels (« %n% ») ; seules les questions "
            "à une seule bonne réponse sont importées");
    if (list.rights == 0) return QStringLiteral("elle n'a pas de bonne réponse « = »");
    if (list.rights > 1)
        return QStringLiteral(
                   "elle a %1 bonnes réponses « = » ; seules les questions à une "
                   "seule bonne réponse sont importées")
            .arg(list.rights);
    return std::nullopt;
}

// The answers of a true-or-false question ("T", "false"…): Vrai and Faux; a reason otherwise.
std::optional<QString> readTrueFalse(QStringView answers, Format format, Question* question) {
    const QStringView truth = trimSpaces(answerText(answers));
    for (const char* word : {"t", "true", "f", "false"}) {
        if (truth.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
            if (question) {
                question->choices = {QStringLiteral("Vrai"), QStringLiteral("Faux")};
                question->right = word[0] == 't' ? 1 : 2;
                // The first feedback is for the wrong answer, the second for the right one.
                const QString wrong = showable(cleaned(answerFeedback(answers, 0), format));
                const QString right = showable(cleaned(answerFeedback(answers, 1), format));
                if (!wrong.isEmpty() || !right.isEmpty())
                    question->choiceFeedback = question->right == 1 ? QStringList{right, wrong}
                                                                    : QStringList{wrong, right};
            }
            return std::nullopt;
        }
    }
    return QStringLiteral(
        "ses réponses ne commencent pas par « = » (la bonne) ou « ~ » "
        "(une mauvaise)");
}

// Reads one question into question; a reason when it is not a multiple-choice question with one
// right answer. Without a question to fill, it only tells which it is, and the same way.
std::optional<QString> readQuestion(QStringView block, Question* question) {
    qsizetype pos = 0;
    Format format = Format::Plain;
    if (std::optional<QString> reason = skipNameAndFormat(block, question, pos, format))
        return reason;

    const qsizetype open = findUnescaped(block, pos, QLatin1Char('{'));
    if (open < 0)
        return QStringLiteral(
            "elle n'a pas de réponses entre accolades (c'est une description, "
            "pas une question)");
    const qsizetype close = findUnescaped(block, open + 1, QLatin1Char('}'));
    if (close < 0) return QStringLiteral("l'accolade « { » des réponses n'est jamais fermée");
    // Braces inside the answers would be cut at the first « } »: the question is not guessed at.
    if (findUnescaped(block.first(close), open + 1, QLatin1Char('{')) >= 0)
        return QStringLiteral(
            "une accolade « { » s'ouvre dans ses réponses avant que « } » ne les ferme (un "
            "signe d'accolade dans un texte s'écrit « \\{ »)");
    const QStringView head = block.sliced(pos, open - pos);
    const QStringView tail = block.sliced(close + 1);
    if (findUnescaped(tail, 0, QLatin1Char('{')) >= 0)
        return QStringLiteral("elle a plusieurs groupes de réponses entre accolades");
    if (question) question->text = questionText(head, tail, format);

    QStringView answers = trimSpaces(block.sliced(open + 1, close - open - 1));
    if (const qsizetype general = generalFeedbackAt(answers); general >= 0) {
        if (question) question->feedback = showable(cleaned(answers.sliced(general + 4), format));
        answers = trimSpaces(answers.first(general));
    }
    if (answers.isEmpty())
        return QStringLiteral(
            "c'est une question ouverte, à réponse rédigée, pas une question "
            "à choix");
    if (answers.front() == QLatin1Char('#'))
        return QStringLiteral("c'est une question numérique, pas une question à choix");
    if (answers.front() != QLatin1Char('=') && answers.front() != QLatin1Char('~'))
        return readTrueFalse(answers, format, question);

    const AnswerList list = splitAnswers(answers);
    if (std::optional<QString> reason = notOneRightAnswer(list)) return reason;
    if (question) {
        bool anyFeedback = false;
        for (const Answer& answer : list.read) {
            question->choices.append(cleaned(answerText(answer.body), format));
            if (answer.sign == QLatin1Char('=')) question->right = int(question->choices.size());
            question->choiceFeedback.append(showable(cleaned(answerFeedback(answer.body), format)));
            anyFeedback = anyFeedback || !question->choiceFeedback.back().isEmpty();
        }
        if (!anyFeedback) question->choiceFeedback.clear();
    }
    return std::nullopt;
}

// Whether a line, from its first character that is not a blank, is a comment line.
bool isComment(QStringView text) {
    if (text.front() == QLatin1Char('/')) return text.size() > 1 && text[1] == QLatin1Char('/');
    return text.front() == QLatin1Char('$') && text.startsWith(QLatin1String("$CATEGORY:"));
}

// What readGift without a sink of its own collects.
class Collect : public bank::BankSink {
public:
    explicit Collect(BankRead& read) : read_(read) {}
    bool take(Question&& question) override {
        read_.questions.append(std::move(question));
        return true;
    }
    void skip(int) override {}
    void leaveOut(int line, const QString& reason) override {
        read_.problems.append({line, reason});
    }

private:
    BankRead& read_;
};

}  // namespace

BankRead readGift(const QByteArray& bytes) {
    BankRead read;
    Collect collect(read);
    BankRead result = bank::readGift(bytes, collect);
    result.questions = std::move(read.questions);
    result.problems = std::move(read.problems);
    return result;
}

BankRead bank::readGift(const QByteArray& bytes, BankSink& sink) {
    BankRead result = bank::refuseIfTooLarge(bytes);
    if (!result.ok) return result;
    // Decoded a piece at a time: text holds the lines from the question being read on.
    TextPieces pieces(bytes);
    result.encoding = pieces.encoding();
    QString window;
    QStringView text;

    // A question's lines, as a part of the text while no comment line interrupts them, or copied
    // without the comment lines once one does.
    QString block;
    bool copied = false;
    qsizetype blockStart = 0;
    qsizetype blockEnd = 0;
    int blockLine = 0;
    bool whole = true;
    auto finish = [&]() {
        if (blockLine == 0) return;
        const QStringView lines =
            copied ? QStringView(block) : text.sliced(blockStart, blockEnd - blockStart);
        Question question;
        question.line = blockLine;
        if (const std::optional<QString> reason = readQuestion(lines, whole ? &question : nullptr))
            sink.leaveOut(blockLine, *reason);
        else if (whole)
            whole = sink.take(std::move(question));
        else
            sink.skip(blockLine);
        block.clear();
        copied = false;
        blockLine = 0;
    };

    // A line ends at "\n", "\r" or "\r\n".
    int lineNumber = 0;
    for (qsizetype pos = 0;;) {
        if (pos >= text.size()) {
            if (pieces.atEnd()) break;
            // The lines before the question being read are done with.
            const qsizetype keep = blockLine != 0 && !copied ? blockStart : pos;
            window.remove(0, keep);
            pos -= keep;
            blockStart -= qMin(blockStart, keep);
            blockEnd -= qMin(blockEnd, keep);
            pieces.appendNext(window);
            text = window;
            continue;
        }
        qsizetype end = findAny(text, pos, u'\n', u'\r', u'\r');
        if (end < 0) end = text.size();
        const qsizetype lineStart = pos;
        const qsizetype lineEnd = end;
        ++lineNumber;
        if (end + 1 < text.size() && text[end] == QLatin1Char('\r') &&
            text[end + 1] == QLatin1Char('\n'))
            ++end;
        pos = end + 1;

        qsizetype first = lineStart;
        while (first < lineEnd && isBlank(text[first])) ++first;
        if (first == lineEnd) {
            finish();
        } else if (isComment(text.sliced(first, lineEnd - first))) {
            if (blockLine != 0 && !copied) {
                block = text.sliced(blockStart, blockEnd - blockStart).toString();
                copied = true;
            }
        } else if (blockLine == 0) {
            blockLine = lineNumber;
            blockStart = lineStart;
            blockEnd = lineEnd;
        } else if (copied) {
            block += QLatin1Char('\n');
            block += text.sliced(lineStart, lineEnd - lineStart);
        } else {
            blockEnd = lineEnd;
        }
    }
    finish();
    return result;
}

namespace {

QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        // A line break in a feedback would end the question at a blank line.
        if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
            continue;
        }
        if (QStringView(u"=~#{}\\:").contains(c)) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

}  // namespace

BankExport exportGift(const Questions& questions) {
    BankExport result;
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const Question& question = questions[i];
        const int number = int(i + 1);
        auto warn = [&](const QString& reason) { result.warnings.append({number, reason}); };
        bank::warnOfLostText(question.text, number, result.warnings);
        if (question.choices.size() < 2)
            warn(
                QStringLiteral("une question à un seul choix se lit en GIFT comme une question "
                               "à réponse courte"));
        for (qsizetype j = 0; j < question.choices.size(); ++j) {
            const QString& choice = question.choices[j];
            bank::warnOfLostChoice(choice, int(j + 1), number, result.warnings);
            if (choice.startsWith(QLatin1Char('%')))
                warn(QStringLiteral("le choix %1 commence par « % », qui se lirait comme des "
                                    "points partiels")
                         .arg(j + 1));
        }

        result.text += question.name.isEmpty()
                           ? QStringLiteral("::Q%1:: ").arg(number)
                           : QStringLiteral("::%1:: ").arg(escaped(question.name));
        // A text that starts with "[" would be taken for a format tag.
        if (question.text.startsWith(QLatin1Char('['))) result.text += QLatin1String("[plain]");
        result.text += escaped(question.text) + QLatin1String(" {\n");
        for (qsizetype j = 0; j < question.choices.size(); ++j) {
            result.text += QLatin1Char('\t');
            result.text += j + 1 == question.right ? QLatin1Char('=') : QLatin1Char('~');
            result.text += escaped(question.choices[j]);
            if (j < question.choiceFeedback.size() && !question.choiceFeedback[j].isEmpty())
                result.text += QLatin1Char('#') + escaped(question.choiceFeedback[j]);
            result.text += QLatin1Char('\n');
        }
        if (!question.feedback.isEmpty())
            result.text += QLatin1String("\t####") + escaped(question.feedback) + QLatin1Char('\n');
        result.text += QLatin1String("}\n\n");
    }
    return result;
}

}  // namespace olmaro
