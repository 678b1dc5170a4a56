// Memory over many pupils: the real Form1 with its real dialogs, driven as a class would use it
// all day. Each run signs a pupil in (F1), opens a text, answers every question (one wrong),
// ends the questionnaire and writes the results report (a PDF, as without a printer). The
// resident size after a warm-up is the floor; the growth after the runs is what is measured.
//
//   bench_soak [runs] [warm-up runs]     (QT_QPA_PLATFORM=xcb: offscreen boxes draw no icons)
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "app/form1.h"
#include "app/lists.h"
#include "library/samplelibrary.h"
#include "report/printer.h"
#include "state/clock.h"
#include "state/settings.h"
#include "tests/support/openbox.h"

using namespace olmaro;

namespace {

long residentKiB() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Answers every box as it opens: the name at the sign-in, the question boxes (the right choice,
// but a wrong one to question 2), OK to every message.
class Answerer : public QObject {
public:
    Answerer(Form1& window) : window_(window) {
        timer_.setInterval(1);
        connect(&timer_, &QTimer::timeout, this, &Answerer::look);
        timer_.start();
    }
    int boxes = 0;

private:
    void look() {
        // The answer box is not modal: the pupil may scroll the text under it.
        QWidget* box = testing::openBox();
        // Boxes live on the stack, so a new one may stand where the last one stood: mark them.
        if (box == nullptr || box->property("answered").toBool()) return;
        box->setProperty("answered", true);
        ++boxes;
        // Drawn as a pupil sees it before it is answered: what drawing keeps is measured too.
        box->grab();
        auto* buttons = box->findChild<QDialogButtonBox*>();
        auto* field = box->findChild<QLineEdit*>(QStringLiteral("answer"));
        if (field != nullptr) {
            const QuizState& state = window_.state();
            if (box->windowTitle().startsWith(QStringLiteral("Question"))) {
                const QuestionEntry& entry = state.questionnaire.entries[state.questionNo];
                const int choice = state.questionNo == 2 && entry.choiceCount > 1
                                       ? entry.correctChoice % entry.choiceCount + 1
                                       : entry.correctChoice;
                field->setText(QString::number(choice));
            } else {
                field->setText(QStringLiteral("Léa"));
            }
        }
        if (buttons != nullptr) buttons->button(QDialogButtonBox::Ok)->click();
    }

    Form1& window_;
    QTimer timer_;
};

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    // The reports go into the documents folder of a home of the benchmark's own.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + QStringLiteral("/Documents")).toLocal8Bit());
    qputenv("CUPS_SERVER", (home.path() + QStringLiteral("/no-cups.sock")).toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int warmUp = argc > 2 ? std::max(1, atoi(argv[2])) : 30;

    StoredSettings source;
    source.stored.libraryRoot = home.path() + QStringLiteral("/olmaro");
    if (!installSampleLibrary(source.stored.libraryRoot).isEmpty()) return 1;
    const SystemClock clock;
    Form1 window(source, clock, makeSystemReportPrinter);
    Answerer answerer(window);
    window.load();
    window.show();
    QApplication::processEvents();

    auto* open = window.findChild<QAction*>(QStringLiteral("open"));
    auto* report = window.findChild<QAction*>(QStringLiteral("imprésultats"));
    auto* file1 = window.findChild<FileList*>(QStringLiteral("File1"));
    auto* question = window.findChild<QPushButton*>(QStringLiteral("Question"));
    auto* fin = window.findChild<QPushButton*>(QStringLiteral("fin"));
    if (!open || !report || !file1 || !question || !fin) {
        std::fprintf(stderr, "the window lacks a control\n");
        return 1;
    }
    const QString documents = home.path() + QStringLiteral("/Documents/Olmaro");

    auto pupilRun = [&](int run) {
        open->trigger();
        const QList<QListWidgetItem*> texts = file1->findItems(
            run % 2 ? QStringLiteral("castor.txt") : QStringLiteral("fete.txt"), Qt::MatchExactly);
        if (texts.isEmpty()) return false;
        file1->setCurrentItem(texts.first());
        emit file1->clickedByUser();
        emit file1->doubleClickedByUser();
        for (int guard = 0; question->isVisibleTo(&window) && guard < 40; ++guard)
            question->click();
        if (!fin->isVisibleTo(&window)) return false;
        fin->click();
        report->trigger();
        QApplication::processEvents();
        QDir(documents).removeRecursively();  // the disk, not the memory, would fill
        return true;
    };

    for (int run = 0; run < warmUp; ++run)
        if (!pupilRun(run)) {
            std::fprintf(stderr, "a pupil's run did not reach its end\n");
            return 1;
        }
    malloc_trim(0);
    const long before = residentKiB();
    const int widgetsBefore = QApplication::allWidgets().size();
    const int objectsBefore = window.findChildren<QObject*>().size();
    for (int run = 0; run < runs; ++run)
        if (!pupilRun(run)) {
            std::fprintf(stderr, "a pupil's run did not reach its end\n");
            return 1;
        }
    const long afterRaw = residentKiB();
    malloc_trim(0);
    const long after = residentKiB();

    std::printf("memory over %d pupils' runs after %d to warm up (%d boxes answered):\n", runs,
                warmUp, answerer.boxes);
    std::printf("  resident after warm-up %8ld KiB (the floor)\n", before);
    std::printf("  resident after the runs %8ld KiB (%ld KiB before giving back free memory)\n",
                after, afterRaw);
    const double perRun = double(after - before) / runs;
    const double per1000 = perRun * 1000;
    // Fewer runs than a day's can only be scaled up to one, which overstates a growth that stops.
    const double growth = runs >= 1000 ? double(after - before) : per1000;
    std::printf(
        "  growth %+ld KiB, %+.2f KiB a run, %+.0f KiB for %d runs%s; ratio %.3fx"
        "   target below 1024 KiB for 1000 runs: %s\n",
        after - before, perRun, growth, std::max(runs, 1000), runs >= 1000 ? "" : " (scaled up)",
        double(after) / before, growth < 1024 ? "met" : "MISSED");
    std::printf("  widgets %d -> %d, objects below the window %d -> %d\n", widgetsBefore,
                int(QApplication::allWidgets().size()), objectsBefore,
                int(window.findChildren<QObject*>().size()));
    window.quit();
    return 0;
}
