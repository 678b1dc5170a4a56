/*
 * Writes runs and question statistics as semicolon-separated UTF-8. Run lines are built field by
 * field straight into bytes, with csvField as the slower way for text that needs care; question
 * rows go through csvTable. A run's line holds answer columns for its own questions only, and
 * runsTable pads it to the widest run once that is known. This lets lines be made while the
 * records are being read, by the maker runRow returns, and be put under their heading later.
 */
#include "results/csv.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include "results/summary.h"

namespace olmaro::results {

namespace {

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

// Blanks, format characters (zero-width, direction marks) and marks standing alone do not show:
// a spreadsheet may still read past them to a formula.
bool shows(QChar c) {
    if (c.isSpace()) return false;
    switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
            return false;
        default:
            return true;
    }
}

// The set holds the four ASCII signs and their full-width forms. A blank followed by "=1" counts
// as a formula; an empty field, or one where nothing shows, does not.
bool startsFormula(const QString& field) {
    const auto first = std::find_if(field.begin(), field.end(), shows);
    return first != field.end() && QStringLiteral("=+-@\uFF1D\uFF0B\uFF0D\uFF20").contains(*first);
}

QString number(int value) {
    return QString::number(value);
}

// value must be from 0 to 99: 7 gives "07". No terminating zero is written, so callers pass the
// length themselves.
void twoDigits(char* out, int value) {
    out[0] = char('0' + value / 10);
    out[1] = char('0' + value % 10);
}

// csvField(value).toUtf8() appended to line, straight for what names and titles are: no control
// character, separator, quote or surrogate, and a first character that shows (printable ASCII
// but the space, or a Latin-1 letter), which starts a formula only when it is =, +, - or @.
void appendField(std::string& line, const QString& value) {
    const char16_t* text = reinterpret_cast<const char16_t*>(value.constData());
    const qsizetype size = value.size();
    if (size == 0) return;
    const char16_t first = text[0];
    // U+0080 to U+00BF are left to csvField as first characters, because some there, such as the
    // no-break space and the soft hyphen, do not show and could hide a formula sign after them.
    bool straight = (first > 0x20 && first < 0x7F) || (first >= 0xC0 && first <= 0xFF);
    for (qsizetype i = 0; straight && i < size; ++i) {
        const char16_t u = text[i];
        // Surrogates are refused because the loop below encodes one unit at a time, while a pair
        // must be joined into a single four-byte sequence.
        straight = u >= 0x20 && (u < 0x7F || u > 0x9F) && u != u';' && u != u'"' &&
                   (u < 0xD800 || u > 0xDFFF);
    }
    if (!straight) {
        const QByteArray field = csvField(value).toUtf8();
        line.append(field.constData(), size_t(field.size()));
        return;
    }
    // The full-width signs need no test here: they lie above U+00FF, so the check on the first
    // character has already sent them to csvField.
    if (first == u'=' || first == u'+' || first == u'-' || first == u'@') line += '\'';
    size_t at = line.size();
    // Room for the worst case, three bytes a unit, so that the loop writes without checking; the
    // last resize cuts off what was not used.
    line.resize(at + 3 * size_t(size));
    char* out = line.data();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = text[i];
        if (u < 0x80) {
            out[at++] = char(u);
        } else if (u < 0x800) {
            // Two bytes: é, U+00E9, gives C3 A9.
            out[at++] = char(0xC0 | (u >> 6));
            out[at++] = char(0x80 | (u & 0x3F));
        } else {
            // Three bytes: €, U+20AC, gives E2 82 AC.
            out[at++] = char(0xE0 | (u >> 12));
            out[at++] = char(0x80 | ((u >> 6) & 0x3F));
            out[at++] = char(0x80 | (u & 0x3F));
        }
    }
    line.resize(at);
}

