// Saving Text1 over its file, decided from values: what is refused, what the teacher is asked and
// which bytes are written, in which encoding.

#include <QtTest>

#include "library/saveplan.h"

using namespace olmaro;

// QTest::addColumn and QFETCH move values by their meta-type, so TextEncoding is declared as one
// here, at global scope, before the plan table uses it.
Q_DECLARE_METATYPE(TextEncoding)

namespace {

const QString kText = QStringLiteral("/b/textes/conte.txt");
// Rows that differ from a kText row in the path alone expect another outcome, so the path is what
// makes a file a question file for the plan.
const QString kQuestions = QStringLiteral("/b/textes/qcm/conte.qst");

// Turns the word in a row's onDisk column into what the disk check would have reported. No value
// at all stands for a disk that did not answer. "same" is not tested by name: it keeps the default
// kind, and so would a misspelt word.
std::optional<DiskCheck> disk(const QString& name) {
    if (name == QLatin1String("silent")) return std::nullopt;
    DiskCheck check;
    if (name == QLatin1String("changed")) check.kind = DiskCheck::Kind::Changed;
    if (name == QLatin1String("removed")) check.kind = DiskCheck::Kind::Removed;
    if (name == QLatin1String("moved")) check.kind = DiskCheck::Kind::FolderMoved;
    return check;
}

}  // namespace

// Each test has a table in the slot of the same name ending in _data, which Qt Test runs first;
// the test then runs once per row. One pair covers refuseSave, the other the plan that planSave
// returns. The paths are plain strings: the test creates no file for them.
class TestSavePlan : public QObject {
    Q_OBJECT

private slots:
    // The last row is the save that goes on. Each row above it differs from that one in a single
    // input, so its refusal can come from that input only.
    void refusedBeforeTheDisk_data() {
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("textSets");  // Text1's count now; the file was shown at 3
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");  // empty: the save goes on
        QTest::newRow("a pupil") << false << kText << 3 << "Olmaro 3"
                                 << "Sauver est une procédure interdite aux élèves. Demande le "
                                    "Régent";
        QTest::newRow("no file opened")
            << true << QString() << 3 << "Olmaro: sauvegarde"
            << "Aucun fichier n'est ouvert : rien n'a été sauvé. Ouvrez d'abord un fichier d'un "
               "double clic dans la liste des fichiers, puis sauvez-le.";
        // Teacher and path are right here; only the count, 4 against the 3 noted at opening, tells
        // that Text1 was set again since.
        QTest::newRow("Text1 shows something else")
            << true << kText << 4 << "Olmaro: sauvegarde"
            << "Le texte affiché n'est pas celui d'un fichier ouvert (c'est le manuel ou un "
               "message du programme) : rien n'a été sauvé. Pour modifier un fichier, ouvrez-le "
               "d'un double clic dans la liste des fichiers, puis sauvez-le.";
        // The empty message means no refusal is expected; the title is then not compared.
        QTest::newRow("the teacher's file") << true << kText << 3 << QString() << QString();
    }
    void refusedBeforeTheDisk() {
        QFETCH(bool, teacher);
        QFETCH(QString, path);
        QFETCH(int, textSets);
        QFETCH(QString, title);
        QFETCH(QString, message);
        OpenedFile opened;
        opened.path = path;
        // The rows' textSets are judged against this 3, so changing it changes what they mean.
        opened.textSetCount = 3;
        const std::optional<SavePlan> refused = refuseSave(teacher, opened, quint64(textSets));
        // Presence is compared first: a failed QCOMPARE leaves the function, so the lines below
        // read the plan only when there is one.
        QCOMPARE(refused.has_value(), !message.isEmpty());
        if (!refused) return;
        QCOMPARE(refused->title, title);
        QCOMPARE(refused->message, message);
    }

    // In each row answers and asked have the same length: one button pressed for each question.
    // The written and replaced columns count only when bytes is not empty; elsewhere they just
    // fill the row.
    void plan_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<TextEncoding>("encoding");  // the file's
        QTest::addColumn<QString>("shown");          // Text1's text now
        QTest::addColumn<QString>("onDisk");         // same, changed, removed, moved, silent
        // An answer is the button's index from 0: in "Remplacer et sauver|Sauver en
        // UTF-8|Annuler", 1 is UTF-8.
        QTest::addColumn<QList<int>>("answers");     // the buttons pressed, in turn; -1: Escape
        QTest::addColumn<QStringList>("asked");      // each question's buttons, *: the default
        QTest::addColumn<QString>("refusal");        // refused: why (empty: Annuler)
        // Empty means that no write is expected, so a row cannot ask for a write of zero bytes.
        QTest::addColumn<QByteArray>("bytes");       // written
        QTest::addColumn<TextEncoding>("written");
        QTest::addColumn<bool>("replaced");

