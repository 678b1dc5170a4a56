// The teacher's browsing, editing and saving through the window double: the list chain, what a
// save writes byte for byte, and every failure leaving the file on disk and the edited text as
// they were.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QtTest>

#include "files/textfile.h"
#include "library/editing.h"
#include "library/exercise.h"
#include "library/questionfile.h"
#include "tests/library/libraryfiles.h"
#include "tests/support/fakewindow.h"
#include "tests/support/unprivileged.h"

using namespace olmaro;
using namespace olmaro::testing;

namespace {

// Compared whole with the messages of a save attempted without the teacher's rights, so a change
// of wording in the program has to be made here too.
const QString kPupilRefusal =
    QStringLiteral("Sauver est une procédure interdite aux élèves. Demande le Régent");

// Builds the whole message expected of a failed save. Both values go in through one arg call,
// which fills %1 and %2 in a single pass: a per cent sign inside path is left alone and can't
// swallow the reason.
QString saveFailure(const QString& path, const QString& reason) {
    return QStringLiteral(
               "Le fichier %1 n'a pas pu être sauvé : %2. Le fichier sur le disque est resté tel "
               "qu'il était, et le texte modifié est toujours dans la fenêtre.")
        .arg(path, reason);
}

// The teacher signed in, in edit mode, with a folder of files in a temporary place.
struct Teacher {
    // Sets up the state a sign-in and a click on edite would leave, without going through either,
    // so a test can start straight from an open file. Tests of those rights override the fields
    // afterwards.
    Teacher() {
        // Sends Qt's standard paths to test locations, so the harness doesn't touch the real
        // settings or data of the user who runs the tests.
        QStandardPaths::setTestModeEnabled(true);
        folder = dir.filePath(QStringLiteral("textes"));
        QDir().mkpath(folder);
        h.settings.libraryRoot = dir.path();
        h.state.userName = h.settings.teacherName;
        h.state.teacherSignedIn = true;
        h.state.editMode = 1;
        h.window.setFileFolder(folder);
    }
    // name may hold folders of its own: "qcm/heure.qst" gives textes/qcm/heure.qst, and
    // "../disque/conte.txt" leads out of textes. The result is joined, not cleaned, so it can be
    // compared with textPath as it stands.
    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }
    // Writes name with bytes and opens it as a double click does.
    bool open(const QString& name, const QByteArray& bytes) {
        // writeBytes also makes the folders named in name, so a test can open "qcm/heure.qst"
        // without making qcm first.
        if (!writeBytes(path(name), bytes)) return false;
        // The file list has to stand on the file's own folder before the selection, since the list
        // selects bare names: for "qcm/heure.qst" it goes to textes/qcm and selects heure.qst.
        h.window.setFileFolder(QFileInfo(path(name)).path());
        h.window.selectFile(QFileInfo(name).fileName());
        File1_DblClick(h.context);
        // True only when the opening raised no dialog at all. A test that checks this result
        // therefore starts its save with an empty dialog list, and the dialogs it counts later
        // come from the save.
        return h.window.dialogs.isEmpty() && h.state.textPath == path(name);
    }

    // Declared before h, so it is destroyed after it: the folder is still on disk while the
    // harness shuts down, and is removed last.
    QTemporaryDir dir;
    QString folder;
    Harness h;
};