// As toString("dd/MM/yyyy") and toString("HH:mm:ss") give them, a hundred thousand times
// faster than the formats are read and followed for each run.
void appendDay(std::string& line, const QDate& date) {
    // The buffer below has room for exactly four digits of year, so other years take the general
    // way. An invalid date gives an empty string there, hence an empty field.
    if (!date.isValid() || date.year() < 1000 || date.year() > 9999) {
        appendField(line, date.toString(QStringLiteral("dd/MM/yyyy")));
        return;
    }
    char text[10] = {0, 0, '/', 0, 0, '/'};
    twoDigits(text, date.day());
    twoDigits(text + 3, date.month());
    // The year is written in two halves: 2024 as 20, then 24.
    twoDigits(text + 6, date.year() / 100);
    twoDigits(text + 8, date.year() % 100);
    line.append(text, 10);
}

void appendTime(std::string& line, const QTime& time) {
    // An invalid time leaves the field empty, as its toString gives an empty string.
    if (!time.isValid()) {
        appendField(line, time.toString(QStringLiteral("HH:mm:ss")));
        return;
    }
    char text[8] = {0, 0, ':', 0, 0, ':'};
    twoDigits(text, time.hour());
    twoDigits(text + 3, time.minute());
    twoDigits(text + 6, time.second());
    line.append(text, 8);
}

// appendField(QString::number(value)): a minus in front is taken for a formula.
void appendNumber(std::string& line, qint64 value) {
    if (value < 0) line += '\'';
    // The longest qint64 takes 20 characters with its sign, so to_chars cannot run out of room and
    // error is not looked at.
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    line.append(digits, size_t(end - digits));
}

// decimalText(seconds / 60.0, 2): the hundredths of a minute, rounded. A whole number of seconds
// is k/3 hundredths past a hundredth, never halfway, so this and the double's rounding agree.
void appendMinutes(std::string& line, int seconds) {
    // The integer rounding below holds only from zero up, since division truncates towards zero.
    // appendField also puts the apostrophe before the minus.
    if (seconds < 0) {
        appendField(line, decimalText(seconds / 60.0, 2));
        return;
    }
    // seconds * 100 / 60 reduced to seconds * 10 / 6, with 3 added to round to the nearest: 100 s
    // gives 1003 / 6 = 167, written 1,67; 5 s gives 53 / 6 = 8, written 0,08. The product is made
    // in 64 bits so that a large int does not overflow.
    const qint64 hundredths = (qint64(seconds) * 10 + 3) / 6;
    appendNumber(line, hundredths / 100);
    char decimals[3] = {','};
    twoDigits(decimals + 1, int(hundredths % 100));
    line.append(decimals, 3);
}

}  // namespace

QString withoutControls(const QString& text) {
    if (std::none_of(text.begin(), text.end(), isControl)) return text;
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        // These three are control characters too, so they must be tested before the others are
        // dropped. Each gives its own blank: CR LF becomes two.
        if (c == u'\t' || c == u'\n' || c == u'\r')
            kept += u' ';
        else if (!isControl(c))
            kept += c;
    }
    return kept;
}

QString csvField(const QString& value) {
    // The order matters. Controls go first, so line ends never reach the quoting test; the
    // apostrophe comes next, so that it ends up inside the quotes; quotes are doubled before the
    // outer pair is added. For example =A;"b" becomes "'=A;""b""".
    QString field = withoutControls(value);
    if (startsFormula(field)) field.prepend(u'\'');
    if (field.contains(u';') || field.contains(u'"')) {
        field.replace(QLatin1String("\""), QLatin1String("\"\""));
        field = u'"' + field + u'"';
    }
    return field;
}

QStringList runHeaders(int answerColumns) {
    // appendRunLine writes its fields by position in this same order, so a column added, moved or
    // removed here must be changed there too.
    QStringList headers = {
        QStringLiteral("Élève"),
        QStringLiteral("Texte"),
        QStringLiteral("Titre"),
        QStringLiteral("Date"),
        QStringLiteral("Début"),
        QStringLiteral("Fin"),
        QStringLiteral("Temps de travail (min)"),
        QStringLiteral("Questions"),
        QStringLiteral("Justes"),
        QStringLiteral("Erreurs"),
        QStringLiteral("Réponses non valables"),
        QStringLiteral("Réussite (%)"),
        QStringLiteral("Terminé"),
        QStringLiteral("Suivi"),
        QStringLiteral("Répondues"),
        QStringLiteral("Lecture (s)"),
        QStringLiteral("Mots/min"),
    };
    for (int q = 0; q < answerColumns; ++q) headers.append(QStringLiteral("Q%1").arg(q + 1));
    return headers;
}

