#include "results/journal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QThread>

#include "files/fileerror.h"
#include "results/renames.h"

namespace olmaro::results {

namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A record is its writer's to read and write, and the folder's group's to read: never anyone
// else's, pupils of other accounts among them.
constexpr mode_t kRecordMode = 0640;

WriteOutcome failure(const QString& folder, int error) {
    return WriteOutcome::failure(
        QStringLiteral("Le dossier des résultats « %1 » n'accepte pas l'écriture : %2.")
            .arg(native(folder), fileErrorReason(error)));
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
    const int fd =
        ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kRecordMode);
    if (fd < 0) return errno;
    // Whatever the umask: in a folder whose group is the teacher's (set-group-ID), the teacher
    // reads the record and other pupils do not. A share keeps the server's modes; it may refuse.
    (void)::fchmod(fd, kRecordMode);
    int error = writeAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) error = renameNew(temporary, target);
    if (error != 0) ::unlink(temporary.constData());
    return error;
}

// Records' temporary files that a writer left behind (killed, or its folder moved away while
// it wrote) and that no writer, on any PC, can still be writing: older than a few minutes. Once
// a program for each folder: a share's folder of thousands of records is slow to list.
void removeOldParts(const QString& folder) {
    static QMutex mutex;
    static QSet<QString> done;
    {
        const QMutexLocker locker(&mutex);
        if (done.contains(folder)) return;
        done.insert(folder);
    }
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr) return;
    const std::time_t limit = std::time(nullptr) - 5 * 60;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(".run-") || !name.endsWith(".json.part")) continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_mtime < limit)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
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
        return WriteOutcome::failure(
            QStringLiteral("Le dossier des résultats « %1 » est introuvable (un partage "
                           "réseau débranché ?).")
                .arg(native(folder)));
    const QByteArray bytes = encodeRecord(record);
    const QString host = QSysInfo::machineHostName();
    const qint64 pid = QCoreApplication::applicationPid();
    int error = EEXIST;
    // A name already taken can only be another random draw's bad luck: draw again.
    for (int attempt = 0; attempt < 5 && error == EEXIST; ++attempt) {
        const QString name =
            recordFileName(moment, host, pid, QRandomGenerator::system()->generate());
        error = writeUnder(folder, name, bytes);
        if (error == 0) {
            removeOldParts(folder);
            return WriteOutcome::success({folder + QLatin1Char('/') + name});
        }
    }
    return failure(folder, error);
}

WriteOutcome probeFolder(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return WriteOutcome::failure(
            QStringLiteral("Le dossier des résultats « %1 » est introuvable (un partage "
                           "réseau débranché ?).")
                .arg(native(folder)));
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
    return WriteOutcome::success({folder});
}

