/*
 * Keeps the log of renamed texts and works out from it what a text run in the past is called now.
 * Adding goes through readLog, withRename and replaceFile; reading goes through readLog and
 * parseRenames, whose list currentTextName then walks. The order of the lines is the order of the
 * renamings: nothing sorts them by date, so new ones must go at the end.
 */
#include "results/renames.h"

#include <cerrno>

#include <QFile>
#include <QStringDecoder>

#include "files/joinpath.h"
#include "files/replace.h"

namespace olmaro::results {

QList<TextRename> parseRenames(const QByteArray& bytes) {
    QList<TextRename> renames;
    for (const QByteArray& line : bytes.split('\n')) {
        // A '\r' left by an editor would otherwise become part of the new name.
        const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
        const QList<QByteArray> fields = trimmed.split('\t');
        if (fields.size() != 3 || fields[1].isEmpty() || fields[2].isEmpty()) continue;
        const QDateTime when =
            QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODate).toUTC();
        // Stateless, so that a sequence cut short at the end of one name does not run into the
        // next.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        const QString from = utf8.decode(fields[1]);
        const QString to = utf8.decode(fields[2]);
        if (!when.isValid() || utf8.hasError() || from == to) continue;
        renames << TextRename{when, from, to};
    }
    return renames;
}

QByteArray withRename(const QByteArray& log, const TextRename& rename) {
    QByteArray bytes = log;
    // Without this, a last line left unended would merge with the new one, and parseRenames would
    // pass over both.
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) bytes += '\n';
    return bytes + rename.when.toUTC().toString(Qt::ISODate).toLatin1() + '\t' +
           rename.from.toUtf8() + '\t' + rename.to.toUtf8() + '\n';
}

QString currentTextName(const QString& name, const QDateTime& runAt,
                        const QList<TextRename>& renames) {
    // Each renaming made since the run is applied once, in the order they were made: a name
    // renamed back and forth ends where the last renaming left it, and the walk always ends.
    QString current = name;
    // For a run of day 2 under « a », « a » → « b » of day 1 is skipped and « a » → « c » of day 3
    // gives « c ».
    for (const TextRename& rename : renames)
        if (rename.when >= runAt && rename.from == current) current = rename.to;
    return current;
}

QString renamesPathFor(const QString& resultsFolder) {
    return joinPath(resultsFolder, QStringLiteral("renommages.txt"));
}

namespace {

// A log holds one short line a renaming: anything larger is not one.
constexpr qint64 kMaxLogBytes = 4 * 1024 * 1024;

struct LogBytes {
    bool ok = false;
    QByteArray bytes;
    QString reason;
};

// A missing file gives ok with no bytes, yet reason is filled: callers must go by ok.
LogBytes readLog(const QString& path) {
    LogBytes log;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Missing: the first renaming makes it.
        if (file.error() == QFileDevice::OpenError && !file.exists()) log.ok = true;
        log.reason = file.errorString();
        return log;
    }
    // One byte past the limit is enough to tell a file that is too large without loading it whole.
    log.bytes = file.read(kMaxLogBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        log.reason = file.errorString();
        return log;
    }
    if (log.bytes.size() > kMaxLogBytes) {
        log.reason = QStringLiteral("il est trop grand pour être une liste de renommages");
        return log;
    }
    log.ok = true;
    return log;
}

}  // namespace

RenameKept keepRename(const QString& resultsFolder, const TextRename& rename) {
    const QString path = renamesPathFor(resultsFolder);
    const LogBytes log = readLog(path);
    // Going on after a failed read would replace the log with the new line alone.
    if (!log.ok) return {false, log.reason};
    const FileWrite written = replaceFile(path, withRename(log.bytes, rename));
    return {written.ok, written.reason};
}

QList<TextRename> readRenames(const QString& resultsFolder) {
    const LogBytes log = readLog(renamesPathFor(resultsFolder));
    return log.ok ? parseRenames(log.bytes) : QList<TextRename>();
}

}  // namespace olmaro::results
