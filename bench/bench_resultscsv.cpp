// olmaro --results-csv over 100,000 records, the real program run as a school's script runs it,
// against the floor: a process of its own that lists the same folder and reads the same bytes.
// Wall and CPU time (user and system, from wait4) and the program's peak resident size; the same
// for --questions.
//
//   bench_resultscsv OLMARO [repeats] [records]
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "results/journal.h"

using namespace olmaro::results;

namespace {

// Builds record i from i alone, so each launch of the benchmark writes the same records. Record 0
// is unfinished: its five answers give F, V, V, F, V, so 3 right, 2 wrong and 60 percent. Record 1
// is finished with 7 right, 3 wrong and 70 percent.
RunRecord runOf(int i) {
    // Static, so the list is built once and not again for each of the 100,000 records.
    static const QStringList pupils = {
        "Léa",     "Tom",  "Zoé",   "Noé",  "Inès",   "Hugo",    "Chloé",  "Jules", "Manon",
        "Louis",   "Emma", "Rayan", "Jade", "Adam",   "Lina",    "Nathan", "Sarah", "Lucas",
        "Camille", "Enzo", "Anaïs", "Théo", "Maëlys", "Gabriel", "Alice"};
    RunRecord r;
    r.pupil = pupils[i % pupils.size()];
    r.textFile = QStringLiteral("texte-%1.txt").arg(i % 40);
    r.textTitle = QStringLiteral("Une histoire de la forêt, numéro %1").arg(i % 40);
    // The remainder keeps the dates within 120 days, from 5 January to 4 May 2026.
    r.date = QDate(2026, 1, 5).addDays(i % 120);
    r.start = QTime(9, 0, 0).addSecs(i % 3600);
    r.end = r.start.addSecs(300);
    r.workingSeconds = 300;
    // One record in nine stops halfway: questions 6 to 10 get no answer.
    r.finished = i % 9 != 0;
    r.questionCount = 10;
    r.readingSeconds = 60 + i % 120;
    r.words = 180;
    for (int q = 0; q < 10; ++q) {
        const bool answered = r.finished || q < 5;
        const bool right = (i + q) % 3 != 0;
        AnsweredQuestion a{QStringLiteral("Que fait le renard quand il voit la lune, à la "
                                          "question %1 ?")
                               .arg(q + 1),
                           QString(),
                           0,
                           QString(),
                           2,
                           QStringLiteral("Il chante doucement"),
                           QChar()};
        // An unanswered question keeps the choice 0, the empty texts and the null verdict set
        // above, but is still appended, so the record lists ten questions either way.
        if (answered) {
            a.chosen = right ? 2 : 1;
            a.typed = QString::number(a.chosen);
            a.chosenText = right ? a.rightText : QStringLiteral("Il dort dans son terrier");
            a.verdict = right ? u'V' : u'F';
            r.followUp += a.verdict;
            r.answers.append({q + 1, a.typed, a.verdict, 60 + 20 * q});
            ++(right ? r.right : r.wrong);
        }
        r.questions.append(a);
    }
    // The divisor is the number of questions answered, 5 or 10, so it cannot be zero; the integer
    // division drops the fraction.
    r.percent = 100 * r.right / (r.right + r.wrong);
    return r;
}

// Returns the number of bytes read, or -1 when the folder cannot be opened. The bytes land in one
// reused buffer and are only counted, which keeps this the least work a reader of the folder could
// do.
qint64 listAndRead(const QByteArray& folder) {
    qint64 total = 0;
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return -1;
    char buffer[64 * 1024];
    while (const dirent* entry = ::readdir(dir)) {
        // Passes over "." and ".." as well as hidden files.
        if (entry->d_name[0] == '.') continue;
        const QByteArray path = folder + '/' + entry->d_name;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) total += n;
        ::close(fd);
    }
    ::closedir(dir);
    return total;
}

struct Cost {
    double wall = 0, cpu = 0, peakMiB = 0;
};

