// The sample library the program carries: installed byte for byte into a new library root, and
// its question files well formed.
#include <QtTest>

#include "library/samplelibrary.h"
#include "state/settings.h"
#include "tests/support/unprivileged.h"

using namespace olmaro;
using olmaro::testing::withoutRoot;

namespace {

// The ":/" prefix makes Qt read from the resources built into the program. The path has no
// trailing slash, and resourceFiles() relies on that when it cuts the prefix.
const QString kResources = QStringLiteral(":/library");

// Every file of the carried library, relative to it.
QStringList resourceFiles() {
    QStringList files;
    // Hidden is asked for because QDir::Files alone leaves dot files out, and a dot file in the
    // library would then go unnoticed.
    QDirIterator it(kResources, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(it.next().mid(kResources.size() + 1));
    // QDirIterator promises no order, so both this list and the one from filesBelow() are sorted
    // before they are compared.
    files.sort();
    return files;
}

// The same walk for a folder on disk. The folder must come without a trailing slash, since mid()
// drops its length plus one: below "/tmp/x/olmaro", the file "/tmp/x/olmaro/textes/a.txt" becomes
// "textes/a.txt".
QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(it.next().mid(folder.size() + 1));
    files.sort();
    return files;
}

// A file that cannot be opened gives the same empty result as an empty file. crlfLines() then
// reports it as lacking its last CRLF.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opened without QIODevice::Text, so a "\r\n" in the bytes reaches the disk as it is. A failing
// QVERIFY returns from this helper only: the test is marked as failed, but its caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The lines of a Windows-1252 file with CRLF line ends, or an explanation of what is wrong.
QString crlfLines(const QByteArray& bytes, QStringList* lines) {
    // Empty input stops here too. Past this check the split is sure to end with one empty piece:
    // "a\r\nb\r\n" gives "a\r", "b\r" and "", and removeLast() drops just that last one.
    if (!bytes.endsWith("\r\n")) return QStringLiteral("the last line has no CRLF");
    QList<QByteArray> raw = bytes.split('\n');
    raw.removeLast();
    // One decoder serves all the lines, so a single hasError() after the loop covers the whole
    // file.
    QStringDecoder cp1252("windows-1252");
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (!raw[i].endsWith('\r')) return QStringLiteral("line %1 has no CR").arg(i + 1);
        raw[i].chop(1);
        // The CR of the line end is gone by now, so one that is still there sits inside the line,
        // as in "a\rb\r\n".
        if (raw[i].contains('\r')) return QStringLiteral("line %1 has a lone CR").arg(i + 1);
        lines->append(cp1252.decode(raw[i]));
    }
    if (cp1252.hasError()) return QStringLiteral("not Windows-1252");
    // French in Windows-1252 has bytes that are not valid UTF-8: a file left in UTF-8 fails.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() converts only when its result is turned into a QString. Without this variable
    // nothing would be decoded and hasError() would have nothing to report.
    const QString asUtf8 = utf8.decode(bytes);
    // Plain ASCII is valid UTF-8 as well, so a file passes only if it has at least one accented or
    // other non-ASCII character.
    if (!utf8.hasError()) return QStringLiteral("UTF-8 rather than Windows-1252");
    // An empty string means that nothing is wrong; the lines are then complete in the caller's
    // list.
    return {};
}

}  // namespace

class SampleLibraryTest : public QObject {
    Q_OBJECT

private slots:
    // Test mode sends the writable QStandardPaths locations to separate test folders, away from
    // the user's own settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Only the default root is made and filled on a first run; a configured one that is missing
    // (a share that did not mount) is left alone, its parents too.
    void onlyTheDefaultRootIsFilled_data() {
        QTest::addColumn<QString>("root");  // below the temporary home
        // The entries expected directly below the home afterwards. An empty list means that not
        // even a parent such as "partage" may appear.
        QTest::addColumn<QStringList>("created");

        QTest::newRow("default root, first run") << "olmaro" << QStringList{"olmaro"};
        // filePath() joins this to "<home>/./olmaro/": the same folder as the default, but not the
        // same string.
        QTest::newRow("default root written differently") << "./olmaro/" << QStringList{"olmaro"};
        QTest::newRow("configured root on a share") << "partage/olmaro" << QStringList{};
        // This name begins with the default one, so a comparison by prefix would wrongly take it
        // for the default root.
        QTest::newRow("configured root beside the default") << "olmaro2" << QStringList{};
    }
    void onlyTheDefaultRootIsFilled() {
        QFETCH(QString, root);
        QFETCH(QStringList, created);

        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        // HOME must point to the temporary folder before Settings is built and the install runs,
        // since the default root is expected below it.
        qputenv("HOME", QFile::encodeName(home.path()));
        Settings settings;
        settings.libraryRoot = home.filePath(root);
        const QString error = installSampleLibraryOnFirstRun(settings);
        // Put back before the first check: a failing QCOMPARE returns at once and would leave the
        // later tests with a home that has been deleted.
        qputenv("HOME", oldHome);

        QCOMPARE(error, QString());
        // Hidden entries are listed too, so a leftover dot file or folder in the home also fails
        // the row.
        QCOMPARE(
            QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            created);
        if (!created.isEmpty())
            QCOMPARE(filesBelow(home.filePath(QStringLiteral("olmaro"))), resourceFiles());
    }

