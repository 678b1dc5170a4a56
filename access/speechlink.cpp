/*
 * Talks to the speech server over a local socket in SSIP, its line-based protocol, without
 * blocking the event loop. open() connects, retrying for a while, then sends the settings; ready()
 * follows once each has been accepted. Commands pass through send, write and flush, and what
 * arrives passes through readLines and handleLines to handleReply or a signal. After SPEAK,
 * further commands wait in held_ until the reply lets the text go. close() and lost() end the link
 * for good.
 */
#include "access/speechlink.h"

#include <algorithm>
#include <utility>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

namespace olmaro {

namespace {

// The settings sent before the first reading; each gets one reply.
QList<QByteArray> setupCommands(double rate) {
    // SSIP rates run from -100 to 100, so 0.5 becomes 50.
    const int ssipRate = qRound(std::clamp(rate, -1.0, 1.0) * 100);
    // The three notifications bring the 701, 702 and 703 events that handleLines turns into
    // signals.
    return {QByteArrayLiteral("SET self CLIENT_NAME olmaro:olmaro:main"),
            QByteArrayLiteral("SET self LANGUAGE fr"),
            QByteArrayLiteral("SET self RATE ") + QByteArray::number(ssipRate),
            QByteArrayLiteral("SET self NOTIFICATION begin on"),
            QByteArrayLiteral("SET self NOTIFICATION end on"),
            QByteArrayLiteral("SET self NOTIFICATION cancel on")};
}

}  // namespace

SpeechLink::SpeechLink(QObject* parent) : QObject(parent) {}

SpeechLink::~SpeechLink() {
    close();
}

QString SpeechLink::serverPath() {
    const QString address = qEnvironmentVariable("SPEECHD_ADDRESS");
    if (!address.isEmpty()) {
        const QString prefix = QStringLiteral("unix_socket:");
        // Any other kind of address gives an empty path, which open() reports as failed.
        return address.startsWith(prefix) ? address.mid(prefix.size()) : QString();
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return {};
    return QDir(runtime).filePath(QStringLiteral("speech-dispatcher/speechd.sock"));
}

// A line holding a single dot ends the text, so a dot that starts a line is doubled: "a\n.b" is
// sent as "a", "..b" and ".", each ended by CR LF.
QByteArray SpeechLink::speakData(const QString& text) {
    QByteArray data;
    QString plain = text;
    // CR LF is replaced first, or it would turn into two line breaks.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), '\n');
    for (const QString& line : plain.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('.'))) data += '.';
        data += line.toUtf8() + "\r\n";
    }
    return data + ".\r\n";
}

// failed() may be emitted before this returns, so connect to it beforehand.
void SpeechLink::open(const QString& path, double rate) {
    if (path.isEmpty()) {
        lost();
        return;
    }
    path_ = path;
    rate_ = rate;
    retryUntil_ = QDeadlineTimer(kWaitForServerMs);
    tryConnect();
}

void SpeechLink::tryConnect() {
    // A retry may still be due after close(); it must not open a new socket.
    if (ended_) return;
    const QByteArray name = QFile::encodeName(path_);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A name that just fills sun_path is refused too: the byte left over in the zeroed structure
    // ends the string.
    if (name.size() >= qsizetype(sizeof(address.sun_path))) {
        lost();
        return;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // Non-blocking from the start: a server too busy to take the call is tried again, not waited.
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        lost();
        return;
    }
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // Saved at once, since ::close may change errno.
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        // The server may be starting: the engine's client starts it when there is none.
        const bool notYet = error == ENOENT || error == ECONNREFUSED || error == EAGAIN;
        if (notYet && !retryUntil_.hasExpired()) {
            QTimer::singleShot(50, this, &SpeechLink::tryConnect);
            return;
        }
        lost();
        return;
    }
    reader_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(reader_, &QSocketNotifier::activated, this, &SpeechLink::readLines);
    writer_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    // Off until flush has bytes left over, as a socket is nearly always writable.
    writer_->setEnabled(false);
    connect(writer_, &QSocketNotifier::activated, this, &SpeechLink::flush);
    for (const QByteArray& command : setupCommands(rate_)) {
        send(command);
        ++awaitingReplies_;
    }
}

