#include "files/replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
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

// Files of a save that were left behind: those of this target that an earlier save could not
// remove, once the file itself is in place, and, older than kLeftoverAge, those of any file of
// the folder (a save killed half-way, a folder moved away under it). On a share a new version
// kept beside a file the server lost is the only copy: there it stays while its file is missing.
// Names are taken as bytes, as the folder gives them.
constexpr std::time_t kLeftoverAge = 5 * 60;

void removeLeftovers(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash);
    const QByteArray own = target.mid(slash + 1);
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) return;
    std::optional<bool> network;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const qsizetype mark = name.lastIndexOf(".olmaro-");
        if (!name.startsWith('.') || mark < 2 ||
            !(name.endsWith(".nouveau") || name.endsWith(".ancien")))
            continue;
        const QByteArray of = name.mid(1, mark - 1);
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        const bool old = now - info.st_mtime > kLeftoverAge;
        bool remove = (of == own && name.endsWith(".ancien")) || (of == own && old);
        if (!remove && old) {
            struct stat file {};
            const bool fileThere = ::fstatat(::dirfd(dir), of.constData(), &file, 0) == 0;
            if (!network) network = isNetworkFileSystem(QFile::decodeName(folder));
            remove = fileThere || !*network;
        }
        if (remove) ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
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

// Why a file of this kind is not replaced: a named pipe, a device or a socket (or a link to one)
// would become an ordinary file, taking the device's modes with it.
QString notAFileReason(mode_t mode) {
    const QString what = S_ISFIFO(mode) ? QStringLiteral("un tube nommé")
                         : S_ISCHR(mode) || S_ISBLK(mode)
                             ? QStringLiteral("un périphérique")
                             : QStringLiteral("une prise de communication");
    return QStringLiteral("ce n'est pas un fichier ordinaire (c'est %1) : il n'est pas remplacé")
        .arg(what);
}

FileWrite writeFailure(const QString& reason) {
    return FileWrite::failure(reason);
}

FileWrite written() {
    return FileWrite::success();
}

// Writes bytes whole into fresh, a new file beside the target, with the target's mode when it
// exists (mode; otherwise as a new file is made).
FileWrite writeFresh(const QByteArray& fresh, const QByteArray& bytes, const QString& path,
                     std::optional<mode_t> mode) {
    const int fd = ::open(fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                          mode ? 0600 : 0666);
    if (fd < 0) return writeFailure(freshFileReason(errno, path));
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
    if (error == 0 && mode) ::fchmod(fd, *mode);  // ignored where modes are not kept
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) {
        removeTemporary(fresh);
        return writeFailure(fileErrorReason(error, path));
    }
    return written();
}

using Rename = std::function<int(const char* from, const char* to)>;

// The target is busy on a share: the old file is moved aside and fresh takes its name. Nothing
// when the target could not be moved aside because it is busy or gone (the caller tries again);
// lastError is then the busy error.
std::optional<FileWrite> swapThroughOld(const QByteArray& fresh, const QByteArray& local,
                                        const QString& path, const Rename& rename,
                                        std::chrono::milliseconds recoverWait, int& lastError) {
    const QByteArray old = besideTarget(local, "ancien");
    if (rename(local.constData(), old.constData()) != 0) {
        if (isBusy(errno) || errno == ENOENT) return std::nullopt;
        lastError = errno;
        removeTemporary(fresh);
        return writeFailure(fileErrorReason(lastError, path));
    }
    if (rename(fresh.constData(), local.constData()) == 0) {
        removeQuietly(old);
        removeLeftovers(local);
        return written();
    }
    lastError = errno;
    // Back where it was; only when even that fails do both copies stay, named.
    bool restored = rename(old.constData(), local.constData()) == 0;
    const auto restoreBy = std::chrono::steady_clock::now() + recoverWait;
    for (std::chrono::milliseconds wait{20};
         !restored && std::chrono::steady_clock::now() < restoreBy;
         wait = std::min(wait * 2, std::chrono::milliseconds(1000))) {
        std::this_thread::sleep_for(wait);
        restored = rename(old.constData(), local.constData()) == 0;
    }
    if (!restored)
        return writeFailure(QStringLiteral("%1 ; l'ancien contenu est gardé dans le fichier %2 et "
                                           "le nouveau dans le fichier %3")
                                .arg(fileErrorReason(lastError, path), QFile::decodeName(old),
                                     QFile::decodeName(fresh)));
    if (isBusy(lastError)) return std::nullopt;
    removeTemporary(fresh);
    return writeFailure(fileErrorReason(lastError, path));
}

