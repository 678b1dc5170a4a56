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
#include "state/clock.h"
#include "state/context.h"
#include "state/settings.h"
#include "state/window.h"
#include "workshop/newexercise.h"

namespace olmaro {

namespace {

const QString kNewExerciseTitle = QStringLiteral("Olmaro: nouvel exercice");

}  // namespace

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
    const std::optional<NewExercise> made =
        runWithin(kFileWaitLimit, [texts, title, root, cancelled]() {
            if (isInLibrary(texts, root) && isNetworkFileSystem(texts) &&
                probeFolderWrites(texts) == FolderWrites::ReadOnly) {
                NewExercise refused;
                refused.reason = QStringLiteral("Le nouvel exercice n'a pas pu être créé : %1.")
                                     .arg(readOnlyReason(texts, root));
                return refused;
            }
            return createExercise(texts, title, cancelled.get());
        });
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
    window.setDrive(context.settings.libraryRoot);
    window.setDirFolder(texts);
    window.setFileFolder(texts);
    context.state.textFileName = QFileInfo(made->textPath).fileName();
    OpenExercise(context);
}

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

void StartTrial(Context& context, const Questionnaire& questions, const QString& textPath) {
    Window& window = context.window;
    TextCanvas& canvas = context.canvas;
    QuizState& state = context.state;

    // The text to read, unless the teacher is in the middle of changing the one opened. It is
    // then the file opened, as a double click would make it, so that « Sauver » writes to it.
    if (!textPath.isEmpty() && !hasUnsavedEdits(context)) {
        const std::optional<TextFileRead> read =
            runWithin(kFileWaitLimit, [textPath]() { return readTextFile(textPath); });
        const TextFileRead text = read.value_or(TextFileRead{});
        if (text.ok) {
            state.textContent = text.text;
            state.textEncoding = text.encoding;
            state.textPath = textPath;
            state.textFileName = QFileInfo(textPath).fileName();
            window.setText(state.textContent);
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
    state.trial = true;
    state.finished = false;
    state.questionNo = 1;
    state.followUp.clear();
    state.verdict.clear();
    state.correctCount = 0;
    state.successPercent.reset();
    state.startTime = secondsSinceMidnight(context.clock.now());
    state.firstQuestionTime = -1;
    state.typedAnswers.clear();
    window.setMenuEnabled(MenuItem::ImprResultats, false);
    window.setQuestionCaption(QStringLiteral("Questions"));
    window.showControl(Control::Question, true);
}

}  // namespace olmaro