// A tmpfs of its own, for a full disk or a read-only file system; needs the right to mount.
class ScratchFileSystem {
public:
    // Unmounts only what mount() really mounted. MNT_DETACH takes the mount out of the tree at
    // once even if something still holds a file on it, so the temporary folder above can be
    // removed.
    ~ScratchFileSystem() {
        if (mounted_) ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    // options goes to tmpfs as it is, for example "size=64k,mode=0755". Returns false when the
    // folder can't be made or the mount is refused, as it is without the right to mount; the
    // caller then skips its test.
    bool mount(const QString& path, const QByteArray& options) {
        path_ = path;
        if (!QDir().mkpath(path)) return false;
        mounted_ = ::mount("olmaro-test", QFile::encodeName(path).constData(), "tmpfs", 0,
                           options.constData()) == 0;
        return mounted_;
    }
    // Remounts in place, so the files already written stay there and only writing stops. Call it
    // after mount() has succeeded and after the test's file has been written.
    bool makeReadOnly() {
        return ::mount("olmaro-test", QFile::encodeName(path_).constData(), "tmpfs",
                       MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QString path_;
    // Stays false until a mount succeeds, so the destructor doesn't try to unmount a plain folder.
    bool mounted_ = false;
};

// Fills the file system that holds folder until not one byte more fits.
bool fillDisk(const QString& folder) {
    // The filler stays in the folder after the return, holding the space. A listing meant for
    // comparison has to be taken after this call, or the filler would count as a change.
    QFile filler(folder + QStringLiteral("/remplissage"));
    // Unbuffered, so each write goes to the file system at once and its result tells whether the
    // bytes fitted. With a buffer, write could report success for bytes still in memory, and the
    // loops below would not see the disk fill up.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray block(4096, 'x');
    // Whole blocks first, for speed; the loop ends at the first block that doesn't go in entirely.
    while (filler.write(block) == block.size()) {
    }
    // Then byte by byte, to use up whatever room was too small for a block.
    while (filler.write("x", 1) == 1) {
    }
    return true;
}

}  // namespace

// Qt Test runs the private slots in the order declared, and runs a test with a matching _data slot
// once for each of its rows. Each test builds its own Teacher or Harness, so nothing carries over
// from one test or row to the next.
class TestEditing : public QObject {
    Q_OBJECT

private slots:
    void editeShowsTheLists();
    void editeRefusedToPupil();
    void browsingChain();
    void browsingRefusesUnusableFolder_data();
    void browsingRefusesUnusableFolder();
    void unchangedSaveKeepsBytes_data();
    void unchangedSaveKeepsBytes();
    void savedBytes_data();
    void savedBytes();
    void unwritableCharacter_data();
    void unwritableCharacter();
    void refusalNamesPathWithPerCent();
    void failedSaveKeepsOriginal_data();
    void failedSaveKeepsOriginal();
    void saveBeforeOpening();
    void rightsComeFromSignIn_data();
    void rightsComeFromSignIn();
    void savedQuestionFileChecked_data();
    void savedQuestionFileChecked();
    void savedQuestionFileCheckedAsWritten();
};

// Starts from the opposite of what the click should give: lists hidden, the question shown, text
// on the canvas. Each check below then proves a change made by edite_Click and not a starting
// value.
void TestEditing::editeShowsTheLists() {
    Teacher t;
    Harness& h = t.h;
    // Teacher starts in edit mode, so it is put back to 0 to see the click set it.
    h.state.editMode = 0;
    for (Control c : {Control::File1, Control::Dir1, Control::Drive1})
        h.window.showControl(c, false);
    h.window.showControl(Control::Question, true);
    h.canvas.printText(QStringLiteral("Travail terminé."));

    edite_Click(h.context);

    QCOMPARE(h.state.editMode, 1);
    QCOMPARE(canvasLines(h.canvas), QStringList());
    QVERIFY(!h.window.isControlShown(Control::Question));
    for (Control c : {Control::File1, Control::Dir1, Control::Drive1})
        QVERIFY(h.window.isControlShown(c));
    QCOMPARE(h.window.dialogs.size(), 0);
}

// Uses a bare Harness, because Teacher would set teacherSignedIn. Only the name matches here, and
// the click must leave both the mode and the hidden folder list as they were.
void TestEditing::editeRefusedToPupil() {
    Harness h;
    h.state.userName = h.settings.teacherName;  // the name without the password is not enough
    h.window.showControl(Control::Dir1, false);
    edite_Click(h.context);
    QCOMPARE(h.state.editMode, 0);
    QVERIFY(!h.window.isControlShown(Control::Dir1));
}

// Each step sets the choice in the window double and then calls the handler by hand, as the
// control's event would. The test checks what the handler passed on before it makes the next
// choice.
void TestEditing::browsingChain() {
    Teacher t;
    Harness& h = t.h;
    const QString place = t.dir.filePath(QStringLiteral("cle"));
    QVERIFY(writeBytes(place + QStringLiteral("/fables/loup.txt"), "Le loup et l'agneau\r\n"));
    QVERIFY(writeBytes(place + QStringLiteral("/lisez-moi.txt"), "Bonjour\r\n"));

    // Choosing a place points the folder list at it, and the file list follows.
    h.window.setDrive(place);
    Drive1_Change(h.context);
    QCOMPARE(h.window.dirFolder(), place);
    // Only Drive1_Change has been called at this point, so a choice of place reaches the file list
    // without a separate call to Dir1_Change.
    QCOMPARE(h.window.fileFolder(), place);

    // Choosing a folder points the file list at it.
    h.window.setDirFolder(place + QStringLiteral("/fables"));
    Dir1_Change(h.context);
    QCOMPARE(h.window.fileFolder(), place + QStringLiteral("/fables"));

    // A double click opens the file of that folder for editing.
    h.window.selectFile(QStringLiteral("loup.txt"));
    File1_DblClick(h.context);
    QCOMPARE(h.state.textPath, place + QStringLiteral("/fables/loup.txt"));
    // The double gives the text back with the CR LF of the file. Tests that need the LF of the
    // real text box put it in themselves.
    QCOMPARE(h.window.text(), QStringLiteral("Le loup et l'agneau\r\n"));
    QCOMPARE(h.window.dialogs.size(), 0);
}

// Each row names the handler, the state of the chosen folder and the message expected. The kind
// also serves as the folder's name on disk; for "missing" nothing is created.
void TestEditing::browsingRefusesUnusableFolder_data() {
    QTest::addColumn<bool>("viaPlace");  // Drive1_Change, or Dir1_Change
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");  // %1: the folder

    QTest::newRow("place gone") << true << "missing"
                                << "L'emplacement %1 ne peut pas être parcouru : il n'existe pas "
                                   "ou n'est plus branché.";
    QTest::newRow("place is a file") << true << "file"
                                     << "L'emplacement %1 ne peut pas être parcouru : ce n'est "
                                        "pas un dossier.";
    QTest::newRow("folder gone") << false << "missing"
                                 << "Le dossier %1 ne peut pas être ouvert : il n'existe pas ou "
                                    "n'est plus branché.";
    QTest::newRow("folder closed to the user")
        << false << "closed"
        << "Le dossier %1 ne peut pas être ouvert : vous n'avez pas le droit de l'ouvrir.";
}

void TestEditing::browsingRefusesUnusableFolder() {
    QFETCH(bool, viaPlace);
    QFETCH(QString, kind);
    QFETCH(QString, message);

    Teacher t;
    Harness& h = t.h;
    const QString folder = t.dir.filePath(kind);
    if (kind == QLatin1String("file")) QVERIFY(writeBytes(folder, "pas un dossier"));
    if (kind == QLatin1String("closed")) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(giveToUnprivilegedUser(t.dir.path()));
        // Takes away every right on the folder, its owner's included. This has to come after the
        // folder is made and given away, as the refusal must come from the rights and not from a
        // missing folder.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions()));
    }
    // Gives the folder list a known starting point. When a place is refused, the test can then
    // tell that the list stayed on textes.
    h.window.setDirFolder(t.folder);
    if (viaPlace)
        h.window.setDrive(folder);
    else
        h.window.setDirFolder(folder);

    // What the change leaves in the window. A closed folder does not stop root: that change runs
    // in a child without root's rights, which sends this back.
    const auto change = [&] {
        if (viaPlace)
            Drive1_Change(h.context);
        else
            Dir1_Change(h.context);
        // Messages, file list and folder list travel as plain strings, because a child process can
        // send strings back but its changes to h don't reach the parent.
        return QStringList{h.window.messages().join(QLatin1Char('\n')), h.window.fileFolder(),
                           h.window.dirFolder()};
    };
    const QStringList seen = kind == QLatin1String("closed") ? withoutRoot(change) : change();

    // The file list stays on textes in each row. The folder list depends on the way in: a refused
    // place leaves it on textes, while a refused folder was set there by the test itself before
    // the handler ran and remains selected.
    QCOMPARE(seen, (QStringList{message.arg(folder), t.folder, viaPlace ? t.folder : folder}));
    // Gives the owner the rights back, so the temporary folder can be cleared at the end of the
    // test.
    if (kind == QLatin1String("closed"))
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Rows of files that must come out of an open and a save with the same bytes, across encodings,
// line ends and modes.
void TestEditing::unchangedSaveKeepsBytes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("asTextBox");  // Text1 gives LF alone, as the real text box does
    QTest::addColumn<int>("editMode");

    QByteArray every;
    // Puts in each byte from 1 to 255 except CR and LF, which would change the lines. A line end
    // follows each multiple of 32, so the first line holds 30 bytes: 1 to 32 without 10 and 13.
    // Bytes to which Windows-1252 gives no character, such as 0x81, have to survive the round trip
    // as well.
    for (int i = 1; i < 256; ++i) {
        if (i == '\r' || i == '\n') continue;
        every.append(char(i));
        if (i % 32 == 0) every.append("\r\n");
    }
    every.append("\r\n");
    const QByteArray conte = fixtureBytes(QStringLiteral("conte.txt"));
    const QByteArray utf8 = QByteArray("L'\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\r\n\xC5\x93uf\r\n");

    QTest::newRow("windows-1252, every byte") << "octets.txt" << every << true << 1;
    QTest::newRow("windows-1252, as given") << "conte.txt" << conte << false << 1;
    QTest::newRow("windows-1252, opened outside edit mode") << "conte.txt" << conte << true << 0;
    QTest::newRow("utf-8") << "utf8.txt" << utf8 << true << 1;
    QTest::newRow("utf-8 with a byte-order mark") << "bom.txt"
                                                  << "\xEF\xBB\xBF" + utf8 << true << 1;
    QTest::newRow("question file")
        << "qcm/conte.qst" << fixtureBytes("conte_crlf.qst") << true << 1;
    // An empty text stays at zero bytes: the line end that a save adds to an unfinished last line
    // must not be added here.
    QTest::newRow("empty file") << "vide.txt" << QByteArray() << true << 1;
}

void TestEditing::unchangedSaveKeepsBytes() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, asTextBox);
    QFETCH(int, editMode);

    Teacher t;
    Harness& h = t.h;
    h.state.editMode = editMode;
    // For the row outside edit mode, a question file with the text's name is put ready in qcm.
    // t.open accepts no dialog, so the opening has to go through without a word.
    if (editMode == 0)
        QVERIFY(writeBytes(t.path(QStringLiteral("qcm/conte.qst")), fixtureBytes("deux.qst")));
    QVERIFY(t.open(name, bytes));
    // Replaces the text with itself, with LF for CR LF, so the save has to put the CR back. The
    // row "as given" keeps its CR LF, and there the save must not turn it into CR CR LF.
    if (asTextBox) {
        QString text = h.window.text();
        h.window.type(text.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }
    // Hidden beforehand, so that finding it shown at the end is the work of the save.
    h.window.showControl(Control::File1, false);
    const QString shown = h.window.text();

    save_Click(h.context);

    const QString path = t.path(name);
    QCOMPARE(h.window.messages(), QStringList());
    QCOMPARE(readBytes(path), bytes);
    // textContent takes the text in the window's form, not the file's: with LF alone in the rows
    // that play the text box, although the file holds CR LF.
    QCOMPARE(h.state.textContent, shown);
    QCOMPARE(canvasLines(h.canvas), QStringList{QStringLiteral("Sauvergarde de ") + path});
    QCOMPARE(h.window.windowCaption(), path);
    QVERIFY(h.window.isControlShown(Control::File1));
}

