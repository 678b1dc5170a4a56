#include "app/workshopwindows.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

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

void showReport(QWidget* parentOf, const QString& summary, const QStringList& leftOut);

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
    dialogs.report = [parentOf](const QString& summary, const QStringList& leftOut) {
        showReport(parentOf, summary, leftOut);
    };
    dialogs.chooseExport = [parentOf, library](const QString& format) {
        const QString suffix =
            format == QLatin1String("GIFT") ? QStringLiteral("gift") : QStringLiteral("aiken");
        return QFileDialog::getSaveFileName(
            parentOf, QStringLiteral("Exporter en %1").arg(format), library,
            QStringLiteral("Banques %1 (*.%2);;Tous les fichiers (*)").arg(format, suffix));
    };
    return dialogs;
}

// What an import did, then every question it left out in a list that scrolls, on the editor.
void showReport(QWidget* parentOf, const QString& summary, const QStringList& leftOut) {
    QDialog box(parentOf);
    box.setObjectName(QStringLiteral("importReport"));
    box.setWindowTitle(kEditorTitle);
    auto* said = new QLabel(summary, &box);
    said->setTextFormat(Qt::PlainText);
    said->setWordWrap(true);
    auto* list = new QPlainTextEdit(leftOut.join(QLatin1Char('\n')), &box);
    list->setObjectName(QStringLiteral("leftOut"));
    list->setReadOnly(true);
    list->setAccessibleName(QStringLiteral("Questions laissées de côté"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(said);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    const QRect room = screenRoom(parentOf);
    box.resize(qMin(640, room.width() - 40), qMin(420, room.height() - 60));
    box.exec();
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
        // Centred on the main window and wholly on its screen.
        const QRect room = screenRoom(window_);
        made->resize(qMin(780, room.width() - 20), qMin(520, room.height() - 60));
        QRect placed(QPoint(), made->size());
        placed.moveCenter(window_->frameGeometry().center());
        placed.moveLeft(qBound(room.left(), placed.left(), room.right() - placed.width()));
        placed.moveTop(qBound(room.top(), placed.top(), room.bottom() - placed.height() - 30));
        made->move(placed.topLeft());
        made->setDialogs(realDialogs(made, context_.settings.libraryRoot));
        made->setLibraryRoot(context_.settings.libraryRoot);
        QString message;
        if (!made->load(&message)) {
            delete made;
            context_.window.messageBox(message, kEditorTitle);
            return;
        }
        connect(made, &QuestionEditor::tryRequested, this,
                [this, path, made](const Questionnaire& questions) {
                    // Its text is looked for away from the window; not found in time, the
                    // trial runs on the text shown.
                    const std::optional<QString> text =
                        runWithin(kFileWaitLimit, [path]() { return textOfQuestionFile(path); });
                    // With the form's feedbacks and order of choices, as pupils will meet them.
                    StartTrial(context_, questions, text.value_or(QString()), made->extras());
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

bool WorkshopWindows::closeAll() {
    // The editor's unsaved questions are offered for saving; Annuler, or a save that failed,
    // keeps it open and the next sign-in waits: a pupil never finds it open, and the teacher's
    // questions are never dropped unasked.
    if (editor_ && !editor_->close()) return false;
    delete editor_;
    if (check_) check_->close();
    return true;
}

void WorkshopWindows::open(const QString& path, int line) {
    if (isQuestionFilePath(path))
        editQuestions(path, line);
    else
        openText_(path, line);
}

}  // namespace olmaro
