// The library code on a real school share, as the pupils' and the teacher's PCs mount it.
// Run by share.py, which starts the server and the mounts and passes them in the environment:
// OLMARO_SHARE_PUPILS, OLMARO_SHARE_TEACHER, OLMARO_SHARE_TEACHER2 (the library through each
// mount), OLMARO_SHARE_SERVER (the library on the server's own disk) and OLMARO_SHARE_CONTROL
// (a socket that stops, starts, freezes and thaws the server).
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "files/replace.h"
#include "files/sharedfiles.h"
#include "files/textfile.h"
#include "files/worker.h"
#include "library/editing.h"
#include "library/exercise.h"
#include "library/exerciseload.h"
#include "library/paths.h"
#include "state/signin.h"
#include "tests/library/libraryfiles.h"
#include "tests/support/fakewindow.h"
#include "workshop/teacher.h"
#include "workshop/ui/checkview.h"
#include "workshop/ui/questioneditor.h"

using namespace olmaro;
using namespace olmaro::testing;

namespace {

const QByteArray kTale = QByteArrayLiteral(
    "Le petit renard\r\n\r\nUn matin, le petit renard sortit de son terrier. Il avait faim et "
    "cherchait des m\xFBres.\r\n");
const QByteArray kTaleQuestions = QByteArrayLiteral(
    "2\r\nQue cherchait le renard ?\r\n3\r\nDes m\xFBres\r\nDes pommes\r\nDes poules\r\n1\r\n"
    "Quand sortit-il ?\r\n2\r\nUn matin\r\nUn soir\r\n1\r\n");
const QByteArray kWolf = QByteArrayLiteral("Le loup et l'agneau\r\n");
const QByteArray kWolfQuestions =
    QByteArrayLiteral("1\r\nQui boit au ruisseau ?\r\n2\r\nLe loup\r\nL'agneau\r\n2\r\n");

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

// Asks the test's runner to act on the server; true once it has.
bool server(const QByteArray& command) {
    const QByteArray path = QFile::encodeName(env("OLMARO_SHARE_CONTROL"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    bool done = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const QByteArray line = command + '\n';
        if (::write(fd, line.constData(), size_t(line.size())) == line.size()) {
            char reply[8] = {};
            done = ::read(fd, reply, sizeof reply - 1) >= 2 && QByteArray(reply).startsWith("ok");
        }
    }
    ::close(fd);
    return done;
}

// Files that a save left beside the library's own, whatever their names.
QStringList saveLeftovers(const QString& folder) {
    static const QStringList library = {"textes", "textes/casse", "textes/casse/LOUP.TXT",
                                        "textes/casse/QCM", "textes/casse/QCM/LOUP.QST",
                                        "textes/conte.txt", "textes/qcm", "textes/qcm/conte.qst",
                                        // the same seen from inside textes
                                        "casse", "casse/LOUP.TXT", "casse/QCM",
                                        "casse/QCM/LOUP.QST", "conte.txt", "qcm", "qcm/conte.qst"};
    QStringList left;
    for (const QString& name : listing(folder))
        if (!library.contains(name)) left << name;
    return left;
}

// Waits (bounded) for the files a called-off save still holds to go.
QStringList leftoversAfter(const QString& folder, int seconds) {
    QStringList left = saveLeftovers(folder);
    for (int i = 0; i < seconds * 10 && !left.isEmpty(); ++i) {
        QThread::msleep(100);
        left = saveLeftovers(folder);
    }
    return left;
}

// path's modification time and size as a mount sees them ("2026-03-14T09:26:53.589Z 107"), once
// they end with wanted (a mount keeps what it learnt of a file for a moment), or as they last were
// after five seconds.
QString seenStamp(const QString& path, const QString& wanted) {
    QString seen;
    for (int i = 0; i < 50; ++i) {
        const QFileInfo info(path);
        seen = info.lastModified().toUTC().toString(Qt::ISODateWithMs) + QLatin1Char(' ') +
               QString::number(info.size());
        if (seen.endsWith(wanted)) break;
        QThread::msleep(100);
    }
    return seen;
}

// Opens the tale of a mount's texts folder with a double-click in File1.
void openTale(Harness& h, const QString& root) {
    h.window.setFileFolder(root + QStringLiteral("/textes"));
    h.window.selectFile(QStringLiteral("conte.txt"));
    File1_DblClick(h.context);
}

}  // namespace

class TestShare : public QObject {
    Q_OBJECT

    // The file operations run on its threads, bounded, as in the program.
    FileWorker files_;

    QString pupils_, teacher_, teacher2_, server_;
    QTemporaryDir local_;