// Each row gives the bytes opened, the text then typed and the exact bytes expected. The encoding
// follows the file as it was opened, and the line ends are CR LF whatever was there before.
void TestEditing::savedBytes_data() {
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("edited");  // as the text box gives it back
    QTest::addColumn<QByteArray>("saved");

    // Each accent takes one byte in this file: É is C9, œ is 9C, à is E0 and € is 80.
    QTest::newRow("accents typed in a windows-1252 file")
        << QByteArray("\xC9t\xE9\r\n") << "Été, hiver\nœuf à 2 €\n"
        << QByteArray(
               "\xC9t\xE9, hiver\r\n\x9C"
               "uf \xE0 2 \x80\r\n");
    // The check mark has no place in Windows-1252, but this file was read as UTF-8, so it is
    // written as E2 9C 93 and no question is asked.
    QTest::newRow("accents typed in a utf-8 file")
        << QByteArray("\xC3\xA9t\xC3\xA9\r\n") << "été ✓\n"
        << QByteArray("\xC3\xA9t\xC3\xA9 \xE2\x9C\x93\r\n");
    QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBFok\r\n") << "très\n"
                                          << QByteArray("\xEF\xBB\xBFtr\xC3\xA8s\r\n");
    // Plain ASCII bytes are the same in both encodings, so the opened file doesn't settle the
    // matter. The é typed later comes out as the single byte E9, not as the UTF-8 pair C3 A9.
    QTest::newRow("plain ascii file takes windows-1252") << QByteArray("abc\r\n") << "abcé\n"
                                                         << QByteArray("abc\xE9\r\n");
    QTest::newRow("lf alone becomes crlf") << QByteArray("a\nb\n") << "a\nb\n"
                                           << QByteArray("a\r\nb\r\n");
    QTest::newRow("cr alone becomes crlf")
        << QByteArray("a\rb\r") << "a\rb\r" << QByteArray("a\r\nb\r\n");
    // The text box holds "a", LF, "b" and the file gets a CR LF after the b too. The window's text
    // is not touched by this.
    QTest::newRow("no final line end gets one")
        << QByteArray("a\r\nb") << "a\nb" << QByteArray("a\r\nb\r\n");
    // Emptying the text gives a file of zero bytes, not one lone line end.
    QTest::newRow("text emptied") << QByteArray("a\r\n") << "" << QByteArray();
}

