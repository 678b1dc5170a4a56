// The direct line to the speech server, against a stand-in server on a local socket: what it sends
// (the French voice, the text and its dots, a stop that waits behind the text) and what it makes
// of the server's replies and events. The real server is heard in tst_speech.

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "access/speechlink.h"

using namespace olmaro;

namespace {

// Takes one client and keeps what it sent.
class StandInServer : public QObject {
public:
    // Removes a socket file left at this path, which would make listen fail. Connections and bytes
    // arrive only while the event loop runs, so client stays null until a test waits.
    explicit StandInServer(const QString& path) {
        QLocalServer::removeServer(path);
        server.listen(path);
        QObject::connect(&server, &QLocalServer::newConnection, this, [this] {
            client = server.nextPendingConnection();
            QObject::connect(client, &QLocalSocket::readyRead, this,
                             [this] { received += client->readAll(); });
        });
    }
    // Waits until the client has sent exactly these bytes since the last call.
    bool expect(const QByteArray& bytes) {
        // Clears what it received whether or not it matched, so each call judges only what came
        // since the last. With no bytes expected the loop ends at once, and the 30 ms that follow
        // check that the client stays quiet.
        QDeadlineTimer deadline(5000);
        while (received.size() < bytes.size() && !deadline.hasExpired()) QTest::qWait(5);
        QTest::qWait(30);  // nothing more follows
        const bool same = received == bytes;
        if (!same) qWarning("received %s", received.constData());
        received.clear();
        return same;
    }
    // Needs a connected client: tests first wait for one, through expect or through what it sent.
    void reply(const QByteArray& lines) {
        client->write(lines);
        client->flush();
    }

    QLocalServer server;
    // Owned by server, which deletes its pending connections' sockets with itself.
    QLocalSocket* client = nullptr;
    QByteArray received;
};

// What a link opened with -0.3 sends: the rate goes out as a percentage, -30. Tests that open with
// 0.0 can't compare with this and look for the last line instead.
const QByteArray kSetup =
    "SET self CLIENT_NAME olmaro:olmaro:main\r\n"
    "SET self LANGUAGE fr\r\n"
    "SET self RATE -30\r\n"
    "SET self NOTIFICATION begin on\r\n"
    "SET self NOTIFICATION end on\r\n"
    "SET self NOTIFICATION cancel on\r\n";
// One reply for each of the six SET lines, in their order. The link sends all six without waiting
// for a reply in between.
const QByteArray kSetupReplies =
    "208 OK CLIENT NAME SET\r\n201 OK LANGUAGE SET\r\n203 OK RATE SET\r\n"
    "220 OK NOTIFICATION SET\r\n220 OK NOTIFICATION SET\r\n220 OK NOTIFICATION SET\r\n";

}  // namespace

class SpeechLinkTest : public QObject {
    Q_OBJECT

private slots:
    void speakData_data();
    void speakData();
    void serverPath_data();
    void serverPath();
    void readsAndStops();
    void refusedVoiceFails();
    void noServerFails();
    void serverStartingLater();
    void serverGoneEndsTheReading();

private:
    QTemporaryDir dir_;
};

void SpeechLinkTest::speakData_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("one line") << "Bonjour" << QByteArray("Bonjour\r\n.\r\n");
    // The literal is cut after \xa9 because a hex escape takes every hex digit that follows: the
    // "a" of Léa would be read as part of it.
    QTest::newRow("accents in UTF-8") << "Léa"
                                      << QByteArray(
                                             "L\xc3\xa9"
                                             "a\r\n.\r\n");
    QTest::newRow("lines") << "Un\nDeux" << QByteArray("Un\r\nDeux\r\n.\r\n");
    QTest::newRow("Windows lines") << "Un\r\nDeux" << QByteArray("Un\r\nDeux\r\n.\r\n");
    // A line holding only a dot ends the text, so a leading dot is doubled: ".point" goes out as
    // "..point". The next row shows why: left single, the dot between A and B would end the
    // message there and B would be taken as a command.
    QTest::newRow("a line that starts with a dot") << ".point" << QByteArray("..point\r\n.\r\n");
    QTest::newRow("a lone dot inside") << "A\n.\nB" << QByteArray("A\r\n..\r\nB\r\n.\r\n");
    QTest::newRow("dot inside a line") << "Fin. Oui" << QByteArray("Fin. Oui\r\n.\r\n");
}