// Before ready() the text is dropped, not queued. Texts stand in texts_ in the same order as their
// SPEAK commands.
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
    // Set before the last flush, so that an error there does not lead back into lost().
    ended_ = true;
    ready_ = false;
    if (fd_ < 0) return;
    // After an unanswered SPEAK the server could take QUIT for text to read.
    if (!waitingToSendText_) {
        out_ += "QUIT\r\n";
        flush();
    }
    // close() can run inside a notifier's own signal, hence deleteLater. They are disabled before
    // the descriptor they watch is closed.
    for (QSocketNotifier* notifier : {reader_, writer_}) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    reader_ = writer_ = nullptr;
    ::close(fd_);
    fd_ = -1;
}

// Emits failed() at most once, and nothing after a close() by the owner. ready_ is read first
// because close() clears it.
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
    write(line + "\r\n");
    if (line == "SPEAK") waitingToSendText_ = true;
}

// Goes around the hold in send(), and appends to unsent bytes so that the order is kept.
void SpeechLink::write(const QByteArray& bytes) {
    out_ += bytes;
    flush();
}

void SpeechLink::flush() {
    while (fd_ >= 0 && !out_.isEmpty()) {
        // MSG_NOSIGNAL turns a broken connection into an error here, where SIGPIPE would by
        // default end the program.
        const ssize_t sent = ::send(fd_, out_.constData(), size_t(out_.size()), MSG_NOSIGNAL);
        if (sent > 0) {
            out_.remove(0, sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            writer_->setEnabled(true);  // the rest when the server takes more
            return;
        }
        out_.clear();
        if (!ended_) lost();
        return;
    }
    // Left on, the notifier would fire without end with nothing to send. writer_ is null after
    // close().
    if (writer_) writer_->setEnabled(false);
}

// Reads until the socket is empty, then handles the lines together.
void SpeechLink::readLines() {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof(buffer));
        if (got > 0) {
            in_.append(buffer, got);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // The server closed the line, or it broke: what came before it still counts.
        handleLines();
        lost();
        return;
    }
    handleLines();
}

void SpeechLink::handleLines() {
    qsizetype end;
    // A line still incomplete stays in in_ for the next read. ended_ is tested each time because a
    // refused setting closes the link in mid-loop.
    while (!ended_ && (end = in_.indexOf('\n')) >= 0) {
        const QByteArray line = in_.left(end).trimmed();
        in_.remove(0, end + 1);
        // "701 BEGIN": the last line of an event, after "701-message" and "701-client".
        if (line.size() < 4 || line[3] != ' ') continue;
        if (line.startsWith("701")) {
            emit speakingStarted();
        } else if (line.startsWith("702") || line.startsWith("703")) {
            emit speakingFinished();
        } else {
            handleReply(line);
        }
    }
}

void SpeechLink::handleReply(const QByteArray& line) {
    const bool ok = line.startsWith('2');
    if (waitingToSendText_) {
        // The reply to SPEAK: "230 OK RECEIVING DATA", or a refusal.
        waitingToSendText_ = false;
        const QByteArray text = texts_.isEmpty() ? QByteArray() : texts_.takeFirst();
        if (line.startsWith("230")) {
            write(text);
        } else {
            emit speakingFinished();
        }
        // Taken out of held_ first, since send() may fill it again: with SPEAK, CANCEL held, SPEAK
        // goes out and CANCEL is held once more.
        const QList<QByteArray> held = std::exchange(held_, {});
        for (const QByteArray& command : held) send(command);
        return;
    }
    // One refused setting ends the link; ready() comes only when the count of setup replies
    // reaches 0.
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