void TestEditing::savedBytes() {
    QFETCH(QByteArray, original);
    QFETCH(QString, edited);
    QFETCH(QByteArray, saved);

    Teacher t;
    QVERIFY(t.open(QStringLiteral("fichier.txt"), original));
    t.h.window.type(edited);
    save_Click(t.h.context);
    QCOMPARE(t.h.window.messages(), QStringList());
    QCOMPARE(readBytes(t.path(QStringLiteral("fichier.txt"))), saved);
    // textContent must equal the typed text exactly, even where the file received other line ends
    // or an extra one at the close.
    QCOMPARE(t.h.state.textContent, edited);
}

// A per cent sign in a folder name is part of the path, not a place for the line number.
void TestEditing::refusalNamesPathWithPerCent() {
    Teacher t;
    QVERIFY(QDir().mkpath(t.path(QStringLiteral("CM1 %1"))));
    QVERIFY(t.open(QStringLiteral("CM1 %1/conte.txt"), QByteArrayLiteral("Un\r\n")));
    t.h.window.type(QStringLiteral("Un ✓\n"));
    // The answer is queued before the save, because the box opens and is answered inside
    // save_Click.
    t.h.window.choose(QStringLiteral("Annuler"));

    save_Click(t.h.context);

    QCOMPARE(t.h.window.dialogs.size(), 1);
    // The expected text is joined with + instead of arg, so the "%1" in the folder name stays as
    // it is here. If the program filled in the path first and the line afterwards, "CM1 %1" would
    // come out as "CM1 1".
    QCOMPARE(
        t.h.window.dialogs[0].text,
        QStringLiteral("Le fichier ") + t.path(QStringLiteral("CM1 %1/conte.txt")) +
            QStringLiteral(" n'a pas été sauvé : le caractère « ✓ » (U+2713), à la ligne 1, ne "
                           "peut pas être écrit dans ce fichier, qui est en Windows-1252 "
                           "(Europe occidentale).\r\r« Sauver en UTF-8 » garde tous les "
                           "caractères, et le programme lit aussi les fichiers en UTF-8. Sinon, "
                           "remplacez ce caractère ou supprimez-le, puis sauvez de nouveau."));
    QCOMPARE(readBytes(t.path(QStringLiteral("CM1 %1/conte.txt"))), QByteArray("Un\r\n"));
}

