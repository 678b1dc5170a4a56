/*
 * Lets a test meet a plain user's permissions even when root runs it, by changing the owner of
 * files and by forking a child that drops its rights before it does the work. The child's list of
 * strings comes back through a pipe, serialized with QDataStream, and a failure comes back as a
 * list of one line. Files have to be given away before the work runs, or the child would not own
 * them.
 */
#include "tests/support/unprivileged.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDataStream>
#include <QDirIterator>
#include <QFile>
#include <QIODevice>

namespace olmaro::testing {

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

bool giveAway(const QString& path) {
    return ::lchown(QFile::encodeName(path).constData(), kNobody, kNogroup) == 0;
}

}  // namespace

bool runningAsRoot() {
    return ::geteuid() == 0;
}

bool giveToUnprivilegedUser(const QString& path) {
    if (!runningAsRoot()) return true;
    bool all = giveAway(path);
    // In the loop giveAway stands to the left of &&, so that one failure does not keep the later
    // entries from being tried.
    QDirIterator below(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (below.hasNext()) all = giveAway(below.next()) && all;
    return all;
}

QStringList withoutRoot(const std::function<QStringList()>& work) {
    if (!runningAsRoot()) return work();

    int fds[2];
    if (::pipe(fds) != 0) return {QStringLiteral("the pipe to the child could not be made")};
    const pid_t child = ::fork();
    if (child < 0) return {QStringLiteral("the child could not be started")};
    if (child == 0) {
        ::close(fds[0]);
        // The order matters: once setuid has dropped root, the process may no longer change its
        // groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        if (::geteuid() == 0) ::_exit(3);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << work();
        }
        const char* at = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(fds[1], at, std::size_t(left));
            if (written <= 0) ::_exit(4);
            at += written;
            left -= written;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // Reading to the end comes before waitpid: a result larger than the pipe's buffer would
    // otherwise leave parent and child waiting for one another.
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {QStringLiteral("the child without root's rights failed (status %1)").arg(status)};
    QStringList result;
    QDataStream in(bytes);
    in >> result;
    return result;
}

}  // namespace olmaro::testing
