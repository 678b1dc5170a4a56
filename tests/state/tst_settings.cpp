// The settings a classroom can write, read with their defaults.
#include <QtTest>

#include "state/password.h"
#include "state/settings.h"

using namespace olmaro;

namespace {

// The settings of a configuration file of these bytes; false where the file cannot be written.
bool loadFrom(const QByteArray& ini, Settings* settings) {
    // The folder is deleted when the function returns, so the settings have to be read in full
    // before that; the caller keeps values and not an open file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("olmaro.conf"));
    QFile file(path);
    // A short write counts as a failure too: half a file could still load and give misleading
    // defaults. settings is left untouched in that case.
    if (!file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size()) return false;
    // Flushes the buffered bytes; QSettings opens the path by itself and would otherwise find an
    // empty file.
    file.close();
    QSettings store(path, QSettings::IniFormat);
    *settings = loadSettings(store);
    return true;
}

}  // namespace

// Most tests are tables: a row gives the bytes of a configuration file and the values expected
// from it, and loadFrom() makes the trip through a real file. home_ is shared, and lives as long
// as the class because HOME points to it.
class SettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(home_.isValid());
        // Has to come before the first load: Qt takes the home folder from HOME, and the rows
        // write "~" for home_. Without it the expected paths would depend on who runs the tests.
        qputenv("HOME", QFile::encodeName(home_.path()));
    }

    void load_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("teacherName");
        QTest::addColumn<QString>("libraryRoot");  // "~" stands for the home folder
        QTest::addColumn<QByteArray>("hash");

        // The hash holds two commas, in m=65536,t=2,p=1. In an INI file QSettings reads an
        // unquoted comma as a list separator, so the next rows put the hash in quotes.
        const QByteArray hash =
            "$argon2id$v=19$m=65536,t=2,p=1$gO1oo/WRwzMUhZvF8RJ87g$"
            "aQbZEgzgeTFZhHFxvnOnR1DGhEpVYsUW9L2hy/iT53E";
        QTest::newRow("empty file") << QByteArray() << "Régent"
                                    << "~/olmaro" << QByteArray();
        QTest::newRow("everything set")
            << "[General]\nteacherName=Mme Duval\nlibraryRoot=/srv/olmaro\n"
               "teacherPasswordHash=\"" +
                   hash + "\"\n"
            << "Mme Duval"
            << "/srv/olmaro" << hash;
        // A key that is there with nothing after it counts like a missing key.
        QTest::newRow("empty values take the defaults")
            << QByteArray("[General]\nteacherName=\nlibraryRoot=\nteacherPasswordHash=\n")
            << "Régent"
            << "~/olmaro" << QByteArray();
        // The quotes are needed: QSettings trims blanks around an unquoted value, which would make
        // this row the same as the one before.
        QTest::newRow("blank root takes the default")
            << QByteArray("[General]\nlibraryRoot=\"   \"\n") << "Régent"
            << "~/olmaro" << QByteArray();
        QTest::newRow("root below the home folder")
            << QByteArray("[General]\nlibraryRoot=~/classe/olmaro\n") << "Régent"
            << "~/classe/olmaro" << QByteArray();
        // The path is cleaned once, when loaded, so that adding "/textes" gives /srv/olmaro/textes
        // without a doubled slash.
        QTest::newRow("root with doubled and trailing slashes")
            << QByteArray("[General]\nlibraryRoot=/srv//olmaro/\n") << "Régent"
            << "/srv/olmaro" << QByteArray();
        // The name is not trimmed, because the sign-in compares it exactly with what is typed.
        QTest::newRow("teacher name taken as written")
            << QByteArray("[General]\nteacherName=\" M. Lefèvre \"\n") << " M. Lefèvre "
            << "~/olmaro" << QByteArray();
        QTest::newRow("teacher name with a comma, quoted")
            << QByteArray("[General]\nteacherName=\"Duval, Anne\"\n") << "Duval, Anne"
            << "~/olmaro" << QByteArray();
        // Below [Autre] the key is Autre/teacherName for QSettings, which is another key than
        // teacherName, so the default name stays.
        QTest::newRow("other keys ignored")
            << QByteArray("[General]\ncouleur=bleu\n[Autre]\nteacherName=Personne\n") << "Régent"
            << "~/olmaro" << QByteArray();
    }
    void load() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, teacherName);
        QFETCH(QString, libraryRoot);
        QFETCH(QByteArray, hash);

        Settings settings;
        QVERIFY(loadFrom(ini, &settings));
        QCOMPARE(settings.teacherName, teacherName);
        // replace() changes libraryRoot itself and returns it. The two checks on the texts folder
        // and the manual further down rely on this: they need the path with "~" already replaced.
        QCOMPARE(settings.libraryRoot, libraryRoot.replace(QLatin1Char('~'), home_.path()));
        QCOMPARE(settings.teacherPasswordHash, hash);
        QCOMPARE(textsFolder(settings), libraryRoot + QStringLiteral("/textes"));
        QCOMPARE(manualPath(settings), libraryRoot + QStringLiteral("/manuel.txt"));
    }

    // The classroom-wide file's teacher and password win over the user's own file; the library
    // root stays the user's choice, the classroom's when the user made none.
    void classroomWins_data() {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("classroom");
        QTest::addColumn<QString>("teacherName");
        QTest::addColumn<QByteArray>("hash");
        QTest::addColumn<QString>("libraryRoot");

        // The two hashes differ after their parameters, so the test can tell which file a value
        // came from. No password is verified against them here.
        const QByteArray ours = "$argon2id$v=19$m=65536,t=2,p=1$Y2xhc3Nl$Y2xhc3NlY2xhc3Nl";
        const QByteArray theirs = "$argon2id$v=19$m=65536,t=2,p=1$ZWxldmU$ZWxldmVlbGV2ZQ";
        // One row, two rules: name and hash come from the classroom's file, the library from the
        // user's.
        QTest::newRow("both set: the classroom's")
            << "[General]\nteacherName=Tom\nteacherPasswordHash=\"" + theirs +
                   "\"\nlibraryRoot=/home/tom/textes\n"
            << "[General]\nteacherName=Mme Duval\nteacherPasswordHash=\"" + ours +
                   "\"\nlibraryRoot=/srv/olmaro\n"
            << "Mme Duval" << ours << "/home/tom/textes";
        // The choice is made key by key. The classroom names a teacher but no hash, so its name is
        // joined with the user's hash.
        QTest::newRow("only the user's hash")
            << "[General]\nteacherPasswordHash=\"" + theirs + "\"\n"
            << QByteArray("[General]\nteacherName=Mme Duval\n") << "Mme Duval" << theirs
            << "~/olmaro";
        // An empty classroom value must not wipe out the user's: Tom and his hash stay.
        QTest::newRow("an empty classroom value does not count")
            << "[General]\nteacherName=Tom\nteacherPasswordHash=\"" + theirs + "\"\n"
            << QByteArray("[General]\nteacherName=\nteacherPasswordHash=\n") << "Tom" << theirs
            << "~/olmaro";
        QTest::newRow("the classroom's library when the user names none")
            << QByteArray("[General]\nteacherName=Tom\n")
            << QByteArray("[General]\nlibraryRoot=/srv/olmaro\n") << "Tom" << QByteArray()
            << "/srv/olmaro";
        // Empty bytes mean that the file is not written at all, which is how a PC without a
        // classroom file looks.
        QTest::newRow("no classroom file") << QByteArray("[General]\nteacherName=Tom\n")
                                           << QByteArray() << "Tom" << QByteArray() << "~/olmaro";
    }
    void classroomWins() {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, classroom);
        QFETCH(QString, teacherName);
        QFETCH(QByteArray, hash);
        QFETCH(QString, libraryRoot);

        QTemporaryDir dir;
        // QVERIFY in a lambda leaves only the lambda: the failure is recorded and the test goes
        // on. The QFile is closed at the lambda's end, so the bytes are on disk before the stores
        // below open them.
        auto write = [&](const QString& name, const QByteArray& ini) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini);
        };
        write(QStringLiteral("user.conf"), user);
        if (!classroom.isEmpty()) write(QStringLiteral("classe.conf"), classroom);
        QSettings userStore(dir.filePath(QStringLiteral("user.conf")), QSettings::IniFormat);
        // The path may not exist. QSettings then acts as an empty store, and loadSettings() has to
        // fall back to the user's values.
        const QSettings classroomStore(dir.filePath(QStringLiteral("classe.conf")),
                                       QSettings::IniFormat);
        const Settings settings = loadSettings(userStore, &classroomStore);
        QCOMPARE(settings.teacherName, teacherName);
        QCOMPARE(settings.teacherPasswordHash, hash);
        // Rows in which neither file names a library expect the default, olmaro below the home
        // folder.
        QCOMPARE(settings.libraryRoot, libraryRoot.replace(QLatin1Char('~'), home_.path()));
    }

    // A hash pasted by hand without quotes: its commas must not cut it into pieces.
    void handWrittenFile() {
        // A fixture kept as a file, so that it looks as a person would write it; the path is
        // joined from two string literals at compile time.
        QSettings store(QStringLiteral(OLMARO_FIXTURES "/state/copied-hash.conf"),
                        QSettings::IniFormat);
        const Settings settings = loadSettings(store);
        QCOMPARE(settings.teacherName, QStringLiteral("Mme Bérénice Duval"));
        QCOMPARE(settings.libraryRoot, QStringLiteral("/srv/classe/olmaro"));
        QVERIFY(isTeacherPasswordHash(settings.teacherPasswordHash));
        // QSettings hands over the unquoted hash as a list of three pieces. Two commas in the
        // result show that the pieces were joined again; a hash cut at the first comma would have
        // none.
        QCOMPARE(settings.teacherPasswordHash.count(','), 2);
    }

    // Off unless set: nothing of a pupil is kept by default.
    void resultsFolder_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("folder");  // "~" stands for the home folder
        QTest::newRow("unset") << QByteArray("[General]\nteacherName=Mme Duval\n") << "";
        // Blanks count as unset, so they do not turn into a folder with a blank name.
        QTest::newRow("blank") << QByteArray("[General]\nresultsFolder=\"  \"\n") << "";
        QTest::newRow("home") << QByteArray("[General]\nresultsFolder=~/resultats\n")
                              << "~/resultats";
        QTest::newRow("share, cleaned")
            << QByteArray("[General]\nresultsFolder=/mnt/ecole//CM1/resultats/\n")
            << "/mnt/ecole/CM1/resultats";
    }
    void resultsFolder() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, folder);
        Settings settings;
        QVERIFY(loadFrom(ini, &settings));
        // For an expected empty string replace() has nothing to do, and the folder must be empty
        // as well.
        QCOMPARE(settings.resultsFolder, folder.replace(QLatin1Char('~'), home_.path()));
    }

    // The reading aids: their values as written, out-of-range values brought back in range.
    void readingAids_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<double>("speechRate");
        QTest::addColumn<QString>("readingFont");
        QTest::addColumn<int>("readingSize");
        QTest::addColumn<bool>("highContrast");
        // The defaults: no scale, speech rate 0, no font, size 12, normal contrast.
        QTest::newRow("unset") << QByteArray() << "" << 0.0 << "" << 12 << false;
        QTest::newRow("all set")
            << QByteArray(
                   "[General]\nscale=1.5\nspeechRate=-0.4\nreadingFont=OpenDyslexic\n"
                   "readingSize=16\nhighContrast=true\n")
            << "1.5" << -0.4 << "OpenDyslexic" << 16 << true;
        // 3 is brought down to the highest speech rate, 1.0, and 200 to the largest size, 48;
        // neither goes back to its default.
        QTest::newRow("out of range") << QByteArray("[General]\nspeechRate=3\nreadingSize=200\n")
                                      << "" << 1.0 << "" << 48 << false;
        // Text that is no number gives the default, 0.0 and 12, which differs from what happens to
        // a number out of range.
        QTest::newRow("not numbers")
            << QByteArray("[General]\nspeechRate=vite\nreadingSize=grand\nhighContrast=non\n") << ""
            << 0.0 << "" << 12 << false;
        // The French word counts as true, capital letter included, and "auto" is passed on as
        // written.
        QTest::newRow("oui") << QByteArray("[General]\nhighContrast=Oui\nscale=auto\n") << "auto"
                             << 0.0 << "" << 12 << true;
    }
    void readingAids() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, scale);
        QFETCH(double, speechRate);
        QFETCH(QString, readingFont);
        QFETCH(int, readingSize);
        QFETCH(bool, highContrast);
        Settings settings;
        QVERIFY(loadFrom(ini, &settings));
        QCOMPARE(settings.scale, scale);
        // QCOMPARE allows doubles a tiny relative difference, enough for -0.4 read from text.
        // Where 0.0 is expected that tolerance is nothing, so the value must be exactly zero.
        QCOMPARE(settings.speechRate, speechRate);
        QCOMPARE(settings.readingFont, readingFont);
        QCOMPARE(settings.readingSize, readingSize);
        QCOMPARE(settings.highContrast, highContrast);
    }

    // The one root that ends in a slash after cleaning: plain joining would give "//textes". The
    // value is set directly, so nothing is read from a file.
    void rootIsTheFileSystemRoot() {
        Settings settings;
        settings.libraryRoot = QStringLiteral("/");
        QCOMPARE(textsFolder(settings), QStringLiteral("/textes"));
        QCOMPARE(manualPath(settings), QStringLiteral("/manuel.txt"));
    }
};

// Settings need no window, so the tests run with a core application and without a display.
QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
