#include "library/exercise.h"

#include "canvas/textcanvas.h"
#include "files/sharedfiles.h"
#include "files/textfile.h"
#include "library/exerciseload.h"
#include "library/paths.h"
#include "library/questionfile.h"
#include "state/clock.h"
#include "state/context.h"
#include "state/quizstate.h"
#include "state/window.h"

namespace olmaro {

namespace {

const QString kOpeningTitle = QStringLiteral("Olmaro: ouverture");

// What a pupil is told when an exercise cannot be done: no path, no line, in a child's words. The
// teacher's message, with the file and the line, waits for the teacher's next sign-in.
void tellOpeningProblem(Context& context, const QString& forTeacher, const QString& forPupil) {
    if (context.state.teacherSignedIn) {
        context.window.messageBox(forTeacher, kOpeningTitle);
        return;
    }
    if (!context.state.problemsForTeacher.contains(forTeacher))
        context.state.problemsForTeacher.append(forTeacher);
    context.window.messageBox(forPupil, kOpeningTitle);
}

const QString kTextNotOpened = QStringLiteral(
    "Ce texte ne peut pas s'ouvrir pour le moment. Choisis-en un autre, et dis-le à ton "
    "enseignant.");

// The side file of the exercise just opened. One this program cannot use never stops a pupil's
// run: the exercise is done as its question file says, and the teacher is told.
void takeExerciseExtras(Context& context, const ExerciseFiles& loaded) {
    QuizState& state = context.state;
    state.extras = {};
    // The local date and time as one count: a reopened run draws the same orders, whatever
    // zone the PC is set to.
    const QDateTime now = context.clock.now();
    state.openedAt = QDateTime(now.date(), now.time(), Qt::UTC).toSecsSinceEpoch();
    state.choiceOrders = {};
    state.feedbackShown.clear();
    if (loaded.extras.kind == ExtrasRead::Kind::Read) {
        state.extras = loaded.extras.extras;
        return;
    }
    if (loaded.extras.kind == ExtrasRead::Kind::Absent) return;
    const QString forTeacher =
        QStringLiteral(
            "Le complément d'exercice %1 n'est pas lu : %2. L'exercice se fait sans "
            "lui, comme le dit son fichier de questions.")
            .arg(extrasPathFor(loaded.questionPath), loaded.extras.problem);
    if (state.teacherSignedIn)
        context.window.messageBox(forTeacher, kOpeningTitle);
    else if (!state.problemsForTeacher.contains(forTeacher))
        state.problemsForTeacher.append(forTeacher);
}

}  // namespace

void File1_Click(Context& context) {
    const QString name = context.window.selectedFileName();
    if (name.isEmpty()) return;
    context.state.textFileName = name;
    context.window.setWindowCaption(name);
}

void File1_DblClick(Context& context) {
    const QString name = context.window.selectedFileName();
    if (name.isEmpty()) return;
    context.state.textFileName = name;
    OpenExercise(context);
}

void OpenExercise(Context& context) {
    Window& window = context.window;
    TextCanvas& canvas = context.canvas;
    QuizState& state = context.state;
    const QString folder = window.fileFolder();
    const QString path = textPathFor(folder, state.textFileName);

    // A text that cannot be shown changes nothing: it is read before anything is touched. The
    // files are read away from the window, which a server gone silent must not freeze.
    const QString name = state.textFileName;
    const bool withQuestions = state.editMode != 1;
    const std::optional<ExerciseFiles> loaded = runWithin(
        kFileWaitLimit,
        [folder, name, withQuestions]() { return loadExerciseFiles(folder, name, withQuestions); });
    if (!loaded) {
        tellOpeningProblem(context,
                           QStringLiteral("Le fichier %1 n'a pas pu être ouvert : %2.")
                               .arg(path, serverSilentReason(kFileWaitLimit)),
                           kTextNotOpened);
        return;
    }
    const TextFileRead& text = loaded->text;
    if (!text.ok) {
        tellOpeningProblem(
            context,
            QStringLiteral("Le fichier %1 n'a pas pu être ouvert : %2.").arg(path, text.reason),
            kTextNotOpened);
        return;
    }

    window.showControl(Control::File1, false);
    canvas.clear();
    window.setText(QString());

    state.startTime = secondsSinceMidnight(context.clock.now());
    state.firstQuestionTime = -1;
    state.typedAnswers.clear();
    state.textPath = path;
    // Timer1 runs from the window's creation and is never stopped: there is nothing to enable.

    if (state.editMode == 1) {
        canvas.printLine({textItem(QStringLiteral("Ouverture de "), Separator::Semicolon),
                          textItem(state.textPath)});
        window.showControl(Control::File1, true);
    } else {
        canvas.printEmptyLine();
        canvas.printText(QStringLiteral(" Lire le texte"));
        canvas.printText(QStringLiteral("puis répondre aux questions."));
    }

    state.textContent = text.text;
    state.textEncoding = text.encoding;
    window.setText(state.textContent);
    // What a save may write back, and where: this text, to this file, while Text1 holds it.
    state.openedFile = {path,          text.encoding,         text.text,
                        window.text(), window.textSetCount(), text.stamp};

    state.questionPath = loaded->questionPath;
    state.trial = false;
    if (state.editMode == 1) return;

    // The text stays shown when its questions cannot be read; the questions loaded earlier
    // stay whole, and Question is not offered.
    const QuestionFileResult& questions = *loaded->questions;
    if (!questions.ok) {
        tellOpeningProblem(context, questions.reason,
                           QStringLiteral("Les questions de ce texte ne sont pas encore prêtes. "
                                          "Tu peux lire le texte ; pour répondre à des "
                                          "questions, choisis-en un autre, et dis-le à ton "
                                          "enseignant."));
        return;
    }
    copyQuestionSlots(questions.questionnaire, state.questionnaire);
    takeExerciseExtras(context, *loaded);

    window.showControl(Control::Question, true);
    state.questionNo = 1;
    state.finished = false;
}

}  // namespace olmaro
