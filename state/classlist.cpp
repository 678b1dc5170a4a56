/*
 * Turns the bytes of a class list, or text pasted from a spreadsheet, into pupils' names, and
 * works out which pupil a typed name means. Reading goes in two stages: readClassList checks the
 * file and limits its size, then parseClassList decodes its bytes, and a single bad line rejects
 * the whole list. Names are compared only in the folded form of foldedPupilName, but are handed
 * back as the list spells them. matchName sorts a typed name into found, unknown or ambiguous, and
 * matchProblem puts that result into French.
 */
#include "state/classlist.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include "files/fileerror.h"

namespace olmaro {

namespace {

// Expects folded text, where blanks are single plain spaces; a name without a blank is its own
// first word.
QString firstWord(const QString& folded) {
    const qsizetype blank = folded.indexOf(u' ');
    return blank < 0 ? folded : folded.left(blank);
}

QString countWord(int count) {
    static const QStringList words = {
        QStringLiteral("Deux"), QStringLiteral("Trois"), QStringLiteral("Quatre"),
        QStringLiteral("Cinq"), QStringLiteral("Six"),   QStringLiteral("Sept"),
        QStringLiteral("Huit"), QStringLiteral("Neuf"),  QStringLiteral("Dix")};
    // Index 0 stands for two, so 2 gives "Deux" and 10 gives "Dix"; 11 and more, or less than 2,
    // give "Plusieurs".
    return count >= 2 && count - 2 < words.size() ? words[count - 2] : QStringLiteral("Plusieurs");
}

}  // namespace

QString foldedPupilName(const QString& name) {
    QString folded;
    // Decomposition splits « é » into « e » and a combining accent, which the loop then drops.
    const QString decomposed = name.normalized(QString::NormalizationForm_KD);
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        const QChar lower = c.toLower();
        // These letters have no decomposition, so they are spelled out by hand; « Œ » is covered
        // too, being lowered first.
        if (lower == u'œ')
            folded += QLatin1String("oe");
        else if (lower == u'æ')
            folded += QLatin1String("ae");
        else if (lower == u'ß')
            folded += QLatin1String("ss");
        else
            folded += lower;
    }
    // Comes last because decomposition can itself make blanks: a no-break space becomes a plain
    // one.
    return folded.simplified();
}

ClassListParse parseClassList(const QByteArray& bytes) {
    ClassListParse parse;
    QByteArray content = bytes;
    if (content.startsWith("\xEF\xBB\xBF")) content.remove(0, 3);
    // Splitting before decoding is sound because the byte of a line feed never occurs inside a
    // longer UTF-8 sequence, and it lets an error be tied to its line.
    const QList<QByteArray> lines = content.split('\n');
    QSet<QString> seen;
    QSet<QString> told;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A new stateless decoder for each line reports a sequence cut short at the line's end as
        // an error, instead of waiting for more bytes.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString line = decoder.decode(lines[i]);
        // A NUL or another control character is no part of a name either.
        bool control = false;
        for (QChar c : line)
            if (c.category() == QChar::Other_Control && c != u'\r' && c != u'\t') control = true;
        if (decoder.hasError() || control) {
            // Counted from 1, blank lines included, as an editor shows it. The names gathered so
            // far stay in the list, so ok must be checked first.
            parse.badLine = int(i + 1);
            return parse;
        }
        const QString name = line.simplified();
        if (name.isEmpty()) continue;
        const QString folded = foldedPupilName(name);
        if (seen.contains(folded)) {
            // A name met three times enters repeated once but names three times; matchName relies
            // on those duplicates to call it ambiguous.
            if (!told.contains(folded)) parse.list.repeated.append(name);
            told.insert(folded);
        }
        seen.insert(folded);
        parse.list.names.append(name);
    }
    parse.ok = true;
    return parse;
}

QByteArray classListBytes(const QStringList& names) {
    QByteArray bytes;
    for (const QString& name : names) {
        const QString line = name.simplified();
        // A blank entry would only write an empty line, which parseClassList skips.
        if (!line.isEmpty()) bytes += line.toUtf8() + '\n';
    }
    return bytes;
}

