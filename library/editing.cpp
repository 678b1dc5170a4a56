#include "library/editing.h"

#include <QFileInfo>

#include "canvas/textcanvas.h"
#include "files/replace.h"
#include "files/sharedfiles.h"
#include "files/textfile.h"
#include "library/paths.h"
#include "library/questionfile.h"
#include "library/saveplan.h"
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

namespace {

// Writes what the plan decided, then keeps what the file now holds as the opened file's.
bool writeSave(Context& context, const SaveWrite& save) {
    Window& window = context.window;
    OpenedFile& opened = context.state.openedFile;
    const QString path = opened.path;
    const FileWrite written = replaceFileWithin(path, save.bytes, context.settings.libraryRoot);
    if (!written.ok) {
        window.messageBox(QStringLiteral("Le fichier %1 n'a pas pu être sauvé : %2. Le fichier "
                                         "sur le disque est resté tel qu'il était, et le texte "
                                         "modifié est toujours dans la fenêtre.")
                              .arg(path, written.reason),
                          kSavingTitle);
        return false;
    }
    // The text box shows what was written.
    if (save.lookAlikesReplaced) {
        window.setText(save.text);
        opened.textSetCount = window.textSetCount();
    }
    context.state.textContent = window.text();
    context.state.textEncoding = save.encoding;
    opened.text = save.text;
    opened.shownText = window.text();
    opened.encoding = save.encoding;
    opened.stamp = stampWritten(path, save.bytes);

    // A question file is checked as the pupils' program will read it, so that the teacher learns
    // at once what to fix: in the bytes just written, without going back to a disk or a share
    // that may no longer answer (this runs on the window's thread).
    if (isQuestionFilePath(path)) {
        const QuestionFileResult check = parseQuestionFile(save.bytes, path);
        if (!check.ok)
            window.messageBox(check.reason + QStringLiteral("\r\rLe fichier a tout de même été "
                                                            "sauvé : corrigez-le, puis sauvez "
                                                            "de nouveau."),
                              kSavingTitle);
    }
    return true;
}

}  // namespace

bool saveOpenedFile(Context& context) {
    Window& window = context.window;
    const OpenedFile& opened = context.state.openedFile;
    context.canvas.clear();
    if (const std::optional<SavePlan> refused =
            refuseSave(context.state.teacherSignedIn, opened, window.textSetCount())) {
        window.messageBox(refused->message, refused->title);
        return false;
    }
    const QString path = opened.path;
    window.showControl(Control::File1, true);
    context.canvas.printLine(
        {textItem(QStringLiteral("Sauvergarde de "), Separator::Semicolon), textItem(path)});
    window.setWindowCaption(path);

    // The file on disk is compared away from the window: on a share gone silent it does not freeze.
    const FileStamp stamp = opened.stamp;
    // A folder put in the file's place is said as such by the write, without first asking
    // whether to replace it.
    const std::optional<DiskCheck> disk = runWithin(kFileWaitLimit, [path, stamp]() {
        return QFileInfo(path).isDir() ? DiskCheck{} : checkOnDisk(path, stamp);
    });
    const SavePlan plan = planSave(opened, window.text(), disk, int(kFileWaitLimit.count()));
    const SavePlan* step = &plan;
    while (step->kind == SavePlan::Kind::Ask)
        step = &step->after(
            window.question(step->message, step->title, step->buttons(), step->defaultChoice));
    if (step->kind == SavePlan::Kind::Refuse) {
        if (!step->message.isEmpty()) window.messageBox(step->message, step->title);
        return false;
    }
    return writeSave(context, step->write);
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
