#include "library/editing.h"

#include <QFileInfo>

#include "canvas/textcanvas.h"
#include "files/replace.h"
#include "files/sharedfiles.h"
#include "files/textfile.h"
#include "library/lookalike.h"
#include "library/paths.h"
#include "library/questionfile.h"
#include "state/context.h"
#include "state/quizstate.h"
#include "state/settings.h"
#include "state/window.h"

namespace olmaro {

namespace {

const QString kSavingTitle = QStringLiteral("Olmaro: sauvegarde");
const QString kBrowsingTitle = QStringLiteral("Olmaro: parcourir");

// A folder the lists can show; otherwise why not, to follow "… : ".
QString unusableFolderReason(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists()) return QStringLiteral("il n'existe pas ou n'est plus branché");
    if (!info.isDir()) return QStringLiteral("ce n'est pas un dossier");
    if (!info.isReadable() || !info.isExecutable())
        return QStringLiteral("vous n'avez pas le droit de l'ouvrir");
    return {};
}

}  // namespace

void edite_Click(Context& context) {
    // The menu item is only enabled for the teacher; the check keeps a pupil out whatever
    // the window does.
    if (!context.state.teacherSignedIn) return;
    Window& window = context.window;
    context.canvas.clear();
    window.showControl(Control::Question, false);
    window.showControl(Control::File1, true);
    window.showControl(Control::Dir1, true);
    window.showControl(Control::Drive1, true);
    context.state.editMode = 1;

    // A library that this PC may only read is said at once, not after a text was edited.
    const QString root = context.settings.libraryRoot;
    const std::optional<FolderWrites> writes =
        runWithin(kFileWaitLimit, [root]() { return probeFolderWrites(root); });
    if (writes == FolderWrites::ReadOnly)
        window.messageBox(
            QStringLiteral("Attention, bibliothèque en lecture seule : sur ce poste, les fichiers "
                           "de %1 peuvent être ouverts et modifiés dans la fenêtre, mais pas "
                           "sauvés. Pour changer la bibliothèque, travaillez sur un poste qui a "
                           "le droit d'y écrire.")
                .arg(root),
            kBrowsingTitle);
}

void Drive1_Change(Context& context) {
    Window& window = context.window;
    const QString place = window.drive();
    const QString reason = unusableFolderReason(place);
    if (!reason.isEmpty()) {
        window.messageBox(
            QStringLiteral("L'emplacement %1 ne peut pas être parcouru : %2.").arg(place, reason),
            kBrowsingTitle);
        return;
    }
    // The window's setters raise no change event: the chain to File1 is followed here.
    window.setDirFolder(place);
    Dir1_Change(context);
}

void Dir1_Change(Context& context) {
    Window& window = context.window;
    const QString folder = window.dirFolder();
    const QString reason = unusableFolderReason(folder);
    if (!reason.isEmpty()) {
        window.messageBox(
            QStringLiteral("Le dossier %1 ne peut pas être ouvert : %2.").arg(folder, reason),
            kBrowsingTitle);
        return;
    }
    window.setFileFolder(folder);
}

void save_Click(Context& context) {
    saveOpenedFile(context);
}

