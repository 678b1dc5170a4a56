// Read-aloud through the real engine: a sound server and a speech server of the test's own, the
// program's voice reading French sentences into a null sink whose monitor is recorded; each
// recording must hold sound, not silence. The first reading goes by the direct line to the
// speech server, the one after Qt's engine is made through the engine.

#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "access/readaloud.h"
#include "access/speechvoice.h"

using namespace olmaro;

namespace {

// Polls every 20 ms through QTest::qWait, so events are still handled while it waits. The file is
// looked for before the deadline is checked, so one that already exists passes at once. The
// callers take a socket's appearance as the sign that its server is up.
bool waitForFile(const QString& path, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!QFileInfo::exists(path)) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(20);
    }
    return true;
}

}  // namespace

class SpeechTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void voiceIsHeard();

private:
    QProcess* start(const QString& program, const QStringList& arguments);
    void startRecording(const QString& name);
    // The RMS amplitude of what was recorded since startRecording.
    double stopRecording();
    void stopAll();

    QTemporaryDir dir_;
    QProcessEnvironment env_;
    // Newest first, so stopAll ends the clients before the servers they are connected to.
    QList<QProcess*> processes_;
    // Also listed in processes_, so a recording left running by a failed check is still ended by
    // stopAll. Null until the first startRecording.
    QProcess* recorder_ = nullptr;
    QString recording_;
};

// Returns without waiting for the program to run. One that cannot start shows up only later, as a
// socket that never appears or a recording that fails.
QProcess* SpeechTest::start(const QString& program, const QStringList& arguments) {
    auto* process = new QProcess(this);
    process->setProcessEnvironment(env_);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Appending matters because a program can run more than once: both parec runs write to the
    // same parec.log.
    process->setStandardOutputFile(dir_.filePath(QFileInfo(program).fileName() + ".log"),
                                   QIODevice::Append);
    process->start(program, arguments);
    processes_.prepend(process);
    return process;
}

void SpeechTest::stopAll() {
    for (QProcess* process : processes_) {
        // The recorders that stopRecording has already ended are still in the list.
        if (process->state() == QProcess::NotRunning) continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(2000);
        }
    }
    processes_.clear();
}

void SpeechTest::initTestCase() {
    // A skip in initTestCase skips the test functions too, so a machine without these tools
    // reports no failure.
    for (const char* tool : {"pulseaudio", "pacat", "parec", "speech-dispatcher", "sox"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs %1 (tools/deps.sh installs it)").arg(tool)));
    QVERIFY(dir_.isValid());
    const QString runtime = dir_.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(runtime));
    // The XDG base directory rules want the runtime folder open to its owner alone.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString pulseSocket = dir_.filePath(QStringLiteral("native"));
    const QString speechSocket = dir_.filePath(QStringLiteral("speechd.sock"));

    env_ = QProcessEnvironment::systemEnvironment();
    // With home, runtime and configuration folders inside dir_, the servers do not pick up the
    // user's own settings, nor meet the sound server of the session.
    env_.insert(QStringLiteral("HOME"), dir_.path());
    env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env_.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    env_.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + pulseSocket);

    // Without -n the default script would load other modules; here just the two named with -L are.
    // It stays in the foreground, so the QProcess is the server itself and terminate() reaches it,
    // and an idle time of -1 keeps it up with no client. The sink named t is what gives the
    // recorder its t.monitor.
    start(
        QStringLiteral("pulseaudio"),
        {QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
         QStringLiteral("-L"),
         QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(pulseSocket),
         QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=t")});
    QVERIFY2(waitForFile(pulseSocket, 15000), "the sound server did not start");
    // Started once the sound socket exists, since it plays into that server. A timeout of 0 keeps
    // it from leaving while no client is connected.
    start(QStringLiteral("speech-dispatcher"),
          {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-c"),
           QStringLiteral("unix_socket"), QStringLiteral("-S"), speechSocket});
    QVERIFY2(waitForFile(speechSocket, 15000), "the speech server did not start");

    // A silent stream keeps the sink running, so the recording starts at once and stays whole.
    QProcess* silence =
        start(QStringLiteral("pacat"), {QStringLiteral("-p"), QStringLiteral("-d"),
                                        QStringLiteral("t"), QStringLiteral("/dev/zero")});
    Q_UNUSED(silence);
    // The program's own process talks to these servers.
    qputenv("SPEECHD_ADDRESS", (QStringLiteral("unix_socket:") + speechSocket).toLocal8Bit());
    // env_ reaches the child processes only. These variables must be set in this process before
    // the test makes its voice, which connects from here.
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + pulseSocket).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
}

void SpeechTest::cleanupTestCase() {
    stopAll();
}

void SpeechTest::startRecording(const QString& name) {
    recording_ = dir_.filePath(name);
    recorder_ = start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("t.monitor"),
                                                QStringLiteral("--file-format=wav"), recording_});
    QTest::qWait(200);  // the recorder is connected
}

