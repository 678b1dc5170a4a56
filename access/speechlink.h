#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace olmaro {

// A direct line to a running speech-dispatcher over its own protocol: it is ready in a few
// milliseconds, where Qt's speech engine first reads every voice the synthesiser offers (seconds).
// The voice reads through it until Qt's engine is made. Nothing here blocks: the socket is driven
// by the event loop, and a server that is absent or refuses only ends the link.
class SpeechLink : public QObject {
    Q_OBJECT

public:
    explicit SpeechLink(QObject* parent = nullptr);
    ~SpeechLink() override;

    // The server's socket: SPEECHD_ADDRESS when it names a unix_socket, otherwise the usual one in
    // XDG_RUNTIME_DIR; empty when there is none to try.
    static QString serverPath();
    // The bytes that ask the server to read text: its lines ended by CR LF, a line that starts
    // with a dot given a second one, then the line that holds a lone dot.
    static QByteArray speakData(const QString& text);

    // How long open() keeps trying a server that is not there yet.
    static constexpr int kWaitForServerMs = 3000;

    // Connects and sets a French voice at rate (-1 to 1); emits ready() or failed().
    void open(const QString& path, double rate);
    bool isReady() const { return ready_; }
    void say(const QString& text);
    void stop();
    // Ends the link; no signal follows.
    void close();

signals:
    void ready();
    // The link could not be made, or the server went away.
    void failed();
    void speakingStarted();
    void speakingFinished();

private:
    void tryConnect();
    void lost();
    void send(const QByteArray& line);
    void write(const QByteArray& bytes);
    void flush();
    void readLines();
    void handleLines();
    void handleReply(const QByteArray& line);

    int fd_ = -1;
    QSocketNotifier* reader_ = nullptr;
    QSocketNotifier* writer_ = nullptr;
    QByteArray in_;
    QByteArray out_;
    QString path_;
    double rate_ = 0;
    QDeadlineTimer retryUntil_;
    // After SPEAK the server takes what follows as the text, until its reply says it is
    // receiving: the text is sent then, and any command meanwhile waits behind it.
    QList<QByteArray> texts_;
    QList<QByteArray> held_;
    bool waitingToSendText_ = false;
    int awaitingReplies_ = 0;
    bool ready_ = false;
    bool ended_ = false;
};

}  // namespace olmaro