// An empty asked, told or saved means no choice box, no message box, or a file left as it was. The
// last two columns give the window's text and the encoding kept in the state after the save.
void TestEditing::unwritableCharacter_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("answer");  // the button taken
    QTest::addColumn<QString>("asked");   // the choice box's text, %1 the path; "" none
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("told");      // a message box's text, %1 the path; "" none
    QTest::addColumn<QByteArray>("saved");  // "" the file as it was
    QTest::addColumn<QString>("shown");     // Text1 afterwards
    QTest::addColumn<int>("encoding");      // the text's encoding afterwards

    const QString lookAlikes = QStringLiteral(
        "Le fichier %1 n'a pas été sauvé : le caractère U+202F, à la "
        "ligne 2, ne peut pas être écrit dans ce fichier, qui est en Windows-1252 "
        "(Europe occidentale).\r\rCe caractère vient sans doute d'un traitement de "
        "texte. « Remplacer et sauver » met à sa place, et à celle des autres de "
        "ce genre (espaces fines, guillemets et tirets typographiques), leur "
        "équivalent en Windows-1252 (Europe occidentale) ; « Sauver en UTF-8 » "
        "garde tous les caractères, et le programme lit aussi les fichiers en "
        "UTF-8.");
    const QString other = QStringLiteral(
        "Le fichier %1 n'a pas été sauvé : le caractère « ✓ » (U+2713), à la "
        "ligne 3, ne peut pas être écrit dans ce fichier, qui est en Windows-1252 "
        "(Europe occidentale).\r\r« Sauver en UTF-8 » garde tous les caractères, et "
        "le programme lit aussi les fichiers en UTF-8. Sinon, remplacez ce "
        "caractère ou supprimez-le, puis sauvez de nouveau.");
    // The first button is offered only when each character that can't be written has an
    // equivalent; for the check mark the choice is down to two.
    const QStringList three{"Remplacer et sauver", "Sauver en UTF-8", "Annuler"};
    const QStringList two{"Sauver en UTF-8", "Annuler"};
    // Pasted from a word processor: narrow no-break spaces, typographic quotes, a long dash.
    const QString pasted =
        QStringLiteral("Un\nLéa crie\u202F: \u201CVite\u202F!\u201D \u2015 et\u2009part.\n");
    const QString other3 = QStringLiteral("Un\nDeux\nTrois ✓ quatre\n");
    const int cp1252 = int(TextEncoding::Windows1252);
    const int utf8 = int(TextEncoding::Utf8);

    // U+202F and U+2009 become the no-break space A0, and U+2015 becomes the long dash 97. The
    // curly quotes exist in Windows-1252 as 93 and 94 and stay. The window must show the replaced
    // text too, so that it agrees with the file. The literal is split after \xE9 because the "a"
    // that follows would be read as another hex digit.
    QTest::newRow("look-alikes replaced")
        << "conte.txt" << pasted << "Remplacer et sauver" << lookAlikes << three << ""
        << QByteArray(
               "Un\r\nL\xE9"
               "a crie\xA0: \x93Vite\xA0!\x94 \x97 et\xA0part.\r\n")
        << QStringLiteral("Un\nLéa crie\u00A0: \u201CVite\u00A0!\u201D \u2014 et\u00A0part.\n")
        << cp1252;
    // Nothing is replaced here, so the window keeps the pasted text. What changes is the text's
    // encoding, which makes later saves go out in UTF-8 too.
    QTest::newRow("look-alikes kept in UTF-8")
        << "conte.txt" << pasted << "Sauver en UTF-8" << lookAlikes << three << ""
        << QByteArray(
               "Un\r\nL\xC3\xA9"
               "a crie\xE2\x80\xAF: \xE2\x80\x9CVite\xE2\x80\xAF!\xE2\x80"
               "\x9D \xE2\x80\x95 et\xE2\x80\x89part.\r\n")
        << pasted << utf8;
    // Cancelling leaves the file, the window's text and the encoding alone, with no further
    // message after the choice box.
    QTest::newRow("look-alikes, cancelled") << "conte.txt" << pasted << "Annuler" << lookAlikes
                                            << three << "" << QByteArray() << pasted << cp1252;
    QTest::newRow("another character in UTF-8")
        << "conte.txt" << other3 << "Sauver en UTF-8" << other << two << ""
        << QByteArray("Un\r\nDeux\r\nTrois \xE2\x9C\x93 quatre\r\n") << other3 << utf8;
    QTest::newRow("another character, cancelled") << "conte.txt" << other3 << "Annuler" << other
                                                  << two << "" << QByteArray() << other3 << cp1252;
    // A question file stays in Windows-1252: look-alikes are replaced without a word, anything
    // else is refused with its line.
    QTest::newRow("question file, look-alikes")
        << "qcm/conte.qst"
        << QStringLiteral("1\nQui\u202F?\n2\n\u00ABOui\u00BB\n\u201CNon\u201D\n1\n") << ""
        << "" << QStringList() << ""
        << QByteArray("1\r\nQui\xA0?\r\n2\r\n\xABOui\xBB\r\n\x93Non\x94\r\n1\r\n")
        << QStringLiteral("1\nQui\u00A0?\n2\n\u00ABOui\u00BB\n\u201CNon\u201D\n1\n") << cp1252;
    QTest::newRow("question file, another character")
        << "qcm/conte.qst" << QStringLiteral("1\nQui\u202F?\n2\nOui ✓\nNon\n1\n") << ""
        << "" << QStringList()
        << QStringLiteral(
               "Le fichier %1 n'a pas été sauvé : le caractère « ✓ » (U+2713), à la "
               "ligne 4, ne peut pas être écrit dans ce fichier, qui est en "
               "Windows-1252 (Europe occidentale). Remplacez-le ou supprimez-le, puis "
               "sauvez de nouveau.")
        << QByteArray() << QStringLiteral("1\nQui\u202F?\n2\nOui ✓\nNon\n1\n") << cp1252;
}