QStringList pastedNames(const QString& text) {
    QStringList names;
    for (const QString& line : text.split(u'\n')) {
        QString cell = line;
        const qsizetype cut = cell.indexOf(QRegularExpression(QStringLiteral("[\t;]")));
        if (cut >= 0) cell.truncate(cut);
        // A spreadsheet quotes a cell that holds a quote or a separator.
        cell = cell.trimmed();
        // « "Léa ""Lili"" Roy" » becomes « Léa "Lili" Roy ». A lone quote mark both starts and
        // ends its cell, so the length test leaves it alone.
        if (cell.size() >= 2 && cell.startsWith(u'"') && cell.endsWith(u'"'))
            cell = cell.mid(1, cell.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
        cell = cell.simplified();
        if (!cell.isEmpty()) names.append(cell);
    }
    return names;
}

ClassListRead readClassList(const QString& folder) {
    ClassListRead read;
    if (folder.isEmpty()) return read;
    const QString path = folder + u'/' + kClassListFile;
    const QString shown = QDir::toNativeSeparators(path);
    const QByteArray name = QFile::encodeName(path);
    // No link followed, no FIFO waited on: the file is looked at once it is open.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // Saved at once, since building the message could change errno.
        const int error = errno;
        // No file is an ordinary case: exists stays false and no problem is told.
        if (error == ENOENT) return read;
        read.exists = true;
        read.problem = error == ELOOP ? QStringLiteral(
                                            "La liste de la classe « %1 » est un lien : elle "
                                            "n'est pas lue.")
                                            .arg(shown)
                                      : QStringLiteral(
                                            "La liste de la classe « %1 » ne peut pas être lue : "
                                            "%2.")
                                            .arg(shown, fileErrorReason(error));
        return read;
    }
    read.exists = true;
    struct stat info {};
    // Asking the descriptor rather than the path makes sure the file checked is the one read, even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        read.problem = QStringLiteral(
                           "La liste de la classe « %1 » n'est pas un fichier ordinaire : elle "
                           "n'est pas lue.")
                           .arg(shown);
        return read;
    }
    if (info.st_size > kMaxClassListBytes) {
        ::close(fd);
        read.problem = QStringLiteral(
                           "La liste de la classe « %1 » est trop grande pour une liste "
                           "de noms : elle n'est pas lue.")
                           .arg(shown);
        return read;
    }
    QByteArray bytes;
    char buffer[65536];
    int error = 0;
    // The size is checked again here because the file may grow after fstat. At exactly the limit
    // one more read tells the end of the file from growth; at most one buffer is held beyond the
    // limit.
    while (bytes.size() <= kMaxClassListBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any byte came: try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    // Bytes read before an error are dropped, so a partial list is never used.
    if (error != 0 || bytes.size() > kMaxClassListBytes) {
        read.problem =
            QStringLiteral("La liste de la classe « %1 » ne peut pas être lue : %2.")
                .arg(shown, error != 0 ? fileErrorReason(error)
                                       : QStringLiteral("elle a grandi pendant la lecture"));
        return read;
    }
    const ClassListParse parse = parseClassList(bytes);
    if (!parse.ok) {
        read.problem = QStringLiteral(
                           "La liste de la classe « %1 » n'est pas un texte UTF-8 "
                           "(ligne %2) : elle n'est pas utilisée.")
                           .arg(shown)
                           .arg(parse.badLine);
        return read;
    }
    read.ok = true;
    read.list = parse.list;
    return read;
}

NameMatch matchName(const QStringList& names, const QString& typed) {
    const QString wanted = foldedPupilName(typed);
    NameMatch match;
    // An empty or blank entry stays Unknown.
    if (wanted.isEmpty()) return match;
    QStringList whole;
    QStringList byFirstName;
    for (const QString& name : names) {
        const QString folded = foldedPupilName(name);
        if (folded == wanted) whole.append(name);
        // A typed text of several words can only match as a whole name, since a first word holds
        // no blank.
        if (firstWord(folded) == wanted) byFirstName.append(name);
    }
    // Whole names win: with « Léa » and « Léa Martin » listed, « lea » finds « Léa ». With « Léa
    // Martin » and « Léa Roy » it is ambiguous, shared name « Léa », count 2.
    const QStringList& found = !whole.isEmpty() ? whole : byFirstName;
    if (found.size() == 1) return {NameMatch::Kind::Found, found.front(), 1};
    if (found.isEmpty()) return match;
    // As the list writes it: the whole name, or its first word.
    const QString shared = !whole.isEmpty() ? whole.front() : found.front().section(u' ', 0, 0);
    return {NameMatch::Kind::Ambiguous, shared, int(found.size())};
}

QString matchProblem(const NameMatch& match) {
    switch (match.kind) {
        case NameMatch::Kind::Found:
            return QString();
        case NameMatch::Kind::Unknown:
            return QStringLiteral("Ce nom n'est pas sur la liste de la classe.");
        case NameMatch::Kind::Ambiguous:
            // Both values go in with one call, so a percent sign in a name is not taken for a
            // place to fill.
            return QStringLiteral("%1 élèves s'appellent %2 : écris aussi ton nom.")
                .arg(countWord(match.count), match.name);
    }
    return QString();
}

}  // namespace olmaro
