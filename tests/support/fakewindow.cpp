/*
 * Stands in for the application window in tests: it answers dialogs from scripted queues and
 * records what was shown. Each dialog call first runs onDialog if it is set, then input and
 * password boxes take the next entry of answers_, while questions take a button label from
 * choices_. A dialog with no queued reply throws UnexpectedDialog, so replies must be queued
 * beforehand in the order the dialogs appear. Answered dialogs and messages land in dialogs, which
 * the filter helpers read back, and canvasLines turns drawn runs into plain text for comparison.
 */
#include "tests/support/fakewindow.h"

#include <algorithm>

#include <QMap>

namespace olmaro::testing {

FakeWindow::FakeWindow() {
    // Every control but the two faces starts visible, every menu item enabled.
    for (Control c :
         {Control::Question, Control::Fin, Control::File1, Control::Dir1, Control::Drive1})
        visible_.insert(c);
    for (MenuItem m : {MenuItem::Save, MenuItem::Edite, MenuItem::ImprResultats}) menus_[m] = true;
}

QStringList FakeWindow::messages() const {
    QStringList texts;
    for (const Dialog& d : dialogs)
        if (d.kind == Dialog::Kind::Message) texts.append(d.text);
    return texts;
}

void FakeWindow::showControl(Control control, bool visible) {
    if (visible)
        visible_.insert(control);
    else
        visible_.erase(control);
}

bool FakeWindow::isControlShown(Control control) const {
    return visible_.count(control) != 0;
}

// Keeps the current caption and also the full sequence, repeats included.
void FakeWindow::setWindowCaption(const QString& caption) {
    windowCaption_ = caption;
    captions.append(caption);
}

bool FakeWindow::isMenuEnabled(MenuItem item) const {
    auto it = menus_.find(item);
    // An item that was never registered counts as disabled, and find avoids adding it to the map.
    return it != menus_.end() && it->second;
}

void FakeWindow::messageBox(const QString& text, const QString& title) {
    // The callback runs before the dialog is recorded, so it sees dialogs without the current
    // entry.
    if (onDialog) onDialog(Dialog::Kind::Message);
    dialogs.append(
        {Dialog::Kind::Message, text, title.isEmpty() ? kApplicationTitle : title, {}, {}, {}, {}});
}

QString FakeWindow::nextAnswer(const Dialog& dialog) {
    // Throwing before the append means an unanswered box leaves no entry in dialogs.
    if (answers_.isEmpty())
        throw UnexpectedDialog("unexpected input box titled \"" + dialog.title.toStdString() +
                               "\": " + dialog.text.left(80).toStdString());
    Dialog recorded = dialog;
    recorded.answer = answers_.takeFirst();
    dialogs.append(recorded);
    return recorded.answer;
}

QString FakeWindow::inputBox(const QString& prompt, const QString& title,
                             const QString& defaultText) {
    if (onDialog) onDialog(Dialog::Kind::Input);
    return nextAnswer({Dialog::Kind::Input, prompt, title, defaultText, {}, {}, {}});
}

QString FakeWindow::askAnswer(const QuestionEntry& entry, const QString& title,
                              const QString& defaultText) {
    QString prompt = entry.questionText + QLatin1Char('\r');
    // The clamp keeps the loop inside choiceText, whose choices are read from index 1. Two choices
    // a and b after the text Q give "Q\r 1- a\r 2- b\r".
    const int count = std::clamp(entry.choiceCount, 0, QuestionEntry::kMaxChoices);
    for (int i = 1; i <= count; ++i)
        prompt += QStringLiteral(" %1- ").arg(i) + entry.choiceText[i] + QLatin1Char('\r');
    if (onDialog) onDialog(Dialog::Kind::Input);
    return nextAnswer({Dialog::Kind::Input, prompt, title, defaultText, {}, {}, {}});
}

QString FakeWindow::passwordBox(const QString& prompt, const QString& title,
                                const QDateTime& notBefore) {
    if (onDialog) onDialog(Dialog::Kind::Password);
    return nextAnswer({Dialog::Kind::Password, prompt, title, {}, {}, notBefore, {}});
}

int FakeWindow::question(const QString& text, const QString& title, const QStringList& buttons,
                         int defaultButton) {
    if (onDialog) onDialog(Dialog::Kind::Question);
    const std::string what =
        "question titled \"" + title.toStdString() + "\": " + text.left(80).toStdString();
    if (choices_.isEmpty()) throw UnexpectedDialog("unexpected " + what);
    // The label is consumed even if no button matches it and the call throws.
    const QString chosen = choices_.takeFirst();
    const int index = int(buttons.indexOf(chosen));
    if (index < 0)
        throw UnexpectedDialog("no button \"" + chosen.toStdString() + "\" in the " + what);
    QStringList offered = buttons;
    // The recorded list puts the default button first, while the returned index still refers to
    // the caller's order. With buttons A, B, C and default 2, C, A, B is recorded, yet choosing C
    // returns 2.
    if (defaultButton > 0 && defaultButton < offered.size()) offered.move(defaultButton, 0);
    dialogs.append({Dialog::Kind::Question, text, title, {}, chosen, {}, offered});
    return index;
}

Harness::Harness() {
    settings.libraryRoot = QStringLiteral("/nonexistent/olmaro");
}

QList<Dialog> inputBoxes(const QList<Dialog>& dialogs) {
    QList<Dialog> out;
    for (const Dialog& d : dialogs)
        if (d.kind == Dialog::Kind::Input) out.append(d);
    return out;
}

QStringList canvasLines(const TextCanvas& canvas) {
    // Group runs by their top, then order each line by x and fill the gaps with blanks
    // at one blank per average character width of FixedMeasures (10).
    QMap<double, QMap<double, QString>> lines;
    // Runs with the same top and x are joined in drawing order.
    for (const CanvasRun& run : canvas.runs()) lines[run.topLeft.y()][run.topLeft.x()] += run.text;
    QStringList out;
    double expectedTop = 0;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        // Lines are 20 units apart, and the 0.5 absorbs rounding. Tops 0 and 60 yield two empty
        // strings between their lines.
        while (expectedTop + 0.5 < it.key()) {
            out.append(QString());
            expectedTop += 20;
        }
        QString line;
        for (auto run = it.value().cbegin(); run != it.value().cend(); ++run) {
            int column = int(run.key() / 10 + 0.5);
            // Padding never cuts text: a run starting left of the line's current end is simply
            // appended. An x of 35 rounds to column 4.
            if (line.size() < column) line += QString(column - line.size(), QLatin1Char(' '));
            line += run.value();
        }
        out.append(line);
        expectedTop = it.key() + 20;
    }
    return out;
}

}  // namespace olmaro::testing
