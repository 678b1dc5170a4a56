#include "state/signin.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "canvas/palette.h"
#include "canvas/printitem.h"
#include "canvas/textcanvas.h"
#include "files/within.h"
#include "state/classlist.h"
#include "state/clock.h"
#include "state/context.h"
#include "state/password.h"
#include "state/quizstate.h"
#include "state/settings.h"
#include "state/window.h"

namespace olmaro {

namespace {

const QString kSignInTitle = QStringLiteral("Olmaro 3.0");
const QString kTeacherNameReserved = QStringLiteral("Ce nom est réservé à l'enseignant.");

enum class Who { Pupil, Teacher, AskAgain };

// The teacher typed the teacher name: the rights come only with the right password.
Who checkTeacher(Context& context) {
    Window& window = context.window;
    const QByteArray& hash = context.settings.teacherPasswordHash;
    // Whoever typed the name may be a child: the command that sets the password goes to the
    // terminal (and the manual), not on the screen.
    if (hash.isEmpty()) {
        window.noteForTeacher(
            QStringLiteral("aucun mot de passe d'enseignant n'est configuré. "
                           "Pour en choisir un, lancez : olmaro "
                           "--set-teacher-password"));
        window.messageBox(kTeacherNameReserved, kSignInTitle);
        return Who::AskAgain;
    }
    if (!isTeacherPasswordHash(hash)) {
        window.noteForTeacher(
            QStringLiteral("le mot de passe d'enseignant enregistré dans les réglages est "
                           "endommagé. Pour en choisir un nouveau, lancez : olmaro "
                           "--set-teacher-password"));
        window.messageBox(kTeacherNameReserved, kSignInTitle);
        return Who::AskAgain;
    }
    // After wrong tries the box waits before it takes the next one (it counts down, the window
    // stays live); a try made before its time is not checked.
    PasswordAttempts& attempts = context.state.passwordAttempts;
    const QDateTime notBefore = attempts.nextTry;
    const QString password = window.passwordBox(QStringLiteral("Mot de passe de l'enseignant :"),
                                                kSignInTitle, notBefore);
    if (password.isEmpty()) {
        window.messageBox(QStringLiteral("Mot de passe incorrect."), kSignInTitle);
        return Who::AskAgain;
    }
    const QDateTime now = context.clock.now();
    if (notBefore.isValid() && now < notBefore) {
        window.messageBox(QStringLiteral("Trop d'essais manqués : patientez encore %1 s avant "
                                         "de réessayer.")
                              .arg((now.msecsTo(notBefore) + 999) / 1000),
                          kSignInTitle);
        return Who::AskAgain;
    }
    if (verifyTeacherPassword(hash, password)) {
        noteRightPassword(attempts);
        return Who::Teacher;
    }
    noteWrongPassword(attempts, now);
    window.messageBox(QStringLiteral("Mot de passe incorrect."), kSignInTitle);
    return Who::AskAgain;
}

// What looking at a folder found: there, not there (nothing by that name, or not a folder), not
// for this account, no answer (what a share whose server is stopped or out of reach gives: an
// I/O error, a lost connection), or another failure of the system, kept in error.
enum class Looked { Folder, Missing, NotAFolder, Refused, NoAnswer, Failed };

struct Look {
    Looked found;
    int error = 0;
};

Look lookAt(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        const int error = errno;
        switch (error) {
            case ENOENT:
            case ENOTDIR:
                return {Looked::Missing};
            case EACCES:
            case EPERM:
                return {Looked::Refused};
            default:
                return {isNoAnswerError(error) ? Looked::NoAnswer : Looked::Failed, error};
        }
    }
    if (!S_ISDIR(info.st_mode)) return {Looked::NotAFolder};
    const QFileInfo folder(path);
    return {folder.isReadable() && folder.isExecutable() ? Looked::Folder : Looked::Refused};
}

const QString kNoAnswerHint = QStringLiteral(
    " (le partage qui la porte n'est peut-être pas monté, ou le serveur de l'école est arrêté)");

QString systemError(int error) {
    return QStringLiteral(" (erreur du système n° %1)").arg(error);
}

// Why the library's texts cannot be listed, to follow "… : "; empty when they can. Asked at
// each sign-in, so that a share mounted since is found at the next F1.
QString libraryProblem(const Settings& settings) {
    const Look root = lookAt(settings.libraryRoot);
    switch (root.found) {
        case Looked::Missing:
            return QStringLiteral(
                "ce dossier n'existe pas, ou le partage ou la clé "
                "USB qui le porte n'est pas branché");
        case Looked::NotAFolder:
            return QStringLiteral("ce n'est pas un dossier");
        case Looked::Refused:
            return QStringLiteral("vous n'avez pas le droit de l'ouvrir");
        case Looked::NoAnswer:
            return QStringLiteral("ce dossier ne répond pas") + kNoAnswerHint;
        case Looked::Failed:
            return QStringLiteral("ce dossier ne peut pas être lu") + systemError(root.error);
        case Looked::Folder:
            break;
    }
    const Look texts = lookAt(textsFolder(settings));
    switch (texts.found) {
        case Looked::Missing:
        case Looked::NotAFolder:
            return QStringLiteral("il ne contient pas de dossier « textes »");
        case Looked::Refused:
            return QStringLiteral("vous n'avez pas le droit d'ouvrir son dossier « textes »");
        case Looked::NoAnswer:
            return QStringLiteral("son dossier « textes » ne répond pas") + kNoAnswerHint;
        case Looked::Failed:
            return QStringLiteral("son dossier « textes » ne peut pas être lu") +
                   systemError(texts.error);
        case Looked::Folder:
            break;
    }
    return {};
}

// With a class list in the results folder, a pupil signs in under its spelling of their name;
// a name it does not give, or gives to several pupils, is asked again with a word for the child.
// A list that cannot be read stands aside (the class view tells the teacher why): no pupil is
// kept out by it. It is read away from the window, since the folder may be on a share.
Who checkPupil(Context& context) {
    const QString folder = context.settings.resultsFolder;
    if (folder.isEmpty()) return Who::Pupil;
    const ClassListRead read = runWithin(kFileWaitLimit, [folder]() {
                                   return readClassList(folder);
                               }).value_or(ClassListRead{});
    if (!read.ok) return Who::Pupil;
    const NameMatch match = matchName(read.list.names, context.state.userName);
    if (match.kind == NameMatch::Kind::Found) {
        context.state.userName = match.name;
        return Who::Pupil;
    }
    context.window.messageBox(matchProblem(match), kSignInTitle);
    return Who::AskAgain;
}

// Who the teacher is and the password's hash, read afresh, so that a password set with the
// command while the program runs counts at once; the library stays where it is.
void readTeacherAfresh(Context& context) {
    const Settings fresh = context.settingsSource.load();
    context.settings.teacherName = fresh.teacherName;
    context.settings.teacherPasswordHash = fresh.teacherPasswordHash;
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

namespace {

// A library that is not there is named, never replaced: its file list stays empty. It is looked
// for away from the window, which a school's server gone silent must not freeze.
void tellLibraryProblem(Context& context) {
    Window& window = context.window;
    QuizState& state = context.state;
    const Settings settings = context.settings;
    const QString problem =
        runWithin(kFileWaitLimit, [settings]() { return libraryProblem(settings); })
            .value_or(
                QStringLiteral(
                    "elle ne répond pas depuis %1 secondes (si elle est sur le serveur de l'école, "
                    "le réseau ou le serveur est peut-être coupé)")
                    .arg(std::chrono::duration_cast<std::chrono::seconds>(kFileWaitLimit).count()));
    if (!problem.isEmpty()) {
        const QString detail = QStringLiteral("La bibliothèque d'exercices « ") +
                               QDir::toNativeSeparators(context.settings.libraryRoot) +
                               QStringLiteral(" » ne peut pas être ouverte : ") + problem +
                               QStringLiteral(
                                   ". Aucun texte ne peut être ouvert. Prévenez "
                                   "l'enseignant ; une fois la bibliothèque revenue, "
                                   "appuyez sur F1.");
        // A pupil is told in a child's words; the detail waits for the teacher's sign-in.
        if (!state.teacherSignedIn && !state.problemsForTeacher.contains(detail))
            state.problemsForTeacher.append(detail);
        window.messageBox(state.teacherSignedIn
                              ? detail
                              : QStringLiteral("Les exercices ne peuvent pas s'ouvrir pour le "
                                               "moment. Dis-le à ton enseignant."),
                          QStringLiteral("Olmaro: bibliothèque"));
    }
}

}  // namespace

void SignIn(Context& context) {
    Window& window = context.window;
    QuizState& state = context.state;

    readTeacherAfresh(context);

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
        // Once more now that a name is typed: the password may have been set while the box
        // was open.
        readTeacherAfresh(context);
        who = state.userName == context.settings.teacherName ? checkTeacher(context)
                                                             : checkPupil(context);
    }

    state.teacherSignedIn = who == Who::Teacher;
    window.setMenuEnabled(MenuItem::Save, state.teacherSignedIn);
    window.setMenuEnabled(MenuItem::Edite, state.teacherSignedIn);
    for (MenuItem item : {MenuItem::NouvelExercice, MenuItem::QuestionsTexte, MenuItem::Verifier,
                          MenuItem::Publier, MenuItem::Renommer})
        window.setMenuEnabled(item, state.teacherSignedIn);
    if (state.teacherSignedIn) {
        window.showControl(Control::File1, true);
        // The teacher is greeted by the configured name (joined, not arg(): a "%1" in a name
        // stays as it is).
        window.messageBox(QStringLiteral("Bonjour ") + state.userName +
                              QStringLiteral(" ! Vous avez accès au fonctions d'édition et "
                                             "de sauvegarde."),
                          QStringLiteral("Olmaro: édition"));
        if (!state.problemsForTeacher.isEmpty()) {
            window.messageBox(QStringLiteral("Depuis le lancement du programme, des élèves ont "
                                             "rencontré ces problèmes :\r\r") +
                                  state.problemsForTeacher.join(QStringLiteral("\r\r")),
                              QStringLiteral("Olmaro: édition"));
            state.problemsForTeacher.clear();
        }
    }

    tellLibraryProblem(context);
    window.setText(QStringLiteral("<------------- Double cliquer sur un fichier texte."));

    const QString texts = textsFolder(context.settings);
    window.setDrive(context.settings.libraryRoot);
    window.setDirFolder(texts);
    // A pupil is not offered an exercise that has no question yet; the teacher sees them all.
    window.setFileFolder(texts,
                         state.teacherSignedIn ? FileListing::All : FileListing::ReadyExercises);

    state.questionNo = 1;
    state.followUp.clear();
    state.verdict.clear();
    state.correctCount = 0;
    state.successPercent.reset();
    state.trial = false;
    state.finished = false;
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

void quit_Click(Context& context) {
    context.window.quit();
}

}  // namespace olmaro
