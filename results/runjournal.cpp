#include "results/runjournal.h"

#include <cmath>

#include <QFileInfo>
#include <QRegularExpression>

#include "canvas/palette.h"
#include "canvas/textcanvas.h"
#include "quiz/answer.h"
#include "results/summary.h"
#include "state/clock.h"
#include "state/context.h"
#include "state/quizstate.h"
#include "state/window.h"

namespace olmaro::results {

namespace {

constexpr int kMaxTitleLength = 120;
// The end screen's text stands left of Text1, which begins 4680 twips (312 pixels) from the left.
constexpr double kEndScreenWidth = 4680 / 15.0;
const QString kResultsTitle = QStringLiteral("Olmaro: résultats");

// The text's first line that is not blank.
QString titleOf(const QString& text) {
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (const QString& line : lines) {
        const QString title = line.simplified();
        if (!title.isEmpty()) return title.left(kMaxTitleLength);
    }
    return QString();
}

QTime timeOfDay(int seconds) {
    return QTime(0, 0).addSecs(seconds % (24 * 3600));
}

// The choice an answer named, or 0 when it named none as a whole number (1.5 is wrong, but no
// choice).
int choiceNamed(const QString& typed, int choiceCount) {
    const std::optional<double> value = AnswerValue(typed);
    if (!value || *value != std::floor(*value) || *value < 1 || *value > choiceCount) return 0;
    return int(*value);
}

QString runKey(const QuizState& state) {
    return state.userName + u'\n' + state.textPath + u'\n' + QString::number(state.startTime);
}

// The longest head of word no wider than width (at least one character), cut after a '/' when
// one falls in it.
qsizetype headThatFits(const FontMeasures& measures, const QFont& font, const QString& word,
                       double width) {
    qsizetype fits = 1;
    while (fits < word.size() && measures.textWidth(font, word.left(fits + 1)) <= width) ++fits;
    if (fits == word.size()) return fits;
    const qsizetype slash = word.lastIndexOf(u'/', fits - 1);
    return slash > 0 ? slash + 1 : fits;
}

}  // namespace

QStringList wrappedLines(const FontMeasures& measures, const QFont& font, const QString& text,
                         double width) {
    QStringList lines;
    QString line;
    auto fits = [&](const QString& s) { return measures.textWidth(font, s) <= width; };
    for (QString word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && fits(line + u' ' + word)) {
            line += u' ' + word;
            continue;
        }
        if (!line.isEmpty()) lines.append(line);
        while (!fits(word)) {
            const qsizetype head = headThatFits(measures, font, word, width);
            lines.append(word.left(head));
            word = word.mid(head);
        }
        line = word;
    }
    if (!line.isEmpty() || lines.isEmpty()) lines.append(line);
    return lines;
}

bool runHasAnswers(const QuizState& state) {
    return !state.teacherSignedIn && state.editMode == 0 && !state.textPath.isEmpty() &&
           state.questionnaire.questionCount >= 1 &&
           state.questionnaire.questionCount <= Questionnaire::kMaxQuestions &&
           state.questionNo > 1;
}

RunRecord recordOfRun(const QuizState& state, const QDateTime& moment, bool finished) {
    const Questionnaire& questionnaire = state.questionnaire;
    const int now = secondsSinceMidnight(moment);
    // The end screen has added the last verdict; a run left before it still holds it apart.
    const QString letters = finished ? state.followUp : state.followUp + state.verdict;

    RunRecord r;
    r.pupil = state.userName;
    r.textFile = QFileInfo(state.textPath).fileName();
    r.textTitle = titleOf(state.textContent);
    // A run that went past midnight started the day before.
    r.date = moment.date().addDays(state.startTime > now ? -1 : 0);
    r.start = timeOfDay(state.startTime);
    const int end = finished ? state.endTime : now;
    r.end = timeOfDay(end);
    r.workingSeconds = int(elapsedSeconds(state.startTime, end));
    r.finished = finished;
    r.questionCount = std::clamp(questionnaire.questionCount, 0, Questionnaire::kMaxQuestions);

    int valid = 0;
    for (QChar letter : letters) {
        if (letter == u'V')
            ++r.right;
        else if (letter == u'F')
            ++r.wrong;
        else if (letter == u'?')
            ++r.invalid;
        else
            continue;
        r.followUp += letter;
        if (letter != u'?') ++valid;
    }
    r.percent = valid > 0 ? 100 * r.right / valid : 0;

    const QString verdicts = QString(r.followUp).remove(u'?');
    for (int q = 1; q <= r.questionCount; ++q) {
        const QuestionEntry& entry = questionnaire.entries[q];
        const int choiceCount = std::clamp(entry.choiceCount, 0, QuestionEntry::kMaxChoices);
        AnsweredQuestion answered;
        answered.text = entry.questionText;
        answered.rightChoice = std::clamp(entry.correctChoice, 1, QuestionEntry::kMaxChoices);
        answered.rightText = entry.choiceText[answered.rightChoice];
        answered.skill = state.extras.questions[q].skill;
        // The pupil typed a number of the order shown; the record keeps the file's.
        const ChoiceOrder& order = state.choiceOrders[q];
        if (order.isShuffled()) answered.shownOrder = order.asText();
        if (q <= verdicts.size()) {
            answered.verdict = verdicts[q - 1];
            answered.typed = state.answers[q];
            const int named = choiceNamed(answered.typed, choiceCount);
            answered.chosen = answered.verdict == u'V' ? answered.rightChoice
                              : order.shown[1] != 0    ? order.fileChoice(named)
                                                       : named;
            if (answered.verdict == u'F' && answered.chosen == answered.rightChoice)
                answered.chosen = 0;
            if (answered.chosen > 0) answered.chosenText = entry.choiceText[answered.chosen];
        }
        r.questions.append(answered);
    }

    r.words = wordCount(state.textContent);
    if (state.firstQuestionTime >= 0)
        r.readingSeconds = int(elapsedSeconds(state.startTime, state.firstQuestionTime));
    for (const AnswerTyped& a : state.typedAnswers)
        r.answers.append(
            {a.question, a.typed, a.verdict, int(elapsedSeconds(state.startTime, a.time))});
    // Only answers that are the follow-up's letters are kept: the record must agree with itself.
    QString typedLetters;
    for (const TypedAnswer& a : r.answers) typedLetters += a.verdict;
    if (typedLetters != r.followUp) r.answers.clear();
    return r;
}

