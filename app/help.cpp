/*
 * Answers four help commands, each acting on the program through the Context it is given. Three of
 * them put up a message box with fixed text and change no state here. The manual command also
 * reads a file, writes on the canvas and fills the text box, or on failure may add to the problem
 * list in QuizState.
 */
#include "app/help.h"

#include <QDir>

#include "canvas/textcanvas.h"
#include "files/textfile.h"
#include "state/context.h"
#include "state/quizstate.h"
#include "state/settings.h"
#include "state/window.h"

namespace olmaro {

void Aide_Click(Context& context) {
    context.window.messageBox(
        QStringLiteral("Ce programme affiche un texte à lire, suivi de questions."),
        QStringLiteral("Olmaro: instructions"));
}

void resolution_Click(Context& context) {
    context.window.messageBox(QStringLiteral("Programme optimisé pour une résolution de 800x600 "
                                             "avec une taille de police normale."),
                              QStringLiteral("Olmaro: Résolution d'écran."));
}

// The canvas is cleared and headed before the file is read, so after a failed read the heading
// stands there while the text box keeps what it held.
void Manuel_Click(Context& context) {
    context.canvas.clear();
    context.canvas.printText(QStringLiteral("Manuel de l'utilisateur:"));

    // Only Text1 shows the manual: textContent keeps the exercise, which the next question
    // puts back.
    const QString path = manualPath(context.settings);
    const TextFileRead manual = readTextFile(path);
    if (!manual.ok) {
        const QString detail =
            QStringLiteral("Le manuel de l'utilisateur « %1 » n'a pas pu être lu : %2.")
                .arg(QDir::toNativeSeparators(path), manual.reason);
        // A pupil meets no path: the detail waits for the teacher's next sign-in.
        QuizState& state = context.state;
        // The whole message is compared, so three failed tries with the same path and reason leave
        // one entry, while a new reason adds a second. With a teacher signed in nothing is stored,
        // since the box below shows the detail at once.
        if (!state.teacherSignedIn && !state.problemsForTeacher.contains(detail))
            state.problemsForTeacher.append(detail);
        context.window.messageBox(state.teacherSignedIn
                                      ? detail
                                      : QStringLiteral("Le manuel ne peut pas s'ouvrir pour le "
                                                       "moment. Dis-le à ton enseignant."),
                                  QStringLiteral("Olmaro: manuel"));
        return;
    }
    context.window.setText(manual.text);
}

void vers_Click(Context& context) {
    context.window.messageBox(
        QStringLiteral("Olmaro, version 3.0\r"
                       "\r"
                       "Un texte à lire, puis des questions à choix multiple : la lecture "
                       "en classe, à son rythme.\r"
                       "\r"
                       "Logiciel libre, sous licence GPL-3.0-or-later.\r"
                       "Site : https://olmaro.example.org"),
        QStringLiteral("Olmaro 3.0: à propos de..."));
}

}  // namespace olmaro
