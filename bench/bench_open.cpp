// Opening a text of 1 MiB and of 10 MiB: from the double click (File1_DblClick on the real Form1,
// its question file included) to the text painted in Text1, against the floor: reading the file,
// decoding it and setPlainText on a bare QPlainTextEdit of the same size and font, painted.
// Then texts of the largest size the program opens (16 MiB) in every shape of line, against the
// same size in lines of 80 characters: one line without a line end, empty lines only, very long
// lines among short ones, and one long line without blanks. And an exercise of everyday size
// opened with its side file, against the same without one.
//
//   bench_open [repeats]     (QT_QPA_PLATFORM=offscreen)
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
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
    // The loop adds whole paragraphs and can pass size by less than one of them, so room for one
    // more is reserved and the text never has to move while it grows.
    text.reserve(size + bytes.size());
    while (text.size() < size) text += bytes;
    return text;
}

// 16 MiB (the largest text the program opens) of lines of one shape, in Windows-1252.
QByteArray shapedText(const QString& shape) {
    // Measured in bytes, line ends included. Windows-1252 uses one byte for each character, so it
    // is also the length of the decoded text.
    constexpr qsizetype size = 16 * 1024 * 1024;
    QByteArray text;
    text.reserve(size);
    // Exactly 40 bytes with the closing blank, all of them ASCII, so it needs no encoder.
    const QByteArray words = "le castor ronge le bois tendre du saule ";
    if (shape == QLatin1String("80")) {
        // Two copies make the 80 characters, and CR LF brings the line to 82 bytes. 204,600 such
        // lines fit, 16 bytes short of the full size; the loop stops before it would go over.
        QByteArray line = words + words;
        line = line.left(80) + "\r\n";
        while (text.size() + line.size() <= size) text += line;
    } else if (shape == QLatin1String("one line")) {
        while (text.size() + words.size() <= size) text += words;
    } else if (shape == QLatin1String("no blanks")) {
        // Sets the length and the content in one call. Without a blank there is no word boundary
        // at which the line could be wrapped.
        text.fill('m', size);
    } else if (shape == QLatin1String("empty")) {
        while (text.size() + 2 <= size) text += "\r\n";
    } else {  // mixed: a line of 3 MiB, short lines, empty lines, a line of 500 KiB, ...
        // Even rounds write a line of about 3 MiB and odd rounds one of about 500 KiB, each
        // followed by 2000 short lines of which every third is empty. The inner loops test the
        // total size too, so the last round stops early.
        int round = 0;
        while (text.size() < size) {
            const qsizetype longLine = (round % 2 == 0 ? 3 * 1024 : 500) * 1024;
            for (qsizetype n = 0; n < longLine && text.size() < size; n += words.size())
                text += words;
            text += "\r\n";
            for (int i = 0; i < 2000 && text.size() < size; ++i)
                text += i % 3 == 0 ? QByteArray("\r\n") : QByteArray("Fin.\r\n");
            ++round;
        }
        // The last piece added may go past the limit. Cutting here gives exactly 16 MiB, even if
        // that falls inside a word or a line end.
        text.truncate(size);
    }
    return text;
}

QByteArray questionFile() {
    QStringEncoder encoder("windows-1252");
    // One question with two choices, the closing 1 naming the first. The opening loop checks for a
    // question count of 1, so a change here must be carried over there.
    return encoder.encode(QStringLiteral(
        "1\r\nOù le castor trouve-t-il du bois ?\r\n2\r\nPrès du moulin\r\nSur la glace\r\n1\r\n"));
}

