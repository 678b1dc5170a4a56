#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace olmaro {

struct QuestionEntry;

// Controls that the handlers show or hide.
enum class FileListing { All, ReadyExercises };
enum class Control { Question, Fin, File1, Dir1, Drive1, Picture1, Picture2 };

// Menu items that the handlers enable or disable.
enum class MenuItem {
    Save,
    Edite,
    ImprResultats,
    NouvelExercice,  // the teacher's workshop: a new exercise,
    QuestionsTexte,  // the questions of the text opened,
    Verifier,        // the library check,
    Publier,         // offering a draft to pupils,
    Renommer,        // and renaming an exercise's files together
};

// The window as the handlers see it. The real window implements it with widgets, tests with a
// scripted double. Setters never raise change events; only the user's own actions do.
class Window {
public:
    virtual ~Window() = default;

    // Shows or hides a control (named apart from QWidget::setVisible, which the window also has).
    virtual void showControl(Control control, bool visible) = 0;
    virtual bool isControlShown(Control control) const = 0;
    // Caption of the Question button.
    virtual void setQuestionCaption(const QString& caption) = 0;
    virtual QString questionCaption() const = 0;
    // Title bar of the window.
    virtual void setWindowCaption(const QString& caption) = 0;
    virtual QString windowCaption() const = 0;
    virtual void setMenuEnabled(MenuItem item, bool enabled) = 0;
    virtual bool isMenuEnabled(MenuItem item) const = 0;

    // The whole text of Text1.
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
    // How many times setText was called: tells a handler whether Text1 still holds its text.
    virtual quint64 textSetCount() const = 0;

    // File1: its folder (the list is refilled with every file of it) and the selected name.
    // A pupil's list leaves out the texts whose question file holds no question yet.
    virtual void setFileFolder(const QString& folder, FileListing listing = FileListing::All) = 0;
    virtual QString fileFolder() const = 0;
    virtual QString selectedFileName() const = 0;
    // Dir1: the folder it shows.
    virtual void setDirFolder(const QString& folder) = 0;
    virtual QString dirFolder() const = 0;
    // Drive1: the place it shows, as a folder path; the library root plays the part of "c:".
    virtual void setDrive(const QString& place) = 0;
    virtual QString drive() const = 0;

    // Modal message box with an OK button; an empty title gives the application title.
    virtual void messageBox(const QString& text, const QString& title = QString()) = 0;
    // Modal input box; lines of the prompt are separated by "\r". Empty text on Cancel.
    virtual QString inputBox(const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;
    // The answer box of a question: the question and its choices as the entry holds them, under
    // title, its field preset to defaultText. Returns the typed text, empty on Cancel.
    virtual QString askAnswer(const QuestionEntry& entry, const QString& title,
                              const QString& defaultText) = 0;
    // Modal input box whose field is masked; until notBefore (by the window's clock) its OK
    // stays disabled and the box counts the seconds down. Empty text on Cancel.
    virtual QString passwordBox(const QString& prompt, const QString& title,
                                const QDateTime& notBefore = QDateTime()) = 0;
    // Modal question with one button per label, the first the default unless defaultButton says
    // otherwise, the last taken by Escape and the close box; returns the index of the chosen one.
    virtual int question(const QString& text, const QString& title, const QStringList& buttons,
                         int defaultButton = 0) = 0;
    // What went wrong, in full (a command, a path, a reason), where the teacher looks and a
    // child does not: the program's terminal. The child is told in words of its own.
    virtual void noteForTeacher(const QString& text) = 0;
    // The system's default sound.
    virtual void beep() = 0;
    // Ends the program, as closing the window does: unsaved edits are offered for saving first.
    virtual void quit() = 0;
};

// The application title shown on message boxes that give none.
inline const QString kApplicationTitle = QStringLiteral("Olmaro 3");

}  // namespace olmaro
