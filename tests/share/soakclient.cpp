// One PC of the classroom in the share soak, using the program's own library code.
//
//   soakclient read FOLDER STOPFILE        a pupil's PC: opens FOLDER/conte.txt and its questions
//                                          again and again until STOPFILE exists, and sorts what
//                                          it was given
//   soakclient save FOLDER SERVER COUNT    the teacher's PC: saves FOLDER/conte.txt COUNT times
//                                          and checks each outcome on the server's own disk
//   soakclient text N                      prints version N of the text
//
// Each prints one line of counts, "name=value" separated by blanks.
#include <chrono>
#include <cstdio>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "files/replace.h"
#include "files/textfile.h"
#include "library/exerciseload.h"

using namespace olmaro;

namespace {

// Version n of the text: every line names its version, so a text that mixes two versions, or
// stops short, is told apart from a whole one. Versions differ in length, as edits do, so that a
// reader that goes by an old size is caught.
QString versionText(int n) {
    QString text = QStringLiteral("Version %1\r\n").arg(n, 5, 10, QLatin1Char('0'));
    for (int line = 1; line <= 120 + n % 7; ++line)
        text += QStringLiteral(
                    "Ligne %1 de la version %2 : le renard roux saute la haie du "
                    "jardin, et la poule s'envole.\r\n")
                    .arg(line, 3, 10, QLatin1Char('0'))
                    .arg(n, 5, 10, QLatin1Char('0'));
    return text;
}

QByteArray versionBytes(int n) {
    return encodeText(versionText(n), TextEncoding::Windows1252).bytes;
}

int versionOf(const QString& text) {
    static const QRegularExpression header(QStringLiteral("^Version (\\d{5})\\r\\n"));
    const QRegularExpressionMatch match = header.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// whole, empty, mixed (lines of two versions) or torn (anything else that is not whole).
const char* sortText(const QString& text) {
    if (text.isEmpty()) return "empty";
    const int n = versionOf(text);
    if (n >= 0 && text == versionText(n)) return "whole";
    static const QRegularExpression named(QStringLiteral("de la version (\\d{5})"));
    auto it = named.globalMatch(text);
    QSet<QString> versions;
    while (it.hasNext()) versions.insert(it.next().captured(1));
    return versions.size() > 1 ? "mixed" : "torn";
}

int readLoop(const QString& folder, const QString& stopFile) {
    QMap<QString, int> counts{{"opened", 0}, {"whole", 0},    {"torn", 0},         {"empty", 0},
                              {"mixed", 0},  {"reported", 0}, {"questions_bad", 0}};
    QStringList reasons;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (!QFile::exists(stopFile) && std::chrono::steady_clock::now() < end) {
        const ExerciseFiles files = loadExerciseFiles(folder, QStringLiteral("conte.txt"), true);
        ++counts["opened"];
        if (!files.text.ok) {
            // The pupil would see a message: honest, but counted.
            ++counts["reported"];
            if (reasons.size() < 3) reasons << files.text.reason;
            continue;
        }
        ++counts[QString::fromLatin1(sortText(files.text.text))];
        if (!files.questions || !files.questions->ok ||
            files.questions->questionnaire.questionCount != 2)
            ++counts["questions_bad"];
        // A pupil reads before the next one opens: a short pause between openings.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    QStringList out;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    std::printf("%s\n", qPrintable(out.join(QLatin1Char(' '))));
    for (const QString& reason : reasons)
        std::fprintf(stderr, "reported: %s\n", qPrintable(reason));
    return 0;
}

// Whatever lies beside the text and its question folder: files of a save, whatever their names.
QStringList leftovers(const QString& serverFolder) {
    QStringList names =
        QDir(serverFolder)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral("conte.txt"));
    names.removeAll(QStringLiteral("qcm"));
    return names;
}

int saveLoop(const QString& folder, const QString& serverFolder, int count) {
    const QString path = folder + QStringLiteral("/conte.txt");
    const QString onServer = serverFolder + QStringLiteral("/conte.txt");
    int saved = 0, failed = 0, falseSuccess = 0, failedButChanged = 0, leftDuring = 0;
    QByteArray current = versionBytes(0);
    QStringList reasons;
    for (int n = 1; n <= count; ++n) {
        const QByteArray bytes = versionBytes(n);
        const FileWrite written = replaceFile(path, bytes);
        QFile server(onServer);
        const QByteArray there = server.open(QIODevice::ReadOnly) ? server.readAll() : QByteArray();
        if (written.ok) {
            ++saved;
            if (there != bytes) ++falseSuccess;
            current = bytes;
        } else {
            ++failed;
            if (reasons.size() < 3) reasons << written.reason;
            if (there != current) ++failedButChanged;
        }
        // An old version that pupils still hold open is removed by the server when they let go.
        const QStringList left = leftovers(serverFolder);
        for (const QString& name : left)
            if (!name.endsWith(QLatin1String(".ancien"))) ++leftDuring;
    }
    std::printf(
        "saves=%d saved=%d failed=%d false_success=%d failed_but_changed=%d "
        "temporary_during=%d\n",
        count, saved, failed, falseSuccess, failedButChanged, leftDuring);
    for (const QString& reason : reasons) std::fprintf(stderr, "failed: %s\n", qPrintable(reason));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("read")) return readLoop(args[2], args[3]);
    if (args.size() == 5 && args[1] == QLatin1String("save"))
        return saveLoop(args[2], args[3], args[4].toInt());
    if (args.size() == 3 && args[1] == QLatin1String("text")) {
        const QByteArray bytes = versionBytes(args[2].toInt());
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return 0;
    }
    std::fprintf(stderr,
                 "usage: soakclient read FOLDER STOPFILE | save FOLDER SERVER COUNT | "
                 "text N\n");
    return 2;
}