// Sorts its own copy and returns the middle value, the upper one of the two when the count is
// even. An empty list would have no element to return.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Replaces a file that already exists. A file that can't be opened or is written only in part ends
// the whole run with code 1, since timings on incomplete texts would mean nothing.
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
    // Unlike a plain count, values below 3 are raised to 3, and a word counts as 0. The later
    // sections derive their own number of rounds from this one.
    const int repeats = argc > 1 ? std::max(3, atoi(argv[1])) : 9;
    // Deletes the folder and the texts in it when it is destroyed. It is declared before the
    // window, so it goes after it.
    QTemporaryDir root;
    if (!root.isValid()) return 1;
    Settings settings;
    settings.libraryRoot = root.path();
    const QString texts = textsFolder(settings);
    // Creates the missing parent folders as well, so the texts folder itself exists after this one
    // call.
    QDir().mkpath(texts + QStringLiteral("/qcm"));

    const SystemClock clock;
    const StoredSettings source(settings);
    // The source and the clock are declared above the window, so they are destroyed after it and
    // stay valid for as long as it lives.
    Form1 window(source, clock, makeSystemReportPrinter);
    window.state().userName = QStringLiteral("Léa");
    window.show();
    // The widgets are searched by type, without a name, so each search returns the first match in
    // the window. Either may be null, which is checked before anything is measured.
    auto* file1 = window.findChild<FileList*>();
    auto* text1 = window.findChild<QPlainTextEdit*>();
    if (file1 == nullptr || text1 == nullptr) {
        std::fprintf(stderr, "the window has no File1 or Text1\n");
        return 1;
    }

    // The floor: a bare text box where Text1 stands, with Text1's font.
    QWidget floorWindow;
    // Same window size, same position and same font as Text1, so both boxes wrap and paint the
    // same amount of text.
    floorWindow.setFixedSize(window.size());
    QPlainTextEdit floorText(&floorWindow);
    floorText.setGeometry(text1->geometry());
    floorText.setFont(text1->font());
    floorWindow.show();
    // Lets both windows finish their first showing and layout, so that this work doesn't fall into
    // the first sample.
    QApplication::processEvents();

    std::printf("opening a text, double click to the text painted (median of %d):\n", repeats);
    for (const qsizetype mib : {1, 10}) {
        const QString name = QStringLiteral("long%1.txt").arg(mib);
        write(texts + QLatin1Char('/') + name, readingText(mib * 1024 * 1024));
        // Drops the four characters of .txt, so long10.txt gets its questions from qcm/long10.qst.
        write(texts + QStringLiteral("/qcm/") + name.left(name.size() - 4) + QStringLiteral(".qst"),
              questionFile());

        std::vector<double> program, floor;
        // One extra round, whose samples are removed from both lists before the medians are taken.
        for (int i = 0; i < repeats + 1; ++i) {
            // The program: a fresh pupil's list, the text chosen, then the double click.
            window.setFileFolder(texts);
            const QList<QListWidgetItem*> found = file1->findItems(name, Qt::MatchExactly);
            if (found.isEmpty()) return 1;
            file1->setCurrentItem(found.first());
            // Puts a short line in place of the text of the previous round. The events are handled
            // before the timer starts, so discarding up to 10 MiB and repainting the box aren't
            // measured.
            window.setText(QStringLiteral("<------------- Double cliquer sur un fichier texte."));
            QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            File1_DblClick(window.context());
            QApplication::processEvents();  // what the event loop does next: paint what changed
            program.push_back(timer.nsecsElapsed() / 1e6);
            // Makes sure that the double click really opened the text and its question file. The
            // text is repeated in whole paragraphs and may be a little longer than asked for, so
            // the test is for at least that size.
            if (window.state().textContent.size() < mib * 1024 * 1024 ||
                window.state().questionnaire.questionCount != 1) {
                std::fprintf(stderr, "the text or its questions were not opened\n");
                return 1;
            }

            // The floor box is emptied outside the measured time too, so both sides start from an
            // almost empty box.
            floorText.setPlainText(QString());
            QApplication::processEvents();
            // Starting the same timer again resets it to zero.
            timer.start();
            QFile file(texts + QLatin1Char('/') + name);
            if (!file.open(QIODevice::ReadOnly)) return 1;
            QStringDecoder decoder("windows-1252");
            // Reading, decoding, filling the box and then painting it are the whole floor. There
            // is no question file and no quiz state on this side.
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

    // An exercise of everyday size, with its side file and without: the side file must cost the
    // opening next to nothing. The two alternate, so both meet the same machine.
    {
        // These openings are short and the target is tight, so there are five times as many
        // rounds: 45 by default, plus one for warming up.
        const int sideRepeats = repeats * 5;
        std::printf(
            "opening an exercise with its side file, against the same without one "
            "(median of %d):\n",
            sideRepeats);
        QString questions = QStringLiteral("20\r\n");
        QJsonObject byQuestion;
        for (int q = 1; q <= 20; ++q) {
            questions += QStringLiteral("Que fait le castor à la question %1 ?\r\n4\r\n").arg(q);
            QJsonObject byChoice;
            // The question file and the side file are built in the same loop, so the keys "1" to
            // "4" match the order of the choices in the file.
            for (int c = 1; c <= 4; ++c) {
                questions += QStringLiteral("Il ronge le bois tendre numéro %1\r\n").arg(c);
                byChoice.insert(QString::number(c),
                                QStringLiteral("Relis le paragraphe %1 : le castor y ronge un "
                                               "saule près du moulin.")
                                    .arg(c));
            }
            // Each question closes with the number 2, which must lie within its four choices.
            questions += QStringLiteral("2\r\n");
            byQuestion.insert(
                QString::number(q),
                QJsonObject{
                    {QStringLiteral("competence"), QStringLiteral("Repérer une information")},
                    {QStringLiteral("retour"), QStringLiteral("Le castor vit près de l'eau.")},
                    {QStringLiteral("retoursChoix"), byChoice}});
        }
        // The question file is written in Windows-1252, whereas toJson produces UTF-8 for the side
        // file. The two must not share an encoder.
        QStringEncoder encoder("windows-1252");
        const QByteArray questionBytes = encoder.encode(questions);
        const QByteArray side =
            QJsonDocument(QJsonObject{
                              {QStringLiteral("format"), QStringLiteral("olmaro-exercice")},
                              {QStringLiteral("version"), 1},
                              {QStringLiteral("melangerChoix"), true},
                              {QStringLiteral("questions"), byQuestion},
                          })
                .toJson();
        const QByteArray story = readingText(6 * 1024);
        // Both exercises get the same story and the same questions. Only the first receives a side
        // file below, so the difference between their times comes down to that file.
        for (const QString& stem : {QStringLiteral("avec"), QStringLiteral("sans")}) {
            write(texts + QLatin1Char('/') + stem + QStringLiteral(".txt"), story);
            write(texts + QStringLiteral("/qcm/") + stem + QStringLiteral(".qst"), questionBytes);
        }
        write(texts + QStringLiteral("/qcm/avec.exercice.json"), side);

        // Opens one exercise and returns the milliseconds from the double click to the painted
        // text. Choosing the file and resetting the box happen before the timer starts. A file
        // missing from the list, or a question count other than 20, ends the run with code 1.
        auto openOnce = [&](const QString& name) -> double {
            window.setFileFolder(texts);
            const QList<QListWidgetItem*> found = file1->findItems(name, Qt::MatchExactly);
            if (found.isEmpty()) std::exit(1);
            file1->setCurrentItem(found.first());
            window.setText(QStringLiteral("<------------- Double cliquer sur un fichier texte."));
            QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            File1_DblClick(window.context());
            QApplication::processEvents();
            const double ms = timer.nsecsElapsed() / 1e6;
            if (window.state().questionnaire.questionCount != 20) std::exit(1);
            return ms;
        };
        std::vector<double> with, without;
        for (int i = 0; i < sideRepeats + 1; ++i) {
            with.push_back(openOnce(QStringLiteral("avec.txt")));
            // The side file sets melangerChoix to true, so this flag shows that it was really
            // read. It has to be tested before the next line, which opens the other exercise in
            // the same window and state.
            if (!window.state().extras.shuffleChoices) {
                std::fprintf(stderr, "the side file was not read\n");
                return 1;
            }
            without.push_back(openOnce(QStringLiteral("sans.txt")));
        }
        with.erase(with.begin());
        without.erase(without.begin());
        // Here the floor is the opening without a side file: 2.08 ms against 2.00 ms gives 1.04,
        // which meets the target, while 2.12 ms gives 1.06 and misses it.
        const double p = median(with), f = median(without);
        std::printf("  %-32s %10.3f ms   floor %10.3f ms   ratio %5.2fx   target 1.05x: %s\n",
                    "with its side file", p, f, p / f, p / f <= 1.05 ? "met" : "MISSED");
    }

    // Every shape of line at the largest size, against lines of 80 characters.
    const int shapeRepeats = std::max(3, repeats / 3);
    std::printf(
        "opening 16 MiB in each shape of line, against 16 MiB of 80-character lines"
        " (median of %d):\n",
        shapeRepeats);
    // The names are the ones shapedText compares with, and an unknown name would fall into its
    // mixed case. The next list describes the same shapes in the same order, as both are read with
    // one index.
    const QStringList shapes{QStringLiteral("80"), QStringLiteral("one line"),
                             QStringLiteral("no blanks"), QStringLiteral("empty"),
                             QStringLiteral("mixed")};
    const QStringList describe{
        QStringLiteral("lines of 80 characters"), QStringLiteral("one line, no line end"),
        QStringLiteral("one line, no blank"), QStringLiteral("empty lines only"),
        QStringLiteral("very long lines mixed")};
    // Filled in by the first shape and used as the divisor for the others, so the lines of 80
    // characters must stay first in the list.
    double reference = 0;
    for (int s = 0; s < shapes.size(); ++s) {
        const QString name = QStringLiteral("forme%1.txt").arg(s);
        const QByteArray bytes = shapedText(shapes[s]);
        write(texts + QLatin1Char('/') + name, bytes);
        write(texts + QStringLiteral("/qcm/") + name.left(name.size() - 4) + QStringLiteral(".qst"),
              questionFile());
        // Only the program is timed here. There is no bare text box to compare with, as each shape
        // is set against the first one.
        std::vector<double> program;
        for (int i = 0; i < shapeRepeats + 1; ++i) {
            window.setFileFolder(texts);
            const QList<QListWidgetItem*> found = file1->findItems(name, Qt::MatchExactly);
            if (found.isEmpty()) return 1;
            file1->setCurrentItem(found.first());
            window.setText(QStringLiteral("<------------- Double cliquer sur un fichier texte."));
            QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            File1_DblClick(window.context());
            QApplication::processEvents();
            program.push_back(timer.nsecsElapsed() / 1e6);
            // Exact equality works because each Windows-1252 byte becomes one character and the
            // line ends are counted as they stand in the file. A text cut short or left unopened
            // stops the run.
            if (window.state().textContent.size() != bytes.size()) {
                std::fprintf(stderr, "%s was not opened\n", qPrintable(describe[s]));
                return 1;
            }
        }
        program.erase(program.begin());
        const double p = median(program);
        if (s == 0) {
            reference = p;
            std::printf("  %-32s %10.1f ms   (the reference)\n", qPrintable(describe[s]), p);
        } else {
            // With a reference of 300 ms, a shape that takes 450 ms has a ratio of 1.50 and meets
            // the target; at 660 ms the ratio is 2.20 and it is missed.
            std::printf("  %-32s %10.1f ms   ratio %5.2fx   target 2.00x: %s\n",
                        qPrintable(describe[s]), p, p / reference,
                        p / reference <= 2.0 ? "met" : "MISSED");
        }
    }
    // A missed target changes only the printed word. A code of 1 is kept for a run that couldn't
    // be carried out.
    return 0;
}
