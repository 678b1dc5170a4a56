#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The threads that bounded file operations run on, and their owner.
namespace olmaro {

// Runs the jobs that runWithin hands it, each on one of its threads. main makes one for the
// program's whole life, and runWithin finds it there (FileWorker::current()). A job the window
// stopped waiting for goes on (a share that went silent answers after 20 s); the next job then
// gets a thread of its own, so a silent share never holds up a file on the local disk. Threads
// are kept for the next jobs and joined when the worker stops.
class FileWorker {
public:
    // The first worker made becomes the current one.
    FileWorker();
    // Stops, waiting at most kFileWaitLimit for the jobs still running. A thread that is still
    // running then cannot be joined, and a running thread must not outlive its owner: the
    // process ends there, with a failure, rather than tear down what the job still uses.
    ~FileWorker();
    FileWorker(const FileWorker&) = delete;
    FileWorker& operator=(const FileWorker&) = delete;

    // The worker runWithin gives its jobs to, or none.
    static FileWorker* current();

    // Runs job on an idle thread of the worker, or on a new one; once the worker stopped, on the
    // calling thread.
    void post(std::function<void()> job);

    // Takes no more jobs, lets the jobs already given end and joins every thread, waiting at most
    // limit for them: true when all ended and were joined, false when some job still runs (its
    // thread is left to end with the process).
    bool stop(std::chrono::milliseconds limit);

    // How many threads the worker has started; for tests.
    int threadCount() const;

private:
    void serve();

    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable ended_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    int idle_ = 0;
    int finished_ = 0;
    bool stopping_ = false;
};

// Ends the process with code at once: flushes the standard streams and runs no destructor, for
// a program whose worker could not stop (a thread still waits on a silent share).
[[noreturn]] void endProcessNow(int code);

}  // namespace olmaro
