#pragma once

#include <functional>

#include <QMetaType>

#include <QString>
#include <QWidget>

#include "files/filetypes.h"
#include "library/extras.h"
#include "state/quizstate.h"
#include "workshop/bank.h"
#include "workshop/questions.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;

namespace olmaro {

class ScreenReaderNotice;

// What the editor asks the teacher or tells them; the window shows real dialogs, a test answers
// from a script.
struct EditorDialogs {
    std::function<void(const QString& message)> inform;
    std::function<bool(const QString& question)> confirm;  // true: go on
    // A question with one button per label, the last one Escape's: the index of the chosen.
    std::function<int(const QString& question, const QStringList& buttons, int defaultButton)> ask;
    std::function<QString()> chooseBank;  // a bank's path, empty: cancelled
    // What an import did, then every question it left out, one a line, in a box that scrolls.
    std::function<void(const QString& summary, const QStringList& leftOut)> report;
    // Where to write an export in the format named ("GIFT" or "Aiken"); empty: cancelled.
    std::function<QString(const QString& format)> chooseExport;
};

// The editor's buttons, for tests.
enum class EditorButton {
    AddQuestion,
    RemoveQuestion,
    QuestionUp,
    QuestionDown,
    AddChoice,
    RemoveChoice,
    ChoiceUp,
    ChoiceDown,
    Import,
    ExportGift,
    ExportAiken,
    Try,
    Save,
};

// The questions of a question file as a form: the questions in order, each with its text, its
// choices and the right one as a radio button, the counts never typed; faults shown at once; and
// the file's text as it is, in a second tab, for the teacher who prefers it.
class QuestionEditor : public QWidget {
    Q_OBJECT

public:
    QuestionEditor(const QString& path, EditorDialogs dialogs, QWidget* parent = nullptr);

    // Reads the file; false (and the reason in message) when it cannot be opened at all. A
    // question file that does not read as questions opens in the text tab.
    bool load(QString* message);
    // Writes the file; false when it was not written (the teacher was told why).
    bool save();

    const QString& path() const { return path_; }
    void setDialogs(EditorDialogs dialogs) { dialogs_ = std::move(dialogs); }
    // The library the file lies in: a save into it on a share that this PC may only read says
    // « bibliothèque en lecture seule ».
    void setLibraryRoot(const QString& root) { libraryRoot_ = root; }
    const Questions& questions() const { return questions_; }
    // The side file the form would write now, for a trial.
    ExerciseExtras extras() const { return extrasOf(questions_, extras_.extras); }
    // The faults that block the save, one line each, naming the question; empty when none.
    QStringList faults() const;
    bool modified() const { return modified_; }
    // The questions being edited, as a pupil's run takes them.
    Questionnaire questionnaire() const;

    // The widgets, for tests and the window's tab order.
    QListWidget* questionList() const { return questionList_; }
    QLineEdit* questionText() const { return questionText_; }
    QLineEdit* choiceText(int index) const;
    QRadioButton* rightChoice(int index) const;
    QPushButton* button(EditorButton which) const;
    QTabWidget* tabs() const { return tabs_; }
    QPlainTextEdit* rawText() const { return raw_; }
    QLabel* faultLabel() const { return faultLabel_; }
    QLabel* statusLabel() const { return status_; }
    // What screen readers are told of the faults and of a save.
    const ScreenReaderNotice* notice() const { return notice_; }

signals:
    // « Essayer »: the questions being edited, to run as a pupil would.
    void tryRequested(const Questionnaire& questionnaire);
    void saved(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Unsaved changes are offered for saving; a save that fails keeps the window open.
    void closeEvent(QCloseEvent* event) override;

private:
    void addQuestion();
    void removeQuestion();
    void moveQuestion(int by);
    void addChoice();
    void removeChoice();
    void chooseRight(int index);
    void moveChoice(int by);
    void importQuestions();
    void exportQuestions(BankFormat format);
    void tryQuestions();
    void currentQuestionChanged(int row);
    void showQuestion();  // the current question's text and choices into the form
    void refreshList();
    void refreshFaults();
    // Shows the faults, and has a screen reader say them when they changed.
    void showFaults(const QString& faults);
    // Shows what the last save did, and has a screen reader say it.
    void showStatus(const QString& status);
    void changed();
    bool formFromRaw();  // when leaving the text tab; false: it does not read as questions
    void rawFromForm();
    bool saveRaw();
    bool writeQuestions(const Questions& questions);
    // Whether the file may be replaced: it is as it was read or last written, or the teacher
    // chose to replace it all the same.
    bool mayReplaceOnDisk();
    // Replaces the file with bytes once it may be; a refusal or a failure is said to the teacher.
    bool replaceOnDisk(const QByteArray& bytes);
    // The lines after the last question that a save of the form drops, named; empty when none.
    QString extraLinesNote() const;
    void noteRead(const QuestionsRead& read);
    QPushButton* makeButton(const QString& name, const QString& text);
    // The constructor's parts: the question list with its buttons, the question shown with its
    // choices, the row of the editor's actions, and what each control does.
    QLayout* buildQuestionList(QWidget* form);
    QLayout* buildQuestionForm(QWidget* form);
    QLayout* buildBottomRow();
    void connectButtons();
    void connectEdits();

    // Reads the side file into questions (as read from the question file) and the exercise's own
    // settings, its problems named in extrasNote_.
    void loadExtras(Questions& questions);
    // Writes the side file for questions right after the question file; false, said, when it
    // could not be written (or is one this program must not write over).
    bool writeExtras(const Questions& questions);
    void showExtras();

    QString path_;
    QString libraryRoot_;
    ExtrasRead extras_;   // the side file as last read or written
    QStringList skills_;  // the library's skill names
    QString extrasNote_;  // what the side file as read holds that is wrong, for the teacher
    EditorDialogs dialogs_;
    Questions questions_;
    int current_ = -1;        // the question shown, -1 when none
    int currentChoice_ = -1;  // the choice last focused in the form
    bool modified_ = false;
    bool showing_ = false;  // while the form is filled from the questions
    bool rawEdited_ = false;
    FileStamp stamp_;  // the file as it was read or last written
    // From the file's text as last read: its count, and the lines after its last question.
    int announced_ = 0;
    int extraFrom_ = 0;
    int extraTo_ = 0;

    QTabWidget* tabs_ = nullptr;
    QListWidget* questionList_ = nullptr;
    QLineEdit* questionText_ = nullptr;
    QVBoxLayout* choiceRows_ = nullptr;
    QList<QLineEdit*> choiceEdits_;
    QList<QRadioButton*> choiceRadios_;
    QList<QLineEdit*> choiceFeedbackEdits_;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* questionFeedback_ = nullptr;
    QComboBox* skill_ = nullptr;
    QCheckBox* shuffle_ = nullptr;
    QWidget* choiceArea_ = nullptr;
    QLabel* faultLabel_ = nullptr;
    QLabel* status_ = nullptr;  // what the last save did
    ScreenReaderNotice* notice_ = nullptr;
    QPlainTextEdit* raw_ = nullptr;
    QPushButton* addQuestion_ = nullptr;
    QPushButton* removeQuestion_ = nullptr;
    QPushButton* questionUp_ = nullptr;
    QPushButton* questionDown_ = nullptr;
    QPushButton* addChoice_ = nullptr;
    QPushButton* removeChoice_ = nullptr;
    QPushButton* choiceUp_ = nullptr;
    QPushButton* choiceDown_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* exportGift_ = nullptr;
    QPushButton* exportAiken_ = nullptr;
    QPushButton* try_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace olmaro

Q_DECLARE_METATYPE(olmaro::Questionnaire)
