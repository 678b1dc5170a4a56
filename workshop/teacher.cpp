/*
 * Carries out the teacher's commands on whole exercises: making one, offering it to pupils,
 * renaming it, and trying out the questions being edited. The three click handlers turn away a
 * user who is not signed in as teacher, settle the text or the title, and then hand the file work
 * to runWithin with a time limit. An empty optional from it means that the disk or share did not
 * answer in time, which is told apart from a refusal that brings its own reason. StartTrial makes
 * no sign-in check; it refills the shared quiz state as for a fresh run and marks it as a trial.
 */
#include "workshop/teacher.h"

#include <atomic>
#include <memory>

#include <QDir>
#include <QFileInfo>

#include "canvas/textcanvas.h"
#include "files/sharedfiles.h"
#include "files/textfile.h"
#include "library/editing.h"
#include "library/exercise.h"
#include "library/paths.h"
#include "results/renames.h"
#include "state/clock.h"
#include "state/context.h"
#include "state/settings.h"
#include "state/window.h"
#include "workshop/newexercise.h"
#include "workshop/publish.h"
#include "workshop/rename.h"

namespace olmaro {

namespace {

const QString kNewExerciseTitle = QStringLiteral("Olmaro: nouvel exercice");
const QString kPublishTitle = QStringLiteral("Olmaro: publier");
const QString kRenameTitle = QStringLiteral("Olmaro: renommer");

// Returns true when the command was refused, and the message has then been shown: the caller has
// just to return.
bool refuseToPupil(Context& context, const QString& what) {
    if (context.state.teacherSignedIn) return false;
    context.window.messageBox(
        what + QStringLiteral(" est une procédure réservée à l'enseignant. Demande le Régent"),
        kApplicationTitle);
    return true;
}

// The text the teacher means: the one selected in the file list (a question file stands for its
// text), or else the one open.
struct ChosenText {
    QString folder;
    QString name;
};
// The selection in the list wins over the text open. A selected question file is turned into its
// text; when no text matches it, the search goes on to the text open. An empty result means that
// the teacher has already been told to choose one, so callers return without a message of their
// own.
std::optional<ChosenText> chosenText(Context& context) {
    const QString selected = context.window.selectedFileName();
    if (!selected.isEmpty()) {
        const QString path = joinPath(context.window.fileFolder(), selected);
        const QString text = isQuestionFilePath(path) ? textOfQuestionFile(path) : path;
        // The folder comes from the text's path, not from the list: for a question file selected
        // in its own folder, it is the folder above, where the text lies.
        if (!text.isEmpty()) return ChosenText{QFileInfo(text).path(), QFileInfo(text).fileName()};
    }
    if (!context.state.textPath.isEmpty())
        return ChosenText{QFileInfo(context.state.textPath).path(),
                          QFileInfo(context.state.textPath).fileName()};
    context.window.messageBox(
        QStringLiteral("Choisissez d'abord un texte dans la liste des fichiers."),
        kApplicationTitle);
    return std::nullopt;
}

}  // namespace

void publier_Click(Context& context) {
    Window& window = context.window;
    if (refuseToPupil(context, QStringLiteral("Publier"))) return;
    const std::optional<ChosenText> chosen = chosenText(context);
    if (!chosen) return;
    const QString questionPath = findQuestionFile(chosen->folder, chosen->name);
    // The path is captured by value, since the work may still be running after the wait has ended
    // and this function has returned.
    const std::optional<PublishDone> done =
        runWithin(kFileWaitLimit, [questionPath]() { return publishExercise(questionPath); });
    if (!done) {
        window.messageBox(QStringLiteral("L'exercice %1 n'a pas pu être publié : %2.")
                              .arg(chosen->name, serverSilentReason(kFileWaitLimit)),
                          kPublishTitle);
        return;
    }
    // An exercise that is no draft is neither a success nor a failure: pupils see it already, so
    // it gets its own message and the list is left as it is.
    switch (done->kind) {
        case PublishDone::Kind::Published:
            window.setFileFolder(window.fileFolder());
            window.messageBox(QStringLiteral("L'exercice « %1 » est publié : les élèves le "
                                             "trouvent maintenant dans la liste des textes.")
                                  .arg(chosen->name),
                              kPublishTitle);
            return;
        case PublishDone::Kind::NotADraft:
            window.messageBox(QStringLiteral("L'exercice « %1 » n'est pas un brouillon : les "
                                             "élèves le voient déjà.")
                                  .arg(chosen->name),
                              kPublishTitle);
            return;
        case PublishDone::Kind::Refused:
            window.messageBox(QStringLiteral("L'exercice « %1 » n'a pas pu être publié : %2.")
                                  .arg(chosen->name, done->reason),
                              kPublishTitle);
            return;
    }
}

void renommer_Click(Context& context) {
    Window& window = context.window;
    QuizState& state = context.state;
    if (refuseToPupil(context, QStringLiteral("Renommer"))) return;
    const std::optional<ChosenText> chosen = chosenText(context);
    if (!chosen) return;
    const QString oldName = chosen->name;
    // The box starts with the present name less its last suffix: « Le castor.txt » offers « Le
    // castor », and « a.b.txt » offers « a.b ». A title made of blanks ends the command just as
    // Cancel does.
    const QString title = window.inputBox(
        QStringLiteral("Nouveau titre de l'exercice « %1 » :\r(il donne aussi le nom de ses "
                       "fichiers)")
            .arg(oldName),
        kRenameTitle, QFileInfo(oldName).completeBaseName());
    if (title.trimmed().isEmpty()) return;  // Cancel

    const QString folder = chosen->folder;
    const std::optional<RenameDone> done = runWithin(kFileWaitLimit, [folder, oldName, title]() {
        return renameExercise(folder, oldName, title);
    });
    // Both failures leave the state on the old name. With a reason, the renaming was refused or
    // undone; without an answer, nothing is known of how far it went, so the message speaks of the
    // silence instead.
    if (!done || !done->ok) {
        window.messageBox(
            done ? done->reason
                 : QStringLiteral("Le texte %1 n'a pas pu être renommé : %2.")
                       .arg(joinPath(folder, oldName), serverSilentReason(kFileWaitLimit)),
            kRenameTitle);
        return;
    }
    const QString newName = done->newFileName;

    // The text open, and the one chosen in the list, go on under their new name.
    const QString oldPath = joinPath(folder, oldName);
    const QString newPath = joinPath(folder, newName);
    // Whole paths are compared, so that a text of the same name open from another folder keeps its
    // path. The question file changed its name with the text, hence the new search for it.
    if (state.textPath == oldPath) {
        state.textPath = newPath;
        state.questionPath = findQuestionFile(folder, newName);
    }
    // The file opened for editing is kept apart from the text shown, so its path has to follow
    // too, or a later save would aim at the old name.
    if (state.openedFile.path == oldPath) state.openedFile.path = newPath;
    if (state.textFileName == oldName) state.textFileName = newName;
    // The folder is set to the one already shown, to have its list read again with the new name.
    window.setFileFolder(window.fileFolder());

    QString told = QStringLiteral(
                       "Le texte « %1 » s'appelle maintenant « %2 », avec ses "
                       "questions.")
                       .arg(oldName, newName);
    const QString results = context.settings.resultsFolder;
    // Past results bear the old name, so the change is noted beside them when a results folder is
    // set. The files are already renamed by then: a failure here adds a sentence to the message
    // and undoes nothing.
    if (!results.isEmpty()) {
        const results::TextRename rename{context.clock.now().toUTC(), oldName, newName};
        const std::optional<results::RenameKept> kept = runWithin(
            kFileWaitLimit, [results, rename]() { return results::keepRename(results, rename); });
        if (!kept || !kept->ok)
            told += QStringLiteral(
                        "\rMais le renommage n'a pas pu être noté dans %1 : %2. Les "
                        "résultats de la classe montrent ses travaux passés sous l'ancien nom.")
                        .arg(results::renamesPathFor(results),
                             kept ? kept->reason : serverSilentReason(kFileWaitLimit));
    }
    window.messageBox(told, kRenameTitle);
}

void nouvelExercice_Click(Context& context) {
    Window& window = context.window;
    if (!context.state.teacherSignedIn) {
        window.messageBox(QStringLiteral("Nouvel exercice est une procédure réservée à "
                                         "l'enseignant. Demande le Régent"),
                          kApplicationTitle);
        return;
    }
    const QString title = window.inputBox(
        QStringLiteral("Titre du nouvel exercice :\r(il donne aussi le nom de ses fichiers)"),
        kNewExerciseTitle, QString());
    if (title.trimmed().isEmpty()) return;  // Cancel

    const QString texts = textsFolder(context.settings);
    const QString root = context.settings.libraryRoot;
    // Away from the window, which a share that stops answering would otherwise hold; a library
    // that this PC may only read is said as such.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // The flag is shared between this function and the work, and held by both, because the work
    // may outlast the wait. Without shared ownership, a late look at the flag would read memory
    // already freed.
    const std::optional<NewExercise> made =
        runWithin(kFileWaitLimit, [texts, title, root, cancelled]() {
            // The write probe runs just for a library folder on a network file system; the tests
            // before it spare other folders the attempt.
            if (isInLibrary(texts, root) && isNetworkFileSystem(texts) &&
                probeFolderWrites(texts) == FolderWrites::ReadOnly) {
                NewExercise refused;
                refused.reason = QStringLiteral("Le nouvel exercice n'a pas pu être créé : %1.")
                                     .arg(readOnlyReason(texts, root));
                return refused;
            }
            return createExercise(texts, title, cancelled.get());
        });
    // Nobody waits for the exercise any more, so createExercise is told through the flag that it
    // was given up.
    if (!made) cancelled->store(true);
    if (!made || !made->ok) {
        window.messageBox(made ? made->reason
                               : QStringLiteral("Le nouvel exercice n'a pas pu être créé dans %1 : "
                                                "%2.")
                                     .arg(texts, serverSilentReason(kFileWaitLimit)),
                          kNewExerciseTitle);
        return;
    }
    // Opened as a double click in edit mode opens it: the lists show the texts folder with the
    // new text in it.
    edite_Click(context);
    // Edit mode and the three lists are set before the text is named. OpenExercise receives
    // nothing but the context, so textFileName has to be in the state before it is called.
    window.setDrive(context.settings.libraryRoot);
    window.setDirFolder(texts);
    window.setFileFolder(texts);
    context.state.textFileName = QFileInfo(made->textPath).fileName();
    OpenExercise(context);
}

// Works backwards by trial: for each file of the folder above, in name order, it makes the
// question file name that this text would have and compares it without regard to case. The first
// match wins. A folder that cannot be listed gives no names, and so an empty result.
QString textOfQuestionFile(const QString& questionPath) {
    const QFileInfo question(questionPath);
    const QString folder = QFileInfo(question.path()).path();
    const QStringList texts = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& text : texts)
        if (QFileInfo(questionPathFor(folder, text))
                .fileName()
                .compare(question.fileName(), Qt::CaseInsensitive) == 0)
            return joinPath(folder, text);
    return {};
}