namespace {

// The heading, the lines and the padding must all count columns through this clamp: a negative or
// oversized count in a record would otherwise put them out of step.
int questionColumns(int questionCount) {
    return std::clamp(questionCount, 0, QuestionShare::kMaxQuestions);
}

// A run's line without its line end, in runHeaders' order, with the answer columns of its own
// questions only; written straight as UTF-8, field by field.
void appendRunLine(std::string& line, const RunRecord& r) {
    // Each text is followed by its separator, so the date comes next without one; from there on
    // separators go before the fields.
    for (const QString* text : {&r.pupil, &r.textFile, &r.textTitle}) {
        appendField(line, *text);
        line += ';';
    }
    appendDay(line, r.date);
    for (const QTime* time : {&r.start, &r.end}) {
        line += ';';
        appendTime(line, *time);
    }
    line += ';';
    appendMinutes(line, r.workingSeconds);
    for (const int figure : {r.questionCount, r.right, r.wrong, r.invalid, runScore(r)}) {
        line += ';';
        appendNumber(line, figure);
    }
    // This piece carries the separators on both sides, so the follow-up text comes straight after
    // it.
    line += r.finished ? ";oui;" : ";non;";
    appendField(line, r.followUp);
    line += ';';
    appendNumber(line, answeredCount(r));
    line += ';';
    // The separators stand outside the tests: an unknown reading time or speed leaves an empty
    // field and the later columns keep their place.
    if (r.readingSeconds >= 0) appendNumber(line, r.readingSeconds);
    line += ';';
    if (const std::optional<int> speed = wordsPerMinute(r)) appendNumber(line, *speed);
    // The choice given to each question; empty when it got none.
    const int answerColumns = questionColumns(r.questionCount);
    for (int q = 0; q < answerColumns; ++q) {
        line += ';';
        // questionCount may exceed the questions the record holds; the column is then left empty
        // but still gets its separator.
        if (q < r.questions.size() && r.questions[q].chosen > 0)
            appendNumber(line, r.questions[q].chosen);
    }
}

QByteArray runLine(const RunRecord& r) {
    // Made in room kept for the thread's lines, then copied once at its size.
    thread_local std::string room;
    room.clear();
    appendRunLine(room, r);
    return QByteArray(room.data(), qsizetype(room.size()));
}

// The heading for the most questions, then each line made as long with empty answer columns,
// each piece handed to write.
template <typename Line, typename Write>
void runsTable(int most, qsizetype count, Line line, Write write) {
    QByteArray heading = QByteArrayLiteral("\xEF\xBB\xBF");
    const QStringList headers = runHeaders(most);
    for (qsizetype c = 0; c < headers.size(); ++c) {
        if (c > 0) heading += ';';
        heading += csvField(headers[c]).toUtf8();
    }
    heading += "\r\n";
    write(heading.constData(), heading.size());
    const QByteArray padding(QuestionShare::kMaxQuestions, ';');
    for (qsizetype i = 0; i < count; ++i) {
        const auto [text, questions] = line(i);
        write(text.constData(), text.size());
        // most is the largest clamped count among these same rows, so the length is never negative
        // nor beyond the padding. With most at 5, a run of 3 questions gets two more separators.
        write(padding.constData(), most - questionColumns(questions));
        write("\r\n", 2);
    }
}

template <typename Line>
QByteArray runsTable(int most, qsizetype count, Line line) {
    QByteArray csv;
    runsTable(most, count, line,
              [&csv](const char* bytes, qsizetype size) { csv.append(bytes, size); });
    return csv;
}

// With no rows this is 0, and the table is its heading alone, without answer columns.
int mostQuestions(const JournalRows& rows) {
    int most = 0;
    for (const JournalRow& row : rows.rows)
        most = std::max(most, questionColumns(row.questionCount));
    return most;
}

}  // namespace

QByteArray runsCsv(const QList<JournalEntry>& entries) {
    int most = 0;
    for (const JournalEntry& e : entries)
        most = std::max(most, questionColumns(e.record.questionCount));
    return runsTable(most, entries.size(), [&](qsizetype i) {
        return std::pair(runLine(entries[i].record), entries[i].record.questionCount);
    });
}

