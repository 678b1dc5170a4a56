// Opening a text of 1 MiB and of 10 MiB: from the double click (File1_DblClick on the real Form1,
// its question file included) to the text painted in Text1, against the floor: reading the file,
// decoding it and setPlainText on a bare QPlainTextEdit of the same size and font, painted.
//
//   bench_open [repeats]     (QT_QPA_PLATFORM=offscreen)
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "app/form1.h"
#include "app/lists.h"
#include "library/exercise.h"
#include "state/clock.h"
#include "state/settings.h"

using namespace olmaro;

namespace {

// A reading text of at least size bytes in Windows-1252 with CR LF line ends: paragraphs of
// accented French, as a long story would have.
QByteArray readingText(qsizetype size) {
    const QString paragraph = QStringLiteral(
        "Le petit castor s'éveilla très tôt ce matin-là. La rivière était gelée, et l'étang "
        "brillait sous le soleil d'hiver. « Où trouverai-je du bois tendre ? » se demanda-t-il, "
        "en regardant les saules dénudés.\r\n"
        "Il marcha longtemps le long de la berge, écouta le chant d'un merle et découvrit enfin "
        "un bouleau tombé près du moulin.\r\n\r\n");
    QStringEncoder encoder("windows-1252");
    const QByteArray bytes = encoder.encode(paragraph);
    QByteArray text;
    text.reserve(size + bytes.size());
    while (text.size() < size) text += bytes;
    return text;
}

QByteArray questionFile() {
    QStringEncoder encoder("windows-1252");
    return encoder.encode(QStringLiteral(
        "1\r\nOù le castor trouve-t-il du bois ?\r\n2\r\nPrès du moulin\r\nSur la glace\r\n1\r\n"));
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(3, atoi(argv[1])) : 9;
    QTemporaryDir root;
    if (!root.isValid()) return 1;
    Settings settings;
    settings.libraryRoot = root.path();
    const QString texts = textsFolder(settings);
    QDir().mkpath(texts + QStringLiteral("/qcm"));

    const SystemClock clock;
    const StoredSettings source(settings);
    Form1 window(source, clock, makeSystemReportPrinter);
    window.state().userName = QStringLiteral("Léa");
    window.show();
    auto* file1 = window.findChild<FileList*>();
    auto* text1 = window.findChild<QPlainTextEdit*>();
    if (file1 == nullptr || text1 == nullptr) {
        std::fprintf(stderr, "the window has no File1 or Text1\n");
        return 1;
    }

    // The floor: a bare text box where Text1 stands, with Text1's font.
    QWidget floorWindow;
    floorWindow.setFixedSize(window.size());
    QPlainTextEdit floorText(&floorWindow);
    floorText.setGeometry(text1->geometry());
    floorText.setFont(text1->font());
    floorWindow.show();
    QApplication::processEvents();

    std::printf("opening a text, double click to the text painted (median of %d):\n", repeats);
    for (const qsizetype mib : {1, 10}) {
        const QString name = QStringLiteral("long%1.txt").arg(mib);
        write(texts + QLatin1Char('/') + name, readingText(mib * 1024 * 1024));
        write(texts + QStringLiteral("/qcm/") + name.left(name.size() - 4) + QStringLiteral(".qst"),
              questionFile());

        std::vector<double> program, floor;
        for (int i = 0; i < repeats + 1; ++i) {
            // The program: a fresh pupil's list, the text chosen, then the double click.
            window.setFileFolder(texts);
            const QList<QListWidgetItem*> found = file1->findItems(name, Qt::MatchExactly);
            if (found.isEmpty()) return 1;
            file1->setCurrentItem(found.first());
            window.setText(QStringLiteral("<------------- Double cliquer sur un fichier texte."));
            QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            File1_DblClick(window.context());
            QApplication::processEvents();  // what the event loop does next: paint what changed
            program.push_back(timer.nsecsElapsed() / 1e6);
            if (window.state().textContent.size() < mib * 1024 * 1024 ||
                window.state().questionnaire.questionCount != 1) {
                std::fprintf(stderr, "the text or its questions were not opened\n");
                return 1;
            }

            floorText.setPlainText(QString());
            QApplication::processEvents();
            timer.start();
            QFile file(texts + QLatin1Char('/') + name);
            if (!file.open(QIODevice::ReadOnly)) return 1;
            QStringDecoder decoder("windows-1252");
            floorText.setPlainText(decoder.decode(file.readAll()));
            QApplication::processEvents();
            floor.push_back(timer.nsecsElapsed() / 1e6);
        }
        program.erase(program.begin());  // warm-up
        floor.erase(floor.begin());
        const double p = median(program), f = median(floor);
        std::printf("  %-32s %10.1f ms   floor %10.1f ms   ratio %5.2fx   target 1.20x: %s\n",
                    qPrintable(QStringLiteral("open %1 MiB").arg(mib)), p, f, p / f,
                    p / f <= 1.2 ? "met" : "MISSED");
    }
    return 0;
}