// fresh takes the target's name. On a local disk the first rename replaces the file at once. On
// an SMB share, a file that other PCs have open cannot be replaced (EEXIST or EBUSY): the old
// file is then moved aside and the new one moved in as soon as the others let go, within
// options.busyWait.
FileWrite moveIntoPlace(const QByteArray& fresh, const QByteArray& local, const QString& path,
                        bool exists, const ReplaceOptions& options) {
    const Rename rename = [&options](const char* from, const char* to) {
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
            removeLeftovers(local);
            return written();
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
            if (std::optional<FileWrite> swapped =
                    swapThroughOld(fresh, local, path, rename, options.recoverWait, lastError))
                return *swapped;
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

}  // namespace

std::optional<QString> refuseReplace(const ReplaceTarget& found) {
    // An SMB server refuses these names, and its client then stays unusable for seconds even
    // after a mere look at one: they are refused before the share is touched.
    if (found.forbiddenName) return forbiddenNameReason();
    if (!found.exists) return std::nullopt;
    if (S_ISDIR(found.mode)) return fileErrorReason(EISDIR);
    if (!S_ISREG(found.mode)) return notAFileReason(found.mode);
    // Replacing a protected file would go round its protection: the folder allows it.
    if (found.writeError == EROFS) return fileErrorReason(EROFS);
    if (found.writeError != 0) return QStringLiteral("le fichier est protégé en écriture");
    return std::nullopt;
}

QString freshFileReason(int error, const QString& path) {
    if (error == ENOENT) return QStringLiteral("son dossier n'existe plus");
    if (error == EACCES || error == EPERM)
        return QStringLiteral("vous n'avez pas le droit d'écrire dans son dossier");
    return fileErrorReason(error, path);
}

FileWrite replaceFile(const QString& path, const QByteArray& bytes, const ReplaceOptions& options) {
    QByteArray local = QFile::encodeName(path);
    ReplaceTarget found;
    found.forbiddenName =
        hasShareForbiddenCharacter(local) && isNetworkFileSystem(QFileInfo(path).absolutePath());
    struct stat info {};
    if (!found.forbiddenName && ::lstat(local.constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
        // A link is followed: the file it points to is replaced, the link stays.
        const QString target = QFileInfo(path).canonicalFilePath();
        if (!target.isEmpty()) local = QFile::encodeName(target);
    }
    if (!found.forbiddenName && ::stat(local.constData(), &info) == 0) {
        found.exists = true;
        found.mode = info.st_mode;
        if (S_ISREG(info.st_mode) && ::access(local.constData(), W_OK) != 0)
            found.writeError = errno;
    }
    if (const std::optional<QString> refused = refuseReplace(found)) return writeFailure(*refused);

    // The new content goes whole into a file beside the old one, then takes its name: the file
    // is never half-written and never missing for good.
    const QByteArray fresh = besideTarget(local, "nouveau");
    const FileWrite made =
        writeFresh(fresh, bytes, path,
                   found.exists ? std::optional<mode_t>(info.st_mode & 07777) : std::nullopt);
    if (!made.ok) return made;
    return moveIntoPlace(fresh, local, path, found.exists, options);
}

}  // namespace olmaro
