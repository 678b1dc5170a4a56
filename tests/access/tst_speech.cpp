// Read-aloud through the real engine: a sound server and a speech server of the test's own, the
// program's voice reading a French sentence into a null sink whose monitor is recorded; the
// recording must hold sound, not silence.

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
    void stopAll();

    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QList<QProcess*> processes_;
    QProcess* recorder_ = nullptr;
};

QProcess* SpeechTest::start(const QString& program, const QStringList& arguments) {
    auto* process = new QProcess(this);
    process->setProcessEnvironment(env_);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardOutputFile(dir_.filePath(QFileInfo(program).fileName() + ".log"),
                                   QIODevice::Append);
    process->start(program, arguments);
    processes_.prepend(process);
    return process;
}

void SpeechTest::stopAll() {
    for (QProcess* process : processes_) {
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
    for (const char* tool : {"pulseaudio", "pacat", "parec", "speech-dispatcher", "sox"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs %1 (tools/deps.sh installs it)").arg(tool)));
    QVERIFY(dir_.isValid());
    const QString runtime = dir_.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString pulseSocket = dir_.filePath(QStringLiteral("native"));
    const QString speechSocket = dir_.filePath(QStringLiteral("speechd.sock"));

    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("HOME"), dir_.path());
    env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env_.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    env_.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + pulseSocket);

    start(
        QStringLiteral("pulseaudio"),
        {QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
         QStringLiteral("-L"),
         QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(pulseSocket),
         QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=t")});
    QVERIFY2(waitForFile(pulseSocket, 15000), "the sound server did not start");
    start(QStringLiteral("speech-dispatcher"),
          {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-c"),
           QStringLiteral("unix_socket"), QStringLiteral("-S"), speechSocket});
    QVERIFY2(waitForFile(speechSocket, 15000), "the speech server did not start");

    // A silent stream keeps the sink running, so the recording starts at once and stays whole.
    QProcess* silence =
        start(QStringLiteral("pacat"), {QStringLiteral("-p"), QStringLiteral("-d"),
                                        QStringLiteral("t"), QStringLiteral("/dev/zero")});
    Q_UNUSED(silence);
    recorder_ = start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("t.monitor"),
                                                QStringLiteral("--file-format=wav"),
                                                dir_.filePath(QStringLiteral("rec.wav"))});

    // The program's own process talks to these servers.
    qputenv("SPEECHD_ADDRESS", (QStringLiteral("unix_socket:") + speechSocket).toLocal8Bit());
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + pulseSocket).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
}

void SpeechTest::cleanupTestCase() {
    stopAll();
}

void SpeechTest::voiceIsHeard() {
    ReadAloud reader([](QObject* parent) { return new SystemVoice(0.0, parent); });
    QSignalSpy started(&reader, &ReadAloud::speakingStarted);
    QSignalSpy availability(&reader, &ReadAloud::availabilityChanged);
    reader.toggle(QStringLiteral("Le castor construit sa maison au bord de la rivière."));
    QVERIFY(reader.isActive());
    // Creating the engine takes seconds: the test waits, the program never does.
    QTRY_VERIFY_WITH_TIMEOUT(started.size() == 1 || availability.size() == 1, 30000);
    QVERIFY2(availability.isEmpty(), qPrintable(reader.unavailableReason()));
    QTRY_VERIFY_WITH_TIMEOUT(!reader.isActive(), 30000);
    QTest::qWait(300);  // the last of the sound reaches the monitor

    ::kill(pid_t(recorder_->processId()), SIGINT);
    QVERIFY(recorder_->waitForFinished(5000));
    QProcess sox;
    sox.setProcessChannelMode(QProcess::MergedChannels);
    sox.start(QStringLiteral("sox"), {dir_.filePath(QStringLiteral("rec.wav")),
                                      QStringLiteral("-n"), QStringLiteral("stat")});
    QVERIFY(sox.waitForFinished(20000));
    const QString stat = QString::fromLocal8Bit(sox.readAll());
    const QRegularExpressionMatch rms =
        QRegularExpression(QStringLiteral("RMS\\s+amplitude:\\s+([0-9.]+)")).match(stat);
    QVERIFY2(rms.hasMatch(), qPrintable(stat));
    qInfo("RMS amplitude of the recording: %s", qPrintable(rms.captured(1)));
    QVERIFY2(rms.captured(1).toDouble() > 0.01, qPrintable(stat));
}

QTEST_GUILESS_MAIN(SpeechTest)
#include "tst_speech.moc"