bool saveOpenedFile(Context& context) {
    Window& window = context.window;
    TextCanvas& canvas = context.canvas;
    QuizState& state = context.state;
    OpenedFile& opened = state.openedFile;

    canvas.clear();
    // The rights come from the sign-in, which checked the password; a name alone proves nothing.
    if (!state.teacherSignedIn) {
        window.messageBox(
            QStringLiteral("Sauver est une procédure interdite aux élèves. Demande le Régent"),
            kApplicationTitle);
        return false;
    }
    if (opened.path.isEmpty()) {
        window.messageBox(QStringLiteral("Aucun fichier n'est ouvert : rien n'a été sauvé. Ouvrez "
                                         "d'abord un fichier d'un double clic dans la liste des "
                                         "fichiers, puis sauvez-le."),
                          kSavingTitle);
        return false;
    }
    // Text1 was given something else since (the manual, the sign-in's texts): that is not the
    // file's text, and must never be written over it.
    if (window.textSetCount() != opened.textSetCount) {
        window.messageBox(QStringLiteral("Le texte affiché n'est pas celui d'un fichier ouvert "
                                         "(c'est le manuel ou un message du programme) : rien "
                                         "n'a été sauvé. Pour modifier un fichier, ouvrez-le "
                                         "d'un double clic dans la liste des fichiers, puis "
                                         "sauvez-le."),
                          kSavingTitle);
        return false;
    }

    const QString path = opened.path;
    window.showControl(Control::File1, true);
    canvas.printLine(
        {textItem(QStringLiteral("Sauvergarde de "), Separator::Semicolon), textItem(path)});
    window.setWindowCaption(path);

    // The file on disk is compared away from the window: on a share gone silent it does not freeze.
    const FileStamp stamp = opened.stamp;
    // A folder put in the file's place is said as such by the write, without first asking
    // whether to replace it.
    const std::optional<DiskCheck> checked = runWithin(kFileWaitLimit, [path, stamp]() {
        return QFileInfo(path).isDir() ? DiskCheck{} : checkOnDisk(path, stamp);
    });
    if (!checked) {
        window.messageBox(QStringLiteral("Le fichier %1 n'a pas pu être sauvé : %2. Le fichier "
                                         "sur le disque est resté tel qu'il était, et le texte "
                                         "modifié est toujours dans la fenêtre.")
                              .arg(path, serverSilentReason(kFileWaitLimit)),
                          kSavingTitle);
        return false;
    }
    const DiskCheck disk = *checked;
    switch (disk.kind) {
        case DiskCheck::Kind::Same:
            break;
        case DiskCheck::Kind::FolderMoved:
            window.messageBox(QStringLiteral("Le fichier %1 n'a pas été sauvé : son dossier n'est "
                                             "plus sur le disque, la clé USB ou le partage d'où "
                                             "le fichier a été ouvert (il a sans doute été retiré "
                                             "ou déconnecté). Rien n'a été écrit. Rebranchez-le, "
                                             "puis sauvez de nouveau.")
                                  .arg(path),
                              kSavingTitle);
            return false;
        case DiskCheck::Kind::Changed:
            if (window.question(QStringLiteral("Le fichier %1 a été modifié sur le disque depuis "
                                               "que vous l'avez ouvert (sur un autre ordinateur "
                                               "ou par un autre programme). Si vous le "
                                               "remplacez, ces modifications-là seront perdues.")
                                    .arg(path),
                                kSavingTitle,
                                {QStringLiteral("Remplacer"), QStringLiteral("Annuler")}, 1) != 0)
                return false;
            break;
        case DiskCheck::Kind::Removed:
            if (window.question(QStringLiteral("Le fichier %1 a été supprimé ou déplacé depuis "
                                               "que vous l'avez ouvert. L'enregistrer de nouveau "
                                               "à cette place ?")
                                    .arg(path),
                                kSavingTitle,
                                {QStringLiteral("Enregistrer"), QStringLiteral("Annuler")}, 1) != 0)
                return false;
            break;
    }

    // Unchanged since it was shown: the text as read is written, so that what the text box
    // cannot hold as it is (U+2029, U+FDD0, U+FDD1) comes back byte for byte.
    const QString shown = window.text();
    QString edited = shown == opened.shownText ? opened.text : shown;
    TextEncoding encoding = opened.encoding;
    EncodedText encoded = encodeText(withFileLineEnds(edited), encoding);
    bool lookAlikesReplaced = false;
    if (!encoded.ok) {
        // What word processors put in: typographic spaces, quotes and dashes have their
        // Windows-1252 forms. A question file takes those at once; it stays in Windows-1252.
        const QString replaced = replaceLookAlikes(edited);
        const EncodedText replacedEncoded = encodeText(withFileLineEnds(replaced), encoding);
        const QString refusal =
            QStringLiteral(
                "Le fichier %1 n'a pas été sauvé : le caractère %2, à la ligne %3, ne "
                "peut pas être écrit dans ce fichier, qui est en %4.")
                .arg(path, describeCharacter(encoded.badCharacter),
                     QString::number(encoded.badLine), encodingName(encoding));
        if (isQuestionFilePath(path)) {
            if (!replacedEncoded.ok) {
                window.messageBox(
                    QStringLiteral("Le fichier %1 n'a pas été sauvé : le caractère %2, à la "
                                   "ligne %3, ne peut pas être écrit dans ce fichier, qui est en "
                                   "%4. Remplacez-le ou supprimez-le, puis sauvez de nouveau.")
                        .arg(path, describeCharacter(replacedEncoded.badCharacter),
                             QString::number(replacedEncoded.badLine), encodingName(encoding)),
                    kSavingTitle);
                return false;
            }
            edited = replaced;
            encoded = replacedEncoded;
            lookAlikesReplaced = true;
        } else {
            // A text may be written in UTF-8 instead, which the program reads as well.
            const QString toUtf8 = QStringLiteral("Sauver en UTF-8");
            const QString toReplace = QStringLiteral("Remplacer et sauver");
            const QString cancel = QStringLiteral("Annuler");
            const QStringList choices = replacedEncoded.ok ? QStringList{toReplace, toUtf8, cancel}
                                                           : QStringList{toUtf8, cancel};
            const QString offer =
                replacedEncoded.ok ? QStringLiteral(
                                         "\r\rCe caractère vient sans doute d'un traitement de "
                                         "texte. « %1 » met à sa place, et à celle des autres de "
                                         "ce genre (espaces fines, guillemets et tirets "
                                         "typographiques), leur équivalent en %2 ; « %3 » garde "
                                         "tous les caractères, et le programme lit aussi les "
                                         "fichiers en UTF-8.")
                                         .arg(toReplace, encodingName(encoding), toUtf8)
                                   : QStringLiteral(
                                         "\r\r« %1 » garde tous les caractères, et le programme "
                                         "lit aussi les fichiers en UTF-8. Sinon, remplacez ce "
                                         "caractère ou supprimez-le, puis sauvez de nouveau.")
                                         .arg(toUtf8);
            // Escape and the close box take the last button, « Annuler ».
            const int chosen = window.question(refusal + offer, kSavingTitle, choices);
            const QString taken = chosen >= 0 && chosen < choices.size() ? choices[chosen] : cancel;
            if (taken == toReplace) {
                edited = replaced;
                encoded = replacedEncoded;
                lookAlikesReplaced = true;
            } else if (taken == toUtf8) {
                encoding = TextEncoding::Utf8;
                encoded = encodeText(withFileLineEnds(edited), encoding);
            } else {
                return false;
            }
        }
    }

    const FileWrite written = replaceFileWithin(path, encoded.bytes, context.settings.libraryRoot);
    if (!written.ok) {
        window.messageBox(QStringLiteral("Le fichier %1 n'a pas pu être sauvé : %2. Le fichier "
                                         "sur le disque est resté tel qu'il était, et le texte "
                                         "modifié est toujours dans la fenêtre.")
                              .arg(path, written.reason),
                          kSavingTitle);
        return false;
    }
    // The text box shows what was written.
    if (lookAlikesReplaced) {
        window.setText(edited);
        opened.textSetCount = window.textSetCount();
    }
    state.textContent = window.text();
    state.textEncoding = encoding;
    opened.text = edited;
    opened.shownText = window.text();
    opened.encoding = encoding;
    opened.stamp = stampWritten(path, encoded.bytes);

    // A question file is checked as the pupils' program will read it, so that the teacher learns
    // at once what to fix: in the bytes just written, without going back to a disk or a share
    // that may no longer answer (this runs on the window's thread).
    if (isQuestionFilePath(path)) {
        const QuestionFileResult check = parseQuestionFile(encoded.bytes, path);
        if (!check.ok)
            window.messageBox(check.message + QStringLiteral("\r\rLe fichier a tout de même été "
                                                             "sauvé : corrigez-le, puis sauvez "
                                                             "de nouveau."),
                              kSavingTitle);
    }
    return true;
}

bool hasUnsavedEdits(const Context& context) {
    const QuizState& state = context.state;
    const OpenedFile& opened = state.openedFile;
    return state.teacherSignedIn && !opened.path.isEmpty() &&
           context.window.textSetCount() == opened.textSetCount &&
           context.window.text() != opened.shownText;
}

bool settleUnsavedEdits(Context& context) {
    if (!hasUnsavedEdits(context)) return true;
    const QString name = QFileInfo(context.state.openedFile.path).fileName();
    switch (context.window.question(
        QStringLiteral("Enregistrer les modifications de ") + name + QStringLiteral(" ?"),
        kSavingTitle,
        {QStringLiteral("Enregistrer"), QStringLiteral("Ne pas enregistrer"),
         QStringLiteral("Annuler")})) {
        case 0:
            return saveOpenedFile(context);
        case 1:
            return true;
        default:
            return false;
    }
}

}  // namespace olmaro
