#include "library/editing.h"

#include <QFileInfo>

#include "canvas/textcanvas.h"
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

    const QString edited = window.text();
    const EncodedText encoded = encodeText(withFileLineEnds(edited), state.textEncoding);
    if (!encoded.ok) {
        window.messageBox(
            QStringLiteral("Le fichier %1 n'a pas été sauvé : le caractère %2, à la ligne %3, ne "
                           "peut pas être écrit dans ce fichier, qui est en %4. Remplacez-le ou "
                           "supprimez-le, puis sauvez de nouveau.")
                .arg(path, describeCharacter(encoded.badCharacter),
                     QString::number(encoded.badLine), encodingName(state.textEncoding)),
            kSavingTitle);
        return;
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