RunJournal::RunJournal(QString folder) : folder_(std::move(folder)) {}

WriteOutcome RunJournal::flush() {
    while (!waiting_.isEmpty()) {
        const WriteOutcome outcome =
            writeRecord(folder_, waiting_.first().record, waiting_.first().moment);
        if (!outcome.ok) return outcome;
        waiting_.removeFirst();
    }
    return WriteOutcome::success({});
}

WriteOutcome RunJournal::keep(const RunRecord& record, const QDateTime& moment) {
    waiting_.append({record, moment});
    return flush();
}

bool RunJournal::kept(const QuizState& state) const {
    return lastRun_ == runKey(state);
}

void RunJournal::markKept(const QuizState& state) {
    lastRun_ = runKey(state);
}

void afterFinish(Context& context, RunJournal& journal) {
    const QuizState& state = context.state;
    if (!journal.enabled() || !runHasAnswers(state) || journal.kept(state)) return;
    // Only a run that reached the end screen: every question has a valid answer.
    if (state.questionNo <= state.questionnaire.questionCount) return;
    journal.markKept(state);
    const WriteOutcome outcome =
        journal.keep(recordOfRun(state, context.clock.now(), true), context.clock.now());
    if (outcome.ok) return;
    // Below the results, which stay as they are; the pupil is not stopped.
    TextCanvas& canvas = context.canvas;
    canvas.printEmptyLine();
    canvas.setTextColor(Palette::LightRed);
    const QString told[] = {
        QStringLiteral("Ces résultats n'ont pas pu être enregistrés pour l'enseignant :"),
        outcome.reason,
        QStringLiteral("Ils le seront avec les prochains, si le programme n'est pas fermé d'ici "
                       "là."),
    };
    // Each line is cut to the width left of the text, which would hide the rest.
    for (const QString& paragraph : told)
        for (const QString& line :
             wrappedLines(canvas.measures(), canvas.font(), paragraph, kEndScreenWidth))
            canvas.printText(line);
    canvas.setTextColor(Palette::White);
}

void beforeLeaving(Context& context, RunJournal& journal) {
    const QuizState& state = context.state;
    if (!journal.enabled() || !runHasAnswers(state) || journal.kept(state)) return;
    journal.markKept(state);
    // A failure is not shown: the next sign-in comes, or the program ends. The record waits.
    journal.keep(recordOfRun(state, context.clock.now(), false), context.clock.now());
}

void afterSignIn(Context& context, RunJournal& journal) {
    if (!journal.enabled() || !context.state.teacherSignedIn) return;
    WriteOutcome outcome = journal.flush();
    if (outcome.ok) outcome = probeFolder(journal.folder());
    if (outcome.ok) return;
    QString message = outcome.reason + u'\r' +
                      QStringLiteral("Les résultats des élèves ne peuvent pas y être enregistrés.");
    if (journal.waiting() > 0)
        message += u'\r' + QStringLiteral(
                               "Résultats en attente d'enregistrement : %1 (ils seront "
                               "perdus si le programme est fermé).")
                               .arg(journal.waiting());
    context.window.messageBox(message, kResultsTitle);
}

}  // namespace olmaro::results
