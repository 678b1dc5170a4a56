#pragma once

#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include <QList>
#include <QString>
#include <QStringList>

#include "canvas/textcanvas.h"
#include "state/clock.h"
#include "state/context.h"
#include "state/quizstate.h"
#include "state/settings.h"
#include "state/window.h"

namespace olmaro::testing {

// Thrown when a handler opens a dialog that the script did not expect.
struct UnexpectedDialog : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Measures with round numbers so that tests can state positions exactly:
// every character is 10 wide, a line is 20 high with its baseline 16 below its top.
class FixedMeasures : public FontMeasures {
public:
    double averageCharWidth(const QFont&) const override { return 10; }
    double lineHeight(const QFont&) const override { return 20; }
    double ascent(const QFont&) const override { return 16; }
    double textWidth(const QFont&, const QString& text) const override {
        return 10.0 * text.size();
    }
};

// One dialog the handlers opened, in the order they opened it.
struct Dialog {
    enum class Kind { Message, Input, Password, Question };
    Kind kind;
    QString text;  // message text, prompt or question
    QString title;
    QString defaultText;
    QString answer;       // what the script answered (input and password boxes, questions)
    QDateTime notBefore;  // password boxes: when OK becomes usable
    QStringList buttons;  // questions: the buttons offered, the default one first
};

// The scripted double of the window: answers input boxes from a queue, records every dialog and
// beep, and throws UnexpectedDialog on an input box that the script did not plan.
class FakeWindow : public Window {
public:
    FakeWindow();

    // The next input or password box returns this text ("" stands for Cancel).
    void answer(const QString& text) { answers_.append(text); }
    void answerAll(const QStringList& texts) { answers_.append(texts); }
    int pendingAnswers() const { return answers_.size(); }
    // The next question is answered with the button of that label.
    void choose(const QString& button) { choices_.append(button); }
    int pendingChoices() const { return choices_.size(); }

    // Files that File1 lists for a folder, and the name a test selects in it.
    void selectFile(const QString& name) { selected_ = name; }

    QList<Dialog> dialogs;         // every dialog, in order
    QStringList messages() const;  // texts of the message boxes, in order
    int beeps = 0;
    QStringList teacherNotes;  // what noteForTeacher was given, in order
    bool quitCalled = false;
    QStringList captions;  // every window caption set, in order
    // Called as each dialog opens, before it is recorded or answered: a test takes its picture
    // of the window here.
    std::function<void(Dialog::Kind)> onDialog;

    void showControl(Control control, bool visible) override;
    bool isControlShown(Control control) const override;
    void setQuestionCaption(const QString& caption) override { questionCaption_ = caption; }
    QString questionCaption() const override { return questionCaption_; }
    void setWindowCaption(const QString& caption) override;
    QString windowCaption() const override { return windowCaption_; }
    void setMenuEnabled(MenuItem item, bool enabled) override { menus_[item] = enabled; }
    bool isMenuEnabled(MenuItem item) const override;
    QString text() const override { return text_; }
    void setText(const QString& text) override {
        text_ = text;
        ++textSets_;
    }
    quint64 textSetCount() const override { return textSets_; }
    // Text typed by the user: Text1 changes without a call to setText.
    void type(const QString& text) { text_ = text; }
    void setFileFolder(const QString& folder, FileListing listing = FileListing::All) override {
        fileFolder_ = folder;
        fileListing = listing;
    }
    FileListing fileListing = FileListing::All;  // as the last setFileFolder asked
    QString fileFolder() const override { return fileFolder_; }
    QString selectedFileName() const override { return selected_; }
    void setDirFolder(const QString& folder) override { dirFolder_ = folder; }
    QString dirFolder() const override { return dirFolder_; }
    void setDrive(const QString& place) override { drive_ = place; }
    QString drive() const override { return drive_; }
    void messageBox(const QString& text, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    // Recorded as an input box whose prompt is the question, then each choice after its number
    // (" 1- A"), each line ended by "\r", as an input box would have shown them.
    QString askAnswer(const QuestionEntry& entry, const QString& title,
                      const QString& defaultText) override;
    QString passwordBox(const QString& prompt, const QString& title,
                        const QDateTime& notBefore = QDateTime()) override;
    int question(const QString& text, const QString& title, const QStringList& buttons,
                 int defaultButton = 0) override;
    void beep() override { ++beeps; }
    void noteForTeacher(const QString& text) override { teacherNotes.append(text); }
    void quit() override { quitCalled = true; }

private:
    QString nextAnswer(const Dialog& dialog);

    QStringList answers_;
    QStringList choices_;
    quint64 textSets_ = 0;
    std::set<Control> visible_;
    std::map<MenuItem, bool> menus_;
    QString questionCaption_ = QStringLiteral("Questions");
    QString windowCaption_ = QStringLiteral("Olmaro 3.0");
    QString text_ = QStringLiteral("Text1");
    QString fileFolder_, dirFolder_, drive_, selected_;
};

// A settings source that gives back the settings it watches as they are at each load, so that a
// test sets them in place.
class WatchedSettings : public SettingsSource {
public:
    explicit WatchedSettings(const Settings& settings) : settings_(settings) {}
    Settings load() const override { return settings_; }

private:
    const Settings& settings_;
};

// A whole headless program: the double, a canvas with fixed measures, a settable clock, the state
// and settings, and the context that the handlers take.
struct Harness {
    Harness();
    FakeWindow window;
    FixedMeasures measures;
    TextCanvas canvas{measures};
    ManualClock clock;
    QuizState state;
    Settings settings;
    WatchedSettings source{settings};
    Context context{window, canvas, clock, state, settings, source};
};

// The input boxes among the dialogs, in order.
QList<Dialog> inputBoxes(const QList<Dialog>& dialogs);

// The canvas's screen lines as plain text, top to bottom (runs on one line joined by position).
QStringList canvasLines(const TextCanvas& canvas);

}  // namespace olmaro::testing
