#include "library/textfile.h"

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

#include "library/fileerror.h"
#include "library/readturn.h"
#include "library/sharedfiles.h"

namespace olmaro {

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom = QByteArrayLiteral("\xFF\xFE");
const QByteArray kUtf16BeBom = QByteArrayLiteral("\xFE\xFF");

// ICU knows the name; QStringConverter::encodingForName does not.
const char* const kWindows1252 = "windows-1252";

// Stateless: a sequence cut at the end of the bytes counts as an error instead of waiting for
// more. ConvertInitialBom: a mark is a character, never silently dropped.
constexpr QStringConverter::Flags kStrict =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

bool hasNonAscii(const QByteArray& bytes) {
    for (char byte : bytes)
        if (static_cast<unsigned char>(byte) >= 0x80) return true;
    return false;
}

// The first character of text that a fresh encoder cannot write, with its line. An encoder's
// error stays once raised, so the character after which it appears is the culprit.
EncodedText firstUnencodable(const QString& text, QStringEncoder& encoder) {
    EncodedText result;
    result.ok = false;
    int line = 1;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        const qsizetype length =
            (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        // The conversion runs when the result becomes bytes, not before.
        const QByteArray piece = encoder.encode(QStringView(text).mid(i, length));
        if (encoder.hasError()) {
            result.badCharacter =
                length == 2 ? QChar::surrogateToUcs4(c, text[i + 1]) : char32_t(c.unicode());
            result.badLine = line;
            return result;
        }
        if (c == QLatin1Char('\n') ||
            (c == QLatin1Char('\r') && !(i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))))
            ++line;
        i += length;
    }
    // The whole text failed but no single character does: report the first line.
    result.badLine = 1;
    return result;
}

QString tooLargeReason(qint64 size) {
    const qint64 mebibyte = 1024 * 1024;
    return QStringLiteral(
               "il est trop grand pour être affiché (%1 Mo, alors que le programme n'affiche "
               "que les fichiers de %2 Mo au plus)")
        .arg((size + mebibyte - 1) / mebibyte)
        .arg(kMaxTextFileBytes / mebibyte);
}

TextFileRead readFailure(const QString& reason) {
    TextFileRead result;
    result.reason = reason;
    return result;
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

DecodedText decodeText(const QByteArray& bytes) {
    // Another editor's "Unicode" files: UTF-16 with its mark. Cut short or holding a lone
    // surrogate, they are not UTF-16 and fall through (their NUL bytes then refuse them).
    for (const auto& [mark, encoding, decoding] :
         {std::tuple{kUtf16LeBom, TextEncoding::Utf16Le, QStringDecoder::Utf16LE},
          std::tuple{kUtf16BeBom, TextEncoding::Utf16Be, QStringDecoder::Utf16BE}}) {
        if (!bytes.startsWith(mark) || bytes.size() % 2 != 0) continue;
        QStringDecoder utf16(decoding, kStrict);
        QString text = utf16.decode(QByteArrayView(bytes).sliced(mark.size()));
        // The decoder lets lone surrogates through as they are.
        if (!utf16.hasError() && text.isValidUtf16()) return {text, encoding};
    }
    if (bytes.startsWith(kUtf8Bom)) {
        QStringDecoder utf8(QStringDecoder::Utf8, kStrict);
        QString text = utf8.decode(QByteArrayView(bytes).sliced(kUtf8Bom.size()));
        if (!utf8.hasError()) return {text, TextEncoding::Utf8WithBom};
    } else if (hasNonAscii(bytes)) {
        QStringDecoder utf8(QStringDecoder::Utf8, kStrict);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError()) return {text, TextEncoding::Utf8};
    }
    QStringDecoder windows1252(kWindows1252, QStringConverter::Flag::Stateless);
    return {windows1252.decode(bytes), TextEncoding::Windows1252};
}

