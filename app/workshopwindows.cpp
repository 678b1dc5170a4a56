#include "app/workshopwindows.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBlock>

#include "app/dialogs.h"
#include "files/sharedfiles.h"
#include "library/paths.h"
#include "state/context.h"
#include "state/quizstate.h"
#include "state/settings.h"
#include "state/window.h"
#include "workshop/newexercise.h"
#include "workshop/questions.h"
#include "workshop/teacher.h"
#include "workshop/ui/checkview.h"
#include "workshop/ui/questioneditor.h"

namespace olmaro {

namespace {

const QString kEditorTitle = QStringLiteral("Olmaro: questions");

EditorDialogs realDialogs(QWidget* parentOf, const QString& library) {
    EditorDialogs dialogs;
    // The program's own boxes: they wrap and fit the screen whatever the length of the text.
    dialogs.inform = [parentOf](const QString& message) {
        showMessage(parentOf, message, kEditorTitle);
    };
    dialogs.confirm = [parentOf](const QString& question) {
        return askQuestion(parentOf, question, kEditorTitle,
                           {QStringLiteral("Oui"), QStringLiteral("Non")}, 1) == 0;
    };
    dialogs.ask = [parentOf](const QString& question, const QStringList& buttons, int preferred) {
        return askQuestion(parentOf, question, kEditorTitle, buttons, preferred);
    };
    dialogs.chooseBank = [parentOf, library] {
        return QFileDialog::getOpenFileName(
            parentOf, QStringLiteral("Importer des questions"), library,
            QStringLiteral("Banques de questions (*.gift *.txt *.aiken);;Tous les fichiers (*)"));
    };
    return dialogs;
}

void goToLine(QPlainTextEdit* edit, int line) {
    const QTextBlock block = edit->document()->findBlockByNumber(qMax(0, line - 1));
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    edit->setTextCursor(cursor);
    edit->centerCursor();
    edit->setFocus();
}

}  // namespace

WorkshopWindows::WorkshopWindows(Context& context, QWidget* window, OpenText openText)
    : QObject(window), context_(context), window_(window), openText_(std::move(openText)) {}

WorkshopWindows::~WorkshopWindows() {
    delete editor_;
    delete check_;
}

void WorkshopWindows::editQuestions(const QString& path, int line) {
    if (editor_ && editor_->path() != path) {
        // Its own question, as closing it asks: Annuler keeps it open on its file.
        if (!editor_->close()) return;
        delete editor_;
    }
    if (!editor_) {
        // A window of its own beside the main one, closed with it. Its dialogs sit on it.
        auto* made = new QuestionEditor(path, {}, window_);
        made->setWindowFlag(Qt::Window);
        made->setAttribute(Qt::WA_DeleteOnClose);
        made->resize(780, 520);
        made->setDialogs(realDialogs(made, context_.settings.libraryRoot));
        made->setLibraryRoot(context_.settings.libraryRoot);
        QString message;
        if (!made->load(&message)) {
            delete made;
            context_.window.messageBox(message, kEditorTitle);
            return;
        }
        connect(made, &QuestionEditor::tryRequested, this,
                [this, path](const Questionnaire& questions) {
                    // Its text is looked for away from the window; not found in time, the
                    // trial runs on the text shown.
                    const std::optional<QString> text =
                        runWithin(kFileWaitLimit, [path]() { return textOfQuestionFile(path); });
                    StartTrial(context_, questions, text.value_or(QString()));
                    window_->raise();
                    window_->activateWindow();
                });
        editor_ = made;
    }
    editor_->show();
    editor_->raise();
    editor_->activateWindow();
    if (line > 0) {
        editor_->tabs()->setCurrentIndex(1);
        goToLine(editor_->rawText(), line);
    }
}

void WorkshopWindows::editQuestionsOfText() {
    const QString path = context_.state.questionPath;
    if (path.isEmpty()) {
        context_.window.messageBox(QStringLiteral("Ouvrez d'abord un texte d'un double clic : "
                                                  "ses questions s'ouvriront ensuite."),
                                   kEditorTitle);
        return;
    }
    // Away from the window, for a bound: the library may lie on a share that stops answering.
    const std::optional<NewFile> made = runWithin(kFileWaitLimit, [path]() {
        NewFile there;
        there.existed = QFileInfo::exists(path);
        if (there.existed) return there;
        QDir().mkpath(QFileInfo(path).path());
        return createFileOnce(path, questionFileBytes({}).bytes);
    });
    if (!made || (!made->ok && !made->existed)) {
        context_.window.messageBox(
            QStringLiteral("Le fichier de questions %1 n'a pas pu être créé : %2.")
                .arg(path, made ? made->reason : serverSilentReason(kFileWaitLimit)),
            kEditorTitle);
        return;
    }
    editQuestions(path);
}

void WorkshopWindows::showLibraryCheck() {
    if (!check_) {
        check_ = new LibraryCheckView(context_.settings.libraryRoot, window_);
        check_->setAttribute(Qt::WA_DeleteOnClose);
        connect(check_, &LibraryCheckView::openRequested, this, &WorkshopWindows::open);
    } else {
        check_->refresh();
    }
    check_->show();
    check_->raise();
    check_->activateWindow();
}

void WorkshopWindows::closeAll() {
    if (editor_) editor_->close();
    // A pupil never finds the teacher's editor open, even one whose save failed.
    delete editor_;
    if (check_) check_->close();
}

void WorkshopWindows::open(const QString& path, int line) {
    if (isQuestionFilePath(path))
        editQuestions(path, line);
    else
        openText_(path, line);
}

}  // namespace olmaro
