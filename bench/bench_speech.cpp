// Read-aloud timing against the bare speech engine, with a sound server and a speech server of
// the benchmark's own (a null sink). Prints, as medians:
//   - the first F5 to speech start (the direct line to the speech server, while the engine is
//     made in its thread on that first press), against the target of 500 ms; beside it the
//     floor: making a bare QTextToSpeech on the spot, then say() to Speaking;
//   - when the engine is made, and F5 to speech start after that, against say() to Speaking
//     on the bare engine;
//   - the longest the window's thread went without running its event loop meanwhile.
//     bench_speech [RUNS]

#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextToSpeech>
#include <QTimer>

#include "access/readaloud.h"
#include "access/speechvoice.h"

using namespace olmaro;

namespace {

const QString kSentence = QStringLiteral("Le castor construit sa maison au bord de la rivière.");

bool waitFor(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// The longest gap between two ticks of a 2 ms timer while it runs: how long the thread stalled.
struct StallWatch {
    StallWatch() {
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (last.isValid()) longest = std::max(longest, double(last.nsecsElapsed()) / 1e6);
            last.restart();
        });
        last.start();
        timer.start();
    }
    QTimer timer;
    QElapsedTimer last;
    double longest = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    for (const char* tool : {"pulseaudio", "speech-dispatcher", "pacat"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("read-aloud: %s is missing (tools/deps.sh)\n", tool);
            return 0;
        }
    }
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString pulse = dir.filePath(QStringLiteral("native"));
    const QString speechd = dir.filePath(QStringLiteral("speechd.sock"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + pulse);
    QList<QProcess*> services;
    auto start = [&](const QString& program, const QStringList& arguments) {
        auto* process = new QProcess(&app);
        process->setProcessEnvironment(env);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(program, arguments);
        services.prepend(process);
    };
    start(QStringLiteral("pulseaudio"),
          {QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
           QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
           QStringLiteral("-L"),
           QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(pulse),
           QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=t")});
    waitFor([&] { return QFileInfo::exists(pulse); }, 15000);
    start(QStringLiteral("speech-dispatcher"),
          {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-c"),
           QStringLiteral("unix_socket"), QStringLiteral("-S"), speechd});
    waitFor([&] { return QFileInfo::exists(speechd); }, 15000);
    start(QStringLiteral("pacat"), {QStringLiteral("-p"), QStringLiteral("-d"), QStringLiteral("t"),
                                    QStringLiteral("/dev/zero")});
    qputenv("SPEECHD_ADDRESS", (QStringLiteral("unix_socket:") + speechd).toLocal8Bit());
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + pulse).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());

    QList<double> firstPress, creation, nextPress, stall, floorCreate, floorSay;
    for (int run = 0; run < runs; ++run) {
        {  // The program's way: F5 makes the engine in its thread, then reads.
            ReadAloud reader([](QObject* parent) { return new SystemVoice(0.0, parent); });
            bool started = false;
            QElapsedTimer readyAt;
            QObject::connect(&reader, &ReadAloud::speakingStarted, [&] { started = true; });
            StallWatch watch;
            QElapsedTimer clock;
            clock.start();
            reader.toggle(kSentence);
            QObject::connect(qobject_cast<SystemVoice*>(reader.voice()), &SystemVoice::engineReady,
                             [&] { creation.append(double(clock.nsecsElapsed()) / 1e6); });
            if (!waitFor([&] { return started; }, 30000)) {
                std::printf("read-aloud: the voice did not start (%s)\n",
                            qPrintable(reader.unavailableReason()));
                return 1;
            }
            firstPress.append(double(clock.nsecsElapsed()) / 1e6);
            stall.append(watch.longest);
            reader.toggle(kSentence);  // stop
            const qsizetype made = creation.size();
            waitFor([&] { return creation.size() > made; }, 30000);
            waitFor([] { return false; }, 300);
            started = false;
            clock.restart();
            reader.toggle(kSentence);
            waitFor([&] { return started; }, 10000);
            nextPress.append(double(clock.nsecsElapsed()) / 1e6);
            reader.stop();
            waitFor([] { return false; }, 300);
        }
        {  // The floor: the bare engine, made and used on the spot.
            QElapsedTimer clock;
            clock.start();
            QTextToSpeech speech(QStringLiteral("speechd"));
            floorCreate.append(double(clock.nsecsElapsed()) / 1e6);
            bool speaking = false;
            QObject::connect(&speech, &QTextToSpeech::stateChanged, [&](QTextToSpeech::State s) {
                if (s == QTextToSpeech::Speaking) speaking = true;
            });
            // As the program does it: a reading, stopped, and the next one timed.
            speech.say(kSentence);
            waitFor([&] { return speaking; }, 10000);
            speech.stop(QTextToSpeech::BoundaryHint::Immediate);
            waitFor([] { return false; }, 300);
            speaking = false;
            clock.restart();
            speech.say(kSentence);
            waitFor([&] { return speaking; }, 10000);
            floorSay.append(double(clock.nsecsElapsed()) / 1e6);
            speech.stop();
            waitFor([] { return false; }, 300);
        }
    }
    const double floorFirst = median(floorCreate) + median(floorSay);
    std::printf("read-aloud, medians of %d runs:\n", runs);
    std::printf(
        "  first F5 to speech start          %8.1f ms  floor (make + say) %8.1f ms  ratio %.2fx"
        "  target within 500 ms: %s\n",
        median(firstPress), floorFirst, median(firstPress) / floorFirst,
        median(firstPress) <= 500 ? "met" : "MISSED");
    std::printf("  the engine made, from the first F5 %7.1f ms  floor (make)       %8.1f ms\n",
                median(creation), median(floorCreate));
    std::printf(
        "  F5 to speech start, engine made   %8.1f ms  floor (say)        %8.1f ms  ratio %.2fx\n",
        median(nextPress), median(floorSay), median(nextPress) / median(floorSay));
    std::printf(
        "  longest stall of the window's thread meanwhile %.1f ms (the floor stalls %.0f ms)\n",
        median(stall), median(floorCreate));
    for (QProcess* process : services) {
        process->terminate();
        if (!process->waitForFinished(5000)) process->kill();
    }
    return 0;
}
