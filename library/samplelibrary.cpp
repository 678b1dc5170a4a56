/*
 * Copies the exercise library carried in the program's resources to a folder on disk, and gives
 * back an empty text when nothing went wrong or a French message to show. The first-run check
 * decides whether to install at all; the installer then creates the parent folders, fills a
 * staging folder entry by entry and renames it into place. The helpers hand back errno values
 * through an int, which become words only when a message is built.
 */
#include "library/samplelibrary.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include "files/fileerror.h"
#include "files/joinpath.h"
#include "state/settings.h"

namespace olmaro {

namespace {

const QString kResourceRoot = QStringLiteral(":/library");

enum class Kind { Folder, File };

QString failure(Kind kind, const QString& path, const QString& reason) {
    const QString text =
        kind == Kind::Folder
            ? QStringLiteral(
                  "Impossible de créer le dossier « %1 » de la bibliothèque d'exercices : %2.")
            : QStringLiteral(
                  "Impossible d'écrire le fichier « %1 » de la bibliothèque d'exercices : %2.");
    // One arg() call fills both places, so a path that itself holds "%2" is not taken for the
    // place of the reason.
    return text.arg(QDir::toNativeSeparators(path), reason);
}

// The temporary array lives until the end of the full expression, so constData() stays valid for
// the system call it is passed to.
QByteArray local(const QString& path) {
    return QFile::encodeName(path);
}

// Creates folder and the missing folders above it.
bool makeFolders(const QString& folder, int& error) {
    QString path;
    const QStringList parts = folder.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) path += QLatin1Char('/');
        path += parts[i];
        // An absolute path starts with an empty part: "/home/a" splits into "", "home" and "a",
        // and path grows as "", "/home", "/home/a".
        if (parts[i].isEmpty()) continue;
        if (::mkdir(local(path).constData(), 0777) != 0 && errno != EEXIST) {
            error = errno;
            return false;
        }
    }
    // EEXIST was let through above, yet a plain file may bear that name, so the end result is
    // checked to be a folder.
    struct stat info {};
    if (::stat(local(folder).constData(), &info) != 0) {
        error = errno;
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = ENOTDIR;
        return false;
    }
    return true;
}

// O_EXCL makes this fail with EEXIST rather than overwrite a file already there.
bool writeWhole(const QString& path, const QByteArray& bytes, int& error) {
    const int fd = ::open(local(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return false;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write() may take only part of the bytes, so each turn goes on from done.
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno; it counts as a full disk, which also keeps the
            // loop from turning forever.
            error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            return false;
        }
        done += n;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = errno;
        return false;
    }
    return true;
}

// Every folder and file of the carried library, relative to it; a folder comes before its
// content because its path is a prefix of theirs.
QStringList resourceEntries() {
    QStringList entries;
    // The + 1 drops the slash after the root: ":/library/a/b" becomes "a/b".
    QDirIterator it(kResourceRoot, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) entries.append(it.next().mid(kResourceRoot.size() + 1));
    entries.sort();
    return entries;
}

}  // namespace

QString installSampleLibrary(const QString& rootPath) {
    const QString root = QDir::cleanPath(QFileInfo(rootPath).absoluteFilePath());
    struct stat info {};
    if (::stat(local(root).constData(), &info) == 0) {
        // A folder already there, even an empty one, is left untouched and counts as success.
        if (S_ISDIR(info.st_mode)) return {};
        return failure(Kind::Folder, root, fileErrorReason(EEXIST));
    }

    const QStringList entries = resourceEntries();
    if (entries.isEmpty())
        return failure(Kind::Folder, root,
                       QStringLiteral("les exemples manquent dans le programme"));

    int error = 0;
    const QString parent = QFileInfo(root).absolutePath();
    if (!makeFolders(parent, error)) return failure(Kind::Folder, parent, fileErrorReason(error));

    // Build the library beside its place under a hidden name, then rename it in one step, so
    // that a failure never leaves a half-filled library where the program would look for one.
    QString staging;
    // Only a name already taken is tried again, with a new random number; any other error, or a
    // 22nd taken name, ends the installation.
    for (int attempt = 0; staging.isEmpty(); ++attempt) {
        const QString candidate =
            parent + QStringLiteral("/.olmaro-installation-%1")
                         .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (::mkdir(local(candidate).constData(), 0777) == 0) {
            staging = candidate;
        } else if (errno != EEXIST || attempt > 20) {
            return failure(Kind::Folder, root, fileErrorReason(errno));
        }
    }

    // The message is built before the removal runs, so an errno read in the argument is still that
    // of the failed call.
    auto abandon = [&](const QString& message) {
        QDir(staging).removeRecursively();
        return message;
    };

    for (const QString& entry : entries) {
        const QString source = joinPath(kResourceRoot, entry);
        const QString target = joinPath(staging, entry);
        // Messages name the final place, since the staging folder is gone by the time they are
        // read.
        const QString shown = joinPath(root, entry);
        if (QFileInfo(source).isDir()) {
            if (::mkdir(local(target).constData(), 0777) != 0)
                return abandon(failure(Kind::Folder, shown, fileErrorReason(errno)));
            continue;
        }
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            return abandon(failure(Kind::File, shown,
                                   QStringLiteral("l'exemple est illisible dans le programme")));
        const QByteArray bytes = file.readAll();
        if (!writeWhole(target, bytes, error))
            return abandon(failure(Kind::File, shown, fileErrorReason(error)));
    }

    // A plain rename would replace an empty folder at root; RENAME_NOREPLACE fails with EEXIST
    // instead. Staging lies in the same parent because a rename cannot cross file systems.
    if (::renameat2(AT_FDCWD, local(staging).constData(), AT_FDCWD, local(root).constData(),
                    RENAME_NOREPLACE) != 0) {
        const int renameError = errno;
        // Someone made the library meanwhile: theirs stays, ours goes.
        if (renameError == EEXIST) return abandon(QString());
        return abandon(failure(Kind::Folder, root, fileErrorReason(renameError)));
    }
    return {};
}

QString installSampleLibraryOnFirstRun(const Settings& settings) {
    // Only the default place is filled: a library root set elsewhere is never created here.
    // Cleaning both paths makes "/a/b/" equal to "/a/b".
    if (QDir::cleanPath(settings.libraryRoot) != QDir::cleanPath(defaultLibraryRoot())) return {};
    if (QFileInfo::exists(settings.libraryRoot)) return {};
    return installSampleLibrary(settings.libraryRoot);
}

}  // namespace olmaro