void TestEditing::unwritableCharacter() {
    QFETCH(QString, name);
    QFETCH(QString, edited);
    QFETCH(QString, answer);
    QFETCH(QString, asked);
    QFETCH(QStringList, choices);
    QFETCH(QString, told);
    QFETCH(QByteArray, saved);
    QFETCH(QString, shown);
    QFETCH(int, encoding);

    Teacher t;
    Harness& h = t.h;
    const QByteArray original = name.endsWith(QLatin1String(".qst"))
                                    ? fixtureBytes(QStringLiteral("conte_crlf.qst"))
                                    : fixtureBytes(QStringLiteral("conte.txt"));
    QVERIFY(t.open(name, original));
    // The rows only make sense for a file read as Windows-1252; this stops the test if a fixture
    // is ever read otherwise.
    QCOMPARE(int(h.state.textEncoding), int(TextEncoding::Windows1252));
    // Kept from before the typing, because a refused save must leave textContent at the text last
    // opened.
    const QString content = h.state.textContent;
    h.window.type(edited);
    // An answer is queued only for rows that expect a choice box. Together with the check that no
    // choice is pending, this shows that the box opened once and took its answer.
    if (!asked.isEmpty()) h.window.choose(answer);

    save_Click(h.context);

    const QString path = t.path(name);
    QList<Dialog> boxes;
    for (const Dialog& d : h.window.dialogs)
        if (d.kind == Dialog::Kind::Question) boxes.append(d);
    if (asked.isEmpty()) {
        QCOMPARE(boxes.size(), 0);
    } else {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, asked.arg(path));
        QCOMPARE(boxes[0].title, QStringLiteral("Olmaro: sauvegarde"));
        QCOMPARE(boxes[0].buttons, choices);
        QCOMPARE(boxes[0].answer, answer);
    }
    QCOMPARE(h.window.messages(), told.isEmpty() ? QStringList() : QStringList{told.arg(path)});
    QCOMPARE(h.window.pendingChoices(), 0);
    QCOMPARE(readBytes(path), saved.isEmpty() ? original : saved);
    QCOMPARE(h.window.text(), shown);
    QCOMPARE(int(h.state.textEncoding), encoding);
    QCOMPARE(h.state.textContent, saved.isEmpty() ? content : shown);
    // The edited file must be alone in its folder afterwards, so neither a saved nor a refused
    // text may leave a working file beside it.
    QCOMPARE(listing(QFileInfo(path).path()), QStringList{QFileInfo(path).fileName()});
    if (saved.isEmpty()) return;
    // What was written reads back as what the window holds.
    const TextFileRead back = readTextFile(path);
    QVERIFY(back.ok);
    QCOMPARE(int(back.encoding), encoding);
    // Both sides are brought to the file's line ends first, since the file holds CR LF while the
    // window holds LF.
    QCOMPARE(withFileLineEnds(back.text), withFileLineEnds(shown));
    // Nothing left to save, and saving again writes the same bytes without a word.
    QVERIFY(!hasUnsavedEdits(h.context));
    // The first save may already have left its choice box in the list, so the second is checked by
    // an unchanged count and not by an empty list.
    const qsizetype dialogs = h.window.dialogs.size();
    save_Click(h.context);
    QCOMPARE(h.window.dialogs.size(), dialogs);
    QCOMPARE(readBytes(path), saved);
}

// Each row names the state the disk is put in after the file was opened, and the reason that must
// stand in the message after the path.
void TestEditing::failedSaveKeepsOriginal_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("read-only folder") << "closed"
                                      << "vous n'avez pas le droit d'écrire dans son dossier";
    QTest::newRow("read-only file system") << "readonly"
                                           << "le support est en lecture seule";
    QTest::newRow("full disk") << "full"
                               << "le disque est plein";
    QTest::newRow("folder gone") << "gone"
                                 << "son dossier n'existe plus";
    QTest::newRow("a folder in its place") << "folder"
                                           << "c'est un dossier, pas un fichier";
}