EncodedText encodeText(const QString& text, TextEncoding encoding) {
    auto makeEncoder = [encoding]() {
        switch (encoding) {
            case TextEncoding::Windows1252:
                return QStringEncoder(kWindows1252, kStrict);
            case TextEncoding::Utf16Le:
                return QStringEncoder(QStringEncoder::Utf16LE, kStrict);
            case TextEncoding::Utf16Be:
                return QStringEncoder(QStringEncoder::Utf16BE, kStrict);
            case TextEncoding::Utf8:
            case TextEncoding::Utf8WithBom:
                break;
        }
        return QStringEncoder(QStringEncoder::Utf8, kStrict);
    };
    QStringEncoder encoder = makeEncoder();
    EncodedText result;
    result.bytes = encoder.encode(text);
    if (encoder.hasError()) {
        QStringEncoder scanner = makeEncoder();
        return firstUnencodable(text, scanner);
    }
    if (encoding == TextEncoding::Utf8WithBom) result.bytes.prepend(kUtf8Bom);
    if (encoding == TextEncoding::Utf16Le) result.bytes.prepend(kUtf16LeBom);
    if (encoding == TextEncoding::Utf16Be) result.bytes.prepend(kUtf16BeBom);
    return result;
}

QString withFileLineEnds(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            out += QLatin1String("\r\n");
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    if (!out.isEmpty() && !out.endsWith(QLatin1String("\r\n"))) out += QLatin1String("\r\n");
    return out;
}

QString describeCharacter(char32_t character) {
    const QString code =
        QStringLiteral("U+%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper();
    const bool shows = QChar::isPrint(character) && character != 0xFFFD &&
                       QChar::category(character) != QChar::Separator_Space;
    if (!shows) return code;
    return QStringLiteral("« %1 » (%2)").arg(QString::fromUcs4(&character, 1), code);
}

QString encodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Windows1252:
            return QStringLiteral("Windows-1252 (Europe occidentale)");
        case TextEncoding::Utf8:
            return QStringLiteral("UTF-8");
        case TextEncoding::Utf8WithBom:
            return QStringLiteral("UTF-8 avec marque d'ordre des octets");
        case TextEncoding::Utf16Le:
            return QStringLiteral("UTF-16 (petit-boutiste)");
        case TextEncoding::Utf16Be:
            return QStringLiteral("UTF-16 (gros-boutiste)");
    }
    return {};
}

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

struct BytesRead {
    bool ok = false;
    QByteArray bytes;
    QString reason;
};

BytesRead bytesFailure(const QString& reason) {
    BytesRead result;
    result.reason = reason;
    return result;
}

// The size of the file at path as the server has it now, not as the client learnt it; nothing
// when it cannot be asked (the file is missing for a moment, the server does not answer).
std::optional<qint64> freshSize(const QString& path) {
    struct statx fresh {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_STATX_FORCE_SYNC, STATX_SIZE,
                &fresh) != 0 ||
        !(fresh.stx_mask & STATX_SIZE))
        return std::nullopt;
    return qint64(fresh.stx_size);
}

// The whole of a regular file of at most kMaxTextFileBytes; unsettled, when given, tells whether
// the bytes may not be the whole of one version of the file: it changed size while it was read,
// or the server's size of it, asked afresh while it is held open and again once it is let go,
// is not the length read or cannot be had.
BytesRead readWholeFile(const QString& path, bool* unsettled = nullptr) {
    // A network client keeps one cache of a file's pages for its name, whichever version of it
    // each opening holds: another program of this PC still reading an earlier version refills
    // that cache while this one reads, and the read would get the earlier version, or part of
    // each. On a network file system the bytes are asked of the server for this opening alone,
    // and the programs of this PC take turns (see ReadTurn).
    const bool network = isNetworkFileSystem(path);
    std::optional<ReadTurn> turn;
    if (network) turn.emplace(path);

    // Not blocking: a named pipe chosen by mistake must not freeze the window.
    Descriptor file{
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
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
    if (unsettled != nullptr) whileHeld = freshSize(path);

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
        const std::optional<qint64> afterwards = freshSize(path);
        *unsettled = whileHeld != qint64(done) || afterwards != qint64(done);
    }
    BytesRead result;
    result.ok = true;
    result.bytes = std::move(bytes);
    return result;
}

