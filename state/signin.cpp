#include "state/signin.h"

#include <QStringList>

#include "canvas/palette.h"
#include "canvas/printitem.h"
#include "canvas/textcanvas.h"
#include "state/context.h"
#include "state/password.h"
#include "state/quizstate.h"
#include "state/settings.h"
#include "state/window.h"

namespace olmaro {

namespace {

const QString kSignInTitle = QStringLiteral("Olmaro 3.0");

enum class Who { Pupil, Teacher, AskAgain };

// The teacher typed the teacher name: the rights come only with the right password.
Who checkTeacher(Context& context) {
    Window& window = context.window;
    const QByteArray& hash = context.settings.teacherPasswordHash;
    if (hash.isEmpty()) {
        window.messageBox(QStringLiteral("Aucun mot de passe d'enseignant n'est configuré. Pour en "
                                         "choisir un, lancez : olmaro --set-teacher-password"),
                          kSignInTitle);
        return Who::AskAgain;
    }
    if (!isTeacherPasswordHash(hash)) {
        window.messageBox(
            QStringLiteral("Le mot de passe d'enseignant enregistré dans les réglages est "
                           "endommagé. Pour en choisir un nouveau, lancez : olmaro "
                           "--set-teacher-password"),
            kSignInTitle);
        return Who::AskAgain;
    }
    const QString password =
        window.passwordBox(QStringLiteral("Mot de passe de l'enseignant :"), kSignInTitle);
    if (!password.isEmpty() && verifyTeacherPassword(hash, password)) return Who::Teacher;
    window.messageBox(QStringLiteral("Mot de passe incorrect."), kSignInTitle);
    return Who::AskAgain;
}

}  // namespace

QString signInPrompt() {
    const QStringList lines = {
        QStringLiteral("Olmaro 3.0   (32 bits et noms longs)"),
        blanks(9) + QStringLiteral("Février 1999"),
        QString(),
        blanks(13) + QStringLiteral("Olmaro"),
        blanks(8) + QStringLiteral("Logiciel libre pour la classe"),
        QString(),
        QStringLiteral("Home page: https://olmaro.example.org"),
        blanks(12) + QStringLiteral("Mail: contact@olmaro.example.org"),
        QString(),
        QString(),
        QString(),
        QString(),
        QString(),
        QStringLiteral("Tapez votre nom:"),
    };
    return lines.join(QLatin1Char('\r'));
}

void SignIn(Context& context) {
    Window& window = context.window;
    QuizState& state = context.state;

    // Who the teacher is and the password's hash are read afresh, so that a password set with
    // the command while the program runs counts at once; the library stays where it is.
    const Settings fresh = context.settingsSource.load();
    context.settings.teacherName = fresh.teacherName;
    context.settings.teacherPasswordHash = fresh.teacherPasswordHash;

    window.setText(QStringLiteral("Entrez votre nom."));
    window.showControl(Control::Picture1, false);
    window.showControl(Control::Picture2, false);
    context.canvas.clear();
    window.showControl(Control::File1, false);
    window.showControl(Control::Fin, false);
    window.showControl(Control::Question, false);
    window.setQuestionCaption(QStringLiteral("Questions"));
    window.showControl(Control::Drive1, false);
    window.showControl(Control::Dir1, false);

    // Until a name is given (Cancel gives the empty text); the teacher name must also bring
    // the teacher's password, or the name is asked again.
    Who who = Who::AskAgain;
    while (who == Who::AskAgain) {
        state.userName = window.inputBox(signInPrompt(), kSignInTitle, QString());
        if (state.userName.isEmpty()) continue;
        who = state.userName == context.settings.teacherName ? checkTeacher(context) : Who::Pupil;
    }

    state.teacherSignedIn = who == Who::Teacher;
    window.setMenuEnabled(MenuItem::Save, state.teacherSignedIn);
    window.setMenuEnabled(MenuItem::Edite, state.teacherSignedIn);
    if (state.teacherSignedIn) {
        window.showControl(Control::File1, true);
        window.messageBox(
            QStringLiteral("Bonjour Régent ! Vous avez accès au fonctions d'édition et "
                           "de sauvegarde."),
            QStringLiteral("Olmaro: édition"));
    }

    window.setText(QStringLiteral("<------------- Double cliquer sur un fichier texte."));

    const QString texts = textsFolder(context.settings);
    window.setDrive(context.settings.libraryRoot);
    window.setDirFolder(texts);
    window.setFileFolder(texts);

    state.questionNo = 1;
    state.followUp.clear();
    state.verdict.clear();
    state.correctCount = 0;
    state.successPercent.reset();
    window.setMenuEnabled(MenuItem::ImprResultats, false);
    state.editMode = 0;

    window.showControl(Control::File1, true);
    context.canvas.setBackground(Palette::LightBlue);
}

void Form_Load(Context& context) {
    SignIn(context);
}

void open_Click(Context& context) {
    SignIn(context);
}

}  // namespace olmaro
