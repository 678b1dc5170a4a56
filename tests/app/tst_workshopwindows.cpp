// The teacher's workshop in the real window, offscreen: the library check opens a question file
// in the editor and a text in Text1 at the line of their problem; a question file double-clicked
// in edit mode opens in the editor, and its trial runs in the window as a pupil's run would.
#include <QtTest>
#include <QtWidgets>

#include "app/form1.h"
#include "app/workshopwindows.h"
#include "report/printer.h"
#include "state/clock.h"
#include "state/settings.h"
#include "tests/support/openbox.h"
#include "workshop/ui/checkview.h"
#include "workshop/ui/questioneditor.h"

using namespace olmaro;

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Answers the next box (a message box, or one of the window's own) with the button of that label,
// once it shows; keeps its text, and whether it was one of the window's own boxes, which fit the
// screen whatever the length of their text.
QTimer* answerNextBox(const QString& label, QString* text, bool* ownBox = nullptr) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, label, text, ownBox] {
        QWidget* modal = testing::openBox();
        if (!modal) return;
        auto* box = qobject_cast<QMessageBox*>(modal);
        // The window's own boxes: their text in their prompt.
        auto* prompt = modal->findChild<QLabel*>(QStringLiteral("prompt"));
        if (!box && !prompt) return;
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
            if (button->text().remove(QLatin1Char('&')).compare(label, Qt::CaseInsensitive) != 0)
                continue;
            timer->stop();
            *text = box ? box->text() : prompt->text();
            if (ownBox) *ownBox = !box;
            button->click();
            return;
        }
    });
    timer->start(10);
    return timer;
}

class NoPrinter : public ReportPrinter {
public:
    PrintOutcome print(const ReportJob&) override { return {}; }
};

}  // namespace

class TestWorkshopWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void checkOpensAtTheLine();
    void questionFileOpensInTheEditor();

private:
    void activate(QListWidget* list, int row);
    QString texts() const { return library_ + QStringLiteral("/textes"); }

    QTemporaryDir dir_;
    QString library_;
    StoredSettings source_;
    ManualClock clock_;
    std::unique_ptr<Form1> form_;
};

void TestWorkshopWindows::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setQuitOnLastWindowClosed(false);
    library_ = dir_.filePath(QStringLiteral("olmaro"));
    source_.stored.libraryRoot = library_;
}

void TestWorkshopWindows::init() {
    QDir(library_).removeRecursively();
    write(texts() + "/conte.txt", "Il était une fois\r\nun loup\r\nqui avait faim.\r\n");
    write(texts() + "/qcm/conte.qst", "1\r\nQui a faim ?\r\n2\r\nLe loup\r\nLa chèvre\r\n1\r\n");
    write(texts() + "/fable.txt", "Maître corbeau\r\n");
    write(texts() + "/qcm/fable.qst", "1\r\nQ ?\r\n2\r\na\r\nb\r\nc\r\n");
    write(texts() + "/seul.txt", "Un\r\ndeux\r\n");
    form_ = std::make_unique<Form1>(source_, clock_, [] { return std::make_unique<NoPrinter>(); });
    // The teacher, signed in, browsing the texts folder.
    form_->state().userName = QStringLiteral("Régent");
    form_->state().teacherSignedIn = true;
    form_->state().editMode = 1;
    form_->setFileFolder(texts());
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void TestWorkshopWindows::cleanup() {
    form_.reset();
}

void TestWorkshopWindows::activate(QListWidget* list, int row) {
    list->setFocus();
    list->setCurrentRow(row);
    QTest::keyClick(list, Qt::Key_Return);
}

void TestWorkshopWindows::checkOpensAtTheLine() {
    form_->findChild<QAction*>(QStringLiteral("verifier"))->trigger();
    LibraryCheckView* check = form_->workshop().check();
    QVERIFY(check);
    QVERIFY(check->isVisible());
    QListWidget* problems = check->problems();
    QCOMPARE(problems->count(), 2);
    QVERIFY(problems->item(0)->text().startsWith("textes/qcm/fable.qst:6: "));
    QVERIFY(problems->item(1)->text().startsWith("textes/seul.txt:1: "));

    // The question file: in the editor, its text tab, the cursor on line 6.
    activate(problems, 0);
    QuestionEditor* editor = form_->workshop().editor();
    QVERIFY(editor);
    QCOMPARE(editor->path(), texts() + "/qcm/fable.qst");
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->tabs()->currentIndex(), 1);
    QCOMPARE(editor->rawText()->textCursor().blockNumber(), 5);
    QCOMPARE(editor->rawText()->textCursor().block().text(), QStringLiteral("c"));

    // A text: in Text1, for editing, at its line.
    activate(problems, 1);
    QCOMPARE(form_->state().textPath, texts() + "/seul.txt");
    QCOMPARE(form_->state().textContent, QStringLiteral("Un\r\ndeux\r\n"));
    QCOMPARE(form_->text(), QStringLiteral("Un\ndeux\n"));
    auto* text1 = form_->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    QCOMPARE(text1->textCursor().blockNumber(), 0);
    QCOMPARE(form_->state().editMode, 1);
}

