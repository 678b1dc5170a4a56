// What keeps a save from writing the wrong text or over the wrong file: Sauver writes only the
// text that an opening gave to Text1, asks before overwriting a file someone else changed,
// refuses a folder that is no longer on the file system the file came from, and unsaved edits
// are offered for saving before they are let go.
#include <sys/mount.h>

#include <QtTest>

#include "files/textfile.h"
#include "library/editing.h"
#include "library/exercise.h"
#include "state/password.h"
#include "state/signin.h"
#include "tests/library/libraryfiles.h"
#include "tests/support/fakewindow.h"

using namespace olmaro;
using namespace olmaro::testing;

namespace {

const QString kPassword = QStringLiteral("Tableau noir");
// Compared as a whole in two tests, so a change of wording in the program has to be made here as
// well.
const QString kNotOpened = QStringLiteral(
    "Le texte affiché n'est pas celui d'un fichier ouvert (c'est le manuel ou un message du "
    "programme) : rien n'a été sauvé. Pour modifier un fichier, ouvrez-le d'un double clic dans "
    "la liste des fichiers, puis sauvez-le.");
// Plain ASCII, 28 bytes with its CRLF, so it reads the same in Windows-1252 and in UTF-8.
const QByteArray kCabane("La cabane au fond du bois.\r\n");

// The teacher signed in, in edit mode, with the texts folder in a temporary place.
struct Teacher {
    // The state is set directly instead of going through the sign-in dialogs, so a test starts
    // with an empty dialog list. The folder is made before any file is written to it.
    Teacher() {
        folder = dir.filePath(QStringLiteral("textes"));
        QDir().mkpath(folder);
        h.settings.libraryRoot = dir.path();
        h.state.userName = h.settings.teacherName;
        h.state.teacherSignedIn = true;
        h.state.editMode = 1;
    }
    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }
    // Opens the file at path as a double click in its folder does.
    bool open(const QString& path) {
        // The folder and the selection are set first, since the double click is told nothing but
        // the context.
        h.window.setFileFolder(QFileInfo(path).path());
        h.window.selectFile(QFileInfo(path).fileName());
        File1_DblClick(h.context);
        // True only if the program now holds this path as the file of Text1. An opening that was
        // refused thus stops the test at its QVERIFY.
        return h.state.textPath == path;
    }
    // Writes the file, then opens it; a failed write skips the opening.
    bool open(const QString& name, const QByteArray& bytes) {
        return writeBytes(path(name), bytes) && open(path(name));
    }

    // Declared before the harness, so it is destroyed after it: the folder is still there while
    // the harness is taken down.
    QTemporaryDir dir;
    QString folder;
    Harness h;
};

// The question expected when the file exists with other bytes than those loaded. It is compared in
// full, path included.
QString changedQuestion(const QString& path) {
    return QStringLiteral(
               "Le fichier %1 a été modifié sur le disque depuis que vous l'avez ouvert (sur un "
               "autre ordinateur ou par un autre programme). Si vous le remplacez, ces "
               "modifications-là seront perdues.")
        .arg(path);
}

// The question expected when nothing is left at the path. It has its own wording because saving
// then replaces nobody's work.
QString removedQuestion(const QString& path) {
    return QStringLiteral(
               "Le fichier %1 a été supprimé ou déplacé depuis que vous l'avez ouvert. "
               "L'enregistrer de nouveau à cette place ?")
        .arg(path);
}

// A tmpfs of its own, to be unmounted under an open file; needs the right to mount.
class StickFileSystem {
public:
    // A check that fails in mid-test returns early; the unmount here still clears the mount point.
    ~StickFileSystem() { unmount(); }
    bool mount(const QString& path) {
        path_ = path;
        // The mount is tried only once its folder exists. Without the right to mount, the call
        // fails and the result is false, which the test turns into a skip. Each mount gives a new,
        // empty file system: files from an earlier one are gone.
        mounted_ = QDir().mkpath(path) && ::mount("olmaro-cle", QFile::encodeName(path).constData(),
                                                  "tmpfs", 0, "size=64k,mode=0755") == 0;
        return mounted_;
    }
    bool unmount() {
        // Makes a second call do nothing, as when the destructor runs after the test has already
        // unmounted.
        if (!mounted_) return false;
        // MNT_DETACH takes the file system out of the tree even while something still uses it.
        // umount2() returns 0 on success, so mounted_ stays true only if it failed.
        mounted_ = ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH) != 0;
        return !mounted_;
    }

