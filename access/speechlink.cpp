#include "access/speechlink.h"

#include <algorithm>
#include <utility>

#include <QDir>
#include <QLocalSocket>
#include <QTimer>

namespace olmaro {

namespace {

// The settings sent before the first reading; each gets one reply.
QList<QByteArray> setupCommands(double rate) {
    const int ssipRate = qRound(std::clamp(rate, -1.0, 1.0) * 100);
    return {QByteArrayLiteral("SET self CLIENT_NAME olmaro:olmaro:main"),
            QByteArrayLiteral("SET self LANGUAGE fr"),
            QByteArrayLiteral("SET self RATE ") + QByteArray::number(ssipRate),
            QByteArrayLiteral("SET self NOTIFICATION begin on"),
            QByteArrayLiteral("SET self NOTIFICATION end on"),
            QByteArrayLiteral("SET self NOTIFICATION cancel on")};
}

}  // namespace

SpeechLink::SpeechLink(QObject* parent) : QObject(parent), socket_(new QLocalSocket(this)) {
    connect(socket_, &QLocalSocket::readyRead, this, &SpeechLink::readLines);
    connect(socket_, &QLocalSocket::errorOccurred, this,
            [this](QLocalSocket::LocalSocketError error) {
                // The server may be starting: the engine's client starts it when there is none.
                const bool notYet = error == QLocalSocket::ServerNotFoundError ||
                                    error == QLocalSocket::ConnectionRefusedError;
                if (notYet && !ended_ && !retryUntil_.hasExpired()) {
                    QTimer::singleShot(50, this, [this] {
                        if (ended_) return;
                        socket_->abort();
                        socket_->connectToServer(path_);
                    });
                    return;
                }
                lost();
            });
    connect(socket_, &QLocalSocket::disconnected, this, &SpeechLink::lost);
}

QString SpeechLink::serverPath() {
    const QString address = qEnvironmentVariable("SPEECHD_ADDRESS");
    if (!address.isEmpty()) {
        const QString prefix = QStringLiteral("unix_socket:");
        return address.startsWith(prefix) ? address.mid(prefix.size()) : QString();
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return {};
    return QDir(runtime).filePath(QStringLiteral("speech-dispatcher/speechd.sock"));
}

QByteArray SpeechLink::speakData(const QString& text) {
    QByteArray data;
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), '\n');
    for (const QString& line : plain.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('.'))) data += '.';
        data += line.toUtf8() + "\r\n";
    }
    return data + ".\r\n";
}

void SpeechLink::open(const QString& path, double rate) {
    if (path.isEmpty()) {
        lost();
        return;
    }
    connect(socket_, &QLocalSocket::connected, this, [this, rate] {
        for (const QByteArray& command : setupCommands(rate)) {
            send(command);
            ++awaitingReplies_;
        }
    });
    path_ = path;
    retryUntil_ = QDeadlineTimer(kWaitForServerMs);
    socket_->connectToServer(path);
}

void SpeechLink::say(const QString& text) {
    if (!ready_) return;
    texts_.append(speakData(text));
    send(QByteArrayLiteral("SPEAK"));
}

void SpeechLink::stop() {
    if (ready_) send(QByteArrayLiteral("CANCEL self"));
}

void SpeechLink::close() {
    if (ended_) return;
    ended_ = true;
    ready_ = false;
    if (socket_->state() == QLocalSocket::ConnectedState) {
        send(QByteArrayLiteral("QUIT"));
        socket_->disconnectFromServer();
    } else if (socket_->state() != QLocalSocket::UnconnectedState) {
        socket_->abort();
    }
}

void SpeechLink::lost() {
    if (ended_) return;
    const bool wasReady = ready_;
    close();
    // A reading that was going on is over.
    if (wasReady) emit speakingFinished();
    emit failed();
}

void SpeechLink::send(const QByteArray& line) {
    if (waitingToSendText_) {
        held_.append(line);
        return;
    }
    socket_->write(line + "\r\n");
    if (line == "SPEAK") waitingToSendText_ = true;
}

void SpeechLink::readLines() {
    while (socket_->canReadLine()) {
        const QByteArray line = socket_->readLine().trimmed();
        // "701 BEGIN": the last line of an event, after "701-message" and "701-client".
        if (line.size() < 4 || line[3] != ' ') continue;
        if (line.startsWith("701")) {
            emit speakingStarted();
        } else if (line.startsWith("702") || line.startsWith("703")) {
            emit speakingFinished();
        } else {
            handleReply(line);
        }
        if (ended_) return;
    }
}

void SpeechLink::handleReply(const QByteArray& line) {
    const bool ok = line.startsWith('2');
    if (waitingToSendText_) {
        // The reply to SPEAK: "230 OK RECEIVING DATA", or a refusal.
        waitingToSendText_ = false;
        const QByteArray text = texts_.isEmpty() ? QByteArray() : texts_.takeFirst();
        if (line.startsWith("230")) {
            socket_->write(text);
        } else {
            emit speakingFinished();
        }
        const QList<QByteArray> held = std::exchange(held_, {});
        for (const QByteArray& command : held) send(command);
        return;
    }
    if (awaitingReplies_ > 0) {
        if (!ok) {
            lost();
            return;
        }
        if (--awaitingReplies_ == 0) {
            ready_ = true;
            emit ready();
        }
        return;
    }
    // A reading the server refused ends like one that is over.
    if (!ok) emit speakingFinished();
}

}  // namespace olmaro
