// The library's skill names: what a list file gives, what it leaves out and why.
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "library/skills.h"

using namespace olmaro;

// The parsing table gives bytes straight to parseSkills, with no file involved; files() goes
// through readSkills and a real path in a temporary folder. Both look at the kept names and at the
// problems reported for the rest.
class SkillsTest : public QObject {
    Q_OBJECT

private slots:
    void parsing_data();
    void parsing();
    void files();
};

// A bad line costs only itself: the names around it are still kept. Only bytes that are not UTF-8
// lose the whole list.
void SkillsTest::parsing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("skills");
    QTest::addColumn<QStringList>("problems");
    // The CR must go with the LF, or it would stay at the end of each name.
    QTest::newRow("three, CR LF") << QByteArray(
                                         "Rep\xc3\xa9rer une information\r\nComprendre un "
                                         "mot\r\nFaire une inf\xc3\xa9rence\r\n")
                                  << QStringList{"Repérer une information", "Comprendre un mot",
                                                 "Faire une inférence"}
                                  << QStringList();
    // Runs of blanks inside a name shrink to one, and an empty line is skipped without a problem.
    QTest::newRow("blank lines and blanks around")
        << QByteArray("\n  Lire   vite \n\n\tR\xc3\xa9sumer\n")
        << QStringList{"Lire vite", "Résumer"} << QStringList();
    // The three bytes EF BB BF are the UTF-8 byte order mark; left in, they would become part of
    // the first name.
    QTest::newRow("mark at the start")
        << QByteArray("\xef\xbb\xbfLire") << QStringList{"Lire"} << QStringList();
    // Names are compared without regard to case. The first spelling wins, and each later one is
    // reported with its own line number.
    QTest::newRow("repeated, other case")
        << QByteArray("Lire\nLIRE\nlire\n") << QStringList{"Lire"}
        << QStringList{"ligne 2 : « LIRE » est déjà dans la liste",
                       "ligne 3 : « lire » est déjà dans la liste"};
    // One character over the limit of 80: the line is dropped whole, not cut.
    QTest::newRow("too long") << QByteArray(81, 'a') + "\nLire" << QStringList{"Lire"}
                              << QStringList{"ligne 1 : plus de 80 caractères, laissée de côté"};
    QTest::newRow("control character")
        << QByteArray("Li\x01re\nLire") << QStringList{"Lire"}
        << QStringList{"ligne 1 : un caractère de commande, laissée de côté"};
    // A lone E9 followed by r is not valid UTF-8, so there is one problem, without a line number.
    QTest::newRow("Windows-1252") << QByteArray("Rep\xe9rer") << QStringList()
                                  << QStringList{
                                         "la liste des compétences n'est pas écrite en UTF-8"};
    // Empty bytes give an empty list; the starting names appear only when readSkills finds no
    // file.
    QTest::newRow("empty") << QByteArray() << QStringList() << QStringList();
}

void SkillsTest::parsing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, skills);
    QFETCH(QStringList, problems);
    const SkillList list = parseSkills(bytes);
    QCOMPARE(list.skills, skills);
    QCOMPARE(list.problems, problems);
}

// One path goes through three states in turn: absent, an ordinary file, then a pipe. The order
// matters, since each step starts from what the one before left.
void SkillsTest::files() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = skillsPathFor(dir.path());
    QCOMPARE(path, dir.path() + QStringLiteral("/competences.txt"));

    // No list yet: the starting one.
    SkillList list = readSkills(path);
    // The names alone could also come from a file, so fromFile is what tells the starting list
    // apart.
    QVERIFY(!list.fromFile);
    QCOMPARE(list.skills,
             (QStringList{"Repérer une information", "Comprendre un mot", "Faire une inférence"}));

    // Thirty-one names: thirty are kept, the last is named.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int i = 1; i <= 31; ++i) file.write("Comp\xc3\xa9tence " + QByteArray::number(i) + "\n");
    // Closing flushes the buffered lines, so that readSkills sees all 31.
    file.close();
    list = readSkills(path);
    QVERIFY(list.fromFile);
    QCOMPARE(list.skills.size(), 30);
    QCOMPARE(list.skills.last(), QStringLiteral("Compétence 30"));
    QCOMPARE(list.problems,
             QStringList{"ligne 31 : la liste a déjà 30 compétences, le reste est laissé de côté"});

    // A pipe would hold the program for ever.
    QVERIFY(QFile::remove(path));
    // Nobody writes to this pipe, so a plain open for reading would block. mkfifo returns 0 when
    // it succeeds.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    list = readSkills(path);
    // Something that exists but cannot be used gives an empty list, not the starting one.
    QCOMPARE(list.skills, QStringList());
    QCOMPARE(list.problems, QStringList{path + " n'est pas un fichier ordinaire"});
}

QTEST_GUILESS_MAIN(SkillsTest)
#include "tst_skills.moc"