void TestEditing::failedSaveKeepsOriginal() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    Teacher t;
    Harness& h = t.h;
    ScratchFileSystem scratch;  // unmounted before the temporary folder goes
    QString folder = t.folder;
    if (kind == QLatin1String("readonly") || kind == QLatin1String("full")) {
        folder = t.dir.filePath(QStringLiteral("disque"));
        // Without the right to mount, these two rows are skipped and not failed; the other rows
        // don't use the small file system.
        if (!scratch.mount(folder, "size=64k,mode=0755"))
            QSKIP("mounting a small file system needs the right to mount (root)");
    }
    // open() takes names relative to textes, so a file on the small disk is reached as
    // "../disque/conte.txt". The message is later compared with the path taken from the state,
    // which keeps that form.
    const QString name = QDir(t.folder).relativeFilePath(folder + QStringLiteral("/conte.txt"));
    const QByteArray original = fixtureBytes(QStringLiteral("conte.txt"));
    QVERIFY(t.open(name, original));
    const QString path = h.state.textPath;
    const QString content = h.state.textContent;
    // Larger than what is left on the small disk once it is full.
    const QString edited = h.window.text() + QString(8192, QLatin1Char('a')) + QLatin1Char('\n');
    h.window.type(edited);

    if (kind == QLatin1String("closed")) {
        QVERIFY(giveToUnprivilegedUser(t.dir.path()));
        // The folder can still be entered and read, but nothing can be created, renamed or removed
        // in it. As with the other failures, this comes after the opening, which needs to write
        // the file first.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    if (kind == QLatin1String("readonly")) QVERIFY(scratch.makeReadOnly());
    if (kind == QLatin1String("full")) QVERIFY(fillDisk(folder));
    if (kind == QLatin1String("gone")) QVERIFY(QDir(folder).removeRecursively());
    // Puts an empty folder at the very path the file had, so the path still exists but can't be
    // written as a file.
    if (kind == QLatin1String("folder")) QVERIFY(QFile::remove(path) && QDir().mkdir(path));
    // Taken after the damage and before the save, so it includes the filler of the full disk. For
    // a folder that is gone the listing is empty.
    const QStringList before = listing(folder);
    // Where there is no file to read, readBytes gives "<unreadable>". The comparison after the
    // save then still catches a file that has appeared at that path.
    const QByteArray onDisk = readBytes(path);

    // What the save leaves in the window and the state. A closed folder does not stop root: that
    // save runs in a child without root's rights, which sends this back.
    const auto save = [&] {
        save_Click(h.context);
        // value(0) gives an empty Dialog when none was raised, so a missing message shows up as a
        // failed comparison instead of reading past the end of the list.
        return QStringList{h.window.messages().join(QLatin1Char('\n')),
                           h.window.dialogs.value(0).title, h.window.text(), h.state.textContent};
    };
    const QStringList seen = kind == QLatin1String("closed") ? withoutRoot(save) : save();

    // The window keeps the edited text while textContent keeps the opened one. That difference
    // must remain after a failed save, as the edits are still not on disk.
    QCOMPARE(seen, (QStringList{saveFailure(path, reason), QStringLiteral("Olmaro: sauvegarde"),
                                edited, content}));
    QCOMPARE(readBytes(path), onDisk);
    QCOMPARE(listing(folder), before);
    if (kind == QLatin1String("gone"))
        QVERIFY(!QFileInfo::exists(folder));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QFileInfo(path).isDir());
    else
        QCOMPARE(onDisk, original);

    // The owner gets the right to write back, without which the files in the folder could not be
    // removed with it.
    if (kind == QLatin1String("closed"))
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Saves with text in the window but no path in the state. The hidden file list, the caption and
// the canvas must stay as they were, as these are what a successful save changes.
void TestEditing::saveBeforeOpening() {
    Teacher t;
    Harness& h = t.h;
    h.window.type(QStringLiteral("Un texte tapé sans fichier ouvert."));
    h.window.showControl(Control::File1, false);
    const QString caption = h.window.windowCaption();

    save_Click(h.context);

    QCOMPARE(h.window.messages(),
             QStringList{QStringLiteral("Aucun fichier n'est ouvert : rien n'a été sauvé. Ouvrez "
                                        "d'abord un fichier d'un double clic dans la liste des "
                                        "fichiers, puis sauvez-le.")});
    // The only entry is the folder made by Teacher, so the typed text was not written under some
    // other name.
    QCOMPARE(listing(t.dir.path()), QStringList{QStringLiteral("textes")});
    QCOMPARE(canvasLines(h.canvas), QStringList());
    QCOMPARE(h.window.windowCaption(), caption);
    QVERIFY(!h.window.isControlShown(Control::File1));
    QCOMPARE(h.state.textContent, QString());
}

// Sets the name and the sign-in against each other: the right name without the flag is refused,
// and another name with the flag may save.
void TestEditing::rightsComeFromSignIn_data() {
    QTest::addColumn<QString>("userName");
    QTest::addColumn<bool>("teacherSignedIn");

    QTest::newRow("teacher's name without the sign-in's rights") << "Régent" << false;
    QTest::newRow("a pupil") << "Zoé" << false;
    QTest::newRow("rights granted under another name") << "Anne" << true;
}

void TestEditing::rightsComeFromSignIn() {
    QFETCH(QString, userName);
    QFETCH(bool, teacherSignedIn);

    Teacher t;
    Harness& h = t.h;
    const QByteArray original("Le renard\r\n");
    // The file is opened with full rights and the rights change only afterwards, so a refusal can
    // come from the save alone.
    QVERIFY(t.open(QStringLiteral("renard.txt"), original));
    h.state.userName = userName;
    h.state.teacherSignedIn = teacherSignedIn;
    h.window.type(QStringLiteral("Le renard et le corbeau\n"));
    h.window.showControl(Control::File1, false);
    const QString caption = h.window.windowCaption();

    save_Click(h.context);

    const QString path = t.path(QStringLiteral("renard.txt"));
    QCOMPARE(canvasLines(h.canvas), teacherSignedIn
                                        ? QStringList{QStringLiteral("Sauvergarde de ") + path}
                                        : QStringList());
    if (teacherSignedIn) {
        QCOMPARE(h.window.messages(), QStringList());
        QCOMPARE(readBytes(path), QByteArray("Le renard et le corbeau\r\n"));
        return;
    }
    QCOMPARE(h.window.messages(), QStringList{kPupilRefusal});
    QCOMPARE(h.window.dialogs.first().title, QStringLiteral("Olmaro 3"));
    QCOMPARE(readBytes(path), original);
    QVERIFY(!h.window.isControlShown(Control::File1));
    QCOMPARE(h.window.windowCaption(), caption);
    // Still the text as opened, with its CR LF: a refused save must not count the typed text as
    // saved.
    QCOMPARE(h.state.textContent, QStringLiteral("Le renard\r\n"));
}