// One read of a text file; unsettled as for readWholeFile.
TextFileRead readOnce(const QString& path, bool* unsettled) {
    BytesRead read = readWholeFile(path, unsettled);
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

    TextFileRead result;
    result.ok = true;
    result.text = std::move(decoded.text);
    result.encoding = decoded.encoding;
    result.stamp = {bytes.size(), digestOf(bytes), folderDevice(path)};
    return result;
}

}  // namespace

TextFileRead readTextFile(const QString& path) {
    return readOnce(path, nullptr);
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

namespace {

// A file beside target, named after it and hidden: ".conte.txt.olmaro-1f3a….nouveau". The
// random part keeps two teachers saving the same file on two PCs apart.
QByteArray besideTarget(const QByteArray& target, const char* kind) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    const QByteArray name = slash < 0 ? target : target.mid(slash + 1);
    return folder + '.' + name + ".olmaro-" +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '.' + kind;
}

bool isBusy(int error) {
    return error == EBUSY || error == EEXIST || error == ETXTBSY || error == ENOTEMPTY;
}

void removeQuietly(const QByteArray& path) {
    // A server that has just been busy may refuse once: a few tries, never a loop.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (::unlink(path.constData()) == 0 || errno == ENOENT) return;
        QThread::msleep(20);
    }
}

// Old versions that an earlier save could not remove, while the file itself is in place.
void removeStaleOldVersions(const QByteArray& target) {
    const QFileInfo info(QFile::decodeName(target));
    const QString prefix = QLatin1Char('.') + info.fileName() + QStringLiteral(".olmaro-");
    const QStringList stale =
        QDir(info.absolutePath())
            .entryList({prefix + QStringLiteral("*.ancien")}, QDir::Files | QDir::Hidden);
    for (const QString& name : stale)
        ::unlink(QFile::encodeName(QDir(info.absolutePath()).filePath(name)).constData());
}

// A file of the save that is not to stay. When the server has just gone away the removal fails:
// it is tried again until the server is back (the save runs away from the window), for a bound.
void removeTemporary(const QByteArray& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::chrono::milliseconds pause{50};
    while (::unlink(path.constData()) != 0 && errno != ENOENT &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(1000));
    }
}

// Names that SMB servers refuse (the client then says EIO or EINVAL).
bool hasShareForbiddenCharacter(const QByteArray& path) {
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    for (char c : name)
        if (c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|' ||
            c == '\\')
            return true;
    return false;
}

QString forbiddenNameReason() {
    return QStringLiteral(
        "son nom contient un caractère que le serveur de fichiers refuse (: * ? \" < > | ou \\) "
        "; choisissez un nom sans ces caractères");
}

FileWrite writeFailure(const QString& reason) {
    FileWrite result;
    result.reason = reason;
    return result;
}

}  // namespace

