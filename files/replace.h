#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

#include <sys/types.h>

#include <QByteArray>
#include <QString>

#include "files/outcome.h"

// Replacing a file whole or not at all, on a local disk or a school share.
namespace olmaro {

// What replacing a file gave; on failure, reason as for TextFileRead.
using FileWrite = Outcome<>;
struct ReplaceOptions {
    // How long to wait for other PCs to let go of a file on a share before giving up.
    std::chrono::milliseconds busyWait{3000};
    // Set by a caller that stopped waiting: the save is abandoned before it replaces anything.
    const std::atomic<bool>* cancelled = nullptr;
    // How long to keep trying to put the old file back when the server failed between the two
    // renames (the save runs away from the window: it may wait for the server to return).
    std::chrono::milliseconds recoverWait{60000};
    // rename(2) as the file system answers it; tests stand in for a server's refusals.
    std::function<int(const char* from, const char* to)> rename;
};
// Replaces the file at path with bytes: afterwards the file is either wholly the new bytes or
// exactly as it was, and no file of the save is left beside it. A file that exists must be
// an ordinary file (or a link to one) and writable; its permissions are kept. Only when the server
// fails between the two renames of a share's save do the copies stay, and reason names them.
FileWrite replaceFile(const QString& path, const QByteArray& bytes,
                      const ReplaceOptions& options = {});

// What replaceFile finds at the path before it writes anything.
struct ReplaceTarget {
    bool forbiddenName = false;  // a name the share's server refuses, on a network file system
    bool exists = false;
    mode_t mode = 0;     // what it is (st_mode), when it exists
    int writeError = 0;  // why the existing file may not be written (errno), or 0
};
// Why the file found there may not be replaced, or nothing when it may.
std::optional<QString> refuseReplace(const ReplaceTarget& found);
// Why the new file beside the target could not be made (open(2)'s error).
QString freshFileReason(int error, const QString& path);

}  // namespace olmaro
