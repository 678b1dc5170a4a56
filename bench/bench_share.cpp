// Opening an exercise and listing a folder of 1,000 texts with the program's own code, in a folder
// given on the command line: bench/share.py runs it on the school share and on a local disk.
//
//   bench_share LIBRARY REPEATS      prints "open_ms=… list_ms=…", medians of REPEATS
//
// LIBRARY holds textes/conte.txt with textes/qcm/conte.qst, and textes/mille/ with 1,000 texts.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include "files/sharedfiles.h"
#include "files/worker.h"
#include "library/exerciseload.h"

using namespace olmaro;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    olmaro::FileWorker files;  // the listings run on its threads, bounded, as in the program
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_share LIBRARY REPEATS\n");
        return 2;
    }
    const QString texts = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/textes");
    const int repeats = std::max(1, atoi(argv[2]));
    std::vector<double> open, list;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        // What a double click reads: the text, then its question file, as a pupil opens it.
        const ExerciseFiles files = loadExerciseFiles(texts, QStringLiteral("conte.txt"), true);
        open.push_back(timer.nsecsElapsed() / 1e6);
        if (!files.text.ok || !files.questions || !files.questions->ok) {
            std::fprintf(stderr, "the exercise could not be opened\n");
            return 1;
        }
        timer.restart();
        // What the file list does when it is pointed at a folder.
        const std::optional<QStringList> names =
            listFolderWithin(texts + QStringLiteral("/mille"), QDir::Files);
        list.push_back(timer.nsecsElapsed() / 1e6);
        if (!names || names->size() != 1000) {
            std::fprintf(stderr, "the folder of 1,000 texts listed %lld names\n",
                         names ? qlonglong(names->size()) : -1LL);
            return 1;
        }
    }
    std::printf("open_ms=%.3f list_ms=%.3f\n", median(open), median(list));
    return 0;
}