private:
    QString path_;
    bool mounted_ = false;
};

}  // namespace

// Each test builds its own Teacher, so no state passes from one to the next. A save is judged by
// the dialogs it raised, by the bytes on disk and, in some tests, by what Text1 still holds.
class TestSaveGuard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void onlyTheOpenedText_data();
    void onlyTheOpenedText();
    void openingAgainAllowsSaving();
    void changedOnDisk_data();
    void changedOnDisk();
    void noQuestionForOurOwnWrites();
    void unmountedFolderRefused();
    void unsavedEdits_data();
    void unsavedEdits();
    void unsavedEditsWhoseSaveIsCancelled();
};

// Whatever else Text1 was given after the opening, Sauver writes nothing.
void TestSaveGuard::onlyTheOpenedText_data() {
    // Names the steps that onlyTheOpenedText() takes between the opening and the save.
    QTest::addColumn<QString>("after");

    QTest::newRow("the manual shown") << "manual";
    QTest::newRow("the teacher signed in again") << "signin";
    QTest::newRow("the manual shown, then edited") << "manual edited";
    // What counts is that the text was given anew, not whether it differs: even an identical one
    // cuts the link to the file.
    QTest::newRow("the same text given again") << "same text";
}

void TestSaveGuard::onlyTheOpenedText() {
    QFETCH(QString, after);

    Teacher t;
    Harness& h = t.h;
    QVERIFY(t.open(QStringLiteral("cabane.txt"), kCabane));
    // type() plays the user editing Text1, and setText() the program putting a text there. Only
    // the second makes the save refuse.
    h.window.type(QStringLiteral("La cabane au fond du bois, modifiée.\n"));
    if (after.startsWith(QLatin1String("manual")))
        h.window.setText(QStringLiteral("Manuel de l'utilisateur\r\nPour lire un texte...\r\n"));
    // "manual edited" also begins with "manual", so the manual has just been shown. Typing into it
    // must not make it pass for the opened file.
    if (after == QLatin1String("manual edited"))
        h.window.type(h.window.text() + QStringLiteral("ajout\n"));
    if (after == QLatin1String("same text")) h.window.setText(h.window.text());
    if (after == QLatin1String("signin")) {
        h.settings.teacherPasswordHash = hashTeacherPassword(kPassword);
        // The answers are queued beforehand because open_Click() asks for the name and the
        // password while it runs.
        h.window.answerAll({h.settings.teacherName, kPassword});
        open_Click(h.context);
        QVERIFY(h.state.teacherSignedIn);
        // Drops the sign-in dialogs, so that the checks below see only what the save shows.
        h.window.dialogs.clear();
    }
    const QString path = t.path(QStringLiteral("cabane.txt"));

    save_Click(h.context);

    QCOMPARE(h.window.messages(), QStringList{kNotOpened});
    QCOMPARE(h.window.dialogs.first().title, QStringLiteral("Olmaro: sauvegarde"));
    QCOMPARE(readBytes(path), kCabane);
    // The folder holds the one file and nothing else, so the refused save left no temporary or
    // second file either.
    QCOMPARE(listing(t.folder), QStringList{QStringLiteral("cabane.txt")});
    QCOMPARE(canvasLines(h.canvas), QStringList());
}

void TestSaveGuard::openingAgainAllowsSaving() {
    Teacher t;
    Harness& h = t.h;
    QVERIFY(t.open(QStringLiteral("cabane.txt"), kCabane));
    // Cuts the link between Text1 and the file, which the first save then has to notice.
    h.window.setText(QStringLiteral("Manuel"));
    save_Click(h.context);
    QCOMPARE(h.window.messages(), QStringList{kNotOpened});

    QVERIFY(t.open(t.path(QStringLiteral("cabane.txt"))));
    h.window.type(QStringLiteral("Une autre cabane.\n"));
    save_Click(h.context);
    // Still the single message from the first save, so the second one raised none.
    QCOMPARE(h.window.messages(), QStringList{kNotOpened});
    // Text1 works with "\n" alone; the save writes the file's CRLF back.
    QCOMPARE(readBytes(t.path(QStringLiteral("cabane.txt"))), QByteArray("Une autre cabane.\r\n"));
}