void StartTrial(Context& context, const Questionnaire& questions, const QString& textPath,
                const ExerciseExtras& extras) {
    Window& window = context.window;
    TextCanvas& canvas = context.canvas;
    QuizState& state = context.state;

    // The text to read, unless the teacher is in the middle of changing the one opened. It is
    // then the file opened, as a double click would make it, so that « Sauver » writes to it.
    if (!textPath.isEmpty() && !hasUnsavedEdits(context)) {
        const std::optional<TextFileRead> read =
            runWithin(kFileWaitLimit, [textPath]() { return readTextFile(textPath); });
        // A failed read and a share that stayed silent are treated alike: the trial goes on, with
        // the text already in the window left there.
        const TextFileRead text = read.value_or(TextFileRead{});
        if (text.ok) {
            state.textContent = text.text;
            state.textEncoding = text.encoding;
            state.textPath = textPath;
            state.textFileName = QFileInfo(textPath).fileName();
            window.setText(state.textContent);
            // Recorded after setText, because it keeps the text as the box gives it back and the
            // box's count of settings, beside the text as read from the file.
            state.openedFile = {textPath,      text.encoding,         text.text,
                                window.text(), window.textSetCount(), text.stamp};
        }
    }

    window.showControl(Control::File1, false);
    window.showControl(Control::Dir1, false);
    window.showControl(Control::Drive1, false);
    window.showControl(Control::Fin, false);
    canvas.clear();
    canvas.printEmptyLine();
    canvas.printText(QStringLiteral(" Essai de l'exercice :"));
    canvas.printText(QStringLiteral(" rien n'est enregistré ni imprimé."));

    state.questionnaire = questions;
    // The questions being edited, with their own side file, not that of the exercise opened
    // before them.
    state.extras = extras;
    // Emptied so that no order of choices drawn for an earlier run is carried into this one.
    state.choiceOrders = {};
    const QDateTime now = context.clock.now();
    // The clock's date and time are relabelled as UTC, not converted. At 08:00 on a clock two
    // hours ahead of UTC, the count is that of 08:00 UTC, 7200 seconds more than the real
    // instant's.
    state.openedAt = QDateTime(now.date(), now.time(), Qt::UTC).toSecsSinceEpoch();
    state.feedbackShown.clear();
    state.trial = true;
    state.finished = false;
    state.questionNo = 1;
    state.followUp.clear();
    state.verdict.clear();
    state.correctCount = 0;
    state.successPercent.reset();
    state.startTime = secondsSinceMidnight(context.clock.now());
    // Times here count seconds since midnight, where 0 is a real time; -1 therefore stands for
    // none yet.
    state.firstQuestionTime = -1;
    state.typedAnswers.clear();
    window.setMenuEnabled(MenuItem::ImprResultats, false);
    window.setQuestionCaption(QStringLiteral("Questions"));
    window.showControl(Control::Question, true);
}

}  // namespace olmaro
