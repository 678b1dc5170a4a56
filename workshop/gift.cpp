// Banks in the GIFT format: questions separated by blank lines, "//" comment lines, an optional
// name between "::" and "::", an optional format tag, then the answers between braces: "=" the
// right one, "~" the wrong ones, "#" their feedback. A backslash makes the next sign plain.
#include <QHash>

#include "library/textfile.h"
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

// The first c at or after from that no backslash makes plain; -1 when there is none.
qsizetype findUnescaped(QStringView s, qsizetype from, QChar c) {
    for (qsizetype i = from; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (s[i] == c) return i;
    }
    return -1;
}

qsizetype findUnescaped(QStringView s, qsizetype from, QStringView what) {
    for (qsizetype i = from; i + what.size() <= s.size(); ++i) {
        if (s[i] == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (s[i] == what[0] && s.sliced(i, what.size()) == what) return i;
    }
    return -1;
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

// Plain text on one line: a line break and the blanks around it become one space; the blanks at
// both ends go. Blanks inside a line stay as they are.
QString oneLine(QStringView s) {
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
    return trimBlanks(out).toString();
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
    const qsizetype end = s.indexOf(QLatin1Char(';'), at);
    if (end < 0 || end - at > 10) return {QString(), 0};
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

// HTML as the text it shows: tags out (those that break a line leave a space), entities
// decoded, every run of white space one space.
QString fromHtml(QStringView s) {
    QString text;
    text.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('<')) {
            const qsizetype close = s.indexOf(QLatin1Char('>'), i + 1);
            if (close > i) {
                if (isBlockTag(s.sliced(i + 1, close - i - 1))) text += QLatin1Char(' ');
                i = close;
                continue;
            }
        } else if (c == QLatin1Char('&')) {
            const auto [character, length] = entityAt(s, i);
            if (length > 0) {
                text += character;
                i += length - 1;
                continue;
            }
        }
        text += isSpace(c) ? QChar(QLatin1Char(' ')) : c;
    }
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') || (!out.isEmpty() && out.back() != QLatin1Char(' '))) out += c;
    return trimBlanks(out).toString();
}

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber();
}

// Markdown as the text it shows: emphasis, code marks and heading marks out, a link or an
// image as its words.
QString fromMarkdown(QStringView s) {
    QString out;
    out.reserve(s.size());
    bool lineStart = true;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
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
            out += s.sliced(i, end - i);
            i = end - 1;
            continue;
        }
        if (c == QLatin1Char('!') && i + 1 < s.size() && s[i + 1] == QLatin1Char('[')) continue;
        if (c == QLatin1Char('[')) {
            const qsizetype close = s.indexOf(QLatin1Char(']'), i + 1);
            if (close > i && close + 1 < s.size() && s[close + 1] == QLatin1Char('(')) {
                const qsizetype paren = s.indexOf(QLatin1Char(')'), close + 2);
                if (paren > close) {
                    out += fromMarkdown(s.sliced(i + 1, close - i - 1));
                    i = paren;
                    continue;
                }
            }
        }
        out += c;
    }
    return oneLine(out);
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
    const QString text = unescape(raw);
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

// One answer between the braces: its sign, its weight when "%n%" follows the sign, its text
// without its feedback.
struct Answer {
    QChar sign;
    std::optional<double> weight;
    QStringView text;
};

