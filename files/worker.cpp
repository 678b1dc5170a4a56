/*
 * Runs posted jobs on threads started on demand and kept for later jobs. post() queues a job,
 * serve() runs it with the mutex released, and stop() waits until as many threads have ended as
 * were started. One mutex guards the queue, the counts and the stopping flag.
 */
#include "files/worker.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "files/within.h"

namespace olmaro {

namespace {

std::atomic<FileWorker*> currentWorker{nullptr};

}  // namespace

FileWorker::FileWorker() {
    FileWorker* none = nullptr;
    currentWorker.compare_exchange_strong(none, this);
}

FileWorker::~FileWorker() {
    FileWorker* self = this;
    // Clears the pointer only if it names this worker: a second one leaves the first current.
    currentWorker.compare_exchange_strong(self, nullptr);
    if (!stop(kFileWaitLimit)) endProcessNow(EXIT_FAILURE);
}

FileWorker* FileWorker::current() {
    return currentWorker.load();
}

void FileWorker::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            // A notified thread counts as idle until it retakes the mutex: with one idle thread, a
            // second queued job gives 2 > 1 and starts another.
            jobs_.push_back(std::move(job));
            // Every idle thread may already have a job waiting for it.
            if (jobs_.size() > std::size_t(idle_))
                threads_.emplace_back(&FileWorker::serve, this);
            else
                work_.notify_one();
            return;
        }
    }
    job();
}

void FileWorker::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!jobs_.empty()) {
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            job = nullptr;  // what it holds goes before the lock is taken again
            lock.lock();
            continue;
        }
        // Reached only with an empty queue, so jobs queued before the stop still run.
        if (stopping_) break;
        ++idle_;
        work_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
    }
    ++finished_;
    ended_.notify_all();
}

bool FileWorker::stop(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    work_.notify_all();
    const bool allEnded =
        ended_.wait_for(lock, limit, [this] { return std::size_t(finished_) == threads_.size(); });
    if (!allEnded) return false;
    std::vector<std::thread> threads = std::move(threads_);
    threads_.clear();
    // With both counts at zero, a later stop(), such as the destructor's, returns true at once.
    finished_ = 0;
    lock.unlock();
    for (std::thread& thread : threads) thread.join();
    return true;
}

int FileWorker::threadCount() const {
    std::lock_guard lock(mutex_);
    return int(threads_.size());
}

void endProcessNow(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace olmaro
