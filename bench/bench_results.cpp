// The class view on 10,000 records: its data (the folder read with the program's reader, every
// record checked, the summaries per text and per pupil made), then the whole window (the data, its
// table of runs filled, sorted and painted once, offscreen; its other pages are filled when first
// shown), and the window with each of its pages shown once. Against the floor: the same folder
// listed and the same bytes read, with nothing made of them. Then the cost of writing one record
// at the end screen, beside writing the same bytes to a plain file.
//
//   bench_results [repeats] [records]
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>

#include "results/journal.h"
#include "results/summary.h"
#include "results/ui/classview.h"
#include "state/clock.h"

using namespace olmaro::results;

namespace {

const QStringList kPupils = {"Léa",     "Tom",    "Zoé",    "Noé",    "Inès",   "Hugo",
                             "Chloé",   "Jules",  "Manon",  "Louis",  "Emma",   "Rayan",
                             "Jade",    "Adam",   "Lina",   "Nathan", "Sarah",  "Lucas",
                             "Camille", "Enzo",   "Anaïs",  "Théo",   "Maëlys", "Gabriel",
                             "Alice",   "Mathis", "Louise", "Sacha",  "Romane", "Yanis"};

RunRecord runOf(int i) {
    RunRecord r;
    r.pupil = kPupils[i % kPupils.size()];
    r.textFile = QStringLiteral("texte-%1.txt").arg(i % 40);
    r.textTitle = QStringLiteral("Une histoire de la forêt, numéro %1").arg(i % 40);
    r.date = QDate(2026, 1, 5).addDays(i % 120);
    r.start = QTime(9, 0, 0).addSecs(i % 3600);
    r.end = r.start.addSecs(300);
    r.workingSeconds = 300;
    r.finished = i % 9 != 0;
    r.questionCount = 10;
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
        if (answered) {
            a.chosen = right ? 2 : 1;
            a.typed = QString::number(a.chosen);
            a.chosenText = right ? a.rightText : QStringLiteral("Il dort dans son terrier");
            a.verdict = right ? u'V' : u'F';
            r.followUp += a.verdict;
            ++(right ? r.right : r.wrong);
        }
        r.questions.append(a);
    }
    r.percent = 100 * r.right / (r.right + r.wrong);
    return r;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The CPU time of the whole process (every thread), in milliseconds.
double cpuNow() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The last measure's CPU time, beside its wall time.
double lastCpu = 0;

double milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    const double cpu = cpuNow();
    timer.start();
    work();
    const double wall = timer.nsecsElapsed() / 1e6;
    lastCpu = cpuNow() - cpu;
    return wall;
}

// The floor: list the folder and read every file's bytes, straight from the system.
qint64 listAndRead(const QByteArray& folder) {
    qint64 total = 0;
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return -1;
    char buffer[64 * 1024];
    while (const dirent* entry = ::readdir(dir)) {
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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(3, atoi(argv[1])) : 9;
    const int records = argc > 2 ? std::max(10, atoi(argv[2])) : 10000;

    QTemporaryDir dir;
    const QDateTime moment(QDate(2026, 3, 2), QTime(10, 0, 0));
    qint64 bytes = 0;
    for (int i = 0; i < records; ++i) {
        const QByteArray record = encodeRecord(runOf(i));
        QFile file(dir.filePath(recordFileName(moment, QStringLiteral("pc"), 1, quint32(i))));
        if (!file.open(QIODevice::WriteOnly) || file.write(record) != record.size()) return 1;
        bytes += record.size();
    }
    const QByteArray folder = QFile::encodeName(dir.path());

    const olmaro::SystemClock clock;
    std::vector<double> program, floor, reading, window, floorCpu, windowCpu, everyPageCpu;
    int runs = 0, skipped = 0;
    for (int r = 0; r < repeats; ++r) {
        floor.push_back(milliseconds([&] {
            if (listAndRead(folder) != bytes) std::abort();
        }));
        floorCpu.push_back(lastCpu);
        reading.push_back(milliseconds([&] {
            if (readJournal(dir.path(), Detail::Figures).entries.size() != records) std::abort();
        }));
        program.push_back(milliseconds([&] {
            const JournalRead read = readJournal(dir.path(), Detail::Figures);
            const QList<TextSummary> texts = summariseTexts(read.entries);
            const QList<PupilSummary> pupils = summarisePupils(read.entries);
            runs = int(read.entries.size());
            skipped = read.skipped.total();
            if (texts.size() != 40 || pupils.size() != kPupils.size()) std::abort();
        }));
        window.push_back(milliseconds([&] {
            ClassResultsDialog view(dir.path(), {}, clock);
            view.show();
            QApplication::processEvents();
            if (view.runsView()->rowCount() != records) std::abort();
        }));
        windowCpu.push_back(lastCpu);
        milliseconds([&] {
            ClassResultsDialog view(dir.path(), {}, clock);
            view.show();
            QApplication::processEvents();
            auto* tabs = view.findChild<QTabWidget*>();
            for (int page = 1; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                QApplication::processEvents();
            }
            if (view.texts()->rowCount() != 40) std::abort();
        });
        everyPageCpu.push_back(lastCpu);
    }
    if (runs != records || skipped != 0) return 1;
    const double p = median(program), f = median(floor);
    std::printf(
        "class view data, %d records (%.1f MiB): %.1f ms, floor (list and read) %.1f ms, "
        "ratio %.2fx (target 2x)\n",
        records, bytes / 1048576.0, p, f, p / f);
    std::printf("  of which reading and checking the records %.1f ms\n", median(reading));
    const double w = median(window);
    std::printf("the class view opened on them: %.1f ms, ratio %.2fx to the floor (target 2x)\n", w,
                w / f);
    // The view's readers run on every core; the floor on one: in CPU time, the work is compared.
    const double wc = median(windowCpu), fc = median(floorCpu);
    std::printf(
        "  in CPU time: %.1f ms, the floor %.1f ms, ratio %.2fx (target 2x); %.2f us of "
        "CPU per record\n",
        wc, fc, wc / fc, 1000 * wc / records);
    std::printf("  with each of its pages shown once: %.1f ms of CPU, ratio %.2fx to the floor\n",
                median(everyPageCpu), median(everyPageCpu) / fc);

    // Writing one record at the end screen, with its flush to the disk, beside writing the same
    // bytes into a new file with no flush.
    QTemporaryDir out;
    const RunRecord one = runOf(1);
    const QByteArray oneBytes = encodeRecord(one);
    std::vector<double> write, plain;
    for (int r = 0; r < std::max(repeats, 30); ++r) {
        write.push_back(milliseconds([&] {
            if (!writeRecord(out.path(), one, moment).ok) std::abort();
        }));
        plain.push_back(milliseconds([&] {
            QFile file(out.filePath(QStringLiteral("plain-%1.json").arg(r)));
            if (!file.open(QIODevice::WriteOnly) || file.write(oneBytes) != oneBytes.size())
                std::abort();
        }));
    }
    std::printf(
        "writing one record (%lld bytes): %.2f ms, a plain write of the same bytes "
        "%.3f ms\n",
        static_cast<long long>(oneBytes.size()), median(write), median(plain));
    return 0;
}