// Reads one question; a reason when it is not a multiple-choice question with one right answer.
std::optional<QString> readQuestion(QStringView block, Question& question) {
    qsizetype pos = 0;
    while (pos < block.size() && isSpace(block[pos])) ++pos;
    if (block.sliced(pos).startsWith(QLatin1String("::"))) {
        const qsizetype end = findUnescaped(block, pos + 2, u"::");
        if (end < 0) return QStringLiteral("le nom de la question n'est pas fermé par « :: »");
        pos = end + 2;
        while (pos < block.size() && isSpace(block[pos])) ++pos;
    }
    Format format = Format::Plain;
    if (pos < block.size() && block[pos] == QLatin1Char('[')) {
        const qsizetype close = block.indexOf(QLatin1Char(']'), pos);
        if (close > pos) {
            const QString tag = block.sliced(pos + 1, close - pos - 1).toString().toLower();
            if (tag == QLatin1String("html") || tag == QLatin1String("markdown") ||
                tag == QLatin1String("plain") || tag == QLatin1String("moodle")) {
                format = tag == QLatin1String("html")       ? Format::Html
                         : tag == QLatin1String("markdown") ? Format::Markdown
                                                            : Format::Plain;
                pos = close + 1;
            }
        }
    }

    const qsizetype open = findUnescaped(block, pos, QLatin1Char('{'));
    if (open < 0)
        return QStringLiteral(
            "elle n'a pas de réponses entre accolades (c'est une description, "
            "pas une question)");
    const qsizetype close = findUnescaped(block, open + 1, QLatin1Char('}'));
    if (close < 0) return QStringLiteral("l'accolade « { » des réponses n'est jamais fermée");
    const QStringView head = block.sliced(pos, open - pos);
    const QStringView tail = block.sliced(close + 1);
    if (findUnescaped(tail, 0, QLatin1Char('{')) >= 0)
        return QStringLiteral("elle a plusieurs groupes de réponses entre accolades");

    // The missing-word form: the answers stand in the sentence, which then goes on.
    if (isBlankText(tail)) {
        question.text = cleaned(head, format);
    } else {
        const QString before = cleaned(head, format);
        const QString after = cleaned(tail, format);
        QString text = before;
        if (!before.isEmpty() && isSpace(head.back())) text += QLatin1Char(' ');
        text += QStringLiteral("_____");
        if (!after.isEmpty() && isSpace(tail.front())) text += QLatin1Char(' ');
        text += after;
        question.text = text;
    }

    const QStringView answers = trimSpaces(block.sliced(open + 1, close - open - 1));
    if (answers.isEmpty())
        return QStringLiteral(
            "c'est une question ouverte, à réponse rédigée, pas une question "
            "à choix");
    if (answers.front() == QLatin1Char('#'))
        return QStringLiteral("c'est une question numérique, pas une question à choix");

    if (answers.front() != QLatin1Char('=') && answers.front() != QLatin1Char('~')) {
        const qsizetype feedback = findUnescaped(answers, 0, QLatin1Char('#'));
        const QStringView truth = trimSpaces(feedback < 0 ? answers : answers.first(feedback));
        for (const char* word : {"t", "true", "f", "false"}) {
            if (truth.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
                question.choices = {QStringLiteral("Vrai"), QStringLiteral("Faux")};
                question.right = word[0] == 't' ? 1 : 2;
                return std::nullopt;
            }
        }
    }

    if (answers.front() != QLatin1Char('=') && answers.front() != QLatin1Char('~'))
        return QStringLiteral(
            "ses réponses ne commencent pas par « = » (la bonne) ou « ~ » "
            "(une mauvaise)");
    QList<Answer> read;
    for (qsizetype i = 0; i < answers.size();) {
        qsizetype next = i + 1;
        while (next < answers.size()) {
            if (answers[next] == QLatin1Char('\\')) {
                next += 2;
                continue;
            }
            if (answers[next] == QLatin1Char('=') || answers[next] == QLatin1Char('~')) break;
            ++next;
        }
        next = qMin(next, answers.size());
        Answer answer;
        answer.sign = answers[i];
        QStringView body = answers.sliced(i + 1, next - i - 1);
        if (body.startsWith(QLatin1Char('%'))) {
            const qsizetype end = body.indexOf(QLatin1Char('%'), 1);
            if (end > 0) {
                bool ok = false;
                const double weight = body.sliced(1, end - 1).toDouble(&ok);
                if (ok) {
                    answer.weight = weight;
                    body = body.sliced(end + 1);
                }
            }
        }
        const qsizetype hash = findUnescaped(body, 0, QLatin1Char('#'));
        answer.text = hash < 0 ? body : body.first(hash);
        read.append(answer);
        i = next;
    }

    int rights = 0;
    int wrongs = 0;
    bool partial = false;
    bool allPairs = true;
    for (const Answer& answer : read) {
        const bool right = answer.sign == QLatin1Char('=');
        (right ? rights : wrongs) += 1;
        if (answer.weight && *answer.weight != (right ? 100.0 : 0.0)) partial = true;
        if (!right || findUnescaped(answer.text, 0, u"->") < 0) allPairs = false;
    }
    if (wrongs == 0 && allPairs)
        return QStringLiteral("c'est une question d'appariement, pas une question à choix");
    if (wrongs == 0)
        return QStringLiteral(
            "c'est une question à réponse courte (sans mauvaise réponse « ~ »), "
            "pas une question à choix");
    if (partial)
        return QStringLiteral(
            "elle donne des points partiels (« %n% ») ; seules les questions "
            "à une seule bonne réponse sont importées");
    if (rights == 0) return QStringLiteral("elle n'a pas de bonne réponse « = »");
    if (rights > 1)
        return QStringLiteral(
                   "elle a %1 bonnes réponses « = » ; seules les questions à une "
                   "seule bonne réponse sont importées")
            .arg(rights);

    for (const Answer& answer : read) {
        question.choices.append(cleaned(answer.text, format));
        if (answer.sign == QLatin1Char('=')) question.right = int(question.choices.size());
    }
    return std::nullopt;
}