void TestSaveGuard::changedOnDisk_data() {
    // changedOnDisk() also uses the empty value to pick which of the two questions to expect.
    QTest::addColumn<QByteArray>("meanwhile");  // what another program wrote; empty: removed
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QByteArray>("onDisk");

    const QByteArray ours("Notre cabane.\r\n");
    const QByteArray theirs("Leur cabane, plus longue.\r\n");
    // The é takes two bytes in UTF-8, so "pré" fills the four bytes of "bois". A check by size
    // alone would miss this change.
    const QByteArray sameSize("La cabane au fond du pré.\r\n");  // as long as kCabane in bytes
    QTest::newRow("longer, replaced") << theirs << "Remplacer" << ours;
    QTest::newRow("longer, kept") << theirs << "Annuler" << theirs;
    QTest::newRow("same size, other bytes, replaced") << sameSize << "Remplacer" << ours;
    QTest::newRow("same size, other bytes, kept") << sameSize << "Annuler" << sameSize;
    QTest::newRow("removed, written again") << QByteArray() << "Enregistrer" << ours;
    // "<unreadable>" is what readBytes() gives for a file that is not there.
    QTest::newRow("removed, left so") << QByteArray() << "Annuler" << QByteArray("<unreadable>");
}

void TestSaveGuard::changedOnDisk() {
    QFETCH(QByteArray, meanwhile);
    QFETCH(QString, choice);
    QFETCH(QByteArray, onDisk);

    Teacher t;
    Harness& h = t.h;
    QVERIFY(t.open(QStringLiteral("cabane.txt"), kCabane));
    const QString path = t.path(QStringLiteral("cabane.txt"));
    // Guards the rows of equal size: should kCabane or the encoding of this source change, they
    // would silently test a change of size instead.
    QCOMPARE(QByteArray("La cabane au fond du pré.\r\n").size(), kCabane.size());
    if (meanwhile.isEmpty())
        QVERIFY(QFile::remove(path));
    else
        QVERIFY(writeBytes(path, meanwhile));
    h.window.type(QStringLiteral("Notre cabane.\n"));
    // Queued before the save, because the question is asked and answered inside save_Click().
    h.window.choose(choice);

    save_Click(h.context);

    QCOMPARE(h.window.dialogs.size(), 1);
    const Dialog& asked = h.window.dialogs.first();
    QCOMPARE(asked.kind, Dialog::Kind::Question);
    QCOMPARE(asked.title, QStringLiteral("Olmaro: sauvegarde"));
    QCOMPARE(asked.text, meanwhile.isEmpty() ? removedQuestion(path) : changedQuestion(path));
    // The safe answer is the default one.
    QCOMPARE(asked.buttons.first(), QStringLiteral("Annuler"));
    // After Annuler the other program's bytes, or the missing file, must be left exactly as they
    // were.
    QCOMPARE(readBytes(path), onDisk);
    // The edits stay in Text1 whichever button is chosen, so cancelling loses nothing.
    QCOMPARE(h.window.text(), QStringLiteral("Notre cabane.\n"));
}

// Saving twice, or after a program only touched the file's time, asks nothing.
void TestSaveGuard::noQuestionForOurOwnWrites() {
    Teacher t;
    Harness& h = t.h;
    QVERIFY(t.open(QStringLiteral("cabane.txt"), kCabane));
    const QString path = t.path(QStringLiteral("cabane.txt"));
    h.window.type(QStringLiteral("Un.\n"));
    // This save takes the file from 28 bytes to 5. Unless the program then remembers its own bytes
    // as the known state, the next save would take them for someone else's change.
    save_Click(h.context);
    // type() replaces the whole text rather than adding to it, so the first line is given again.
    h.window.type(QStringLiteral("Un.\nDeux.\n"));
    QFile file(path);
    // ReadWrite does not empty the file, as WriteOnly alone would. Only its time moves, an hour
    // back, while the bytes stay those of the first save.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                             QFileDevice::FileModificationTime));
    file.close();
    save_Click(h.context);

    QCOMPARE(h.window.dialogs.size(), 0);
    QCOMPARE(readBytes(path), QByteArray("Un.\r\nDeux.\r\n"));
}

