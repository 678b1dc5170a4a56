// The class list: its file read as it comes (blank lines, repeated names, a byte-order mark, no
// UTF-8, a FIFO, a link, a folder, ten thousand names), names pasted from a spreadsheet, and a
// typed name matched against it.
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "state/classlist.h"

using namespace olmaro;

// The macro specialises a Qt template, so it stands outside any namespace and names the enum in
// full. It lets match_data keep the enum in a table column and match fetch it back under the same
// type.
Q_DECLARE_METATYPE(olmaro::NameMatch::Kind)

class ClassListTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // All tests share one temporary folder, and mkpath also succeeds on a folder that is already
    // there. Each caller must therefore bring a name of its own, or it would find the classe.txt
    // of another test.
    QString fresh(const char* name) {
        const QString folder = dir_.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        return folder;
    }
    // Opening truncates an earlier file, and a short write counts as a failure. The QFile closes
    // on return, so the bytes are flushed before the caller reads the path.
    static bool write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private slots:
    void parse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("repeated");
        QTest::newRow("a name a line") << QByteArray("Léa Martin\nTom Petit\n")
                                       << QStringList{"Léa Martin", "Tom Petit"} << QStringList{};
        // Outer blanks go and the three inner ones shrink to one. The line holding only blanks
        // gives no name, and the mark must not stick to the first one.
        QTest::newRow("mark, CR LF, blanks, blank lines")
            << QByteArray("\xEF\xBB\xBF  Léa   Martin \r\n\r\n   \nTom\r\n")
            << QStringList{"Léa Martin", "Tom"} << QStringList{};
        // All four lines stay in names. The three spellings of the same name are reported once in
        // repeated, as the first repetition writes it, not as the original does.
        QTest::newRow("the same name twice, case and accents aside")
            << QByteArray("Léa Martin\nTom\nLEA MARTIN\nlea martin\n")
            << QStringList{"Léa Martin", "Tom", "LEA MARTIN", "lea martin"}
            << QStringList{"LEA MARTIN"};
        // No names is still a valid list: parse() requires ok on this row too.
        QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringList{};
        QTest::newRow("no line end at the end")
            << QByteArray("Zoé") << QStringList{"Zoé"} << QStringList{};
    }
    void parse() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QFETCH(QStringList, repeated);
        const ClassListParse parse = parseClassList(bytes);
        QVERIFY(parse.ok);
        QCOMPARE(parse.list.names, names);
        QCOMPARE(parse.list.repeated, repeated);
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        // The literal is split because a hex escape swallows every hex digit that follows, and the
        // a of the name is one. E9 announces more UTF-8 bytes and gets a plain letter instead, on
        // the second line.
        QTest::newRow("Latin-1") << QByteArray(
                                        "Tom\nL\xE9"
                                        "a\n")
                                 << 2;
        // C3 opens a two-byte character whose second byte never comes.
        QTest::newRow("cut in a character") << QByteArray("L\xC3") << 1;
        // The length is given because a plain C string would end at the NUL. Eight bytes reach as
        // far as the e, so the refused second line has no line end either.
        QTest::newRow("a NUL in a name") << QByteArray("Tom\nZo\0e\n", 8) << 2;
    }
    void refused() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        const ClassListParse parse = parseClassList(bytes);
        QVERIFY(!parse.ok);
        QCOMPARE(parse.badLine, line);
    }

    void bytesWritten() {
        // Writing tidies blanks as parsing does, drops the empty name and ends each line, the last
        // included, with a line feed.
        QCOMPARE(classListBytes({" Léa  Martin", "", "Tom"}), QByteArray("Léa Martin\nTom\n"));
    }

    void pasted_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("a column") << "Léa Martin\nTom Petit\n"
                                  << QStringList{"Léa Martin", "Tom Petit"};
        QTest::newRow("the first of several columns, CR LF")
            << "Léa Martin\tCM1\r\nTom Petit\tCM2\r\n"
            << QStringList{"Léa Martin", "Tom Petit"};
        // The quotes go but the comma they enclose stays. A line whose first cell is empty or
        // blank gives no name, whatever follows the semicolon.
        QTest::newRow("semicolons, quotes, blank cells")
            << "\"Martin, Léa\";10\n;\n  \nZoé;9" << QStringList{"Martin, Léa", "Zoé"};
    }
    void pasted() {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QCOMPARE(pastedNames(text), names);
    }

    // The expected name is the list's own spelling when found, the shared first name when
    // ambiguous and empty when unknown. The told column is empty only when a pupil was found.
    void match_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<NameMatch::Kind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("told");
        using K = NameMatch::Kind;
        QTest::newRow("whole name") << "lea martin" << K::Found << "Léa Martin"
                                    << "";
        QTest::newRow("outer blanks and capitals") << "  LÉA   DURAND " << K::Found << "Léa Durand"
                                                   << "";
        QTest::newRow("a first name one pupil bears") << "zoe" << K::Found << "Zoé Blanc"
                                                      << "";
        QTest::newRow("a first name two bear")
            << "Lea" << K::Ambiguous << "Léa"
            << "Deux élèves s'appellent Léa : écris aussi ton nom.";
        // Tom is a whole entry and also the first name of Tom Petit. The whole name is preferred,
        // otherwise this row would be ambiguous.
        QTest::newRow("a whole name that is also a first name") << "Tom" << K::Found << "Tom"
                                                                << "";
        QTest::newRow("not on the list") << "Léo" << K::Unknown << ""
                                         << "Ce nom n'est pas sur la liste de la classe.";
        // Only the first word of an entry works alone, although Martin occurs in a single name.
        QTest::newRow("a last name alone") << "Martin" << K::Unknown << ""
                                           << "Ce nom n'est pas sur la liste de la classe.";
        // A correct first name does not rescue a wrong last name: nothing is matched by likeness.
        QTest::newRow("a typo") << "Lea Martn" << K::Unknown << ""
                                << "Ce nom n'est pas sur la liste de la classe.";
    }
    void match() {
        QFETCH(QString, typed);
        QFETCH(NameMatch::Kind, kind);
        QFETCH(QString, name);
        QFETCH(QString, told);
        const QStringList list = {"Léa Martin", "Léa Durand", "Zoé Blanc", "Tom", "Tom Petit"};
        const NameMatch found = matchName(list, typed);
        QCOMPARE(found.kind, kind);
        QCOMPARE(found.name, name);
        QCOMPARE(matchProblem(found), told);
    }

    // matchProblem gets only the match, so the number of bearers must travel in it: two give
    // "Deux", three give "Trois".
    void threeBearAName() {
        const NameMatch found = matchName({"Léa A", "Léa B", "Léa C"}, "lea");
        QCOMPARE(matchProblem(found),
                 QStringLiteral("Trois élèves s'appellent Léa : écris aussi ton nom."));
    }

    void readFromTheFolder() {
        const QString none = fresh("none");
        QVERIFY(!readClassList(none).exists);
        // An empty folder path also means no list, not an error.
        QVERIFY(!readClassList(QString()).exists);

        const QString good = fresh("good");
        QVERIFY(write(good + "/classe.txt", "Léa Martin\n\nTom\n"));
        const ClassListRead read = readClassList(good);
        QVERIFY(read.exists && read.ok);
        QCOMPARE(read.list.names, (QStringList{"Léa Martin", "Tom"}));

        // Ten thousand names are read whole.
        const QString many = fresh("many");
        QByteArray bytes;
        // The numbers run from 0 to 9999, about 209 kB in all, so kMaxClassListBytes must stay
        // above that. Finding the last one below proves the end of the file was read, among names
        // that share their first word.
        for (int i = 0; i < 10000; ++i) bytes += "Élève numéro " + QByteArray::number(i) + "\n";
        QVERIFY(write(many + "/classe.txt", bytes));
        QCOMPARE(readClassList(many).list.names.size(), 10000);
        QCOMPARE(matchName(readClassList(many).list.names, "eleve numero 9999").name,
                 QStringLiteral("Élève numéro 9999"));
    }

    // The kind selects what notAList builds and also names its folder. The problem is only the end
    // of the sentence, since the path comes before it.
    void notAList_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("a folder") << "folder"
                                  << "n'est pas un fichier ordinaire : elle n'est pas lue.";
        QTest::newRow("a FIFO, never waited on")
            << "fifo"
            << "n'est pas un fichier ordinaire : elle n'est pas lue.";
        QTest::newRow("a link") << "link"
                                << "est un lien : elle n'est pas lue.";
        QTest::newRow("too large")
            << "large"
            << "est trop grande pour une liste de noms : elle n'est pas lue.";
        QTest::newRow("Latin-1") << "latin1"
                                 << "n'est pas un texte UTF-8 (ligne 1) : elle n'est pas utilisée.";
    }
    void notAList() {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        const QString folder = fresh(qPrintable(kind));
        const QString path = folder + "/classe.txt";
        if (kind == "folder") QVERIFY(QDir().mkpath(path));
        // Nobody opens the other end, so a reader that simply opened the path for reading would
        // block here for good.
        if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        if (kind == "link") {
            // The target is a good list, so only the link itself can cause the refusal.
            QVERIFY(write(folder + "/vraie.txt", "Tom\n"));
            QVERIFY(QFile::link(folder + "/vraie.txt", path));
        }
        // One byte over the limit, in plain ASCII, so that size is the only reason to refuse.
        if (kind == "large") QVERIFY(write(path, QByteArray(kMaxClassListBytes + 1, 'a')));
        if (kind == "latin1")
            QVERIFY(write(path,
                          "L\xE9"
                          "a\n"));
        const ClassListRead read = readClassList(folder);
        // A list that is present but unusable must differ from no list at all, which
        // readFromTheFolder expects as exists being false.
        QVERIFY(read.exists);
        QVERIFY(!read.ok);
        QVERIFY2(read.problem.startsWith(QStringLiteral("La liste de la classe « %1 » ").arg(path)),
                 qPrintable(read.problem));
        QVERIFY2(read.problem.endsWith(problem), qPrintable(read.problem));
    }
};

// Runs on a core application, so no display is needed. The moc output is included below because
// the class with its slots is declared in this source file.
QTEST_GUILESS_MAIN(ClassListTest)
#include "tst_classlist.moc"
