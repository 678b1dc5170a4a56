/*
 * Tells whether a path lies on a network mount and whether a folder takes new files, and runs
 * folder listings and saves through runWithin so that a slow server holds the caller only up to a
 * limit. A save in the library on a network mount is preceded by a probe that creates and removes
 * a file; other saves go straight to replaceFile. The waiting caller and the save share one atomic
 * flag, raised once the limit has passed.
 */
#include "files/sharedfiles.h"

#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include "files/replace.h"
#include "files/textfile.h"

namespace olmaro {

namespace {

// Magic numbers of statfs(2)'s f_type.
constexpr long kFuse = 0x65735546;
constexpr long kSmb = 0x517B;
// The switch casts f_type to long as well, so a value with its top bit set compares equal whether
// long has 32 or 64 bits.
constexpr long kSmb2 = long(0xFE534D42);
constexpr long kCifs = long(0xFF534D42);
constexpr long kNfs = 0x6969;
constexpr long kNinep = 0x01021997;
constexpr long kCeph = 0x00C36400;
constexpr long kAfs = 0x5346414F;

}  // namespace

bool isNetworkFileSystem(const QString& path) {
    QString existing = QFileInfo(path).absoluteFilePath();
    struct statfs info {};
    // The file may be missing for a moment (being replaced): its folder tells the same.
    while (::statfs(QFile::encodeName(existing).constData(), &info) != 0) {
        const QString parent = QFileInfo(existing).absolutePath();
        // The root is its own parent, which ends the climb: /a/b.txt is asked as itself, then as
        // /a, then as /.
        if (parent == existing) return false;
        existing = parent;
    }
    switch (long(info.f_type)) {
        case kFuse:
        case kSmb:
        case kSmb2:
        case kCifs:
        case kNfs:
        case kNinep:
        case kCeph:
        case kAfs:
            return true;
        // An unlisted type counts as local, and readSettledTextFile then does not read again.
        default:
            return false;
    }
}

FolderWrites probeFolderWrites(const QString& folder) {
    const QString name =
        QStringLiteral(".olmaro-essai-%1")
            .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
    // O_EXCL fails on a name already taken, so the removal below can only concern a file made
    // here.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        // Other errors, such as a full disk, do not prove a refusal; replaceFileWithin then still
        // tries the save.
        if (error == EACCES || error == EPERM || error == EROFS) return FolderWrites::ReadOnly;
        return FolderWrites::Unknown;
    }
    ::close(fd);
    // A server that just went away may refuse the removal: it is tried again, never left.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // ENOENT counts as done, since the file is gone. The pauses add up to one second at most.
        if (::unlink(path.constData()) == 0 || errno == ENOENT) break;
        QThread::msleep(50);
    }
    return FolderWrites::Allowed;
}

std::optional<QStringList> listFolderWithin(const QString& folder, int filters,
                                            std::chrono::milliseconds limit) {
    // The outer optional is empty when the limit passed, the inner one when the folder cannot be
    // read. An empty list is a readable folder without matches.
    const std::optional<std::optional<QStringList>> listed =
        runWithin(limit, [folder, filters]() -> std::optional<QStringList> {
            const QDir dir(folder);
            if (!dir.exists() || !dir.isReadable()) return std::nullopt;
            return dir.entryList(QDir::Filters(filters), QDir::Unsorted);
        });
    if (!listed) return std::nullopt;
    return *listed;
}

bool isInLibrary(const QString& folder, const QString& libraryRoot) {
    if (libraryRoot.isEmpty()) return false;
    const QString root = QDir::cleanPath(QFileInfo(libraryRoot).absoluteFilePath());
    const QString inside = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The added slash keeps /srv/bib2 out of /srv/bib. Only the text of the paths is compared, so
    // links are not followed.
    return inside == root || inside.startsWith(root + QLatin1Char('/'));
}

QString readOnlyReason(const QString& folder, const QString& libraryRoot) {
    if (isInLibrary(folder, libraryRoot))
        return QStringLiteral(
            "bibliothèque en lecture seule (sur ce poste, la bibliothèque peut être lue mais "
            "pas modifiée ; sauvez depuis un poste qui a le droit d'y écrire)");
    return QStringLiteral("ce dossier est en lecture seule");
}

FileWrite replaceFileWithin(const QString& path, const QByteArray& bytes,
                            const QString& libraryRoot, std::chrono::milliseconds limit) {
    // Shared ownership keeps the flag alive for a save that outlasts this call.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    const QString folder = QFileInfo(path).absolutePath();
    const std::optional<FileWrite> written =
        runWithin(limit, [path, bytes, folder, libraryRoot, cancelled]() {
            // Elsewhere replaceFile's own reasons say more (a read-only medium, a folder's modes).
            if (isInLibrary(folder, libraryRoot) && isNetworkFileSystem(folder) &&
                probeFolderWrites(folder) == FolderWrites::ReadOnly) {
                return FileWrite::failure(readOnlyReason(folder, libraryRoot));
            }
            ReplaceOptions options;
            options.cancelled = cancelled.get();
            return replaceFile(path, bytes, options);
        });
    if (written) return *written;
    cancelled->store(true);
    return FileWrite::failure(serverSilentReason(limit));
}

QString serverSilentReason(std::chrono::milliseconds limit) {
    // Whole seconds, rounded down: 8000 ms gives 8, 2500 ms gives 2.
    return QStringLiteral(
               "il ne répond pas depuis %1 secondes (s'il est sur le serveur de l'école, le "
               "réseau ou le serveur est peut-être coupé ; réessayez dans un moment)")
        .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
}

}  // namespace olmaro