RowMaker runRow(const RunFilter& filter) {
    // The filter is copied in, since the maker is called after runRow has returned. readShares may
    // call one maker from several threads, each with its own lines, so it must keep nothing that
    // changes between calls. Returning false before anything is appended tells the reader to make
    // no row for the run.
    return [filter](const JournalEntry& e, std::string& lines) {
        if (!filter.keeps(e.record)) return false;
        appendRunLine(lines, e.record);
        return true;
    };
}

QByteArray runsCsv(const JournalRows& rows) {
    // The lines were made before the widest run was known, so each row keeps its questionCount for
    // runsTable to work out its padding.
    return runsTable(mostQuestions(rows), rows.rows.size(), [&](qsizetype i) {
        return std::pair(rows.line(rows.rows[i]), rows.rows[i].questionCount);
    });
}

bool writeRunsCsv(const JournalRows& rows, std::FILE* out) {
    // Gathered into blocks, each written at once: a hundred thousand lines are not as many calls.
    constexpr qsizetype kBlock = 64 * 1024;
    QByteArray block;
    // The size is tested after a piece is added, so a block passes kBlock by the end of its last
    // piece; the extra room spares growing it for that.
    block.reserve(2 * kBlock);
    bool written = true;
    auto flush = [&] {
        // After one failed write, written stays false and fwrite is not called again; the
        // remaining blocks are still made, then dropped.
        written = written && std::fwrite(block.constData(), 1, size_t(block.size()), out) ==
                                 size_t(block.size());
        // resize(0) keeps the reserved room for the next block.
        block.resize(0);
    };
    runsTable(
        mostQuestions(rows), rows.rows.size(),
        [&](qsizetype i) { return std::pair(rows.line(rows.rows[i]), rows.rows[i].questionCount); },
        [&](const char* bytes, qsizetype size) {
            block.append(bytes, size);
            if (block.size() >= kBlock) flush();
        });
    // Writes what is left below a full block. The stream itself is not flushed here: runResultsCsv
    // does that and checks the result.
    flush();
    return written;
}

QByteArray questionsCsv(const QList<TextSummary>& texts) {
    // A row only points into texts, which outlives the rows because the table is complete before
    // the function returns.
    struct Row {
        const TextSummary* text;
        const QuestionShare* question;
    };
    using Column = CsvColumn<Row>;
    QList<Column> columns = {
        {QStringLiteral("Texte"), [](const Row& r) { return r.text->textFile; }},
        {QStringLiteral("Titre"), [](const Row& r) { return r.text->textTitle; }},
        {QStringLiteral("N°"), [](const Row& r) { return number(r.question->number); }},
        {QStringLiteral("Question"), [](const Row& r) { return r.question->text; }},
        {QStringLiteral("Bonne réponse"),
         [](const Row& r) {
             // A rightChoice of 0 or less gives an empty field rather than a number that names no
             // choice.
             return r.question->rightChoice > 0 ? number(r.question->rightChoice) : QString();
         }},
        {QStringLiteral("Réponses"), [](const Row& r) { return number(r.question->answered); }},
        {QStringLiteral("Justes"), [](const Row& r) { return number(r.question->right); }},
        {QStringLiteral("Réussite (%)"),
         [](const Row& r) {
             // A question nobody answered gets an empty field, so that it is not read as a rate of
             // 0 %.
             return r.question->answered > 0 ? decimalText(100 * r.question->share, 0) : QString();
         }},
    };
    // k is captured by value so that each column keeps its own choice number. chosen is indexed by
    // that number, from 1; its entry 0 has no column.
    for (int k = 1; k <= QuestionShare::kMaxChoices; ++k)
        columns.append({QStringLiteral("Choix %1").arg(k),
                        [k](const Row& r) { return number(r.question->chosen[k]); }});
    QList<Row> rows;
    // Both loops must go by reference: the rows keep the addresses, and a loop copy would be gone
    // by the time csvTable reads them.
    for (const TextSummary& text : texts)
        for (const QuestionShare& question : text.questions) rows.append({&text, &question});
    return csvTable(columns, rows);
}

}  // namespace olmaro::results