    // Puts the library's files back as they were, on the server's disk and on the local one.
    void resetLibrary() {
        for (const QString& root : {server_, local_.path()}) {
            QDir(root + QStringLiteral("/textes")).removeRecursively();
            QVERIFY(writeBytes(root + QStringLiteral("/textes/conte.txt"), kTale));
            QVERIFY(writeBytes(root + QStringLiteral("/textes/qcm/conte.qst"), kTaleQuestions));
            QVERIFY(writeBytes(root + QStringLiteral("/textes/casse/LOUP.TXT"), kWolf));
            QVERIFY(
                writeBytes(root + QStringLiteral("/textes/casse/QCM/LOUP.QST"), kWolfQuestions));
        }
        // The server serves the teacher's account's files.
        QVERIFY(QProcess::execute(QStringLiteral("chown"),
                                  {QStringLiteral("-R"), QStringLiteral("41001:41001"),
                                   server_ + QStringLiteral("/textes")}) == 0);
    }

    QString root(const QString& which) const {
        if (which == QLatin1String("local")) return local_.path();
        if (which == QLatin1String("share")) return teacher_;
        return pupils_;
    }

private slots:
    void initTestCase() {
        pupils_ = env("OLMARO_SHARE_PUPILS");
        teacher_ = env("OLMARO_SHARE_TEACHER");
        teacher2_ = env("OLMARO_SHARE_TEACHER2");
        server_ = env("OLMARO_SHARE_SERVER");
        QVERIFY2(!pupils_.isEmpty() && !teacher_.isEmpty() && !server_.isEmpty(),
                 "run through tests/share/share.py, which starts the share");
        QVERIFY(local_.isValid());
        QVERIFY(isNetworkFileSystem(pupils_));
        QVERIFY(!isNetworkFileSystem(local_.path()));
    }
    void init() { resetLibrary(); }

    // A file that another PC holds open: on a local disk it is replaced at once, and the one
    // that holds it goes on reading the old text whole. An SMB server refuses to rename or
    // remove a file that another client holds open, so on the share the save waits for it to be
    // let go and, when it is not, says so and leaves the file as it was; once let go, it works.
    void fileHeldOpenByAnotherPc_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("replacedWhileHeld");
        QTest::newRow("local disk") << QStringLiteral("local") << true;
        QTest::newRow("share") << QStringLiteral("share") << false;
    }
    void fileHeldOpenByAnotherPc() {
        QFETCH(QString, where);
        QFETCH(bool, replacedWhileHeld);
        const bool share = where == QLatin1String("share");
        const QString writer = root(where) + QStringLiteral("/textes/conte.txt");
        const QString reader =
            (share ? pupils_ : local_.path()) + QStringLiteral("/textes/conte.txt");
        const QString disk = (share ? server_ : local_.path()) + QStringLiteral("/textes");
        const QByteArray fresh = QByteArrayLiteral("Le renard est rentré.\r\n");

        QFile held(reader);
        QVERIFY(held.open(QIODevice::ReadOnly));
        ReplaceOptions quick;
        quick.busyWait = std::chrono::milliseconds(1500);
        const FileWrite whileHeld = replaceFile(writer, fresh, quick);
        QCOMPARE(whileHeld.ok, replacedWhileHeld);
        if (!whileHeld.ok)
            QCOMPARE(whileHeld.reason,
                     QStringLiteral("il est ouvert sur d'autres postes et n'a pas pu être remplacé "
                                    "à temps ; réessayez dans un instant"));
        QCOMPARE(held.readAll(), kTale);
        QCOMPARE(readBytes(disk + QStringLiteral("/conte.txt")), replacedWhileHeld ? fresh : kTale);
        held.close();

        const FileWrite afterwards = replaceFile(writer, fresh);
        QVERIFY2(afterwards.ok, qPrintable(afterwards.reason));
        QCOMPARE(readBytes(disk + QStringLiteral("/conte.txt")), fresh);
        QCOMPARE(readSettledTextFile(reader).text, QStringLiteral("Le renard est rentré.\r\n"));
        QCOMPARE(leftoversAfter(disk, 5), QStringList());
    }

