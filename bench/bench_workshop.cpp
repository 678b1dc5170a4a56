// The workshop: importing a bank of 10,000 GIFT questions, and checking a library of 1,000
// exercises, each against the floor of reading the same bytes from disk and decoding them;
// reading 16 MiB banks of one text marked as HTML or Markdown, made of a sign that opens what
// never closes, against a plain 16 MiB bank; then the commands' work as a school's script asks
// for it: « --import » of a bank of 20,000 questions, its report written to a file, against
// reading the bank into memory, and « --check » of a library of 10,000 texts against listing its
// folders and reading its question files (bench.py times them as processes).
//
//   bench_workshop [repeats]
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "workshop/bank.h"
#include "workshop/check.h"
#include "workshop/commands.h"

using namespace olmaro;

namespace {

// Takes its own copy, so sorting leaves the caller's samples in order. The list must not be empty.
// With an even count the upper of the two middle values is taken: 9 samples give index 4, the true
// middle, while 4 give index 2, the third smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Creates the file or replaces what it held. A fixture that cannot be opened, or that takes fewer
// bytes than given, ends the run through qFatal, so no time is measured on a partial one.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Both sides of the import timing load the bank through this function, so the cost of QFile
// cancels out of the comparison.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// A bank as a teacher's would be: names, comments, a few HTML questions and feedback.
QByteArray gift(int questions) {
    // The text is built in UTF-16 and encoded once at the end. Every fifth question is wrapped in
    // [html] and a paragraph, so a bank of 10,000 holds 2,000 of them; the number in each name and
    // wording keeps the questions distinct.
    QString text = QStringLiteral("// Banque de lecture du CM1\n\n");
    for (int q = 1; q <= questions; ++q) {
        text += QStringLiteral("::Lecture %1:: ").arg(q);
        if (q % 5 == 0) text += QStringLiteral("[html]<p>");
        // The number is filled into this piece before it is appended, so arg never scans the
        // growing bank for place markers.
        text += QStringLiteral(
                    "Dans le chapitre %1, où l'écureuil cache-t-il ses noisettes "
                    "avant l'hiver ?")
                    .arg(q);
        if (q % 5 == 0) text += QStringLiteral("</p>");
        text += QStringLiteral(
            " {\n\t=Dans le creux d'un vieux chêne#Bravo !\n\t~Sous la "
            "neige\n\t~Dans le grenier de la ferme\n\t~Au fond de l'étang#Il "
            "n'aime pas l'eau.\n}\n\n");
    }
    return text.toUtf8();
}

// A library of count texts, each with its question file of five questions in Windows-1252; the
// question files' paths are appended to questionFiles.
void makeLibrary(const QString& root, int count, QStringList& questionFiles) {
    // Creates both folders at once, since qcm lies inside textes; write creates no folders and
    // would stop the run.
    QDir().mkpath(root + QStringLiteral("/textes/qcm"));
    QStringEncoder windows1252("windows-1252");
    for (int n = 1; n <= count; ++n) {
        // Padded to five digits, so text 7 is texte00007 and names keep one length up to 99,999.
        // The text and its question file share this name and differ in folder and extension.
        const QString name = QStringLiteral("texte%1").arg(n, 5, 10, QLatin1Char('0'));
        write(root + QStringLiteral("/textes/") + name + QStringLiteral(".txt"),
              windows1252.encode(QStringLiteral("L'écureuil et l'hiver, chapitre %1.\r\n").arg(n)));
        // The leading 5 has to agree with the loop below, which appends five blocks: the question,
        // a 4, four choices and a 1, each on its own CRLF line.
        QString questions = QStringLiteral("5\r\n");
        for (int q = 1; q <= 5; ++q)
            questions += QStringLiteral(
                             "Où l'écureuil cache-t-il la noisette %1 ?\r\n4\r\nDans "
                             "un chêne\r\nSous la neige\r\nAu grenier\r\nDans "
                             "l'étang\r\n1\r\n")
                             .arg(q);
        const QString path = root + QStringLiteral("/textes/qcm/") + name + QStringLiteral(".qst");
        write(path, windows1252.encode(questions));
        questionFiles.append(path);
    }
}

// The names in a folder, as the floor of listing it.
int listFolder(const QString& folder) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr) qFatal("cannot list %s", qPrintable(folder));
    int names = 0;
    while (::readdir(dir) != nullptr) ++names;
    ::closedir(dir);
    return names;
}