    void installsEveryFileByteForByte() {
        QTemporaryDir parent;
        const QString root = parent.filePath(QStringLiteral("olmaro"));
        QCOMPARE(installSampleLibrary(root), QString());

        const QStringList expected = resourceFiles();
        // If the resources were not linked in, both lists would be empty and equal and the loop
        // below would check nothing. One file known by name rules that out.
        QVERIFY(expected.contains(QStringLiteral("manuel.txt")));
        QCOMPARE(filesBelow(root), expected);
        // Files in Qt resources are read-only, and a plain QFile::copy() passes that on to the
        // copy, so the permissions are checked beside the bytes.
        for (const QString& file : expected) {
            QCOMPARE(bytesOf(root + u'/' + file), bytesOf(kResources + u'/' + file));
            // The teacher edits and saves these files.
            QVERIFY2(QFileInfo(root + u'/' + file).permissions() & QFile::WriteOwner,
                     qPrintable(file));
        }
        // Nothing else was left beside the root.
        QCOMPARE(
            QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("olmaro")});
    }

    // Called directly, the install makes the missing parents itself. It is
    // installSampleLibraryOnFirstRun() that leaves a configured root alone.
    void createsMissingParents() {
        QTemporaryDir parent;
        const QString root = parent.filePath(QStringLiteral("ecole/classe/olmaro"));
        QCOMPARE(installSampleLibrary(root), QString());
        QCOMPARE(filesBelow(root), resourceFiles());
    }

    // An existing root counts as success, not as an error. One of the two files has a name the
    // sample also carries, so both overwriting it and adding the missing files around it would
    // show.
    void existingRootUntouched() {
        QTemporaryDir parent;
        const QString root = parent.filePath(QStringLiteral("olmaro"));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/textes")));
        writeFile(root + QStringLiteral("/textes/mon-texte.txt"), "Mon texte\r\n");
        writeFile(root + QStringLiteral("/manuel.txt"), "Manuel de la classe\r\n");

        QCOMPARE(installSampleLibrary(root), QString());
        // The parentheses keep the commas inside the braces from being read as further arguments
        // of the macro.
        QCOMPARE(filesBelow(root), (QStringList{QStringLiteral("manuel.txt"),
                                                QStringLiteral("textes/mon-texte.txt")}));
        QCOMPARE(bytesOf(root + QStringLiteral("/manuel.txt")),
                 QByteArray("Manuel de la classe\r\n"));
    }

    void failures_data() {
        // An empty blocker selects the case of the unwritable parent in failures().
        QTest::addColumn<QString>("blocker");  // a plain file put in the way
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("reason");
        QTest::newRow("root is a file") << "olmaro"
                                        << "olmaro"
                                        << "un fichier porte déjà ce nom";
        QTest::newRow("parent is a file") << "ecole"
                                          << "ecole/olmaro"
                                          << "un élément de son chemin n'est pas un dossier";
        QTest::newRow("unwritable parent") << QString() << "lecture-seule/olmaro"
                                           << "vous n'avez pas le droit d'y accéder";
    }
    void failures() {
        QFETCH(QString, blocker);
        QFETCH(QString, root);
        QFETCH(QString, reason);

        QTemporaryDir parent;
        if (!blocker.isEmpty()) writeFile(parent.filePath(blocker), "à moi\r\n");
        if (blocker.isEmpty()) {
            const QString locked = parent.filePath(QStringLiteral("lecture-seule"));
            QVERIFY(QDir().mkdir(locked));
            // Read and execute without write: the folder can be entered and listed, but nothing
            // can be created in it.
            QVERIFY(QFile::setPermissions(
                locked, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
            // QTemporaryDir makes its folder for the owner alone. The child that has given up
            // root's rights must be able to pass through it, or it would fail before reaching the
            // locked folder.
            QVERIFY(QFile::setPermissions(parent.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                             QFile::ExeOwner | QFile::ReadOther |
                                                             QFile::ExeOther));
        }
        const QString fullRoot = parent.filePath(root);
        // Permissions do not stop root: the install into a folder closed to the user runs in a
        // child without root's rights.
        const auto install = [&] { return QStringList{installSampleLibrary(fullRoot)}; };
        // withoutRoot() hands back a list of strings, so install wraps its one message in a list
        // and join() unwraps it. The blocker rows run in this process.
        const QString message = (blocker.isEmpty() ? withoutRoot(install) : install()).join(u'\n');

        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("« ")), qPrintable(message));
        QVERIFY2(message.contains(parent.path()), qPrintable(message));
        if (!blocker.isEmpty())
            QCOMPARE(bytesOf(parent.filePath(blocker)), QByteArray("à moi\r\n"));
        // isDir() is also false for a plain file, so this holds in the first row, where the
        // blocker itself stands at the root's path.
        QVERIFY(!QFileInfo(fullRoot).isDir());
        // Write access is given back so that the cleanup of the temporary folder can delete
        // anything left in here.
        if (blocker.isEmpty())
            QFile::setPermissions(parent.filePath(QStringLiteral("lecture-seule")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void sampleTexts_data() {
        QTest::addColumn<QString>("text");
        // Without the Subdirectories flag the walk stays out of qcm/, so question files are not
        // taken for texts. A text added to the library gets its row by itself.
        QDirIterator it(kResources + QStringLiteral("/textes"), QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            QTest::newRow(qPrintable(it.fileName())) << path;
        }
    }
    // Each text has its question file beside it in qcm/, both in Windows-1252 with CRLF, and
    // the question file holds 3 to 10 questions of 2 to 10 choices with a right choice among them.
    void sampleTexts() {
        QFETCH(QString, text);

        QStringList textLines;
        const QString textProblem = crlfLines(bytesOf(text), &textLines);
        QVERIFY2(textProblem.isEmpty(), qPrintable(textProblem));
        QVERIFY(textLines.size() >= 3);

        const QFileInfo info(text);
        // chopped(4) takes off a dot and three letters: "lapin.txt" leads to "qcm/lapin.qst".
        const QString questions = info.path() + QStringLiteral("/qcm/") +
                                  info.fileName().chopped(4) + QStringLiteral(".qst");
        QVERIFY2(QFile::exists(questions), qPrintable(questions));
        QStringList lines;
        const QString problem = crlfLines(bytesOf(questions), &lines);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // The position that line() and number() share. Past the end line() gives an empty string
        // and stays put, so a file that is too short fails a check instead of being read out of
        // range.
        qsizetype next = 0;
        auto line = [&]() { return next < lines.size() ? lines[next++] : QString(); };
        // Gives -1 for a line that is no number or is out of range. The lowest bound used is 1, so
        // "> 0" is enough for the callers.
        auto number = [&](int low, int high) {
            bool ok = false;
            const int n = line().toInt(&ok);
            return ok && n >= low && n <= high ? n : -1;
        };
        const int count = number(3, 10);
        QVERIFY2(count > 0, "question count");
        // Each question takes its wording, the number of choices, the choices and the number of
        // the right one. Three questions of two choices make 1 + 3 × 5 = 16 lines.
        for (int q = 1; q <= count; ++q) {
            const QString where = QStringLiteral("question %1").arg(q);
            QVERIFY2(!line().trimmed().isEmpty(), qPrintable(where));
            const int choices = number(2, 10);
            QVERIFY2(choices > 0, qPrintable(where + QStringLiteral(": choice count")));
            QStringList seen;
            for (int c = 1; c <= choices; ++c) {
                const QString choice = line();
                QVERIFY2(!choice.trimmed().isEmpty() && !seen.contains(choice),
                         qPrintable(where + QStringLiteral(": choice %1").arg(c)));
                seen.append(choice);
            }
            // Choices are counted from 1, so with four choices 4 is accepted, while 0 and 5 are
            // not.
            QVERIFY2(number(1, choices) > 0, qPrintable(where + QStringLiteral(": right choice")));
        }
        // No line may be left over. A blank line at the end counts as one, because crlfLines()
        // drops only the piece after the last CRLF.
        QCOMPARE(next, lines.size());
    }

    // sampleTexts() checks only the files it finds, so the smallest acceptable number of texts is
    // set here.
    void atLeastThreeTexts() {
        QStringList texts = QDir(kResources + QStringLiteral("/textes")).entryList(QDir::Files);
        QVERIFY(texts.size() >= 3);
    }
};

QTEST_GUILESS_MAIN(SampleLibraryTest)
#include "tst_samplelibrary.moc"
