#include "quiz/question.h"

#include <algorithm>
#include <cmath>

#include <QRegularExpression>

#include "canvas/palette.h"
#include "canvas/textcanvas.h"
#include "quiz/followup.h"
#include "quiz/order.h"
#include "state/clock.h"
#include "state/context.h"
#include "state/quizstate.h"
#include "state/window.h"

namespace olmaro {

namespace {

const QString kTimesNewRoman = QStringLiteral("times new roman");
const QString kComicSans = QStringLiteral("comic sans ms");

// The rules above and below the question and its choices.
constexpr int kQuestionRuleWidth = 47;
// The blanks before the pupil's name.
constexpr int kNameIndent = 5;
// Empty lines above the message of a right and of a wrong answer.
constexpr int kRightMessageTop = 6;
constexpr int kWrongMessageTop = 5;

constexpr auto Semi = Separator::Semicolon;

int choiceCountOf(const QuestionEntry& entry) {
    return std::clamp(entry.choiceCount, 0, QuestionEntry::kMaxChoices);
}

// The button can only be reached with a loaded questionnaire and a question still to ask;
// anything else must not read a slot that does not exist.
bool hasQuestionToAsk(const QuizState& state) {
    const int count = state.questionnaire.questionCount;
    return count >= 1 && count <= Questionnaire::kMaxQuestions && state.questionNo >= 1 &&
           state.questionNo <= count;
}

qint64 workingSeconds(const Context& context) {
    return elapsedSeconds(context.state.startTime, secondsSinceMidnight(context.clock.now()));
}

// The question screen: the faces and the button go, whatever the pupil typed into the text is
// undone, the tally is brought up to date and the screen drawn.
void showQuestion(Context& context) {
    Window& window = context.window;
    QuizState& state = context.state;
    window.showControl(Control::Picture1, false);
    window.showControl(Control::Picture2, false);
    window.showControl(Control::Question, false);
    showTextAgain(context);
    tallyFollowUp(state);
    drawScreen(context.canvas, questionScreen(state, workingSeconds(context)));
}

// The feedback: the verdict kept for the follow-up, its screen with what the side file says of
// the answer, its face and, for a wrong answer, the beep. The canvas is left ready for the next
// print, in white Times.
void showFeedback(Context& context, Judgement judgement, const QStringList& said) {
    Window& window = context.window;
    TextCanvas& canvas = context.canvas;
    context.state.verdict = verdictLetter(judgement);
    drawScreen(canvas, feedbackScreen(judgement));
    context.state.feedbackShown = said.join(QLatin1Char(' '));
    if (!said.isEmpty()) {
        canvas.printEmptyLine();
        canvas.setTextColor(Palette::LightCyan);
        for (const QString& paragraph : said)
            for (const QString& line :
                 wrapToWidth(canvas.measures(), canvas.font(), paragraph, kFeedbackWidth))
                canvas.printText(line);
    }
    switch (judgement) {
        case Judgement::Right:
            window.showControl(Control::Picture1, true);
            break;
        case Judgement::Wrong:
            window.beep();
            window.showControl(Control::Picture2, true);
            break;
        case Judgement::Invalid:
            break;
    }
    canvas.setTextColor(Palette::White);
    canvas.setFontName(kTimesNewRoman);
}

// The advance: a judged answer moves on to the next question (an invalid one asks the same
// again); the title shows the working time; after the last question only « Fin » is offered.
void advance(Context& context, Judgement judgement) {
    Window& window = context.window;
    QuizState& state = context.state;
    if (judgement != Judgement::Invalid) ++state.questionNo;

    const int now = secondsSinceMidnight(context.clock.now());
    window.setWindowCaption(
        QStringLiteral("Olmaro: ") + state.textFileName + QStringLiteral("      Utilisateur: ") +
        state.userName + QStringLiteral("       ") +
        ElapsedText(elapsedSeconds(state.startTime, now)) + QStringLiteral(" s"));

    if (state.questionNo > state.questionnaire.questionCount) {
        state.endTime = now;
        window.showControl(Control::Fin, true);
        window.showControl(Control::Question, false);
        window.showControl(Control::Picture1, false);
        window.showControl(Control::Picture2, false);
    } else {
        window.setQuestionCaption(QStringLiteral("Question ") + NumberText(state.questionNo));
        window.showControl(Control::Question, true);
    }
}

}  // namespace

void showTextAgain(Context& context) {
    Window& window = context.window;
    OpenedFile& opened = context.state.openedFile;
    window.setText(context.state.textContent);
    if (!opened.path.isEmpty() && window.text() == opened.shownText)
        opened.textSetCount = window.textSetCount();
}

Screen questionScreen(const QuizState& state, qint64 elapsedSeconds) {
    const int q = state.questionNo;
    const QuestionEntry entry = shownEntry(state, q);
    Screen screen{Palette::LightBlue, kTimesNewRoman,
                  followUpLines(state, elapsedSeconds, Palette::White)};
    QList<ScreenLine>& lines = screen.lines;
    lines.append(ScreenLine{Palette::LightGreen, {}});
    lines.append(ScreenLine{Palette::LightGreen,
                            {textItem(blanks(kNameIndent), Semi), textItem(state.userName)}});
    lines.append(ScreenLine{Palette::LightGreen, {}});
    lines.append(
        ScreenLine{Palette::LightMagenta,
                   {textItem(QStringLiteral("     Question numéro:"), Semi), numberItem(q)}});
    lines.append(ScreenLine{Palette::White, {textItem(rule(kQuestionRuleWidth))}});
    lines.append(ScreenLine{Palette::White, {textItem(entry.questionText)}});
    lines.append(ScreenLine{Palette::White, {}});
    for (int i = 1; i <= choiceCountOf(entry); ++i)
        lines.append(ScreenLine{Palette::White,
                                {numberItem(i, Semi), textItem(QStringLiteral("-"), Semi),
                                 textItem(entry.choiceText[i])}});
    lines.append(ScreenLine{Palette::White, {textItem(rule(kQuestionRuleWidth))}});
    return screen;
}

QString questionTitle(const QuizState& state) {
    return QStringLiteral("Question n°") + NumberText(state.questionNo) + QStringLiteral(" de") +
           NumberText(state.questionnaire.questionCount) + QStringLiteral("    Utilisateur: ") +
           state.userName;
}

Screen feedbackScreen(Judgement judgement) {
    Screen screen{Palette::Black, kComicSans, {}};
    const auto message = [&screen](int colour, int emptyLines, const QString& text) {
        for (int i = 0; i < emptyLines; ++i) screen.lines.append(ScreenLine{colour, {}});
        screen.lines.append(ScreenLine{colour, {textItem(text)}});
    };
    switch (judgement) {
        case Judgement::Right:
            message(Palette::LightGreen, kRightMessageTop,
                    QStringLiteral("    C'est exact!....  BRAVO."));
            break;
        case Judgement::Wrong:
            message(Palette::LightRed, kWrongMessageTop, QStringLiteral("               ERREUR !"));
            break;
        case Judgement::Invalid:
            // No message: the canvas stays black and the same question comes again.
            break;
    }
    return screen;
}

QStringList feedbackFor(const QuizState& state, int q, std::optional<double> shownChoice) {
    if (q < 1 || q > Questionnaire::kMaxQuestions || !shownChoice) return {};
    // An answer that names no choice gets no feedback: the same question comes again.
    if (*shownChoice < 1 || *shownChoice > choiceCountOf(state.questionnaire.entries[q])) return {};
    const QuestionEntry& entry = state.questionnaire.entries[q];
    const QuestionExtras& extras = state.extras.questions[q];
    QStringList said;
    const double shown = *shownChoice;
    if (shown >= 1 && shown <= choiceCountOf(entry) && shown == std::floor(shown)) {
        ChoiceOrder order = state.choiceOrders[q];
        if (order.shown[1] == 0) order = ChoiceOrder::inFileOrder(entry.choiceCount);
        const int file = order.fileChoice(int(shown));
        if (file >= 1 && file <= choiceCountOf(entry) && !extras.choiceFeedback[file].isEmpty())
            said.append(extras.choiceFeedback[file]);
    }
    if (!extras.feedback.isEmpty()) said.append(extras.feedback);
    return said;
}

QString feedbackToRead(const QuizState& state) {
    if (state.feedbackShown.isEmpty()) return {};
    const QString verdict = state.verdict == QLatin1String("V") ? QStringLiteral("C'est exact !")
                                                                : QStringLiteral("Erreur !");
    return verdict + QLatin1Char(' ') + state.feedbackShown;
}

QStringList wrapToWidth(const FontMeasures& measures, const QFont& font, const QString& text,
                        double width) {
    QStringList lines;
    QString line;
    const auto fits = [&](const QString& s) { return measures.textWidth(font, s) <= width; };
    for (QString word :
         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && fits(line + u' ' + word)) {
            line += u' ' + word;
            continue;
        }
        if (!line.isEmpty()) lines.append(line);
        while (word.size() > 1 && !fits(word)) {
            qsizetype head = 1;
            while (head + 1 < word.size() && fits(word.left(head + 1))) ++head;
            lines.append(word.left(head));
            word = word.mid(head);
        }
        line = word;
    }
    if (!line.isEmpty()) lines.append(line);
    return lines;
}

void Question_Click(Context& context) {
    QuizState& state = context.state;
    if (!hasQuestionToAsk(state)) return;
    const int q = state.questionNo;
    // The same order each time the question comes again: it is drawn from the run, not anew.
    state.choiceOrders[q] = orderFor(state, q);
    state.feedbackShown.clear();
    const QuestionEntry entry = shownEntry(state, q);

    showQuestion(context);
    if (state.firstQuestionTime < 0)
        state.firstQuestionTime = secondsSinceMidnight(context.clock.now());
    const QString typed =
        context.window.askAnswer(entry, questionTitle(state), QStringLiteral("0"));
    const std::optional<double> value = AnswerValue(typed);
    const Judgement judgement = judgeAnswer(value, entry);
    if (judgement != Judgement::Invalid) state.answers[q] = typed;
    state.typedAnswers.append(
        {q, typed, verdictLetter(judgement).front(), secondsSinceMidnight(context.clock.now())});
    showFeedback(context, judgement,
                 judgement == Judgement::Invalid ? QStringList{} : feedbackFor(state, q, value));
    advance(context, judgement);
}

}  // namespace olmaro