bool isComment(QStringView line) {
    const QStringView text = trimBlanks(line);
    return text.startsWith(QLatin1String("//")) || text.startsWith(QLatin1String("$CATEGORY:"));
}

}  // namespace

BankRead readGift(const QByteArray& bytes) {
    BankRead result = bank::refuseIfTooLarge(bytes);
    if (!result.ok) return result;
    const DecodedText decoded = decodeText(bytes);
    result.encoding = decoded.encoding;
    const QStringView text = decoded.text;

    // A question's lines, as a part of the text while no comment line interrupts them, or copied
    // without the comment lines once one does.
    QString block;
    bool copied = false;
    qsizetype blockStart = 0;
    qsizetype blockEnd = 0;
    int blockLine = 0;
    auto finish = [&]() {
        if (blockLine == 0) return;
        Question question;
        question.line = blockLine;
        const QStringView lines =
            copied ? QStringView(block) : text.sliced(blockStart, blockEnd - blockStart);
        if (const std::optional<QString> reason = readQuestion(lines, question))
            result.problems.append({blockLine, *reason});
        else
            result.questions.append(question);
        block.clear();
        copied = false;
        blockLine = 0;
    };

    int lineNumber = 0;
    for (qsizetype pos = 0; pos < text.size();) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != QLatin1Char('\n') &&
               text[end] != QLatin1Char('\r'))
            ++end;
        const qsizetype lineStart = pos;
        const qsizetype lineEnd = end;
        const QStringView line = text.sliced(pos, end - pos);
        ++lineNumber;
        if (end < text.size() && text[end] == QLatin1Char('\r') && end + 1 < text.size() &&
            text[end + 1] == QLatin1Char('\n'))
            ++end;
        pos = end + 1;

        if (trimBlanks(line).isEmpty()) {
            finish();
        } else if (isComment(line)) {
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
            block += line;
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
        if (QStringView(u"=~#{}\\:").contains(c)) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

bool blankAtAnEnd(const QString& text) {
    return !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
}

}  // namespace

BankExport exportGift(const Questions& questions) {
    BankExport result;
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const Question& question = questions[i];
        const int number = int(i + 1);
        auto warn = [&](const QString& reason) { result.warnings.append({number, reason}); };
        if (question.text.isEmpty()) warn(QStringLiteral("la question n'a pas de texte"));
        if (blankAtAnEnd(question.text))
            warn(QStringLiteral("les espaces au début ou à la fin de la question se perdent"));
        if (question.choices.size() < 2)
            warn(
                QStringLiteral("une question à un seul choix se lit en GIFT comme une question "
                               "à réponse courte"));
        for (qsizetype j = 0; j < question.choices.size(); ++j) {
            const QString& choice = question.choices[j];
            if (choice.isEmpty()) warn(QStringLiteral("le choix %1 est vide").arg(j + 1));
            if (blankAtAnEnd(choice))
                warn(QStringLiteral("les espaces au début ou à la fin du choix %1 se perdent")
                         .arg(j + 1));
            if (choice.startsWith(QLatin1Char('%')))
                warn(QStringLiteral("le choix %1 commence par « % », qui se lirait comme des "
                                    "points partiels")
                         .arg(j + 1));
        }

        result.text += QStringLiteral("::Q%1:: ").arg(number);
        // A text that starts with "[" would be taken for a format tag.
        if (question.text.startsWith(QLatin1Char('['))) result.text += QLatin1String("[plain]");
        result.text += escaped(question.text) + QLatin1String(" {\n");
        for (qsizetype j = 0; j < question.choices.size(); ++j) {
            result.text += QLatin1Char('\t');
            result.text += j + 1 == question.right ? QLatin1Char('=') : QLatin1Char('~');
            result.text += escaped(question.choices[j]) + QLatin1Char('\n');
        }
        result.text += QLatin1String("}\n\n");
    }
    return result;
}

}  // namespace olmaro
