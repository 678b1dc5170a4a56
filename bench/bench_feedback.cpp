// The fullest screen: the largest question file (20 questions of 10 choices) read, then question 20
// asked after 19 answers, its panel, question and ten choices laid out and painted, and the
// feedback screen painted after the answer. Against the floor: the same bytes decoded and cut into
// lines, and the same runs drawn straight with QPainter on the same image.
//
//   bench_feedback [repeats]     (QT_QPA_PLATFORM=offscreen)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "canvas/textcanvas.h"
#include "library/questionfile.h"
#include "quiz/question.h"
#include "state/clock.h"
#include "state/context.h"
#include "state/quizstate.h"
#include "state/settings.h"
#include "state/window.h"

using namespace olmaro;

namespace {

// A window that answers the question box at once, and paints the canvas at that moment: what the
// pupil sees while the box waits.
class BenchWindow : public Window {
public:
    // Runs inside the call that asks for an answer, before that call returns. Left empty, the
    // window simply answers.
    std::function<void()> whileAsking;
    void showControl(Control, bool) override {}
    bool isControlShown(Control) const override { return false; }
    void setQuestionCaption(const QString& c) override { caption_ = c; }
    QString questionCaption() const override { return caption_; }
    void setWindowCaption(const QString& c) override { title_ = c; }
    QString windowCaption() const override { return title_; }
    void setMenuEnabled(MenuItem, bool) override {}
    bool isMenuEnabled(MenuItem) const override { return true; }
    QString text() const override { return text_; }
    // Counts every call, even one that sets the same text again.
    void setText(const QString& t) override {
        text_ = t;
        ++textSets_;
    }
    quint64 textSetCount() const override { return textSets_; }
    void setFileFolder(const QString&, FileListing) override {}
    QString fileFolder() const override { return {}; }
    QString selectedFileName() const override { return {}; }
    void setDirFolder(const QString&) override {}
    QString dirFolder() const override { return {}; }
    void setDrive(const QString&) override {}
    QString drive() const override { return {}; }
    void messageBox(const QString&, const QString&) override {}
    // Both ways of asking run the hook first and then answer 7, so the question screen is painted
    // while the caller is still waiting, whichever of the two it uses.
    QString inputBox(const QString&, const QString&, const QString&) override {
        if (whileAsking) whileAsking();
        return QStringLiteral("7");
    }
    QString askAnswer(const QuestionEntry&, const QString&, const QString&) override {
        if (whileAsking) whileAsking();
        return QStringLiteral("7");
    }
    QString passwordBox(const QString&, const QString&, const QDateTime&) override { return {}; }
    // Picks the last button: with two buttons the answer is 1, and with an empty list it would be
    // -1.
    int question(const QString&, const QString&, const QStringList& buttons, int) override {
        return int(buttons.size()) - 1;
    }
    void beep() override {}
    void noteForTeacher(const QString&) override {}
    void quit() override {}

private:
    QString caption_, title_, text_;
    quint64 textSets_ = 0;
};

// 20 questions of 10 choices, in Windows-1252 with CR LF, with long lines as a teacher might write.
QByteArray largestQuestionFile() {
    // The first line is the number of questions. Each question then takes 13 lines: its wording,
    // the number of choices, ten choices and a closing choice number, which makes 1 + 20 × 13 =
    // 261 lines.
    QString text = QStringLiteral("20\r\n");
    for (int q = 1; q <= 20; ++q) {
        text += QStringLiteral(
                    "Question %1 : pourquoi le petit castor a-t-il quitté la rivière "
                    "gelée, d'après le deuxième paragraphe du texte ?\r\n10\r\n")
                    .arg(q);
        for (int c = 1; c <= 10; ++c)
            text += QStringLiteral(
                        "Réponse %1 : parce qu'il cherchait du bois tendre, là-bas, "
                        "près de l'étang\r\n")
                        .arg(c);
        // Stays within 1 to 10, so it always names an existing choice: question 9 gives 10,
        // question 10 wraps round to 1.
        text += QStringLiteral("%1\r\n").arg(1 + q % 10);
    }
    // The floor decodes these bytes with the same codec, so the encoding here and the decoder
    // there must change together.
    QStringEncoder encoder("windows-1252");
    return encoder.encode(text);
}

// Takes its own copy, so sorting leaves the caller's samples in their order. The list must not be
// empty; with an even count it returns the upper of the two middle values, such as the third of
// four.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // The argument counts for five rounds each: 2 gives 10, and 0 or a word, which atoi reads as
    // 0, gives the minimum of 3. Without an argument there are 45.
    const int repeats = argc > 1 ? std::max(3, atoi(argv[1]) * 5) : 45;
    const QByteArray bytes = largestQuestionFile();

