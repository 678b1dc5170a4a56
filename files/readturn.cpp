#include "files/readturn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace olmaro {

namespace {

// A folder that only this account can reach: what XDG_RUNTIME_DIR is, and what a folder of
// ours in the temporary folder must be before a lock file goes into it.
bool isPrivateFolder(const QByteArray& folder) {
    struct stat info {};
    return ::lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

}  // namespace

QString readTurnLockFile() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime))
        return QFile::decodeName(runtime) + QStringLiteral("/olmaro-lectures.lock");
    const QString own = QDir::tempPath() + QStringLiteral("/olmaro-%1").arg(::geteuid());
    const QByteArray folder = QFile::encodeName(own);
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) return {};
    if (!isPrivateFolder(folder)) return {};
    return own + QStringLiteral("/lectures.lock");
}

ReadTurn::ReadTurn(const QString& path, std::chrono::milliseconds wait) {
    const QString lockFile = readTurnLockFile();
    if (lockFile.isEmpty()) return;
    const int fd = ::open(QFile::encodeName(lockFile).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0) return;
    // One byte of the lock file for each file read: readings of other files go on meanwhile.
    // The lock belongs to this opening of the lock file, so two threads of one program take
    // turns as two programs do.
    struct flock byte {};
    byte.l_type = F_WRLCK;
    byte.l_whence = SEEK_SET;
    byte.l_start = off_t(qHash(QFileInfo(path).absoluteFilePath(), 0) & 0x3fffffff);
    byte.l_len = 1;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::chrono::microseconds pause{500};
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &byte) == 0) {
            fd_ = fd;
            return;
        }
        if ((errno != EAGAIN && errno != EACCES && errno != EINTR) ||
            std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(4000));
    }
    ::close(fd);
}

ReadTurn::~ReadTurn() {
    // Closing the opening lets go of its lock.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace olmaro
