#include "library/editing.h"

#include <QFileInfo>

#include "canvas/textcanvas.h"
#include "library/lookalike.h"
#include "library/paths.h"
#include "library/questionfile.h"
#include "library/textfile.h"
#include "state/context.h"
#include "state/quizstate.h"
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
    Window& window = context.window;
    TextCanvas& canvas = context.canvas;
    QuizState& state = context.state;

    canvas.clear();
    // The rights come from the sign-in, which checked the password; a name alone proves nothing.
    if (!state.teacherSignedIn) {
        window.messageBox(
            QStringLiteral("Sauver est une procédure interdite aux élèves. Demande le Régent"),
            kApplicationTitle);
        return;
    }
    if (state.textPath.isEmpty()) {
        window.messageBox(QStringLiteral("Aucun fichier n'est ouvert : rien n'a été sauvé. Ouvrez "
                                         "d'abord un fichier d'un double clic dans la liste des "
                                         "fichiers, puis sauvez-le."),
                          kSavingTitle);
        return;
    }

    const QString path = state.textPath;
    window.showControl(Control::File1, true);
    canvas.printLine(
        {textItem(QStringLiteral("Sauvergarde de "), Separator::Semicolon), textItem(path)});
    window.setWindowCaption(path);

    QString edited = window.text();
    EncodedText encoded = encodeText(withFileLineEnds(edited), state.textEncoding);
    TextEncoding encoding = state.textEncoding;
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
                return;
            }
            edited = replaced;
            encoded = replacedEncoded;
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
            const int chosen = window.choiceBox(refusal + offer, kSavingTitle, choices);
            const QString taken = chosen >= 0 ? choices[chosen] : cancel;
            if (taken == toReplace) {
                edited = replaced;
                encoded = replacedEncoded;
            } else if (taken == toUtf8) {
                encoding = TextEncoding::Utf8;
                encoded = encodeText(withFileLineEnds(edited), encoding);
            } else {
                return;
            }
        }
    }

    const FileWrite written = replaceFile(path, encoded.bytes);
    if (!written.ok) {
        window.messageBox(QStringLiteral("Le fichier %1 n'a pas pu être sauvé : %2. Le fichier "
                                         "sur le disque est resté tel qu'il était, et le texte "
                                         "modifié est toujours dans la fenêtre.")
                              .arg(path, written.reason),
                          kSavingTitle);
        return;
    }
    state.textContent = edited;
    state.textEncoding = encoding;
    if (edited != window.text()) window.setText(edited);

    // A question file is read back as one, so that the teacher learns at once what to fix.
    if (isQuestionFilePath(path)) {
        const QuestionFileResult check = readQuestionFile(path);
        if (!check.ok)
            window.messageBox(check.message + QStringLiteral("\r\rLe fichier a tout de même été "
                                                             "sauvé : corrigez-le, puis sauvez "
                                                             "de nouveau."),
                              kSavingTitle);
    }
}

}  // namespace olmaro