void TestWorkshopWindows::questionFileOpensInTheEditor() {
    form_->setFileFolder(texts() + "/qcm");
    auto* file1 = form_->findChild<QListWidget*>(QStringLiteral("File1"));
    const QString before = form_->text();
    const QList<QListWidgetItem*> items =
        file1->findItems(QStringLiteral("conte.qst"), Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    file1->setCurrentItem(items.first());
    QTest::keyClick(file1, Qt::Key_Return);  // as a double click
    QuestionEditor* editor = form_->workshop().editor();
    QVERIFY(editor);
    QCOMPARE(editor->path(), texts() + "/qcm/conte.qst");
    QCOMPARE(editor->tabs()->currentIndex(), 0);
    QCOMPARE(editor->questionText()->text(), QStringLiteral("Qui a faim ?"));
    QCOMPARE(form_->text(), before);  // Text1 keeps what it had

    // « Essayer »: the window asks the edited question, with the text to read.
    editor->questionText()->setText(QStringLiteral("Qui a très faim ?"));
    emit editor->questionText()->textEdited(editor->questionText()->text());
    QTest::mouseClick(editor->button(EditorButton::Try), Qt::LeftButton);
    QCOMPARE(form_->text(), QStringLiteral("Il était une fois\nun loup\nqui avait faim.\n"));
    QVERIFY(form_->isControlShown(Control::Question));
    QVERIFY(form_->state().trial);
    QCOMPARE(form_->state().questionnaire.entries[1].questionText,
             QStringLiteral("Qui a très faim ?"));
    QVERIFY(form_->state().teacherSignedIn);

    // The next sign-in closes the editor; its change is offered for saving first. Annuler keeps
    // the editor and its change.
    {
        QString kept;
        std::unique_ptr<QTimer> cancel(answerNextBox(QStringLiteral("Annuler"), &kept));
        QVERIFY(!form_->workshop().closeAll());
        QCOMPARE(kept, QStringLiteral("Enregistrer les modifications de conte.qst ?"));
        QVERIFY(form_->workshop().editor());
        QVERIFY(form_->workshop().editor()->modified());
    }
    QString asked;
    bool ownBox = false;
    std::unique_ptr<QTimer> no(
        answerNextBox(QStringLiteral("Ne pas enregistrer"), &asked, &ownBox));
    QVERIFY(form_->workshop().closeAll());
    QVERIFY(!form_->workshop().editor());
    QCOMPARE(asked, QStringLiteral("Enregistrer les modifications de conte.qst ?"));
    QVERIFY(ownBox);

    // A pupil's double click on a question file opens it as a text would be: no editor.
    form_->state().teacherSignedIn = false;
    form_->state().editMode = 0;
    form_->setFileFolder(texts() + "/qcm");
    file1->setCurrentItem(file1->findItems(QStringLiteral("conte.qst"), Qt::MatchExactly).first());
    // The question file of a question file does not exist: the window says so, in a box.
    QString told;
    std::unique_ptr<QTimer> ok(answerNextBox(QStringLiteral("OK"), &told));
    QTest::keyClick(file1, Qt::Key_Return);
    QVERIFY(!form_->workshop().editor());
    QCOMPARE(told, QStringLiteral("Les questions de ce texte ne sont pas encore prêtes. Tu peux "
                                  "lire le texte ; pour répondre à des questions, choisis-en un "
                                  "autre, et dis-le à ton enseignant."));
    QCOMPARE(form_->state().problemsForTeacher.size(), 1);
    QVERIFY2(form_->state().problemsForTeacher.first().startsWith(
                 QStringLiteral("Le fichier de questions ")),
             qPrintable(form_->state().problemsForTeacher.first()));
    QCOMPARE(form_->state().textPath, texts() + "/qcm/conte.qst");
}

QTEST_MAIN(TestWorkshopWindows)
#include "tst_workshopwindows.moc"