// A stick unmounted under the open file leaves its bare mount point on the system disk: the save
// must not land there.
void TestSaveGuard::unmountedFolderRefused() {
    Teacher t;
    Harness& h = t.h;
    // Declared after the Teacher, so it is destroyed first: the stick is unmounted before the
    // temporary folder around it is deleted.
    StickFileSystem stick;
    const QString folder = t.dir.filePath(QStringLiteral("cle"));
    if (!stick.mount(folder)) QSKIP("mounting a file system needs the right to mount (root)");
    const QString path = folder + QStringLiteral("/cabane.txt");
    QVERIFY(writeBytes(path, kCabane));
    QVERIFY(t.open(path));
    h.window.type(QStringLiteral("Modifiée sur la clé.\n"));
    QVERIFY(stick.unmount());
    // The folder still exists, now empty and on the disk below. A save that only looked for the
    // folder would succeed here, in the wrong place.
    QCOMPARE(listing(folder), QStringList());

    save_Click(h.context);

    QCOMPARE(h.window.messages(),
             QStringList{QStringLiteral(
                             "Le fichier %1 n'a pas été sauvé : son dossier n'est plus sur le "
                             "disque, la clé USB ou le partage d'où le fichier a été ouvert (il a "
                             "sans doute été retiré ou déconnecté). Rien n'a été écrit. "
                             "Rebranchez-le, puis sauvez de nouveau.")
                             .arg(path)});
    QCOMPARE(listing(folder), QStringList());
    // The edits outlive the refusal, which is what lets the second save below write them without
    // typing them again.
    QCOMPARE(h.window.text(), QStringLiteral("Modifiée sur la clé.\n"));

    // Plugged in again, with the file as it was loaded, the save goes through.
    QVERIFY(stick.mount(folder));
    // The new mount is empty, so the file is put back with the bytes that were loaded. With other
    // bytes the save would ask its question about a changed file.
    QVERIFY(writeBytes(path, kCabane));
    save_Click(h.context);
    // One message in all, the refusal from before: the second save added none.
    QCOMPARE(h.window.messages().size(), 1);
    // The literal is split because a hex escape takes in all the hex digits that follow: "\xE9e"
    // would be read as one number. The second é is followed by a full stop and needs no split.
    QCOMPARE(readBytes(path), QByteArray("Modifi\xE9"
                                         "e sur la cl\xE9.\r\n"));
}

// Before Text1's file is let go, unsaved edits are offered for saving, only to the teacher and
// only when there are some.
void TestSaveGuard::unsavedEdits_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("choice");  // empty: no question expected
    // What settleUnsavedEdits() returns: true if the caller may let the text go, false if it must
    // stop.
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<QByteArray>("onDisk");

    const QByteArray edited("La cabane est finie.\r\n");
    QTest::newRow("edited, saved") << "edited"
                                   << "Enregistrer" << true << edited;
    QTest::newRow("edited, not saved") << "edited"
                                       << "Ne pas enregistrer" << true << kCabane;
    QTest::newRow("edited, cancelled") << "edited"
                                       << "Annuler" << false << kCabane;
    // A save that was asked for and failed counts like Annuler. Going on would throw the edits
    // away.
    QTest::newRow("edited, save fails") << "edited, unwritable"
                                        << "Enregistrer" << false << kCabane;
    QTest::newRow("edited back to what it was") << "edited back"
                                                << "" << true << kCabane;
    QTest::newRow("nothing edited") << "unchanged"
                                    << "" << true << kCabane;
    QTest::newRow("a pupil typed in it") << "pupil"
                                         << "" << true << kCabane;
    QTest::newRow("the manual shown") << "manual"
                                      << "" << true << kCabane;
    QTest::newRow("edits saved already") << "saved"
                                         << "" << true << edited;
}