double SpeechTest::stopRecording() {
    QTest::qWait(300);  // the last of the sound reaches the monitor
    ::kill(pid_t(recorder_->processId()), SIGINT);
    // SIGINT lets parec close its wav file properly, so the file is read only after the process
    // has ended. The -1 returned on each failure is below the 0.01 the test asks for, so it can't
    // pass for sound.
    if (!recorder_->waitForFinished(5000)) return -1;
    QProcess sox;
    // The stat effect of sox reports on the error channel; without merging, readAll would return
    // nothing to match.
    sox.setProcessChannelMode(QProcess::MergedChannels);
    sox.start(QStringLiteral("sox"), {recording_, QStringLiteral("-n"), QStringLiteral("stat")});
    if (!sox.waitForFinished(20000)) return -1;
    const QString stat = QString::fromLocal8Bit(sox.readAll());
    // A line such as "RMS     amplitude:     0.052" gives 0.052. Silence gives 0.
    const QRegularExpressionMatch rms =
        QRegularExpression(QStringLiteral("RMS\\s+amplitude:\\s+([0-9.]+)")).match(stat);
    if (!rms.hasMatch()) qWarning("%s", qPrintable(stat));
    return rms.hasMatch() ? rms.captured(1).toDouble() : -1;
}

void SpeechTest::voiceIsHeard() {
    // The reader gets a factory, not a voice, which is why the voice is fetched from it only after
    // the first toggle.
    ReadAloud reader([](QObject* parent) { return new SystemVoice(0.0, parent); });
    QSignalSpy started(&reader, &ReadAloud::speakingStarted);
    QSignalSpy availability(&reader, &ReadAloud::availabilityChanged);

    startRecording(QStringLiteral("first.wav"));
    reader.toggle(QStringLiteral("Le castor construit sa maison au bord de la rivière."));
    QVERIFY(reader.isActive());
    auto* voice = qobject_cast<SystemVoice*>(reader.voice());
    QVERIFY(voice);
    QSignalSpy engineMade(voice, &SystemVoice::engineReady);
    // Either signal ends the wait, so a voice that can't read fails on the next line with its
    // reason instead of after 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(started.size() == 1 || availability.size() == 1, 30000);
    QVERIFY2(availability.isEmpty(), qPrintable(reader.unavailableReason()));
    // Recording stops only once the reader is idle, so the whole sentence is in the file.
    QTRY_VERIFY_WITH_TIMEOUT(!reader.isActive(), 30000);
    const double first = stopRecording();
    qInfo("RMS amplitude of the first reading: %g", first);
    QVERIFY2(first > 0.01, "the first reading was not heard");

    // Creating the engine takes seconds: the test waits, the program never does.
    QTRY_VERIFY_WITH_TIMEOUT(engineMade.size() == 1, 30000);
    startRecording(QStringLiteral("second.wav"));
    reader.toggle(QStringLiteral("Il ronge les arbres avec ses grandes dents."));
    // The spy counts both readings: the first left it at 1.
    QTRY_VERIFY_WITH_TIMEOUT(started.size() == 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!reader.isActive(), 30000);
    const double second = stopRecording();
    qInfo("RMS amplitude of the reading through the engine: %g", second);
    QVERIFY2(second > 0.01, "the reading through the engine was not heard");
    QVERIFY(availability.isEmpty());
}

QTEST_GUILESS_MAIN(SpeechTest)
#include "tst_speech.moc"