        const auto w1252 = TextEncoding::Windows1252;
        const auto utf8 = TextEncoding::Utf8;
        // U+202F is not in Windows-1252, but the no-break space, byte A0, can stand for it.
        const QString narrow = QStringLiteral("Oui\u202F!");  // a word processor's space
        // U+2713 is not in Windows-1252 either, and no look-alike is offered for it.
        const QString check = QStringLiteral("Vu \u2713");
        // Named so that an empty cell has exactly its column's type, which the << of a row needs.
        const QList<int> none;
        const QByteArray nothing;

        // The shown text equals shownText, so the text as read is written: U+2029 comes back as E2
        // 80 A9, not as a line feed. The literal is cut after \xa9 because the d and e of "deux"
        // would be taken as more hexadecimal digits.
        QTest::newRow("unchanged: the text as read") << kText << utf8 << "un\ndeux"
                                                     << "same" << none << QStringList{} << QString()
                                                     << QByteArray(
                                                            "un\xe2\x80\xa9"
                                                            "deux\r\n")
                                                     << utf8 << false;
        // The text differs from shownText, so it is Text1's that is encoded: each é becomes the
        // single byte E9, and CR LF closes the last line although none was typed.
        QTest::newRow("edited, in the file's encoding")
            << kText << w1252 << "été"
            << "same" << none << QStringList{} << QString() << QByteArray("\xe9t\xe9\r\n") << w1252
            << false;
        // Button 0 keeps the file's encoding: U+202F is written as A0, and the plan records the
        // replacement.
        QTest::newRow("a look-alike in a text, replaced")
            << kText << w1252 << narrow << "same" << QList<int>{0}
            << QStringList{"*Remplacer et sauver|Sauver en UTF-8|Annuler"} << QString()
            << QByteArray("Oui\xa0!\r\n") << w1252 << true;
        // Same question, other button: the character stays, as E2 80 AF, and it is the encoding
        // that changes.
        QTest::newRow("a look-alike in a text, in UTF-8")
            << kText << w1252 << narrow << "same" << QList<int>{1}
            << QStringList{"*Remplacer et sauver|Sauver en UTF-8|Annuler"} << QString()
            << QByteArray("Oui\xe2\x80\xaf!\r\n") << utf8 << false;
        // Escape ends in a refusal with an empty message, as there is nothing to tell someone who
        // cancelled.
        QTest::newRow("a look-alike in a text, Escape")
            << kText << w1252 << narrow << "same" << QList<int>{-1}
            << QStringList{"*Remplacer et sauver|Sauver en UTF-8|Annuler"} << QString() << nothing
            << w1252 << false;
        // With no replacement to offer the first button is gone, so index 0 now means UTF-8.
        QTest::newRow("no look-alike: UTF-8 or Annuler")
            << kText << w1252 << check << "same" << QList<int>{0}
            << QStringList{"*Sauver en UTF-8|Annuler"} << QString()
            << QByteArray("Vu \xe2\x9c\x93\r\n") << utf8 << false;
        // No question is asked, yet the replaced flag is still set.
        QTest::newRow("a question file takes the look-alikes at once")
            << kQuestions << w1252 << narrow << "same" << none << QStringList{} << QString()
            << QByteArray("Oui\xa0!\r\n") << w1252 << true;
        // A question file is not offered UTF-8, so the save is refused with the character, its
        // code and its line.
        QTest::newRow("a question file refuses the rest")
            << kQuestions << w1252 << check << "same" << none << QStringList{}
            << "Le fichier /b/textes/qcm/conte.qst n'a pas été sauvé : le caractère « ✓ » "
               "(U+2713), à la ligne 1, ne peut pas être écrit dans ce fichier, qui est en "
               "Windows-1252 (Europe occidentale). Remplacez-le ou supprimez-le, puis sauvez de "
               "nouveau."
            << nothing << w1252 << false;
        // The star is on Annuler: here the default is the choice that keeps the other version on
        // disk.
        QTest::newRow("changed on disk, replaced")
            << kText << w1252 << "été"
            << "changed" << QList<int>{0} << QStringList{"Remplacer|*Annuler"} << QString()
            << QByteArray("\xe9t\xe9\r\n") << w1252 << false;
        QTest::newRow("changed on disk, Escape")
            << kText << w1252 << "été"
            << "changed" << QList<int>{-1} << QStringList{"Remplacer|*Annuler"} << QString()
            << nothing << w1252 << false;
        // The disk question comes before the encoding one. The first 0 presses Remplacer, the
        // second Sauver en UTF-8.
        QTest::newRow("changed on disk, then the encoding")
            << kText << w1252 << check << "changed" << QList<int>{0, 0}
            << QStringList{"Remplacer|*Annuler", "*Sauver en UTF-8|Annuler"} << QString()
            << QByteArray("Vu \xe2\x9c\x93\r\n") << utf8 << false;
        // Nothing is left to replace, hence another label on the first button; the default stays
        // Annuler.
        QTest::newRow("removed, written again")
            << kText << w1252 << "été"
            << "removed" << QList<int>{0} << QStringList{"Enregistrer|*Annuler"} << QString()
            << QByteArray("\xe9t\xe9\r\n") << w1252 << false;
        // Unlike a removed file, a missing folder is refused at once, with no question.
        QTest::newRow("its folder is gone")
            << kText << w1252 << "été"
            << "moved" << none << QStringList{}
            << "Le fichier /b/textes/conte.txt n'a pas été sauvé : son dossier n'est plus sur le "
               "disque, la clé USB ou le partage d'où le fichier a été ouvert (il a sans doute "
               "été retiré ou déconnecté). Rien n'a été écrit. Rebranchez-le, puis sauvez de "
               "nouveau."
            << nothing << w1252 << false;
        // The 4 seconds in the message match the 4000 that plan() passes to planSave; change both
        // together.
        QTest::newRow("the server does not answer")
            << kText << w1252 << "été"
            << "silent" << none << QStringList{}
            << "Le fichier /b/textes/conte.txt n'a pas pu être sauvé : il ne répond pas depuis 4 "
               "secondes (s'il est sur le serveur de l'école, le réseau ou le serveur est "
               "peut-être coupé ; réessayez dans un moment). Le fichier sur le disque est resté "
               "tel qu'il était, et le texte modifié est toujours dans la fenêtre."
            << nothing << w1252 << false;
    }
    // Walks the plan as a teacher would: at each question it notes the buttons, presses the row's
    // answer and moves to the step that follows, then compares the step where the answers end.
    void plan() {
        QFETCH(QString, path);
        QFETCH(TextEncoding, encoding);
        QFETCH(QString, shown);
        QFETCH(QString, onDisk);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, asked);
        QFETCH(QString, refusal);
        QFETCH(QByteArray, bytes);
        QFETCH(TextEncoding, written);
        QFETCH(bool, replaced);

        // What was read, and what Text1 gave back for it (it cannot hold U+2029 as it is).
        OpenedFile opened;
        opened.path = path;
        opened.encoding = encoding;
        opened.text = QStringLiteral("un\u2029deux");
        // Only a row showing exactly this text counts as unedited.
        opened.shownText = QStringLiteral("un\ndeux");

        // The plan is held in a named local because step points at it and then moves on from it.
        const SavePlan plan = planSave(opened, shown, disk(onDisk), 4000);
        const SavePlan* step = &plan;
        QStringList questions;
        for (int answer : answers) {
            // Catches a row with more answers than questions. One with too few is caught after the
            // loop, where the kind would still be Ask.
            QCOMPARE(step->kind, SavePlan::Kind::Ask);
            QStringList buttons = step->buttons();
            // With defaultChoice 1, Remplacer and Annuler give "Remplacer|*Annuler", so the
            // labels, their order and the default are compared in one string.
            buttons[step->defaultChoice].prepend(QLatin1Char('*'));
            questions.append(buttons.join(QLatin1Char('|')));
            step = &step->after(answer);
        }
        QCOMPARE(questions, asked);
        const bool writes = !bytes.isEmpty();
        QCOMPARE(step->kind, writes ? SavePlan::Kind::Write : SavePlan::Kind::Refuse);
        if (!writes) {
            QCOMPARE(step->message, refusal);
            // A refusal has no write to compare, so the row ends here.
            return;
        }
        QCOMPARE(step->write.bytes, bytes);
        QCOMPARE(step->write.encoding, written);
        QCOMPARE(step->write.lookAlikesReplaced, replaced);
    }
};

// No GUI application is created, so the test needs no display. The .moc file is included below
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestSavePlan)
#include "tst_saveplan.moc"
