#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace olmaro {

// The class list: classe.txt in the results folder, a pupil a line, UTF-8. When it exists, a
// pupil signs in under the list's spelling of their name.
inline const QString kClassListFile = QStringLiteral("classe.txt");
// Ten thousand names of a hundred characters stay below this; a bigger file is no class list.
inline constexpr qint64 kMaxClassListBytes = 2 * 1024 * 1024;

// A name as it is compared: lower case, accents and ligatures taken off, blanks trimmed and runs
// of blanks made one, so that « Léa », « lea » and « LÉA  » are one pupil.
QString foldedPupilName(const QString& name);

struct ClassList {
    QStringList names;     // as written, blanks trimmed, blank lines left out, in file order
    QStringList repeated;  // names met more than once (folded alike), each once, as first written
};

// The list from its file's bytes; a byte-order mark and CR LF line ends are taken as they come.
// Nothing when the bytes are not UTF-8; line then says where.
struct ClassListParse {
    bool ok = false;
    int badLine = 0;
    ClassList list;
};
ClassListParse parseClassList(const QByteArray& bytes);

// The file's bytes for names: UTF-8, a name a line, line ends LF.
QByteArray classListBytes(const QStringList& names);

// The names in text pasted from a spreadsheet: the first column of each line (cells are cut at
// tabs and semicolons), blanks trimmed, blank cells left out.
QStringList pastedNames(const QString& text);

struct ClassListRead {
    bool exists = false;  // false: no list, the sign-in is as without one
    bool ok = false;      // read and usable
    QString problem;      // when it exists but cannot be used, in French, naming the file
    ClassList list;
};
// Reads folder/classe.txt. Only an ordinary file is read, never followed through a link nor
// waited on (a FIFO), never larger than kMaxClassListBytes.
ClassListRead readClassList(const QString& folder);

// How a typed name matches the list.
struct NameMatch {
    enum class Kind { Found, Unknown, Ambiguous } kind = Kind::Unknown;
    QString name;   // Found: the list's spelling; Ambiguous: the name shared, as the list writes it
    int count = 0;  // Ambiguous: how many pupils bear it
};
// The typed name against the list, case, accents and outer blanks ignored: a whole name, or a
// first name alone when a single pupil bears it.
NameMatch matchName(const QStringList& names, const QString& typed);

// What the sign-in says when a name brings no pupil, for a child.
QString matchProblem(const NameMatch& match);

}  // namespace olmaro