    // The program and the floor both draw on this one image, and the text measures are built on it
    // too, so layout and painting concern the same device.
    QImage image(794, 559, QImage::Format_RGB32);
    DeviceMeasures measures(&image);
    const QRectF area(0, 0, image.width(), image.height());
    QList<CanvasRun> questionRuns, feedbackRuns;  // recorded once, for the floor
    QColor questionBackground, feedbackBackground;

    std::vector<double> program, floor;
    // Two rounds more than asked for, because the first two samples of each list are thrown away
    // after the loop.
    for (int i = 0; i < repeats + 2; ++i) {
        // The program: its reader, Question_Click and the canvas engine painting both screens.
        {
            // Canvas, window and quiz state are new in each round, so no answer given or screen
            // laid out in one round shortens the next. All this is built before the timer starts.
            TextCanvas canvas(measures);
            BenchWindow window;
            SystemClock clock;
            QuizState state;
            Settings settings;
            const StoredSettings source(settings);
            Context context{window, canvas, clock, state, settings, source};
            state.userName = QStringLiteral("Léa");
            // Nineteen marks, one for each question before number 20. The string and questionNo
            // have to be changed together.
            state.followUp = QStringLiteral("VFV?VVFVVV?FVVVVFVV");
            state.verdict = QStringLiteral("V");
            state.questionNo = 20;
            state.startTime = secondsSinceMidnight(clock.now());
            // Called from within Question_Click, so this painting is part of the measured time.
            // The painter ends with the lambda, which frees the image for the next painter. The
            // runs are copied only while the list is empty, normally in the first round, whose
            // sample is dropped.
            window.whileAsking = [&] {
                QPainter painter(&image);
                canvas.paint(painter, area);
                if (questionRuns.isEmpty()) {
                    questionRuns = canvas.runs();
                    questionBackground = canvas.background();
                }
            };
            QElapsedTimer timer;
            timer.start();
            const QuestionFileResult read = parseQuestionFile(bytes, QStringLiteral("grand.qst"));
            if (!read.ok) {
                std::fprintf(stderr, "%s\n", qPrintable(read.reason));
                return 1;
            }
            state.questionnaire = read.questionnaire;
            // Asks question 20 through the window, which paints the question screen from the hook
            // and answers 7. When the call returns, the canvas is painted again for the feedback.
            Question_Click(context);
            {
                // The inner block ends this painter before the timer is read, so finishing the
                // painting is counted as well.
                QPainter painter(&image);
                canvas.paint(painter, area);
            }
            program.push_back(timer.nsecsElapsed() / 1e6);
            // Recorded after the sample is taken, so copying the runs costs the program nothing.
            if (feedbackRuns.isEmpty()) {
                feedbackRuns = canvas.runs();
                feedbackBackground = canvas.background();
            }
        }
        // The floor: decoding and cutting the same bytes into lines, and drawing the same runs.
        {
            QElapsedTimer timer;
            timer.start();
            QStringDecoder decoder("windows-1252");
            const QString text = decoder.decode(bytes);
            const QStringList lines = text.split(QStringLiteral("\r\n"));
            // Far below the 261 lines written, this only catches a decoding or split that went
            // wrong, and it gives the result of the split a use.
            if (lines.size() < 20) return 1;
            // The lists are passed by address, so no run is copied within the measured time.
            for (const auto& [runs, background] : {std::pair{&questionRuns, questionBackground},
                                                   std::pair{&feedbackRuns, feedbackBackground}}) {
                QPainter painter(&image);
                painter.fillRect(area, background);
                for (const CanvasRun& run : *runs) {
                    // Font, colour and position come ready from the recorded runs, so the floor
                    // pays for drawing but not for layout. With a QPointF, drawText takes y as the
                    // baseline, hence run.baseline and not the top of the run.
                    painter.setFont(run.font);
                    painter.setPen(run.colour);
                    painter.drawText(QPointF(run.topLeft.x(), run.baseline), run.text);
                }
            }
            floor.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    program.erase(program.begin(), program.begin() + 2);  // warm-up: fonts and caches
    floor.erase(floor.begin(), floor.begin() + 2);
    const double p = median(program), f = median(floor);
    std::printf(
        "largest question file read, question 20 laid out and painted, feedback painted "
        "(median of %d):\n",
        repeats);
    // A program median of 5.5 ms over a floor of 5 ms gives 1.10 and is met; 6.5 ms gives 1.30 and
    // is missed. The verdict is only printed: the exit code stays 0 either way.
    constexpr double kTarget = 1.2;
    std::printf(
        "  %-32s %10.3f ms   floor %10.3f ms   ratio %5.2fx   target %.2fx: %s   (%lld runs on "
        "the question screen)\n",
        "feedback screen", p, f, p / f, kTarget, p / f <= kTarget ? "met" : "MISSED",
        (long long)questionRuns.size());
    return 0;
}
