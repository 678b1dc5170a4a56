#include "results/journal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>

#include "library/fileerror.h"

namespace olmaro::results {

namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

WriteOutcome failure(const QString& folder, int error) {
    return {false, QString(),
            QStringLiteral("Le dossier des résultats « %1 » n'accepte pas l'écriture : %2.")
                .arg(native(folder), fileErrorReason(error))};
}

// Writes all of bytes or says why not; a short write with no error (a full share) is an error.
int writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        done += n;
    }
    return 0;
}

// Renames without ever replacing a file; where the file system cannot promise that, the name
// is unique enough that a plain rename does.
int renameNew(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    if (::access(to.constData(), F_OK) == 0) return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// One attempt at a name: 0, or the system's error.
int writeUnder(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QByteArray target = QFile::encodeName(folder + QLatin1Char('/') + name);
    const QByteArray temporary =
        QFile::encodeName(folder + QStringLiteral("/.") + name + QStringLiteral(".part"));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int error = writeAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) error = renameNew(temporary, target);
    if (error != 0) ::unlink(temporary.constData());
    return error;
}

bool isRecordName(const QString& name) {
    return name.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
}

}  // namespace

QString hostNamePart(const QString& host) {
    QString part;
    for (QChar c : host.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            part += c;
        else if (!part.isEmpty() && !part.endsWith(u'-'))
            part += u'-';
        if (part.size() == 40) break;
    }
    while (part.endsWith(u'-')) part.chop(1);
    return part.isEmpty() ? QStringLiteral("pc") : part;
}

QString recordFileName(const QDateTime& moment, const QString& host, qint64 pid, quint32 random) {
    return QStringLiteral("run-%1-%2-%3-%4.json")
        .arg(moment.toString(QStringLiteral("yyyyMMdd-HHmmss")), hostNamePart(host),
             QString::number(pid))
        .arg(random, 8, 16, QLatin1Char('0'));
}

WriteOutcome writeRecord(const QString& folder, const RunRecord& record, const QDateTime& moment) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {false, QString(),
                QStringLiteral("Le dossier des résultats « %1 » est introuvable (un partage "
                               "réseau débranché ?).")
                    .arg(native(folder))};
    const QByteArray bytes = encodeRecord(record);
    const QString host = QSysInfo::machineHostName();
    const qint64 pid = QCoreApplication::applicationPid();
    int error = EEXIST;
    // A name already taken can only be another random draw's bad luck: draw again.
    for (int attempt = 0; attempt < 5 && error == EEXIST; ++attempt) {
        const QString name =
            recordFileName(moment, host, pid, QRandomGenerator::system()->generate());
        error = writeUnder(folder, name, bytes);
        if (error == 0) return {true, folder + QLatin1Char('/') + name, QString()};
    }
    return failure(folder, error);
}

WriteOutcome probeFolder(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {false, QString(),
                QStringLiteral("Le dossier des résultats « %1 » est introuvable (un partage "
                               "réseau débranché ?).")
                    .arg(native(folder))};
    const QByteArray probe = QFile::encodeName(
        folder + QStringLiteral("/.probe-%1-%2")
                     .arg(hostNamePart(QSysInfo::machineHostName()))
                     .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0')));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return failure(folder, errno);
    int error = writeAll(fd, QByteArrayLiteral("olmaro\n"));
    if (::close(fd) != 0 && error == 0) error = errno;
    ::unlink(probe.constData());
    if (error != 0) return failure(folder, error);
    return {true, folder, QString()};
}

JournalRead readJournal(const QString& folder) {
    JournalRead read;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        read.error =
            QStringLiteral("Le dossier des résultats « %1 » est introuvable.").arg(native(folder));
        return read;
    }
    if (!dir.isReadable()) {
        read.error = QStringLiteral("Le dossier des résultats « %1 » ne peut pas être lu.")
                         .arg(native(folder));
        return read;
    }
    read.ok = true;
    // Hidden files are records being written (or the system's own); they are not looked at.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!isRecordName(name)) {
            ++read.skipped.foreign;
            continue;
        }
        QFile file(it.filePath());
        errno = 0;
        if (!file.open(QIODevice::ReadOnly)) {
            // Listed, then gone: deleted or renamed by another computer meanwhile.
            if (errno != ENOENT) ++read.skipped.unreadable;
            continue;
        }
        // A huge file is never read whole.
        const QByteArray bytes = file.read(kMaxRecordBytes + 1);
        if (file.error() != QFileDevice::NoError) {
            ++read.skipped.unreadable;
            continue;
        }
        DecodedRecord decoded = decodeRecord(bytes);
        switch (decoded.refusal) {
            case Refusal::None:
                read.entries.append({name, std::move(decoded.record)});
                break;
            case Refusal::Damaged:
                ++read.skipped.damaged;
                break;
            case Refusal::Newer:
                ++read.skipped.newer;
                break;
            case Refusal::TooLarge:
                ++read.skipped.tooLarge;
                break;
            case Refusal::Foreign:
                ++read.skipped.foreign;
                break;
        }
    }
    std::sort(read.entries.begin(), read.entries.end(),
              [](const JournalEntry& a, const JournalEntry& b) {
                  if (a.record.date != b.record.date) return a.record.date < b.record.date;
                  if (a.record.start != b.record.start) return a.record.start < b.record.start;
                  return a.fileName < b.fileName;
              });
    return read;
}

DeleteOutcome deleteRecords(const QString& folder, const QStringList& fileNames) {
    DeleteOutcome outcome;
    for (const QString& name : fileNames) {
        // Only plain names of this folder: nothing outside it can be named.
        if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.')) {
            ++outcome.failed;
            continue;
        }
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        if (::unlink(path.constData()) == 0 || errno == ENOENT) {
            ++outcome.deleted;
            continue;
        }
        const int error = errno;
        ++outcome.failed;
        if (outcome.error.isEmpty())
            outcome.error =
                QStringLiteral("Le fichier « %1 » n'a pas pu être supprimé : %2.")
                    .arg(native(folder + QLatin1Char('/') + name), fileErrorReason(error));
    }
    return outcome;
}

}  // namespace olmaro::results