FileWrite replaceFile(const QString& path, const QByteArray& bytes, const ReplaceOptions& options) {
    QByteArray local = QFile::encodeName(path);
    // An SMB server refuses these names, and its client then stays unusable for seconds even
    // after a mere look at one: they are refused before the share is touched.
    if (hasShareForbiddenCharacter(local) && isNetworkFileSystem(QFileInfo(path).absolutePath()))
        return writeFailure(forbiddenNameReason());
    struct stat info {};
    bool exists = false;
    if (::lstat(local.constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
        // A link is followed: the file it points to is replaced, the link stays.
        const QString target = QFileInfo(path).canonicalFilePath();
        if (!target.isEmpty()) local = QFile::encodeName(target);
    }
    if (::stat(local.constData(), &info) == 0) {
        exists = true;
        if (S_ISDIR(info.st_mode)) return writeFailure(fileErrorReason(EISDIR));
        // Replacing a protected file would go round its protection: the folder allows it.
        if (::access(local.constData(), W_OK) != 0)
            return writeFailure(errno == EROFS
                                    ? fileErrorReason(EROFS)
                                    : QStringLiteral("le fichier est protégé en écriture"));
    }

    // The new content goes whole into a file beside the old one, then takes its name: the file
    // is never half-written and never missing for good.
    const QByteArray fresh = besideTarget(local, "nouveau");
    const int fd = ::open(fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                          exists ? 0600 : 0666);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return writeFailure(QStringLiteral("son dossier n'existe plus"));
        if (error == EACCES || error == EPERM)
            return writeFailure(
                QStringLiteral("vous n'avez pas le droit d'écrire dans son dossier"));
        return writeFailure(fileErrorReason(error, path));
    }
    qsizetype done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    // On a network file system the server may refuse the data only now.
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (error == 0 && exists)
        ::fchmod(fd, info.st_mode & 07777);  // ignored where modes are not kept
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) {
        removeTemporary(fresh);
        return writeFailure(fileErrorReason(error, path));
    }

    // On a local disk the first rename replaces the file at once. On an SMB share, a file that
    // other PCs have open cannot be replaced (EEXIST or EBUSY): the old file is then moved aside
    // and the new one moved in as soon as the others let go, within options.busyWait.
    const auto rename = [&options](const char* from, const char* to) {
        return options.rename ? options.rename(from, to) : ::rename(from, to);
    };
    const auto deadline = std::chrono::steady_clock::now() + options.busyWait;
    std::chrono::milliseconds pause{10};
    int lastError = 0;
    for (;;) {
        if (options.cancelled != nullptr && options.cancelled->load()) {
            removeTemporary(fresh);
            return writeFailure(QStringLiteral("la sauvegarde a été abandonnée"));
        }
        if (rename(fresh.constData(), local.constData()) == 0) {
            if (exists) removeStaleOldVersions(local);
            FileWrite result;
            result.ok = true;
            return result;
        }
        lastError = errno;
        if (!isBusy(lastError)) {
            struct stat again {};
            if (exists && ::stat(local.constData(), &again) != 0 && errno == ENOENT) {
                // The client removed the old file but could not move the new one in: the new
                // text is the only copy and stays, under its name, for the teacher to find.
                return writeFailure(
                    QStringLiteral("%1 ; le nouveau contenu est gardé dans le fichier %2")
                        .arg(fileErrorReason(lastError, path), QFile::decodeName(fresh)));
            }
            removeTemporary(fresh);
            return writeFailure(fileErrorReason(lastError, path));
        }
        if (exists) {
            const QByteArray old = besideTarget(local, "ancien");
            if (rename(local.constData(), old.constData()) == 0) {
                if (rename(fresh.constData(), local.constData()) == 0) {
                    removeQuietly(old);
                    FileWrite result;
                    result.ok = true;
                    return result;
                }
                lastError = errno;
                // Back where it was; only when even that fails do both copies stay, named.
                bool restored = rename(old.constData(), local.constData()) == 0;
                const auto restoreBy = std::chrono::steady_clock::now() + options.recoverWait;
                for (std::chrono::milliseconds wait{20};
                     !restored && std::chrono::steady_clock::now() < restoreBy;
                     wait = std::min(wait * 2, std::chrono::milliseconds(1000))) {
                    std::this_thread::sleep_for(wait);
                    restored = rename(old.constData(), local.constData()) == 0;
                }
                if (!restored)
                    return writeFailure(
                        QStringLiteral("%1 ; l'ancien contenu est gardé dans le fichier %2 et le "
                                       "nouveau dans le fichier %3")
                            .arg(fileErrorReason(lastError, path), QFile::decodeName(old),
                                 QFile::decodeName(fresh)));
                if (!isBusy(lastError)) {
                    removeTemporary(fresh);
                    return writeFailure(fileErrorReason(lastError, path));
                }
            } else if (!isBusy(errno) && errno != ENOENT) {
                lastError = errno;
                removeTemporary(fresh);
                return writeFailure(fileErrorReason(lastError, path));
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            removeTemporary(fresh);
            return writeFailure(QStringLiteral(
                "il est ouvert sur d'autres postes et n'a pas pu être remplacé à temps ; "
                "réessayez dans un instant"));
        }
        const auto jitter =
            std::chrono::milliseconds(QRandomGenerator::global()->bounded(int(pause.count()) + 1));
        std::this_thread::sleep_for(pause + jitter);
        pause = std::min(pause * 2, std::chrono::milliseconds(200));
    }
}

}  // namespace olmaro