void SpeechLinkTest::speakData() {
    QFETCH(QString, text);
    QFETCH(QByteArray, data);
    QCOMPARE(SpeechLink::speakData(text), data);
}

void SpeechLinkTest::serverPath_data() {
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("runtime");
    QTest::addColumn<QString>("path");
    QTest::newRow("unix socket named")
        << QByteArray("unix_socket:/tmp/s.sock") << QByteArray("/run/user/1000") << "/tmp/s.sock";
    // A named address that is no unix socket gives an empty path; the runtime folder is not used
    // in its place.
    QTest::newRow("network socket: none to try")
        << QByteArray("inet_socket:127.0.0.1:6560") << QByteArray("/run/user/1000") << "";
    QTest::newRow("the usual one") << QByteArray() << QByteArray("/run/user/1000")
                                   << "/run/user/1000/speech-dispatcher/speechd.sock";
    QTest::newRow("no runtime folder") << QByteArray() << QByteArray() << "";
}

void SpeechLinkTest::serverPath() {
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, runtime);
    QFETCH(QString, path);
    const QByteArray oldAddress = qgetenv("SPEECHD_ADDRESS");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // An empty column stands for a variable that is not set.
    address.isEmpty() ? qunsetenv("SPEECHD_ADDRESS") : qputenv("SPEECHD_ADDRESS", address);
    runtime.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
    const QString found = SpeechLink::serverPath();
    // Put back before the comparison, since a failing QCOMPARE returns from the function at once.
    qputenv("SPEECHD_ADDRESS", oldAddress);
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    QCOMPARE(found, path);
}

void SpeechLinkTest::readsAndStops() {
    const QString path = dir_.filePath(QStringLiteral("reads.sock"));
    StandInServer server(path);
    SpeechLink link;
    QSignalSpy ready(&link, &SpeechLink::ready);
    QSignalSpy started(&link, &SpeechLink::speakingStarted);
    QSignalSpy finished(&link, &SpeechLink::speakingFinished);
    QSignalSpy failed(&link, &SpeechLink::failed);
    link.open(path, -0.3);
    QVERIFY(server.expect(kSetup));
    // Sending the settings is not enough: the link is ready only when the server has accepted
    // them.
    QVERIFY(!link.isReady());
    server.reply(kSetupReplies);
    QTRY_COMPARE(ready.size(), 1);
    QVERIFY(link.isReady());

    link.say(QStringLiteral("Le castor"));
    QVERIFY(server.expect("SPEAK\r\n"));
    // A stop before the server takes the text must not be read as part of the text.
    link.stop();
    // SPEAK is out but not yet answered, so neither the text nor the CANCEL may be sent.
    QVERIFY(server.expect(""));
    server.reply("230 OK RECEIVING DATA\r\n");
    // The 230 reply releases the text, then the stop that was held, after the dot that closes the
    // text.
    QVERIFY(server.expect("Le castor\r\n.\r\nCANCEL self\r\n"));
    // Message 21 of client 3: the 225 lines queue it, the 701 lines are the event that it began,
    // and only that event counts as a start.
    server.reply("225-21\r\n225 OK MESSAGE QUEUED\r\n701-21\r\n701-3\r\n701 BEGIN\r\n");
    QTRY_COMPARE(started.size(), 1);
    QCOMPARE(finished.size(), 0);
    // The 213 reply answers the command; the 703 event is what ends the reading. A cancelled
    // reading gives speakingFinished just as one read to its end does.
    server.reply("213 OK CANCELED\r\n703-21\r\n703-3\r\n703 CANCELED\r\n");
    QTRY_COMPARE(finished.size(), 1);

    // The next reading, read to its end.
    link.say(QStringLiteral("Fin"));
    QVERIFY(server.expect("SPEAK\r\n"));
    server.reply("230 OK RECEIVING DATA\r\n");
    QVERIFY(server.expect("Fin\r\n.\r\n"));
    // Reply, begin and end arrive in one write, so the link must take them apart line by line.
    server.reply(
        "225-22\r\n225 OK MESSAGE QUEUED\r\n701-22\r\n701-3\r\n701 BEGIN\r\n"
        "702-22\r\n702-3\r\n702 END\r\n");
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(started.size(), 2);

    link.close();
    QVERIFY(server.expect("QUIT\r\n"));
    // Closing on purpose is not reported as a failure.
    QCOMPARE(failed.size(), 0);
}