// Runs argv in a process of its own, its output to /dev/null; its times and peak size.
Cost measure(const std::vector<QByteArray>& argv, const std::vector<QByteArray>& env) {
    QElapsedTimer timer;
    // Started before the fork, so the wall time covers making the process, loading the program and
    // its exit.
    timer.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        std::vector<char*> args, envs;
        // The pointers borrow the bytes of argv and env, which live until execve replaces the
        // process; execve does not write to them, hence the cast.
        for (const QByteArray& a : argv) args.push_back(const_cast<char*>(a.constData()));
        for (const QByteArray& e : env) envs.push_back(const_cast<char*>(e.constData()));
        // execve finds the end of each array by its null pointer. It does not search PATH, so the
        // first argument has to be a path to the program.
        args.push_back(nullptr);
        envs.push_back(nullptr);
        ::execve(args[0], args.data(), envs.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, where RUSAGE_CHILDREN would add up every child so
    // far. A failed run, including the 127 of a failed execve, aborts the benchmark, so its time
    // never enters a median.
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    Cost cost;
    cost.wall = timer.nsecsElapsed() / 1e6;
    cost.cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    // Linux gives ru_maxrss in KiB.
    cost.peakMiB = usage.ru_maxrss / 1024.0;
    return cost;
}

// Takes a copy, so the caller's order stays. The list must not be empty; with an even count it
// gives the upper of the two middle values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // The floor's own process: list and read, nothing else.
    if (argc == 3 && qstrcmp(argv[1], "--floor") == 0) return listAndRead(argv[2]) > 0 ? 0 : 1;
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_resultscsv OLMARO [repeats] [records]\n");
        return 2;
    }
    // Made only after the floor's branch, so the floor's process does not pay for a Qt application
    // object.
    QCoreApplication app(argc, argv);
    const QByteArray olmaro = argv[1];
    // At least three rounds; text that is no number counts as 0 and so becomes 3.
    const int repeats = argc > 2 ? std::max(3, atoi(argv[2])) : 5;
    const int records = argc > 3 ? std::max(10, atoi(argv[3])) : 100000;

    QTemporaryDir home;
    const QString results = home.filePath(QStringLiteral("resultats"));
    QDir().mkpath(results);
    QDir().mkpath(home.filePath(QStringLiteral("config/olmaro")));
    QFile conf(home.filePath(QStringLiteral("config/olmaro/olmaro.conf")));
    if (!conf.open(QIODevice::WriteOnly)) return 1;
    conf.write("[General]\nresultsFolder=" + QFile::encodeName(results) + "\n");
    // Closing flushes the settings to the file before a child process reads them.
    conf.close();
    const QDateTime moment(QDate(2026, 3, 2), QTime(10, 0, 0));
    qint64 bytes = 0;
    for (int i = 0; i < records; ++i) {
        const QByteArray record = encodeRecord(runOf(i));
        // Only the last argument changes from one record to the next, so it alone keeps the file
        // names apart.
        QFile file(results + u'/' + recordFileName(moment, QStringLiteral("pc"), 1, quint32(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(record) != record.size()) return 1;
        bytes += record.size();
    }
    // The children get these variables and nothing else, so the settings of whoever runs the
    // benchmark do not reach them.
    const std::vector<QByteArray> env = {
        "HOME=" + QFile::encodeName(home.path()),
        "XDG_CONFIG_HOME=" + QFile::encodeName(home.filePath(QStringLiteral("config"))),
        "LANG=C.UTF-8",
    };
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    std::vector<double> floorWall, floorCpu, runsWall, runsCpu, runsPeak, qWall, qCpu, qPeak;
    // The three commands take turns within each round, so a slow spell of the machine weighs on
    // the floor as well as on the program.
    for (int r = 0; r < repeats; ++r) {
        const Cost floor = measure({self, "--floor", QFile::encodeName(results)}, env);
        floorWall.push_back(floor.wall);
        floorCpu.push_back(floor.cpu);
        const Cost runs = measure({olmaro, "--results-csv"}, env);
        runsWall.push_back(runs.wall);
        runsCpu.push_back(runs.cpu);
        runsPeak.push_back(runs.peakMiB);
        const Cost questions = measure({olmaro, "--results-csv", "--questions"}, env);
        qWall.push_back(questions.wall);
        qCpu.push_back(questions.cpu);
        qPeak.push_back(questions.peakMiB);
    }
    // Both reports below divide by these same two medians: a ratio is median over median, so 300
    // ms against a floor of 150 ms prints 2.00x.
    const double fw = median(floorWall), fc = median(floorCpu);
    std::printf(
        "--results-csv, %d records (%.1f MiB): floor (list and read, a process of its own) "
        "%.0f ms, %.0f ms CPU\n",
        records, bytes / 1048576.0, fw, fc);
    std::printf(
        "  runs: %.0f ms, %.0f ms CPU: ratio %.2fx in time, %.2fx in CPU (target 2x); "
        "peak %.0f MiB (target below 250)\n",
        median(runsWall), median(runsCpu), median(runsWall) / fw, median(runsCpu) / fc,
        median(runsPeak));
    std::printf(
        "  --questions: %.0f ms, %.0f ms CPU: ratio %.2fx in time, %.2fx in CPU (target "
        "3x); peak %.0f MiB\n",
        median(qWall), median(qCpu), median(qWall) / fw, median(qCpu) / fc, median(qPeak));
    // The targets are only printed; missing one does not change the exit code.
    return 0;
}
