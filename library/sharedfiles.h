#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <QString>
#include <QStringList>

namespace olmaro {

// How long the window waits for one file operation on a folder that may lie on the school's
// server. A stopped server fails an operation after about 2 s, a hung one only after the
// client's reply timeout (5 s as the README configures it, 20 s by default): past this limit
// the window gives up, says so, and goes on.
inline constexpr std::chrono::milliseconds kFileWaitLimit{4000};
// A save may also wait for the pupils' PCs to let go of the file (see replaceFile).
inline constexpr std::chrono::milliseconds kSaveWaitLimit{8000};

// Whether path (a file or a folder) lies on a file system served over the network or through
// FUSE (an SMB, NFS or FUSE mount): there a file being replaced can be briefly missing or, when
// the server goes away, every operation can hang for seconds.
bool isNetworkFileSystem(const QString& path);

// Whether a file can be created in folder, found by creating and removing one: on an SMB mount a
// read-only share is writable by its modes and access(W_OK) says yes. Leaves nothing behind.
enum class FolderWrites { Allowed, ReadOnly, Unknown };
FolderWrites probeFolderWrites(const QString& folder);

// Runs job on a thread of its own and waits at most limit for its result; nothing when it did
// not end in time (it then ends on its own, and its result is dropped). While it waits, the
// calling thread's paint and timer events are still handled when it runs an event loop (the
// window repaints and its clock goes on), but no input: the handler that waits is not re-entered.
// job must own everything it uses (capture by value).
template <class Job>
auto runWithin(std::chrono::milliseconds limit, Job job) -> std::optional<decltype(job())>;

// QDir(folder).entryList(filters, QDir::Unsorted), or nothing when the folder cannot be read (it
// is gone, or the server it lies on fails) or the list did not come within limit.
std::optional<QStringList> listFolderWithin(const QString& folder, int filters,
                                            std::chrono::milliseconds limit = kFileWaitLimit);

struct FileWrite;
// replaceFile away from the window, for at most limit. A library on a network file system that
// refuses writes is told apart first: « bibliothèque en lecture seule », the share as the
// pupils' PCs mount it. Past the limit the save is called off before it replaces anything.
FileWrite replaceFileWithin(const QString& path, const QByteArray& bytes,
                            const QString& libraryRoot,
                            std::chrono::milliseconds limit = kSaveWaitLimit);

// Whether folder is the library or lies in it.
bool isInLibrary(const QString& folder, const QString& libraryRoot);

// Why nothing can be saved in a read-only folder, to follow "… : ".
QString readOnlyReason(const QString& folder, const QString& libraryRoot);

// What the window says when a file operation ran past the limit: to follow "… : ".
QString serverSilentReason(std::chrono::milliseconds limit);

namespace detail {
// Lets the calling thread's event loop handle paint and timer events for at most the given time.
void keepWindowAlive(std::chrono::milliseconds slice);
}  // namespace detail

template <class Job>
auto runWithin(std::chrono::milliseconds limit, Job job) -> std::optional<decltype(job())> {
    using Result = decltype(job());
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Result> result;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, job = std::move(job)]() mutable {
        Result result = job();
        std::lock_guard lock(shared->mutex);
        shared->result = std::move(result);
        shared->done.notify_all();
    }).detach();

    const auto deadline = std::chrono::steady_clock::now() + limit;
    constexpr std::chrono::milliseconds kSlice{30};
    for (;;) {
        {
            std::unique_lock lock(shared->mutex);
            if (shared->done.wait_for(lock, kSlice, [&] { return shared->result.has_value(); }))
                return std::move(shared->result);
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        detail::keepWindowAlive(kSlice);
    }
}

}  // namespace olmaro