void TestSaveGuard::unsavedEdits() {
    QFETCH(QString, situation);
    QFETCH(QString, choice);
    QFETCH(bool, goesOn);
    QFETCH(QByteArray, onDisk);

    Teacher t;
    Harness& h = t.h;
    QVERIFY(t.open(QStringLiteral("cabane.txt"), kCabane));
    const QString path = t.path(QStringLiteral("cabane.txt"));
    // All situations but "unchanged" start from this edit; the lines below then alter what it
    // means.
    if (situation != QLatin1String("unchanged"))
        h.window.type(QStringLiteral("La cabane est finie.\n"));
    // Text1 has been typed in twice but again holds what was loaded, so no question is due: the
    // content decides, not the fact of typing.
    if (situation == QLatin1String("edited back")) h.window.type(QString::fromLatin1(kCabane));
    if (situation == QLatin1String("pupil")) h.state.teacherSignedIn = false;
    if (situation == QLatin1String("manual")) h.window.setText(QStringLiteral("Manuel"));
    if (situation == QLatin1String("saved")) save_Click(h.context);
    // Choices are used up in the order they are queued, so the answer to the offer to save comes
    // before the one about UTF-8 below.
    if (!choice.isEmpty()) h.window.choose(choice);
    // A character that the file's encoding cannot hold, and the offer to save the text in UTF-8
    // turned down: the save fails whoever runs the test.
    if (situation == QLatin1String("edited, unwritable")) {
        h.window.type(QStringLiteral("La cabane est finie ✓\n"));
        h.window.choose(QStringLiteral("Annuler"));
    }
    // Clears what the setup showed, such as anything from the save in "saved", so that only
    // settleUnsavedEdits() is counted.
    h.window.dialogs.clear();

    QCOMPARE(settleUnsavedEdits(h.context), goesOn);

    // An answer left over would mean that an expected question was not asked.
    QCOMPARE(h.window.pendingChoices(), 0);
    if (choice.isEmpty()) {
        QCOMPARE(h.window.dialogs.size(), 0);
    } else {
        const Dialog& asked = h.window.dialogs.first();
        QCOMPARE(asked.kind, Dialog::Kind::Question);
        QCOMPARE(asked.text, QStringLiteral("Enregistrer les modifications de cabane.txt ?"));
        QCOMPARE(asked.buttons,
                 (QStringList{QStringLiteral("Enregistrer"), QStringLiteral("Ne pas enregistrer"),
                              QStringLiteral("Annuler")}));
    }
    if (situation == QLatin1String("edited, unwritable")) {
        // First the offer to save, then the one to change the encoding; turning down the second
        // ends the save.
        QCOMPARE(h.window.dialogs.size(), 2);
        QCOMPARE(h.window.dialogs[1].buttons,
                 (QStringList{QStringLiteral("Sauver en UTF-8"), QStringLiteral("Annuler")}));
    }
    // Questions are kept among the dialogs but do not count as messages. A save the teacher has
    // cancelled is not followed by an error message.
    QCOMPARE(h.window.messages().size(), 0);
    QCOMPARE(readBytes(path), onDisk);
}

// Enregistrer, then Annuler when the file turns out to have changed on disk: nothing is written
// and the action does not go on.
void TestSaveGuard::unsavedEditsWhoseSaveIsCancelled() {
    Teacher t;
    Harness& h = t.h;
    QVERIFY(t.open(QStringLiteral("cabane.txt"), kCabane));
    const QString path = t.path(QStringLiteral("cabane.txt"));
    // The file changes after the opening, so the program learns of it only when the save compares
    // it with what was loaded.
    QVERIFY(writeBytes(path, "Leur cabane.\r\n"));
    h.window.type(QStringLiteral("Notre cabane.\n"));
    h.window.choose(QStringLiteral("Enregistrer"));
    h.window.choose(QStringLiteral("Annuler"));

    QVERIFY(!settleUnsavedEdits(h.context));

    QCOMPARE(h.window.dialogs.size(), 2);
    QCOMPARE(h.window.dialogs[1].text, changedQuestion(path));
    QCOMPARE(readBytes(path), QByteArray("Leur cabane.\r\n"));
    // The edits still count as unsaved, so the next attempt to let them go will offer them again.
    QVERIFY(hasUnsavedEdits(h.context));
}

// The window is a fake one, so a QCoreApplication is enough and the tests need no display.
QTEST_GUILESS_MAIN(TestSaveGuard)
#include "tst_saveguard.moc"