namespace {

// What one reader thread makes of its share of the folder's names: the entries, or the rows a
// row maker made of them.
struct Share {
    QList<JournalEntry> entries;
    QList<JournalRow> rows;
    std::string lines;  // the rows' lines, one after the other
    SkippedFiles skipped;
};

// Whether a file's name is ASCII, as the program's records' names are.
bool ascii(const QByteArray& name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
}

void count(SkippedFiles& skipped, Refusal refusal) {
    switch (refusal) {
        case Refusal::None:
            break;
        case Refusal::Damaged:
            ++skipped.damaged;
            break;
        case Refusal::Newer:
            ++skipped.newer;
            break;
        case Refusal::TooLarge:
            ++skipped.tooLarge;
            break;
        case Refusal::Foreign:
            ++skipped.foreign;
            break;
    }
}

// Whether name is one this program gives its records (run-JJJJMMAA-HHMMSS-…): what such a file
// holds, when it is no record, was one until cut short (before the field that names the format).
bool namedLikeARecord(const QByteArray& name) {
    static const QRegularExpression pattern(QStringLiteral("^run-\\d{8}-\\d{6}-.+\\.json$"));
    return pattern.match(QString::fromLatin1(name)).hasMatch();
}

enum class FileRead { Read, Gone, Folder, NotAFile, Unreadable };

// Reads the file at path into buffer, up to its size, when it is an ordinary file: a link is
// not followed (one named like a record would count another pupil's run twice, or open a file
// of the system's with the teacher's rights), a pipe neither blocks nor is read.
// A relative path is taken from the folder at, opened once for all its records (AT_FDCWD: the
// working folder), which saves the system finding the folder again for each.
FileRead readOrdinaryFile(int at, const char* path, std::span<char> buffer, size_t& size) {
    size = 0;
    const int fd = ::openat(at, path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Listed, then gone: deleted or renamed by another computer meanwhile.
        if (errno == ENOENT) return FileRead::Gone;
        return errno == ELOOP ? FileRead::NotAFile : FileRead::Unreadable;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        ::close(fd);
        return folder ? FileRead::Folder : FileRead::NotAFile;
    }
    bool failed = false;
    // A record is written whole under a new name and never changed after: once the size the
    // file had when opened is read, the read that would say so is saved (one call in five).
    const size_t whole = info.st_size > 0 ? size_t(info.st_size) : 0;
    while (size < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + size, buffer.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        size += size_t(n);
        if (size == whole && whole > 0) break;
    }
    ::close(fd);
    return failed ? FileRead::Unreadable : FileRead::Read;
}

// The folder, opened once for all its records (AT_FDCWD where it cannot be opened so, each
// record then being opened by its whole path).
class Folder {
public:
    explicit Folder(const QByteArray& path)
        : path_(path), fd_(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~Folder() {
        if (fd_ >= 0) ::close(fd_);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    FileRead read(const QByteArray& name, std::span<char> buffer, size_t& size) const {
        if (fd_ >= 0) return readOrdinaryFile(fd_, name.constData(), buffer, size);
        return readOrdinaryFile(AT_FDCWD, (path_ + '/' + name).constData(), buffer, size);
    }

private:
    QByteArray path_;
    int fd_;
};

// What a reader makes of one file of the folder, read: an entry, a row, or a count of the files
// skipped.
void take(const QByteArray& name, FileRead read, std::span<const char> bytes, Detail detail,
          const RowMaker* makeRow, const QList<TextRename>& renames, Share& share, int block) {
    switch (read) {
        case FileRead::Read:
            break;
        case FileRead::Gone:
        case FileRead::Folder:  // a folder named like a record is no file at all
            return;
        case FileRead::NotAFile:
            ++share.skipped.foreign;
            return;
        case FileRead::Unreadable:
            ++share.skipped.unreadable;
            return;
    }
    DecodedRecord decoded =
        decodeRecord(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())), detail);
    // A run shows under the name its text bears today; the record itself stays as written.
    if (decoded.refusal == Refusal::None && !renames.isEmpty())
        decoded.record.textFile = currentTextName(
            decoded.record.textFile, QDateTime(decoded.record.date, decoded.record.start), renames);
    if (decoded.refusal == Refusal::None && makeRow) {
        JournalEntry entry{std::move(decoded.record), name};
        const size_t at = share.lines.size();
        if ((*makeRow)(entry, share.lines))
            share.rows.append({entry.record.date, entry.record.start, name, ascii(name),
                               entry.record.questionCount, block, qsizetype(at),
                               qsizetype(share.lines.size() - at)});
        else
            share.lines.resize(at);
    } else if (decoded.refusal == Refusal::None) {
        share.entries.append({std::move(decoded.record), name});
    } else if (decoded.refusal == Refusal::Foreign && namedLikeARecord(name))
        ++share.skipped.damaged;
    else
        count(share.skipped, decoded.refusal);
}

// A file is read up to one byte past the largest record.
constexpr size_t kFileRoom = size_t(kMaxRecordBytes) + 1;

// Reads and decodes the record files names[from, to) of folder into rows.
void readShare(const QByteArray& folder, const std::vector<QByteArray>& names, size_t from,
               size_t to, Detail detail, const RowMaker& makeRow, const QList<TextRename>& renames,
               Share& share, int block) {
    // One buffer for all.
    std::vector<char> buffer(kFileRoom);
    share.rows.reserve(qsizetype(to - from));
    share.lines.reserve((to - from) * 160);
    const Folder files(folder);
    for (size_t i = from; i < to; ++i) {
        size_t size = 0;
        const FileRead read = files.read(names[i], buffer, size);
        take(names[i], read, std::span<const char>(buffer.data(), size), detail, &makeRow, renames,
             share, block);
    }
    forgetSharedTexts();
}

// A batch's room: files are read into it while a whole file's room is left, so three quarters
// of it at the least, a few hundred of the program's records (a few kilobytes each).
constexpr size_t kBatchRoom = 4 * kFileRoom;
constexpr size_t kBatchesInFlight = 3;

// The files one thread has read for another to decode, in the order of the names: each file's
// bytes one after the other in bytes.
struct Batch {
    struct File {
        size_t name;
        FileRead read;
        size_t at, size;
    };
    std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(kBatchRoom);
    std::vector<File> files;
};

// Batches filled by the reading thread, and emptied by the decoding one for it to fill again.
class Batches {
public:
    // The next batch of the list, waiting for one; null for the end.
    Batch* take(bool filled) {
        std::unique_lock lock(mutex_);
        std::deque<Batch*>& list = filled ? filled_ : empty_;
        changed_.wait(lock, [&] { return !list.empty(); });
        Batch* batch = list.front();
        list.pop_front();
        return batch;
    }
    void give(Batch* batch, bool filled) {
        {
            const std::lock_guard lock(mutex_);
            (filled ? filled_ : empty_).push_back(batch);
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch*> filled_, empty_;
};

// Reads and decodes every record file names of folder into one share: another thread opens and
// reads the files ahead, into batches this one gives it, and this one decodes them. The system's
// work of opening and reading is most of the time, and goes on while the records are decoded;
// every record is made in this thread, whose memory the entries then keep. (Records decoded in a
// second thread were a heap of its own, handed back to the system when the view let them go, and
// taken again page by page at the next reading: a tenth more of CPU time.)
Share readAhead(const QByteArray& folder, const std::vector<QByteArray>& names, Detail detail,
                const QList<TextRename>& renames) {
    Share share;
    share.entries.reserve(qsizetype(names.size()));
    std::vector<Batch> room(kBatchesInFlight);
    Batches batches;
    for (Batch& batch : room) batches.give(&batch, false);
    std::thread reader([&] {
        // Its own file table: see readShares. The thread makes nothing but its batches' list.
        (void)::unshare(CLONE_FILES);
        const Folder files(folder);
        size_t next = 0;
        while (next < names.size()) {
            Batch* batch = batches.take(false);
            batch->files.clear();
            size_t used = 0;
            while (next < names.size() && kBatchRoom - used >= kFileRoom) {
                size_t size = 0;
                const FileRead read = files.read(
                    names[next], std::span<char>(batch->bytes.get() + used, kFileRoom), size);
                batch->files.push_back({next, read, used, size});
                used += size;
                ++next;
            }
            batches.give(batch, true);
        }
        batches.give(nullptr, true);
    });
    while (Batch* batch = batches.take(true)) {
        for (const Batch::File& file : batch->files)
            take(names[file.name], file.read,
                 std::span<const char>(batch->bytes.get() + file.at, file.size), detail, nullptr,
                 renames, share, 0);
        batches.give(batch, false);
    }
    reader.join();
    forgetSharedTexts();
    return share;
}

}  // namespace

std::optional<RunRecord> readRecordFile(const QString& folder, const QByteArray& localName) {
    std::vector<char> buffer(kFileRoom);
    size_t size = 0;
    if (localName.isEmpty() || localName.contains('/') ||
        readOrdinaryFile(AT_FDCWD, (QFile::encodeName(folder) + '/' + localName).constData(),
                         buffer, size) != FileRead::Read)
        return std::nullopt;
    DecodedRecord decoded =
        decodeRecord(QByteArray::fromRawData(buffer.data(), qsizetype(size)), Detail::Full);
    if (decoded.refusal != Refusal::None) return std::nullopt;
    return std::move(decoded.record);
}

namespace {

// Lists folder's record files into names, counting the other files in skipped; false, with the
// reason, when the folder cannot be listed.
bool listRecords(const QString& folder, std::vector<QByteArray>& names, SkippedFiles& skipped,
                 QString& error) {
    const QByteArray path = QFile::encodeName(folder);
    DIR* dir = folder.isEmpty() ? nullptr : ::opendir(path.constData());
    if (!dir) {
        const int code = errno;
        error = code == EACCES || code == EPERM
                    ? QStringLiteral("Le dossier des résultats « %1 » ne peut pas être lu.")
                          .arg(native(folder))
                    : QStringLiteral("Le dossier des résultats « %1 » est introuvable.")
                          .arg(native(folder));
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        // Hidden files are records being written (or the system's own); subfolders are no
        // business of the journal.
        if (entry->d_name[0] == '.' || entry->d_type == DT_DIR) continue;
        const QByteArray name(entry->d_name);
        // The class list and the texts' renamings live beside the records, and are no strangers.
        if (name == "classe.txt" || name == "renommages.txt") continue;
        if (name.endsWith(".json") || name.endsWith(".JSON") ||
            QFile::decodeName(name).endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
            names.push_back(name);
        else if (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
            ++skipped.foreign;
    }
    ::closedir(dir);
    return true;
}

void addSkipped(SkippedFiles& to, const SkippedFiles& from) {
    to.damaged += from.damaged;
    to.newer += from.newer;
    to.tooLarge += from.tooLarge;
    to.foreign += from.foreign;
    to.unreadable += from.unreadable;
}

// Records a reader thread takes at the least: fewer threads with more each cost less CPU time in
// all (each starts cold, and opening files from many threads at once contends in the kernel).
constexpr size_t kPerThread = 5000;
constexpr size_t kMostThreads = 4;

// Reads names of folder into rows: several threads at once for thousands of records, each on its
// own share of the names; the result does not depend on how they are shared out. (A row is a few
// bytes of text, made and kept where it was read: see readAhead for the records kept whole.)
std::vector<Share> readShares(const QString& folder, const std::vector<QByteArray>& names,
                              Detail detail, const RowMaker& makeRow, SkippedFiles& skipped) {
    const QByteArray path = QFile::encodeName(folder);
    const size_t threads = std::clamp<size_t>(
        names.size() / kPerThread, 1,
        std::min(kMostThreads, size_t(std::max(1, QThread::idealThreadCount()))));
    std::vector<Share> shares(threads);
    // Read by its name: the log is made by the teacher's renamings, and is often missing.
    const QList<TextRename> renames = readRenames(folder);
    std::vector<std::thread> workers;
    for (size_t t = 1; t < threads; ++t)
        workers.emplace_back([&, t] {
            // A file table of its own: opening and closing its files then takes no lock, and
            // counts no reference, shared with the other readers (a tenth of the CPU time). It
            // opens and closes only its own files, and what it was given is the process's still:
            // closing its copies when it ends closes nothing else. Where this is refused, it
            // reads all the same.
            (void)::unshare(CLONE_FILES);
            readShare(path, names, names.size() * t / threads, names.size() * (t + 1) / threads,
                      detail, makeRow, renames, shares[t], int(t));
        });
    readShare(path, names, 0, names.size() / threads, detail, makeRow, renames, shares[0], 0);
    for (std::thread& worker : workers) worker.join();
    for (const Share& share : shares) addSkipped(skipped, share.skipped);
    return shares;
}

// Two runs of the same second by their names: two ASCII names compare as their bytes as they do
// decoded.
bool earlierName(const QByteArray& a, bool plainA, const QByteArray& b, bool plainB) {
    if (plainA && plainB) return a < b;
    return QFile::decodeName(a) < QFile::decodeName(b);
}

bool earlier(const JournalEntry& a, const JournalEntry& b) {
    if (a.record.date != b.record.date) return a.record.date < b.record.date;
    if (a.record.start != b.record.start) return a.record.start < b.record.start;
    return earlierName(a.localName, ascii(a.localName), b.localName, ascii(b.localName));
}

// The same order for rows.
bool earlier(const JournalRow& a, const JournalRow& b) {
    if (a.date != b.date) return a.date < b.date;
    if (a.start != b.start) return a.start < b.start;
    return earlierName(a.localName, a.plainName, b.localName, b.plainName);
}

}  // namespace

JournalRead readJournal(const QString& folder, Detail detail) {
    JournalRead read;
    std::vector<QByteArray> names;
    if (!listRecords(folder, names, read.skipped, read.reason)) return read;
    read.ok = true;
    Share share = readAhead(QFile::encodeName(folder), names, detail, readRenames(folder));
    addSkipped(read.skipped, share.skipped);
    // Sorted by where each entry lies, then each moved once to its place: an entry is large.
    std::vector<JournalEntry*> order;
    order.reserve(size_t(share.entries.size()));
    for (JournalEntry& entry : share.entries) order.push_back(&entry);
    std::sort(order.begin(), order.end(),
              [](const JournalEntry* a, const JournalEntry* b) { return earlier(*a, *b); });
    read.entries.reserve(qsizetype(order.size()));
    for (JournalEntry* entry : order) read.entries.append(std::move(*entry));
    return read;
}

JournalRows readJournalRows(const QString& folder, Detail detail, const RowMaker& makeRow) {
    JournalRows read;
    std::vector<QByteArray> names;
    if (!listRecords(folder, names, read.skipped, read.reason)) return read;
    read.ok = true;
    for (Share& share : readShares(folder, names, detail, makeRow, read.skipped)) {
        read.rows.append(std::move(share.rows));
        read.blocks.push_back(std::move(share.lines));
    }
    std::sort(read.rows.begin(), read.rows.end(),
              [](const JournalRow& a, const JournalRow& b) { return earlier(a, b); });
    return read;
}

DeleteOutcome deleteRecords(const QString& folder, const QList<QByteArray>& localNames) {
    DeleteOutcome outcome;
    for (const QByteArray& name : localNames) {
        // Only plain names of this folder: nothing outside it can be named.
        if (name.isEmpty() || name.contains('/') || name.startsWith('.')) {
            ++outcome.failed;
            continue;
        }
        const QByteArray path = QFile::encodeName(folder) + '/' + name;
        if (::unlink(path.constData()) == 0 || errno == ENOENT) {
            ++outcome.deleted;
            continue;
        }
        const int error = errno;
        ++outcome.failed;
        if (outcome.reason.isEmpty())
            outcome.reason = QStringLiteral("Le fichier « %1 » n'a pas pu être supprimé : %2.")
                                 .arg(native(folder + QLatin1Char('/') + QFile::decodeName(name)),
                                      fileErrorReason(error));
    }
    return outcome;
}

}  // namespace olmaro::results
