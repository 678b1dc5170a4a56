#pragma once

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "files/worker.h"

// Waiting for work that may meet a file server gone silent, without freezing the window.
namespace olmaro {

// How long the window waits for one file operation on a folder that may lie on the school's
// server. A stopped server fails an operation after about 2 s, a hung one only after the
// client's reply timeout (5 s as the README configures it, 20 s by default): past this limit
// the window gives up, says so, and goes on.
inline constexpr std::chrono::milliseconds kFileWaitLimit{4000};

// Whether a file operation's error is what a share gives when its server does not answer (stopped,
// out of reach, or gone since the file was opened): an I/O error, a lost connection.
inline bool isNoAnswerError(int error) {
    switch (error) {
        case EIO:
        case ETIMEDOUT:
        case ECONNRESET:
        case ECONNABORTED:
        case ENOTCONN:
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ENETDOWN:
        case ENETUNREACH:
        case ESTALE:
            return true;
        default:
            return false;
    }
}

// Runs job on a thread of the program's file worker and waits at most limit for its result;
// nothing when it did not end in time (it then ends on its own, and its result is dropped).
// While it waits, the calling thread's paint and timer events are still handled when it runs an
// event loop (the window repaints and its clock goes on), but no input: the handler that waits is
// not re-entered, and waitingForFiles() tells the window's routing to hold other events back.
// Without a worker (a unit test that made none) the calling thread runs job itself, unbounded.
// job must own everything it uses (capture by value).
template <class Job>
auto runWithin(std::chrono::milliseconds limit, Job job) -> std::optional<decltype(job())>;

// Whether the calling thread is waiting in runWithin, so that its event loop runs underneath.
bool waitingForFiles();

namespace detail {
// Lets the calling thread's event loop handle paint and timer events for at most the given time.
void keepWindowAlive(std::chrono::milliseconds slice);

// Counts the calling thread's waits in runWithin while it lives.
class WaitMark {
public:
    WaitMark();
    ~WaitMark();
    WaitMark(const WaitMark&) = delete;
    WaitMark& operator=(const WaitMark&) = delete;
};
}  // namespace detail

template <class Job>
auto runWithin(std::chrono::milliseconds limit, Job job) -> std::optional<decltype(job())> {
    using Result = decltype(job());
    FileWorker* worker = FileWorker::current();
    if (worker == nullptr) return job();
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Result> result;
    };
    auto shared = std::make_shared<Shared>();
    worker->post([shared, job = std::move(job)]() mutable {
        Result result = job();
        std::lock_guard lock(shared->mutex);
        shared->result = std::move(result);
        shared->done.notify_all();
    });

    const detail::WaitMark waiting;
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