// Some rows are checked because of their folder, some because of their extension, and in both the
// case of the letters doesn't matter. The last row has neither and gets no check.
void TestEditing::savedQuestionFileChecked_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("message");  // %1 the file's path; empty: no message

    const QString bad = QStringLiteral("1\nQuelle heure est-il ?\n2\nMidi\nMinuit\n3\n");
    const QByteArray badSaved = "1\r\nQuelle heure est-il ?\r\n2\r\nMidi\r\nMinuit\r\n3\r\n";
    const QString badRight = QStringLiteral(
        "Le fichier de questions %1 est incomplet ou incorrect : à la ligne 6, on attendait le "
        "numéro de la bonne réponse à la question 1 (un nombre entier de 1 à 2, le nombre de ses "
        "choix), mais on y trouve « 3 ».");
    const QString good = QStringLiteral("1\nQuelle heure est-il ?\n2\nMidi\nMinuit\n2\n");
    const QByteArray goodSaved = "1\r\nQuelle heure est-il ?\r\n2\r\nMidi\r\nMinuit\r\n2\r\n";
    QTest::newRow("malformed, in qcm") << "qcm/heure.qst" << bad << badSaved << badRight;
    QTest::newRow("malformed, in QCM without the extension")
        << "QCM/heure" << bad << badSaved << badRight;
    QTest::newRow("malformed, .QST elsewhere") << "heure.QST" << bad << badSaved << badRight;
    QTest::newRow("half-written, in qcm")
        << "qcm/heure.qst" << QStringLiteral("2\nQuelle") << QByteArray("2\r\nQuelle\r\n")
        << QStringLiteral(
               "Le fichier de questions %1 est incomplet ou incorrect : à la ligne 3, "
               "on attendait le nombre de choix de la question 1 (un nombre entier de "
               "1 à 10), mais le fichier se termine là.");
    QTest::newRow("correct, in qcm") << "qcm/heure.qst" << good << goodSaved << QString();
    // The same malformed lines as above, but under a .txt name outside qcm: they are saved without
    // a message.
    QTest::newRow("a text is not checked") << "heure.txt" << bad << badSaved << QString();
}

void TestEditing::savedQuestionFileChecked() {
    QFETCH(QString, name);
    QFETCH(QString, edited);
    QFETCH(QByteArray, saved);
    QFETCH(QString, message);

    Teacher t;
    QVERIFY(t.open(name, fixtureBytes(QStringLiteral("conte_crlf.qst"))));
    t.h.window.type(edited);
    save_Click(t.h.context);

    const QString path = t.path(name);
    // Checked before the messages, for malformed rows too: the check only informs and doesn't hold
    // back the bytes.
    QCOMPARE(readBytes(path), saved);
    if (message.isEmpty()) {
        QCOMPARE(t.h.window.messages(), QStringList());
        return;
    }
    QCOMPARE(
        t.h.window.messages(),
        QStringList{message.arg(path) + QStringLiteral("\r\rLe fichier a tout de même été sauvé "
                                                       ": corrigez-le, puis sauvez de "
                                                       "nouveau.")});
    // The save counts as done in spite of the message, so textContent moves on to the typed text.
    QCOMPARE(t.h.state.textContent, edited);
}

// The saved question file is checked in the bytes written, not read back from the disk: the
// check tells what the file holds even when it cannot be read again at once (here a file that
// its owner may write but not read; on a share, a server that stops answering after the save,
// which would hold the window).
void TestEditing::savedQuestionFileCheckedAsWritten() {
    Teacher t;
    QVERIFY(
        t.open(QStringLiteral("qcm/heure.qst"), fixtureBytes(QStringLiteral("conte_crlf.qst"))));
    // A correct question file, so the only right outcome is no message. A check that tried to read
    // the file again would have something to report.
    t.h.window.type(QStringLiteral("1\nQuelle heure est-il ?\n2\nMidi\nMinuit\n2\n"));
    const QString path = t.path(QStringLiteral("qcm/heure.qst"));
    QVERIFY(giveToUnprivilegedUser(t.dir.path()));
    // Writing stays allowed and reading doesn't. This has to follow the opening, which must read
    // the file.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    const auto save = [&] {
        save_Click(t.h.context);
        return t.h.window.messages();
    };
    QCOMPARE(withoutRoot(save), QStringList());
    // The right to read comes back before the bytes are compared, otherwise readBytes would give
    // "<unreadable>".
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(readBytes(path),
             QByteArray("1\r\nQuelle heure est-il ?\r\n2\r\nMidi\r\nMinuit\r\n2\r\n"));
}

// Runs the tests on a QCoreApplication, without a display: the window here is a double, so no real
// one is needed.
QTEST_GUILESS_MAIN(TestEditing)
#include "tst_editing.moc"
