// Where a text's question file lies: the naming rule, the folder forms, and the fallback to the
// same name in another case for libraries copied from another system.
#include <QtTest>

#include "library/paths.h"

using namespace olmaro;

// The first two pairs of slots check paths as text and the real search on a disk; the last pair
// checks how a path is recognised as a question file. Every pair runs one check over a table of
// rows.
class TestPaths : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots and turns QStandardPaths to locations kept for tests, so
    // that the user's own folders are not used.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void derivedPaths_data();
    void derivedPaths();
    void questionFileFound_data();
    void questionFileFound();
    void questionFileKind_data();
    void questionFileKind();
};

void TestPaths::derivedPaths_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("textPath");
    QTest::addColumn<QString>("questionPath");

    const QString texts = QStringLiteral("/home/anne/olmaro/textes");
    QTest::newRow("conte.txt") << texts << "conte.txt" << texts + "/conte.txt"
                               << texts + "/qcm/conte.qst";
    // The rule cuts four characters from the end of the name without looking for a dot: lecture1
    // has eight, so lect remains.
    QTest::newRow("no extension loses four characters all the same")
        << texts << "lecture1" << texts + "/lecture1" << texts + "/qcm/lect.qst";
    // Fourteen characters less four leave ten, which is histoire.t and not histoire.
    QTest::newRow("longer extension")
        << texts << "histoire.texte" << texts + "/histoire.texte" << texts + "/qcm/histoire.t.qst";
    QTest::newRow("five characters")
        << texts << "a.txt" << texts + "/a.txt" << texts + "/qcm/a.qst";
    // Exactly four characters leave nothing, so the question file is named by its extension alone.
    QTest::newRow("four characters") << texts << "abcd" << texts + "/abcd" << texts + "/qcm/.qst";
    // The cut stops at the start of the name. Taking four characters from the whole path /srv/ab/x
    // would eat into the folder.
    QTest::newRow("short name, never cut into the folder") << QStringLiteral("/srv/ab") << "x"
                                                           << "/srv/ab/x"
                                                           << "/srv/ab/qcm/.qst";
    QTest::newRow("accents") << texts << "été.txt" << texts + "/été.txt" << texts + "/qcm/été.qst";
    // A QString holds this character as two units, so the name has six units but five characters.
    // Cutting four units would leave x and half of a pair; cutting four characters leaves x.
    QTest::newRow("character outside the basic plane counts as one")
        << texts << QString::fromUtf8("x🙂bcd") << texts + QString::fromUtf8("/x🙂bcd")
        << texts + "/qcm/x.qst";
    // The root folder already ends in a slash, so joining must not add a second one. The row after
    // it asks the same of an ordinary folder.
    QTest::newRow("root folder") << "/"
                                 << "conte.txt"
                                 << "/conte.txt"
                                 << "/qcm/conte.qst";
    QTest::newRow("folder with a trailing slash")
        << texts + "/"
        << "conte.txt" << texts + "/conte.txt" << texts + "/qcm/conte.qst";
}

void TestPaths::derivedPaths() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, textPath);
    QFETCH(QString, questionPath);

    QCOMPARE(textPathFor(folder, name), textPath);
    QCOMPARE(questionPathFor(folder, name), questionPath);
}

// Files of a library made in a temporary folder ("d/" ends a folder), the text's name, and the
// question file expected, relative to the library; "" when none is found.
void TestPaths::questionFileFound_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");

    // With both spellings present, the exact one must win over the match that ignores case.
    QTest::newRow("exact name") << QStringList{"qcm/conte.qst", "qcm/CONTE.QST"} << "conte.txt"
                                << "qcm/conte.qst";
    QTest::newRow("file in capitals") << QStringList{"qcm/CONTE.QST"} << "conte.txt"
                                      << "qcm/CONTE.QST";
    QTest::newRow("folder in capitals") << QStringList{"QCM/conte.qst"} << "conte.txt"
                                        << "QCM/conte.qst";
    QTest::newRow("both in mixed case") << QStringList{"Qcm/Conte.Qst"} << "CONTE.TXT"
                                        << "Qcm/Conte.Qst";
    // A folder with the exact name but without the file must not end the search: the other
    // spelling of the folder is still looked into.
    QTest::newRow("empty qcm beside a QCM that has it")
        << QStringList{"qcm/", "QCM/CONTE.QST"} << "conte.txt"
        << "QCM/CONTE.QST";
    QTest::newRow("accented name in another case") << QStringList{"qcm/ÉTÉ.QST"} << "été.txt"
                                                   << "qcm/ÉTÉ.QST";
    // The trailing slash makes a folder called CONTE.QST. It matches by name when case is ignored,
    // and must still be passed over because it is not a file.
    QTest::newRow("a folder of that name is no file")
        << QStringList{"qcm/CONTE.QST/"} << "conte.txt"
        << "";
    QTest::newRow("another file only") << QStringList{"qcm/fable.qst"} << "conte.txt"
                                       << "";
    QTest::newRow("no question folder") << QStringList{} << "conte.txt"
                                        << "";
}

void TestPaths::questionFileFound() {
    QFETCH(QStringList, entries);
    QFETCH(QString, name);
    QFETCH(QString, found);

    QTemporaryDir library;
    QVERIFY(library.isValid());
    const QString folder = library.path();
    for (const QString& entry : entries) {
        const QString path = folder + QLatin1Char('/') + entry;
        if (entry.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(path));
            continue;
        }
        // The parent folder has to exist first, since opening a file for writing creates the file
        // but not its folder. The file stays empty, as only its name matters here, and it is
        // closed when it goes out of scope.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // When nothing is found, the search is expected to return the path given by the naming rule,
    // not an empty string, so callers still have a path to name.
    const QString expected =
        found.isEmpty() ? questionPathFor(folder, name) : folder + QLatin1Char('/') + found;
    QCOMPARE(findQuestionFile(folder, name), expected);
}

void TestPaths::questionFileKind_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isQuestionFile");

    QTest::newRow("in qcm") << "/b/textes/qcm/conte.qst" << true;
    // Lying directly in a folder called qcm, in any case, is enough, even without the extension.
    QTest::newRow("in QCM without the extension") << "/b/textes/QCM/notes" << true;
    // The extension is enough by itself too, in any folder and any case.
    QTest::newRow("extension in capitals elsewhere") << "/tmp/CONTE.QST" << true;
    QTest::newRow("a text") << "/b/textes/conte.txt" << false;
    // The folder name is compared whole, so qcm2 does not count. The next row shows that only the
    // folder just above the file counts, not one further up.
    QTest::newRow("qcm is only part of the folder name") << "/b/qcm2/conte.txt" << false;
    QTest::newRow("qcm higher up") << "/b/qcm/textes/conte.txt" << false;
}

void TestPaths::questionFileKind() {
    QFETCH(QString, path);
    QFETCH(bool, isQuestionFile);
    QCOMPARE(isQuestionFilePath(path), isQuestionFile);
}

// No window is made here, so the test runs without a display.
QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
