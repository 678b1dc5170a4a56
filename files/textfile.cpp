#include "files/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>
#include <tuple>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThread>

#include "files/fileerror.h"
#include "files/readturn.h"
#include "files/sharedfiles.h"

namespace olmaro {

namespace {

QString tooLargeReason(qint64 size) {
    const qint64 mebibyte = 1024 * 1024;
    return QStringLiteral(
               "il est trop grand pour être affiché (%1 Mo, alors que le programme n'affiche "
               "que les fichiers de %2 Mo au plus)")
        .arg((size + mebibyte - 1) / mebibyte)
        .arg(kMaxTextFileBytes / mebibyte);
}

TextFileRead readFailure(const QString& reason) {
    return TextFileRead::failure(reason);
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

bool isUtf16(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}

}  // namespace

namespace {

QByteArray digestOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
}

// The device of the folder that holds path; 0 when it cannot be reached.
quint64 folderDevice(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &info) != 0) return 0;
    return quint64(info.st_dev);
}

struct Bytes {
    QByteArray bytes;
};
using BytesRead = Outcome<Bytes>;

BytesRead bytesFailure(const QString& reason) {
    return BytesRead::failure(reason);
}

// The size of the file at path as the server has it now, not as the client learnt it; nothing
// when it cannot be asked (the file is missing for a moment, the server does not answer).
std::optional<qint64> freshSize(const QByteArray& localPath) {
    struct statx fresh {};
    if (::statx(AT_FDCWD, localPath.constData(), AT_STATX_FORCE_SYNC, STATX_SIZE, &fresh) != 0 ||
        !(fresh.stx_mask & STATX_SIZE))
        return std::nullopt;
    return qint64(fresh.stx_size);
}

// The whole of a regular file of at most kMaxTextFileBytes; unsettled, when given, tells whether
// the bytes may not be the whole of one version of the file: it changed size while it was read,
// or the server's size of it, asked afresh while it is held open and again once it is let go,
// is not the length read or cannot be had. localPath, when given, is path's bytes as the folder
// gave them (a name that is not UTF-8 does not come back whole from path).
BytesRead readWholeFile(const QString& path, bool* unsettled = nullptr,
                        const QByteArray& localPath = {}) {
    const QByteArray local = localPath.isEmpty() ? QFile::encodeName(path) : localPath;
    // A network client keeps one cache of a file's pages for its name, whichever version of it
    // each opening holds: another program of this PC still reading an earlier version refills
    // that cache while this one reads, and the read would get the earlier version, or part of
    // each. On a network file system the bytes are asked of the server for this opening alone,
    // and the programs of this PC take turns (see ReadTurn).
    const bool network = isNetworkFileSystem(path);
    std::optional<ReadTurn> turn;
    if (network) turn.emplace(path);

    // Not blocking: a named pipe chosen by mistake must not freeze the window.
    Descriptor file{::open(local.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) return bytesFailure(fileErrorReason(errno, path));

    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return bytesFailure(fileErrorReason(errno, path));
    if (S_ISDIR(info.st_mode)) return bytesFailure(fileErrorReason(EISDIR));
    if (!S_ISREG(info.st_mode))
        return bytesFailure(QStringLiteral(
            "ce n'est pas un fichier ordinaire (c'est un périphérique, un tube ou une prise)"));
    if (info.st_size > kMaxTextFileBytes) return bytesFailure(tooLargeReason(info.st_size));

    // A client that refuses reads past its cache is read through it.
    bool direct = network && ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) | O_DIRECT) == 0;

    // A network client may still go by the size it learnt of an earlier version of the file, and
    // would cut the read to it. While this PC holds the file open, an SMB server lets no other PC
    // replace it: the size the server gives now is that of the version being read, and asking
    // for it also sets the client's size right before the read.
    std::optional<qint64> whileHeld;
    if (unsettled != nullptr) whileHeld = freshSize(local);

    // The file may grow while it is read: read one byte past the limit to notice it.
    QByteArray bytes;
    bytes.resize(qsizetype(info.st_size) + 1);
    qsizetype done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (bytes.size() > kMaxTextFileBytes) return bytesFailure(tooLargeReason(done));
            bytes.resize(qMin<qsizetype>(bytes.size() * 2 + 4096, kMaxTextFileBytes + 1));
        }
        const ssize_t n = ::read(file.fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EINVAL && direct) {
            // A client that takes such reads but then refuses them: read through its cache.
            direct = false;
            if (::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_DIRECT) == 0) continue;
            errno = EINVAL;
        }
        if (n < 0) return bytesFailure(fileErrorReason(errno, path));
        if (n == 0) break;
        done += n;
    }
    bytes.truncate(done);
    if (unsettled != nullptr) {
        // Asked again once the file is let go (a file held open keeps the teacher's PC from
        // replacing it): a file replaced meanwhile, or one that cannot be asked about (being
        // replaced), is read again, never taken as whole.
        ::close(file.fd);
        file.fd = -1;
        turn.reset();
        const std::optional<qint64> afterwards = freshSize(local);
        *unsettled = whileHeld != qint64(done) || afterwards != qint64(done);
    }
    return BytesRead::success({std::move(bytes)});
}

