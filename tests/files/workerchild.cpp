// A program that gives its file worker one job and ends: the worker test runs it to see what
// becomes of a job that is still running when the program ends.
// workerchild JOB_MS WAIT_MS STOP_MS MARKER: the job sleeps JOB_MS, then writes MARKER; the
// program waits WAIT_MS for it, stops its worker within STOP_MS and ends with 0, or with 3 when
// the worker could not stop.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "files/within.h"
#include "files/worker.h"

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const std::chrono::milliseconds job(std::atol(argv[1]));
    const std::chrono::milliseconds wait(std::atol(argv[2]));
    const std::chrono::milliseconds stop(std::atol(argv[3]));
    const std::string marker = argv[4];

    olmaro::FileWorker files;
    olmaro::runWithin(wait, [job, marker] {
        std::this_thread::sleep_for(job);
        if (std::FILE* file = std::fopen(marker.c_str(), "w")) std::fclose(file);
        return true;
    });
    if (!files.stop(stop)) olmaro::endProcessNow(3);
    return 0;
}