// Reading a file into memory, as plainly as it can be done.
qsizetype readPlain(const QByteArray& path, QByteArray& buffer) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) qFatal("cannot read %s", path.constData());
    struct stat info {};
    ::fstat(fd, &info);
    // The buffer belongs to the caller and is passed again for the next file, so reading a file of
    // the same size again needs no new allocation.
    buffer.resize(qsizetype(info.st_size));
    qsizetype done = 0;
    // One read may return fewer bytes than asked for, so the loop goes on from where the last one
    // ended. It stops early at the end of the file or on an error, and the count returned is then
    // below the buffer's size.
    while (done < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + done, size_t(buffer.size() - done));
        if (n <= 0) break;
        done += n;
    }
    ::close(fd);
    return done;
}

// The commands at the scale of a school's script.
void benchCommands(const QTemporaryDir& dir, int repeats) {
    std::FILE* report = std::fopen(qPrintable(dir.filePath(QStringLiteral("rapport.txt"))), "w");
    // The summary is formatted like a real one but costs no disk space, while the report goes to a
    // real file because writing it is part of what is timed.
    std::FILE* summary = std::fopen("/dev/null", "w");
    if (report == nullptr || summary == nullptr) qFatal("cannot open the reports");

    const QString bankPath = dir.filePath(QStringLiteral("banque20000.gift"));
    const QString questionPath = dir.filePath(QStringLiteral("banque20000.qst"));
    write(bankPath, gift(20000));
    // The path is encoded before the clock starts, so the floor pays for the system calls and not
    // for a conversion.
    const QByteArray bankName = QFile::encodeName(bankPath);
    std::vector<double> program, floor;
    QByteArray buffer;
    // One round more than asked for: the first warms caches and grows the buffer, and is erased
    // before the medians are taken.
    for (int r = 0; r < repeats + 1; ++r) {
        // Each import writes its report over the previous one, so the file does not grow from
        // round to round.
        std::rewind(report);
        QElapsedTimer timer;
        timer.start();
        const int status =
            runImport(bankPath, questionPath, QStringLiteral("gift"), true, report, summary);
        // Pushes what stdio still buffers to the file while the clock runs; otherwise part of the
        // writing would go untimed.
        std::fflush(report);
        program.push_back(timer.nsecsElapsed() / 1e6);
        // This bank is expected to give status 1. Any other value means that different work was
        // timed, so the run stops instead of printing a misleading ratio.
        if (status != 1) qFatal("unexpected import: status %d", status);

        timer.restart();
        if (readPlain(bankName, buffer) == 0) qFatal("empty bank");
        floor.push_back(timer.nsecsElapsed() / 1e6);
    }
    program.erase(program.begin());
    floor.erase(floor.begin());
    const double ip = median(program), ifl = median(floor);

    const QString root = dir.filePath(QStringLiteral("biblio10000"));
    QStringList questionFiles;
    makeLibrary(root, 10000, questionFiles);
    // Encoded once ahead of the timing, again to keep the floor down to listing and reading.
    std::vector<QByteArray> names;
    for (const QString& path : questionFiles) names.push_back(QFile::encodeName(path));
    // Both lists are used again for the check, so the import's samples must go first; their
    // medians are already held in ip and ifl.
    program.clear();
    floor.clear();
    for (int r = 0; r < repeats + 1; ++r) {
        QElapsedTimer timer;
        timer.start();
        const int status = runCheck({root}, QString(), report, summary);
        program.push_back(timer.nsecsElapsed() / 1e6);
        // The generated library is expected to check with status 0, unlike the bank above.
        if (status != 0) qFatal("unexpected check: status %d", status);

        timer.restart();
        // The floor lists both folders but opens only the question files, not the texts. Adding
        // names and bytes into one sum gives the test below a result that depends on all this
        // work.
        qsizetype bytes = listFolder(root + QStringLiteral("/textes")) +
                          listFolder(root + QStringLiteral("/textes/qcm"));
        for (const QByteArray& name : names) bytes += readPlain(name, buffer);
        floor.push_back(timer.nsecsElapsed() / 1e6);
        if (bytes == 0) qFatal("empty files");
    }
    program.erase(program.begin());
    floor.erase(floor.begin());
    const double cp = median(program), cf = median(floor);
    std::fclose(report);
    std::fclose(summary);

    // The targets are set on the commands as processes (bench.py); here is the work alone.
    std::printf("  %-32s %10.3f ms   floor %10.3f ms   ratio %5.2fx\n",
                "runImport, 20,000 questions", ip, ifl, ip / ifl);
    std::printf("  %-32s %10.3f ms   floor %10.3f ms   ratio %5.2fx\n", "runCheck, 10,000 texts",
                cp, cf, cp / cf);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // At least three repeats: an argument of 1, or one that is no number and so reads as 0,
    // becomes 3. Without an argument there are 9. The medians therefore never see an empty list.
    const int repeats = argc > 1 ? std::max(3, atoi(argv[1])) : 9;
    // Holds every bank and library made below, and is removed with its contents when main returns.
    QTemporaryDir dir;

    // Import.
    const QString bankPath = dir.filePath(QStringLiteral("banque.gift"));
    write(bankPath, gift(10000));
    std::vector<double> program, floor;
    for (int r = 0; r < repeats + 1; ++r) {
        QElapsedTimer timer;
        timer.start();
        // The file is read inside the timed part on both sides, so the ratio sets importing
        // against decoding the same bytes.
        const BankImport result = importBank(readAll(bankPath), BankFormat::Gift);
        program.push_back(timer.nsecsElapsed() / 1e6);
        // Tested after the sample is taken, so it costs no measured time. The exact number of
        // problems ties the figures to one known result: changing the generated bank or what the
        // importer reports means updating 9980.
        if (!result.ok || result.problems.size() != 9980) qFatal("unexpected import");

        timer.restart();
        // A decoder keeps state between calls, so each round starts with a fresh one.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(readAll(bankPath));
        floor.push_back(timer.nsecsElapsed() / 1e6);
        if (text.isEmpty()) qFatal("empty bank");
    }
    program.erase(program.begin());
    floor.erase(floor.begin());
    const double ip = median(program), ifl = median(floor);

    // The library check.
    const QString root = dir.filePath(QStringLiteral("biblio"));
    QDir().mkpath(root + QStringLiteral("/textes/qcm"));
    QStringEncoder windows1252("windows-1252");
    QStringList questionFiles;
    for (int n = 1; n <= 1000; ++n) {
        // Four digits are enough here, where makeLibrary pads to five; the files otherwise have
        // the same shape.
        const QString name = QStringLiteral("texte%1").arg(n, 4, 10, QLatin1Char('0'));
        write(root + QStringLiteral("/textes/") + name + QStringLiteral(".txt"),
              windows1252.encode(QStringLiteral("L'écureuil et l'hiver, chapitre %1.\r\n").arg(n)));
        QString questions = QStringLiteral("5\r\n");
        for (int q = 1; q <= 5; ++q)
            questions += QStringLiteral(
                             "Où l'écureuil cache-t-il la noisette %1 ?\r\n4\r\nDans "
                             "un chêne\r\nSous la neige\r\nAu grenier\r\nDans "
                             "l'étang\r\n1\r\n")
                             .arg(q);
        const QString path = root + QStringLiteral("/textes/qcm/") + name + QStringLiteral(".qst");
        write(path, windows1252.encode(questions));
        questionFiles.append(path);
    }
    program.clear();
    floor.clear();
    for (int r = 0; r < repeats + 1; ++r) {
        QElapsedTimer timer;
        timer.start();
        const LibraryCheck check = checkLibrary(root);
        program.push_back(timer.nsecsElapsed() / 1e6);
        // All three must hold: the check ran, found nothing to report and reached all 1,000
        // question files. A check that skipped files would look fast for the wrong reason.
        if (!check.ok || !check.problems.isEmpty() || check.questionFiles != 1000)
            qFatal("unexpected check");

        timer.restart();
        qsizetype characters = 0;
        for (const QString& path : questionFiles) {
            // Made anew for each file, so no state passes from one file to the next; its cost is
            // part of the floor.
            QStringDecoder decoder("windows-1252");
            const QString text = decoder.decode(readAll(path));
            characters += text.size();
        }
        floor.push_back(timer.nsecsElapsed() / 1e6);
        if (characters == 0) qFatal("empty files");
    }
    program.erase(program.begin());
    floor.erase(floor.begin());
    const double cp = median(program), cf = median(floor);

    // Marked texts of 16 MiB against a plain one of the same size.
    constexpr qsizetype kMarked = 16 * 1024 * 1024 - 64;
    // Repeats the sign as often as it fits and closes with one answer block, so the whole bank is
    // a single question. Signs of one or four bytes divide kMarked exactly, so the banks differ in
    // size only by their heads.
    auto oneText = [](const QByteArray& head, const QByteArray& sign) {
        return head + sign.repeated(kMarked / sign.size()) + QByteArrayLiteral(" {=a ~b}\n");
    };
    const QByteArray plainBank = oneText(QByteArray(), QByteArrayLiteral("a"));
    struct Shape {
        const char* name;
        QByteArray bank;
        // Stays 0 until timeRead has run on the shape's bank; the printing loop needs it filled
        // in.
        double ms = 0;
    };
    std::vector<Shape> shapes = {
        {"16 MiB [html] of &", oneText("[html]", "&")},
        {"16 MiB [html] of <", oneText("[html]", "<")},
        {"16 MiB [markdown] of [a](", oneText("[markdown]", "[a](")},
    };
    // Times readGift alone on a bank already in memory, so no disk access enters these figures. It
    // drops its first round as the loops above do.
    auto timeRead = [&](const QByteArray& bank) {
        std::vector<double> times;
        for (int r = 0; r < repeats + 1; ++r) {
            QElapsedTimer timer;
            timer.start();
            const BankRead read = readGift(bank);
            times.push_back(timer.nsecsElapsed() / 1e6);
            // Exactly one question must come back: a reader that gave up on the unclosed signs or
            // split the text would not be comparable with the plain bank.
            if (!read.ok || read.questions.size() != 1) qFatal("unexpected read");
        }
        times.erase(times.begin());
        return median(times);
    };
    // Serves as the floor for all three marked shapes, so their ratio shows what the marks cost
    // over the same amount of ordinary text.
    const double plainMs = timeRead(plainBank);
    for (Shape& shape : shapes) shape.ms = timeRead(shape.bank);

    std::printf("workshop (median of %d):\n", repeats);
    // The target is only printed: a ratio above it changes neither the exit status nor the rest of
    // the run.
    std::printf("  %-32s %10.3f ms   floor %10.3f ms   ratio %5.2fx   target 2.00x\n",
                "import 10,000 GIFT questions", ip, ifl, ip / ifl);
    std::printf("  %-32s %10.3f ms   floor %10.3f ms   ratio %5.2fx   target 2.00x\n",
                "check 1,000 question files", cp, cf, cp / cf);
    for (const Shape& shape : shapes)
        std::printf("  %-32s %10.3f ms   floor %10.3f ms   ratio %5.2fx   target 2.00x\n",
                    shape.name, shape.ms, plainMs, shape.ms / plainMs);
    // Works in the same temporary folder, under file and folder names of its own, so it does not
    // disturb what was made above.
    benchCommands(dir, repeats);
    return 0;
}