// One read of a text file; unsettled as for readWholeFile.
TextFileRead readOnce(const QString& path, bool* unsettled, const QByteArray& localPath = {},
                      Stamping stamping = Stamping::Taken) {
    BytesRead read = readWholeFile(path, unsettled, localPath);
    if (!read.ok) return readFailure(read.reason);
    const QByteArray& bytes = read.bytes;

    DecodedText decoded = decodeText(bytes);
    // UTF-16 is full of NUL bytes; its characters must still not be NUL.
    const bool nul =
        isUtf16(decoded.encoding) ? decoded.text.contains(QChar(0)) : bytes.contains('\0');
    if (nul)
        return readFailure(QStringLiteral(
            "ce n'est pas un fichier texte : il contient des octets nuls, comme une image ou un "
            "document de traitement de texte"));

    FileStamp stamp;
    if (stamping == Stamping::Taken) stamp = {bytes.size(), digestOf(bytes), folderDevice(path)};
    return TextFileRead::success({std::move(decoded.text), decoded.encoding, stamp});
}

}  // namespace

TextFileRead readTextFile(const QString& path, Stamping stamping) {
    return readOnce(path, nullptr, {}, stamping);
}

TextFileRead readTextFile(const QByteArray& localPath, Stamping stamping) {
    return readOnce(QFile::decodeName(localPath), nullptr, localPath, stamping);
}

TextFileRead readSettledTextFile(const QString& path, std::chrono::milliseconds budget) {
    bool unsettled = false;
    TextFileRead read = readOnce(path, &unsettled);
    if (read.ok && !unsettled && !read.text.isEmpty()) return read;
    // On a local disk a file is replaced in one step: what was read is what there is.
    if (!isNetworkFileSystem(path)) return read;
    const auto deadline = std::chrono::steady_clock::now() + budget;
    std::chrono::milliseconds pause{20};
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(250));
        read = readOnce(path, &unsettled);
        if (read.ok && !unsettled && !read.text.isEmpty()) return read;
    }
    // Bytes that may be part of one version and part of another, or cut short, are no text.
    if (read.ok && unsettled)
        return readFailure(QStringLiteral(
            "il est en train d'être remplacé depuis un autre poste ; réessayez dans un instant"));
    return read;
}

FileStamp stampWritten(const QString& path, const QByteArray& bytes) {
    return {bytes.size(), digestOf(bytes), folderDevice(path)};
}

DiskCheck checkOnDisk(const QString& path, const FileStamp& stamp) {
    const quint64 device = folderDevice(path);
    if (device == 0) return {};
    // A stick or share unmounted under its folder leaves the bare mount point, on the disk
    // below it. Plugged in again it may come back under another device number: the file found
    // there as it was loaded says that it is back.
    if (device != stamp.folderDevice) {
        const BytesRead now = readWholeFile(path);
        const bool back =
            now.ok && now.bytes.size() == stamp.size && digestOf(now.bytes) == stamp.digest;
        return {back ? DiskCheck::Kind::Same : DiskCheck::Kind::FolderMoved};
    }

    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {errno == ENOENT ? DiskCheck::Kind::Removed : DiskCheck::Kind::Same};
    // The size alone can be the same after a change, and a share keeps times to the second:
    // the bytes tell.
    if (qint64(info.st_size) != stamp.size) return {DiskCheck::Kind::Changed};
    const BytesRead now = readWholeFile(path);
    // Unreadable now: the save that follows says why.
    if (!now.ok) return {};
    if (now.bytes.size() != stamp.size || digestOf(now.bytes) != stamp.digest)
        return {DiskCheck::Kind::Changed};
    return {};
}
}  // namespace olmaro
