#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Texts renamed in the workshop: « renommages.txt » in the results folder keeps each renaming,
// one a line (when, in ISO 8601 UTC, a tab, « ancien.txt », a tab, « nouveau.txt »), so that the
// class view shows past runs under the text's name of today. Records themselves are never
// rewritten.
namespace olmaro::results {

struct TextRename {
    QDateTime when;  // UTC
    QString from;
    QString to;
    bool operator==(const TextRename&) const = default;
};

// The renamings of a log's bytes, oldest first; a line that is not one is passed over.
QList<TextRename> parseRenames(const QByteArray& bytes);
// The log with one more renaming at its end.
QByteArray withRename(const QByteArray& log, const TextRename& rename);
// The name a text run at runAt bears today, following the renamings made since, one after the
// other (« a » → « b » → « c »). A renaming made before the run does not apply: a new text may
// bear a name an older one gave up.
QString currentTextName(const QString& name, const QDateTime& runAt,
                        const QList<TextRename>& renames);

// The log of the results folder.
QString renamesPathFor(const QString& resultsFolder);

// What keeping a renaming gave; on failure, reason to follow « … : ».
struct RenameKept {
    bool ok = false;
    QString reason;
};
// Adds rename to the log of the results folder: the log is read by its name (the folder is never
// listed: pupils may not be allowed to), made when missing, and replaced whole.
RenameKept keepRename(const QString& resultsFolder, const TextRename& rename);

// The renamings of the results folder's log; none when it is missing or cannot be read.
QList<TextRename> readRenames(const QString& resultsFolder);

}  // namespace olmaro::results