void SpeechLinkTest::refusedVoiceFails() {
    const QString path = dir_.filePath(QStringLiteral("refuses.sock"));
    StandInServer server(path);
    SpeechLink link;
    QSignalSpy ready(&link, &SpeechLink::ready);
    QSignalSpy failed(&link, &SpeechLink::failed);
    link.open(path, 0.0);
    QTRY_VERIFY(server.received.contains("NOTIFICATION cancel on\r\n"));
    // The second of the six settings is refused, and the other four are never answered: one error
    // is enough to fail.
    server.reply("208 OK CLIENT NAME SET\r\n410 ERR INVALID LANGUAGE\r\n");
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(ready.size(), 0);
    QVERIFY(!link.isReady());
    link.say(QStringLiteral("rien"));
    // Drops the setup lines still kept. No event has been handled since say, so anything it had
    // written would arrive after this and be caught by the next line.
    server.received.clear();
    QVERIFY(server.expect(""));
}

void SpeechLinkTest::noServerFails() {
    SpeechLink link;
    QSignalSpy failed(&link, &SpeechLink::failed);
    link.open(dir_.filePath(QStringLiteral("nobody.sock")), 0.0);
    QTRY_COMPARE(failed.size(), 1);
    SpeechLink nowhere;
    QSignalSpy none(&nowhere, &SpeechLink::failed);
    nowhere.open(QString(), 0.0);
    // Checked without waiting: with an empty path, failed is emitted inside open itself, which is
    // why the spy is attached before.
    QCOMPARE(none.size(), 1);
}

void SpeechLinkTest::serverStartingLater() {
    // The engine's client starts the server when none runs; the line waits for it a while.
    const QString path = dir_.filePath(QStringLiteral("later.sock"));
    SpeechLink link;
    QSignalSpy ready(&link, &SpeechLink::ready);
    QSignalSpy failed(&link, &SpeechLink::failed);
    link.open(path, -0.3);
    // Nobody listens yet, and the link must neither give up nor report a failure in these 300 ms.
    QTest::qWait(300);
    QCOMPARE(failed.size(), 0);
    StandInServer server(path);
    QVERIFY(server.expect(kSetup));
    server.reply(kSetupReplies);
    QTRY_COMPARE(ready.size(), 1);
    QCOMPARE(failed.size(), 0);
}

void SpeechLinkTest::serverGoneEndsTheReading() {
    const QString path = dir_.filePath(QStringLiteral("gone.sock"));
    StandInServer server(path);
    SpeechLink link;
    QSignalSpy finished(&link, &SpeechLink::speakingFinished);
    QSignalSpy failed(&link, &SpeechLink::failed);
    link.open(path, 0.0);
    QTRY_VERIFY(server.client);
    QTRY_VERIFY(server.received.contains("NOTIFICATION cancel on\r\n"));
    server.reply(kSetupReplies);
    QTRY_VERIFY(link.isReady());
    link.say(QStringLiteral("Le castor"));
    // endsWith, because the setup lines were never cleared from received.
    QTRY_VERIFY(server.received.endsWith("SPEAK\r\n"));
    server.reply(
        "230 OK RECEIVING DATA\r\n225-1\r\n225 OK MESSAGE QUEUED\r\n701-1\r\n701-1\r\n"
        "701 BEGIN\r\n");
    // Lets the link read the BEGIN event first, so the connection is lost in the middle of a
    // reading.
    QTest::qWait(50);
    server.client->disconnectFromServer();
    QTRY_COMPARE(failed.size(), 1);
    // Losing the server must also end the reading, exactly once, or whoever follows these signals
    // would believe it still goes on.
    QCOMPARE(finished.size(), 1);
    QVERIFY(!link.isReady());
}

QTEST_GUILESS_MAIN(SpeechLinkTest)
#include "tst_speechlink.moc"