    // Names are not told apart by case on the share: the exact question file path already
    // opens QCM/LOUP.QST there, the search by name finds it on the local disk; same questions.
    void questionFileInAnyCase_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("local disk") << QStringLiteral("local");
        QTest::newRow("pupils' share") << QStringLiteral("pupils");
    }
    void questionFileInAnyCase() {
        QFETCH(QString, where);
        const ExerciseFiles files = loadExerciseFiles(root(where) + QStringLiteral("/textes/casse"),
                                                      QStringLiteral("LOUP.TXT"), true);
        QVERIFY2(files.text.ok, qPrintable(files.text.reason));
        QVERIFY(files.questions.has_value());
        QVERIFY2(files.questions->ok, qPrintable(files.questions->reason));
        QCOMPARE(files.questions->questionnaire.entries[1].questionText,
                 QStringLiteral("Qui boit au ruisseau ?"));
    }

    // A pupil's PC that meets a file while the teacher's PC replaces it (missing, or cut
    // short, for a moment) reads it again; a file missing for good is reported.
    void readerWaitsForFileBeingReplaced_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>(
            "meanwhile");  // what the server holds for 600 ms; empty: nothing
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("text missing") << QStringLiteral("conte.txt") << QByteArray() << true;
        QTest::newRow("question file cut short")
            << QStringLiteral("qcm/conte.qst") << kTaleQuestions.left(40) << true;
        QTest::newRow("question file missing for good")
            << QStringLiteral("qcm/conte.qst") << QByteArray() << false;
    }
    void readerWaitsForFileBeingReplaced() {
        QFETCH(QString, file);
        QFETCH(QByteArray, meanwhile);
        QFETCH(bool, comesBack);
        const QString onServer = server_ + QStringLiteral("/textes/") + file;
        const QString aside = server_ + QStringLiteral("/mis-de-cote");
        QVERIFY(QFile::rename(onServer, aside));
        if (!meanwhile.isEmpty()) QVERIFY(writeBytes(onServer, meanwhile));
        std::thread teacher([&] {
            if (!comesBack) return;
            QThread::msleep(600);
            QFile::remove(onServer);
            QFile::rename(aside, onServer);
        });
        const QString seen = pupils_ + QStringLiteral("/textes/") + file;
        bool ok = false;
        QString reason;
        if (file.endsWith(QLatin1String(".qst"))) {
            const QuestionFileResult read = readSettledQuestionFile(seen);
            ok = read.ok && read.questionnaire.questionCount == 2;
            reason = read.reason;
        } else {
            const TextFileRead read = readSettledTextFile(seen);
            ok = read.ok && read.text == QString::fromLatin1(kTale);
            reason = read.reason;
        }
        teacher.join();
        if (!comesBack) QFile::rename(aside, onServer);
        QVERIFY2(ok == comesBack, qPrintable(reason));
        if (!comesBack)
            QVERIFY2(reason.contains(QStringLiteral("il n'existe pas")), qPrintable(reason));
    }

    // A pupil's PC that has just read a text goes by the size it learnt: when the teacher's PC
    // then saves a longer one, the next reading still gets it whole, not cut to the old size.
    void readerAfterTextGrewOnAnotherPc() {
        const QString seen = pupils_ + QStringLiteral("/textes/conte.txt");
        QCOMPARE(readSettledTextFile(seen).text, QString::fromLatin1(kTale));
        const QByteArray longer = kTale + QByteArrayLiteral("Puis il rentra dormir.\r\n");
        const FileWrite written =
            replaceFile(teacher_ + QStringLiteral("/textes/conte.txt"), longer);
        QVERIFY2(written.ok, qPrintable(written.reason));
        QCOMPARE(readSettledTextFile(seen).text,
                 QString::fromLatin1(kTale) + QStringLiteral("Puis il rentra dormir.\r\n"));

        // The same for a question file that gains a question.
        const QString questions = pupils_ + QStringLiteral("/textes/qcm/conte.qst");
        QCOMPARE(readSettledQuestionFile(questions).questionnaire.questionCount, 2);
        const QByteArray more = QByteArrayLiteral(
            "3\r\nQue cherchait le renard ?\r\n3\r\nDes m\xFBres\r\nDes pommes\r\nDes "
            "poules\r\n1\r\nQuand sortit-il ?\r\n2\r\nUn matin\r\nUn soir\r\n1\r\nO\xF9 "
            "vit-il ?\r\n2\r\nDans un terrier\r\nDans un nid\r\n1\r\n");
        const FileWrite grown =
            replaceFile(teacher_ + QStringLiteral("/textes/qcm/conte.qst"), more);
        QVERIFY2(grown.ok, qPrintable(grown.reason));
        const QuestionFileResult read = readSettledQuestionFile(questions);
        QVERIFY2(read.ok, qPrintable(read.reason));
        QCOMPARE(read.questionnaire.questionCount, 3);
        QCOMPARE(read.questionnaire.entries[3].choiceText[1], QStringLiteral("Dans un terrier"));
    }

    // A pupil's PC that still goes by the size of the text it read last opens the teacher's new,
    // longer text just as the teacher's PC moves it aside for a moment (a save that meets
    // another PC holding the file): the first read is cut to the old size and the server cannot
    // be asked about the file right after. The text is read again, never taken cut short.
    void readerCutToOldSizeWhileTextMovedAside() {
        const QString seen = pupils_ + QStringLiteral("/textes/conte.txt");
        const QByteArray onServer =
            QFile::encodeName(server_ + QStringLiteral("/textes/conte.txt"));
        const QByteArray aside =
            QFile::encodeName(server_ + QStringLiteral("/textes/.conte.txt.mis-de-cote"));
        const QByteArray written =
            QFile::encodeName(server_ + QStringLiteral("/textes/.conte.txt.nouveau"));
        const QByteArray longer = kTale + QByteArrayLiteral("Puis il rentra dormir.\r\n");
        int cut = 0, opened = 0;
        for (int round = 0; round < 10; ++round) {
            QVERIFY(writeBytes(QFile::decodeName(onServer), kTale));
            // The mount learns the length of the short text.
            QCOMPARE(readSettledTextFile(seen).text, QString::fromLatin1(kTale));
            QVERIFY(writeBytes(QFile::decodeName(written), longer));
            QCOMPARE(::rename(written.constData(), onServer.constData()), 0);
            const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
            QVERIFY(watch >= 0);
            QVERIFY(::inotify_add_watch(watch, onServer.constData(), IN_OPEN) >= 0);
            // As soon as the server opens the file for the pupil's PC, it is moved aside for a
            // moment, then put back.
            std::thread teacher([&] {
                pollfd wait{watch, POLLIN, 0};
                if (::poll(&wait, 1, 3000) == 1) {
                    ++opened;
                    ::rename(onServer.constData(), aside.constData());
                    QThread::msleep(300);
                    ::rename(aside.constData(), onServer.constData());
                }
            });
            const TextFileRead read = readSettledTextFile(seen);
            teacher.join();
            ::close(watch);
            if (!read.ok || read.text != QString::fromLatin1(longer)) {
                ++cut;
                qWarning("round %d: %s %lld characters", round, read.ok ? "read" : "failed",
                         qlonglong(read.text.size()));
            }
        }
        QCOMPARE(opened, 10);
        QCOMPARE(cut, 0);
    }

    // Another program of the pupil's PC still reads the text it opened before the teacher's PC
    // replaced it by one of the same length, while the reader opens the new one: what the other
    // program reads lands in the client's cache of the file's pages, but the reader gets the new
    // text whole, nothing of the old one. The other program reads the whole text, or only from
    // its second page on (the reader would then get the first page new and the rest old).
    void readerBesideProgramReadingEarlierVersion_data() {
        QTest::addColumn<int>("from");
        QTest::newRow("the whole text") << 0;
        QTest::newRow("from the second page") << 4096;
    }

    void readerBesideProgramReadingEarlierVersion() {
        QFETCH(int, from);
        const QString seen = pupils_ + QStringLiteral("/textes/conte.txt");
        const QByteArray onServer =
            QFile::encodeName(server_ + QStringLiteral("/textes/conte.txt"));
        const QByteArray written =
            QFile::encodeName(server_ + QStringLiteral("/textes/.conte.txt.nouveau"));
        // Two versions of the same length, on more pages than one.
        const auto version = [](char mark) {
            QByteArray bytes;
            for (int line = 0; line < 200; ++line)
                bytes += QByteArray(60, mark) + QByteArrayLiteral("\r\n");
            return bytes;
        };
        int wrong = 0, opened = 0;
        for (int round = 0; round < 10; ++round) {
            const QByteArray before = version(char('a' + round % 2));
            const QByteArray after = version(char('A' + round % 2));
            QVERIFY(writeBytes(QFile::decodeName(onServer), before));
            QCOMPARE(readSettledTextFile(seen).text, QString::fromLatin1(before));
            const int other = ::open(QFile::encodeName(seen).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(other >= 0);
            // The new version takes the name on the server, with the same times as the old.
            struct stat old {};
            QCOMPARE(::stat(onServer.constData(), &old), 0);
            QVERIFY(writeBytes(QFile::decodeName(written), after));
            const timespec times[2] = {old.st_atim, old.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, written.constData(), times, 0), 0);
            QCOMPARE(::rename(written.constData(), onServer.constData()), 0);
            const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
            QVERIFY(watch >= 0);
            QVERIFY(::inotify_add_watch(watch, onServer.constData(), IN_OPEN) >= 0);
            // Once the server opens the new file for the reader, the other program reads the old
            // one again and again for a while.
            std::thread reading([&] {
                pollfd wait{watch, POLLIN, 0};
                if (::poll(&wait, 1, 3000) != 1) return;
                ++opened;
                QByteArray buffer(before.size() - from, '\0');
                const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
                while (std::chrono::steady_clock::now() < end) {
                    ::posix_fadvise(other, from, 0, POSIX_FADV_DONTNEED);
                    if (::pread(other, buffer.data(), size_t(buffer.size()), from) < 0) break;
                }
            });
            const TextFileRead read = readSettledTextFile(seen);
            reading.join();
            ::close(watch);
            ::close(other);
            if (!read.ok || read.text != QString::fromLatin1(after)) {
                ++wrong;
                const char* what = !read.ok                                   ? "failed"
                                   : read.text == QString::fromLatin1(before) ? "the old text"
                                                                              : "both texts";
                qWarning("round %d: %s", round, what);
            }
        }
        QCOMPARE(opened, 10);
        QCOMPARE(wrong, 0);
    }

    // The pupils' share refuses writes although its modes and access(W_OK) say yes: the probe
    // finds out, and leaves nothing behind.
    void probeTellsReadOnlyShare() {
        QCOMPARE(probeFolderWrites(pupils_ + QStringLiteral("/textes")), FolderWrites::ReadOnly);
        QCOMPARE(probeFolderWrites(teacher_ + QStringLiteral("/textes")), FolderWrites::Allowed);
        QCOMPARE(saveLeftovers(server_), QStringList());
        QCOMPARE(listing(server_ + QStringLiteral("/textes")),
                 QStringList({"casse", "casse/LOUP.TXT", "casse/QCM", "casse/QCM/LOUP.QST",
                              "conte.txt", "qcm", "qcm/conte.qst"}));
    }

    // A whole pupil's opening on the read-only share: the text, its questions, Question.
    void pupilOpensOnReadOnlyShare() {
        Harness h;
        h.settings.libraryRoot = pupils_;
        openTale(h, pupils_);
        QCOMPARE(h.window.messages(), QStringList());
        QCOMPARE(h.window.text(), QString::fromLatin1(kTale));
        QVERIFY(h.window.isControlShown(Control::Question));
        QCOMPARE(h.state.questionnaire.questionCount, 2);
        QCOMPARE(h.state.questionnaire.entries[2].choiceText[2], QStringLiteral("Un soir"));
        QCOMPARE(saveLeftovers(server_), QStringList());
    }

    // The teacher on a PC that only reads the library is told when browsing starts and when
    // saving, and nothing is written.
    void teacherToldReadOnlyShare() {
        Harness h;
        h.settings.libraryRoot = pupils_;
        h.state.teacherSignedIn = true;
        edite_Click(h.context);
        QCOMPARE(h.window.messages().size(), 1);
        QVERIFY(
            h.window.messages().first().contains(QStringLiteral("bibliothèque en lecture seule")));

        openTale(h, pupils_);
        h.window.type(QStringLiteral("Un autre renard."));
        save_Click(h.context);
        QCOMPARE(h.window.messages().size(), 2);
        QVERIFY2(
            h.window.messages().last().contains(QStringLiteral("bibliothèque en lecture seule")),
            qPrintable(h.window.messages().last()));
        QCOMPARE(readBytes(server_ + QStringLiteral("/textes/conte.txt")), kTale);
        QCOMPARE(saveLeftovers(server_), QStringList());
    }

    // The same teacher on the writable share is not bothered.
    void teacherOnWritableShare() {
        Harness h;
        h.settings.libraryRoot = teacher_;
        h.state.teacherSignedIn = true;
        edite_Click(h.context);
        openTale(h, teacher_);
        h.window.type(QStringLiteral("Un autre renard."));
        save_Click(h.context);
        QCOMPARE(h.window.messages(), QStringList());
        QCOMPARE(readBytes(server_ + QStringLiteral("/textes/conte.txt")),
                 QByteArray("Un autre renard.\r\n"));
        QCOMPARE(leftoversAfter(server_, 5), QStringList());
    }

    // Two teachers' PCs: a text opened on one and saved since from the other is not written over
    // unasked. Annuler leaves the other teacher's text; Remplacer writes this one's.
    void changedFromAnotherPc_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QByteArray>("onServer");
        QTest::newRow("Annuler") << QStringLiteral("Annuler")
                                 << QByteArray("Le renard a d\xE9m\xE9nag\xE9.\r\n");
        QTest::newRow("Remplacer")
            << QStringLiteral("Remplacer") << QByteArray("Un autre renard.\r\n");
    }
    void changedFromAnotherPc() {
        QFETCH(QString, choice);
        QFETCH(QByteArray, onServer);
        if (teacher2_.isEmpty()) QFAIL("no second teacher's mount");
        Harness h;
        h.settings.libraryRoot = teacher_;
        h.state.teacherSignedIn = true;
        h.state.editMode = 1;
        openTale(h, teacher_);
        QCOMPARE(h.window.text(), QString::fromLatin1(kTale));

        const FileWrite other = replaceFile(teacher2_ + QStringLiteral("/textes/conte.txt"),
                                            QByteArray("Le renard a d\xE9m\xE9nag\xE9.\r\n"));
        QVERIFY2(other.ok, qPrintable(other.reason));
        h.window.type(QStringLiteral("Un autre renard."));
        h.window.choose(choice);
        save_Click(h.context);

        QCOMPARE(h.window.pendingChoices(), 0);
        QCOMPARE(h.window.dialogs.size(), 1);
        QCOMPARE(h.window.dialogs.first().kind, Dialog::Kind::Question);
        QVERIFY2(h.window.dialogs.first().text.contains(
                     QStringLiteral("a été modifié sur le disque depuis que vous l'avez ouvert")),
                 qPrintable(h.window.dialogs.first().text));
        QCOMPARE(readBytes(server_ + QStringLiteral("/textes/conte.txt")), onServer);
        QCOMPARE(leftoversAfter(server_, 5), QStringList());
    }

    // Modification times through the share: the time on the server's disk is seen through each
    // mount to the millisecond, and a save through one teacher's PC changes the time and size
    // that the other teacher's PC sees, so a file changed since it was loaded can be told there.
    void modificationTimesAcrossMounts() {
        if (teacher2_.isEmpty()) QFAIL("no second teacher's mount");
        const QByteArray onServer =
            QFile::encodeName(server_ + QStringLiteral("/textes/conte.txt"));
        // 2026-03-14 09:26:53.589793238 UTC
        const timespec when[2] = {{1773480413, 589793238}, {1773480413, 589793238}};
        QCOMPARE(::utimensat(AT_FDCWD, onServer.constData(), when, 0), 0);
        const QString stamp = QStringLiteral("2026-03-14T09:26:53.589Z 107");
        for (const QString& mount : {pupils_, teacher_, teacher2_})
            QCOMPARE(seenStamp(mount + QStringLiteral("/textes/conte.txt"), stamp), stamp);

        const FileWrite written = replaceFile(teacher_ + QStringLiteral("/textes/conte.txt"),
                                              QByteArray("Le renard dort.\r\n"));
        QVERIFY2(written.ok, qPrintable(written.reason));
        const QString other =
            seenStamp(teacher2_ + QStringLiteral("/textes/conte.txt"), QStringLiteral(" 17"));
        QVERIFY2(other.endsWith(QStringLiteral(" 17")), qPrintable(other));
        QVERIFY2(!other.startsWith(QStringLiteral("2026-03-14T09:26:53.589Z")), qPrintable(other));
    }

    // Characters that an SMB server refuses in a name are refused before the share is touched
    // (trying them leaves the client unusable for seconds): the next save goes through at once.
    void nameTheShareRefuses_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("colon") << QStringLiteral("conte:2.txt");
        QTest::newRow("question mark") << QStringLiteral("quoi?.txt");
        QTest::newRow("star") << QStringLiteral("tous*.txt");
        QTest::newRow("backslash") << QStringLiteral("a\\b.txt");
    }
    void nameTheShareRefuses() {
        QFETCH(QString, name);
        const FileWrite written =
            replaceFile(teacher_ + QStringLiteral("/textes/") + name, QByteArray("x\r\n"));
        QVERIFY(!written.ok);
        QVERIFY2(
            written.reason.contains(QStringLiteral("caractère que le serveur de fichiers refuse")),
            qPrintable(written.reason));
        ReplaceOptions noWait;
        noWait.busyWait = std::chrono::milliseconds(0);
        const FileWrite next = replaceFile(teacher_ + QStringLiteral("/textes/conte.txt"),
                                           QByteArray("y\r\n"), noWait);
        QVERIFY2(next.ok, qPrintable(next.reason));
        QCOMPARE(listing(server_ + QStringLiteral("/textes")),
                 QStringList({"casse", "casse/LOUP.TXT", "casse/QCM", "casse/QCM/LOUP.QST",
                              "conte.txt", "qcm", "qcm/conte.qst"}));
    }

    // Two teachers saving the same file from two PCs: every save either goes through whole or
    // says it failed; the file ends as one of the saved versions; nothing is left.
    void twoTeachersOnTwoMounts() {
        if (teacher2_.isEmpty()) QFAIL("no second teacher's mount");
        std::atomic<int> saved{0};
        QList<QByteArray> versions;
        for (int i = 0; i < 40; ++i)
            versions << QByteArray("Version ") + QByteArray::number(i) +
                            QByteArray(2000, 'a' + i % 26) + "\r\n";
        auto teacher = [&](const QString& mount, int first) {
            for (int i = first; i < 40; i += 2)
                if (replaceFile(mount + QStringLiteral("/textes/conte.txt"), versions[i]).ok)
                    ++saved;
        };
        std::thread one(teacher, teacher_, 0);
        std::thread two(teacher, teacher2_, 1);
        one.join();
        two.join();
        QVERIFY(saved.load() > 0);
        QVERIFY(versions.contains(readBytes(server_ + QStringLiteral("/textes/conte.txt"))));
        QCOMPARE(leftoversAfter(server_, 10), QStringList());
    }

    // The server stops: opening another text says so within seconds, the pupil's run stays on
    // screen, a sign-in says the library does not answer, and once the server is back the next
    // opening works.
    void serverStopsDuringPupilsRun() {
        Harness h;
        h.settings.libraryRoot = pupils_;
        openTale(h, pupils_);
        QVERIFY(h.window.isControlShown(Control::Question));

        QVERIFY(server("stop"));
        QElapsedTimer waited;
        waited.start();
        h.window.selectFile(QStringLiteral("conte.txt"));
        OpenExercise(h.context);
        const qint64 ms = waited.elapsed();
        // A sign-in meanwhile names the library as not answering, not as lacking its texts
        // (the folder is there on the server).
        Harness signing;
        signing.settings.libraryRoot = pupils_;
        signing.window.answer(QStringLiteral("Tom"));
        waited.restart();
        SignIn(signing.context);
        const qint64 signInMs = waited.elapsed();
        QVERIFY(server("start"));
        qInfo(
            "opening on a stopped server gave its message after %lld ms, the sign-in after %lld ms",
            ms, signInMs);
        QVERIFY2(ms < 10000, "the window waited far past its bound");
        QVERIFY2(signInMs < 10000, "the sign-in waited far past its bound");
        // The pupils are told in a child's words; the detail waits for the teacher.
        QCOMPARE(h.window.messages(),
                 QStringList{QStringLiteral("Ce texte ne peut pas s'ouvrir pour le moment. "
                                            "Choisis-en un autre, et dis-le à ton enseignant.")});
        QCOMPARE(h.state.problemsForTeacher.size(), 1);
        QVERIFY2(h.state.problemsForTeacher.first().startsWith(QStringLiteral("Le fichier ")) &&
                     h.state.problemsForTeacher.first().contains(QStringLiteral("ne répond pas")),
                 qPrintable(h.state.problemsForTeacher.first()));
        QCOMPARE(signing.window.messages(),
                 QStringList{QStringLiteral("Les exercices ne peuvent pas s'ouvrir pour le "
                                            "moment. Dis-le à ton enseignant.")});
        QCOMPARE(signing.state.problemsForTeacher,
                 QStringList{
                     QStringLiteral("La bibliothèque d'exercices « ") + pupils_ +
                     QStringLiteral(" » ne peut pas être ouverte : son dossier « textes » ne "
                                    "répond pas (le partage qui la porte n'est peut-être pas "
                                    "monté, ou le serveur de l'école est arrêté). Aucun texte ne "
                                    "peut être ouvert. Prévenez l'enseignant ; une fois la "
                                    "bibliothèque revenue, appuyez sur F1.")});
        // The run on screen is the one opened before.
        QCOMPARE(h.window.text(), QString::fromLatin1(kTale));
        QCOMPARE(h.state.questionnaire.questionCount, 2);

        Harness next;
        next.window.setFileFolder(pupils_ + QStringLiteral("/textes"));
        next.window.selectFile(QStringLiteral("conte.txt"));
        // smbnetfs reconnects on its own; the first tries may still fail.
        for (int attempt = 0; attempt < 20 && !next.window.isControlShown(Control::Question);
             ++attempt) {
            next.window.dialogs.clear();
            File1_DblClick(next.context);
            if (!next.window.isControlShown(Control::Question)) QThread::msleep(500);
        }
        QVERIFY2(next.window.isControlShown(Control::Question),
                 qPrintable(next.window.messages().join("\n")));
    }

    // The server stops or hangs while the teacher saves: a French message within seconds, and
    // once the server is back the file is whole (the old text) and nothing else is there.
    void serverGoesAwayDuringSave_data() {
        QTest::addColumn<QByteArray>("how");
        QTest::newRow("stopped") << QByteArray("stop");
        QTest::newRow("frozen") << QByteArray("freeze");
    }
    void serverGoesAwayDuringSave() {
        QFETCH(QByteArray, how);
        Harness h;
        h.settings.libraryRoot = teacher_;
        h.state.teacherSignedIn = true;
        h.state.editMode = 1;
        openTale(h, teacher_);
        QCOMPARE(h.window.text(), QString::fromLatin1(kTale));
        h.window.type(QStringLiteral("Le renard a changé d'avis."));

        QVERIFY(server(how));
        QElapsedTimer waited;
        waited.start();
        save_Click(h.context);
        const qint64 ms = waited.elapsed();
        QVERIFY(server(how == "stop" ? "start" : "thaw"));
        qInfo("a save on a %s server gave its message after %lld ms", how.constData(), ms);
        QVERIFY2(ms < 15000, "the window waited far past its bound");
        QCOMPARE(h.window.messages().size(), 1);
        QVERIFY2(h.window.messages().first().contains(QStringLiteral("n'a pas pu être sauvé")) &&
                     h.window.messages().first().contains(QStringLiteral("ne répond pas")),
                 qPrintable(h.window.messages().first()));
        QCOMPARE(h.window.text(), QStringLiteral("Le renard a changé d'avis."));
        QCOMPARE(leftoversAfter(server_, 30), QStringList());
        QCOMPARE(readBytes(server_ + QStringLiteral("/textes/conte.txt")), kTale);
    }

    // The teacher's workshop on a PC that only reads the library: a new exercise and a save of the
    // question editor say « bibliothèque en lecture seule », and nothing is written.
    void workshopOnReadOnlyShare() {
        Harness h;
        h.settings.libraryRoot = pupils_;
        h.state.teacherSignedIn = true;
        h.window.answer(QStringLiteral("Le hérisson"));
        nouvelExercice_Click(h.context);
        QCOMPARE(h.window.messages().size(), 1);
        QVERIFY2(
            h.window.messages().first().contains(QStringLiteral("bibliothèque en lecture seule")),
            qPrintable(h.window.messages().first()));

        QStringList told;
        EditorDialogs dialogs;
        dialogs.inform = [&told](const QString& message) { told << message; };
        QuestionEditor editor(pupils_ + QStringLiteral("/textes/qcm/conte.qst"), dialogs);
        editor.setLibraryRoot(pupils_);
        QVERIFY(editor.load(nullptr));
        QVERIFY(!editor.save());
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("bibliothèque en lecture seule")),
                 qPrintable(told.first()));
        QCOMPARE(readBytes(server_ + QStringLiteral("/textes/qcm/conte.qst")), kTaleQuestions);
        QCOMPARE(saveLeftovers(server_), QStringList());
    }

    // The server hangs while the teacher works in the workshop: the question editor's save, a new
    // exercise and the library check each say within seconds that the server does not answer,
    // and once it is back the question file is as it was and nothing of them is left.
    void workshopWhileServerHangs() {
        Harness h;
        h.settings.libraryRoot = teacher_;
        h.state.teacherSignedIn = true;
        QStringList told;
        EditorDialogs dialogs;
        dialogs.inform = [&told](const QString& message) { told << message; };
        QuestionEditor editor(teacher_ + QStringLiteral("/textes/qcm/conte.qst"), dialogs);
        editor.setLibraryRoot(teacher_);
        QVERIFY(editor.load(nullptr));

        QVERIFY(server("freeze"));
        QElapsedTimer waited;
        waited.start();
        const bool saved = editor.save();
        const qint64 saveMs = waited.restart();
        h.window.answer(QStringLiteral("Le hérisson"));
        nouvelExercice_Click(h.context);
        const qint64 exerciseMs = waited.restart();
        const LibraryCheckView check(teacher_);
        const qint64 checkMs = waited.elapsed();
        QVERIFY(server("thaw"));
        qInfo(
            "on a hung server: the editor's save %lld ms, a new exercise %lld ms, the check "
            "%lld ms",
            saveMs, exerciseMs, checkMs);

        QVERIFY(!saved);
        QVERIFY2(saveMs < 15000, "the editor's save waited far past its bound");
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("ne répond pas")), qPrintable(told.first()));
        QVERIFY2(exerciseMs < 15000, "the new exercise waited far past its bound");
        QCOMPARE(h.window.messages().size(), 1);
        QVERIFY2(h.window.messages().first().contains(QStringLiteral("ne répond pas")),
                 qPrintable(h.window.messages().first()));
        QVERIFY2(checkMs < 25000, "the library check waited far past its bound");
        QVERIFY2(check.summary()->text().contains(QStringLiteral("ne répond pas")),
                 qPrintable(check.summary()->text()));

        QCOMPARE(leftoversAfter(server_, 30), QStringList());
        QCOMPARE(readBytes(server_ + QStringLiteral("/textes/qcm/conte.qst")), kTaleQuestions);
    }

    // The server stops in the middle of writing a large file: once it is back, the file is the
    // old one or the new one, whole, and anything left is named by the failure's reason.
    void serverStopsMidWrite() {
        QByteArray big;
        for (int i = 0; big.size() < 12 * 1024 * 1024; ++i)
            big += "Ligne " + QByteArray::number(i) + " du grand livre de lecture.\r\n";
        FileWrite written;
        std::thread saver(
            [&] { written = replaceFile(teacher_ + QStringLiteral("/textes/conte.txt"), big); });
        QThread::msleep(150);
        QVERIFY(server("stop"));
        // The save tidies up once the server is back: it is started again before the join.
        QThread::msleep(3000);
        QVERIFY(server("start"));
        saver.join();
        const QByteArray there = readBytes(server_ + QStringLiteral("/textes/conte.txt"));
        QVERIFY2(there == kTale || there == big, "the file is neither the old nor the new text");
        QCOMPARE(written.ok, there == big);
        const QStringList left = saveLeftovers(server_);
        for (const QString& name : left)
            QVERIFY2(written.reason.contains(QFileInfo(name).fileName()),
                     qPrintable(QStringLiteral("%1 left, unnamed: %2").arg(name, written.reason)));
    }
};

QTEST_MAIN(TestShare)
#include "tst_share.moc"
