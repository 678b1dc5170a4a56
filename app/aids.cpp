#include "app/aids.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include "access/answerbox.h"
#include "access/canvasaccessible.h"
#include "access/contrast.h"
#include "access/focusring.h"
#include "access/labels.h"
#include "access/listentry.h"
#include "access/menuaccessible.h"
#include "access/notice.h"
#include "access/passwordguard.h"
#include "access/readingfont.h"
#include "access/soundcheck.h"
#include "access/speechengine.h"
#include "access/speechvoice.h"
#include "access/zoom.h"
#include "app/faces.h"
#include "app/textbox.h"
#include "canvas/textcanvas.h"
#include "canvas/ui/canvaswidget.h"
#include "state/quizstate.h"
#include "state/settings.h"

namespace olmaro {

ReadingAids::ReadingAids(QMainWindow* window, CanvasWidget* canvas, TextBox* text1, QMenu* menu,
                         QAction* before, const Settings& settings)
    : QObject(window), window_(window), canvas_(canvas), text1_(text1) {
    const double rate = settings.speechRate;
    voices_ = [rate](QObject* parent) { return new SystemVoice(rate, parent); };
    readAloud_ = new ReadAloud([this](QObject* parent) { return voices_(parent); }, this);

    readAction_ = new QAction(QStringLiteral("&Lire à voix haute"), window);
    readAction_->setObjectName(QStringLiteral("lire"));
    readAction_->setShortcut(QKeySequence(Qt::Key_F5));
    // Also from the answer box, which is a window of its own.
    readAction_->setShortcutContext(Qt::ApplicationShortcut);
    menu->insertAction(before, readAction_);

    contrastAction_ = new QAction(QStringLiteral("Contraste &élevé"), window);
    contrastAction_->setObjectName(QStringLiteral("contraste"));
    contrastAction_->setCheckable(true);
    contrastAction_->setShortcut(QKeySequence(Qt::Key_F7));
    contrastAction_->setShortcutContext(Qt::ApplicationShortcut);
    menu->insertAction(before, contrastAction_);

    zoomIn_ = new QAction(QStringLiteral("A&grandir"), window);
    zoomIn_->setObjectName(QStringLiteral("agrandir"));
    // Ctrl + and, for a keyboard where + needs Shift, Ctrl =; Ctrl − on the keypad too.
    zoomIn_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomIn_->setShortcutContext(Qt::ApplicationShortcut);
    menu->insertAction(before, zoomIn_);
    zoomOut_ = new QAction(QStringLiteral("Ré&duire"), window);
    zoomOut_->setObjectName(QStringLiteral("reduire"));
    zoomOut_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    zoomOut_->setShortcutContext(Qt::ApplicationShortcut);
    menu->insertAction(before, zoomOut_);
    menu->insertSeparator(before);
    menu->setToolTipsVisible(true);
    connect(readAloud_, &ReadAloud::availabilityChanged, this,
            [this](bool available, const QString& reason) {
                if (!available) becameUnavailable(reason);
            });

    // Before any accessible object exists, or the canvas would keep Qt's plain one: a function
    // put in a list, nothing more.
    installCanvasAccessibility();
    installMenuItemAccessibility();
    installNoticeAccessibility();
    // The teacher's password may be asked before the window shows.
    keepPasswordsOffTheBus();
    markFocusEverywhere();
    // The classroom's choice to start with; the pupil may change it for the run.
    if (settings.highContrast) setHighContrast(true);
    if (!settings.readingFont.isEmpty() || settings.readingSize != 12)
        readingFont_ = readingFont(settings.readingFont, settings.readingSize);
    // A face that is not there would be replaced by whatever fontconfig finds: say so, and keep
    // the usual one.
    const QString missing = readingFont_ ? missingReadingFace(readingFont_->font.family(),
                                                              offeredReadingFonts().first())
                                         : QString();
    if (!missing.isEmpty()) {
        qWarning("%s", qPrintable(missing));
        readingFont_ = readingFont(QString(), settings.readingSize);
    }
}

void ReadingAids::setHighContrast(bool on) {
    contrastAction_->setChecked(on);
    TextCanvas* canvas = canvas_->canvas();
    if (!canvas) return;
    canvas->setTextPalette(on ? std::function<QColor(int)>(&highContrastTextColor)
                              : std::function<QColor(int)>());
    canvas->recolour([on](const QColor& colour) { return withHighContrast(colour, on); });
}

void ReadingAids::setVoiceFactory(ReadAloud::VoiceFactory factory) {
    voices_ = std::move(factory);
    // Another voice than the system's needs no sound server.
    systemVoice_ = false;
}

std::optional<QFont> ReadingAids::readingFace() const {
    if (!readingFont_) return std::nullopt;
    return readingFont_->font;
}

namespace {

// The percentage a factor shows as: « 150 % ».
QString percent(double factor) {
    return QLocale(QLocale::French).toString(qRound(factor * 100)) + QStringLiteral(" %");
}

}  // namespace

void ReadingAids::zoomChanged() {
    // Text1's face follows the zoom with the window's other controls; its spaced lines stay.
    if (openBox_) {
        // A new width for the new size, in the same place if it still fits.
        const QScreen* where = window_->screen();
        const QRect room = where ? where->availableGeometry() : QRect(0, 0, 1024, 768);
        const QFont reading = text1_->font();
        openBox_->layOut(reading, AnswerBox::widthFor(openBoxTitle_, reading, room), room);
        const QList<QRect> clear = keepClear();
        openBox_->placeClearOf(clear, boxAnchor(clear));
        boxPlace_.reset();
    }
    if (notice_) notice_->say(QStringLiteral("Taille ") + percent(zoomFactor()));
}

void ReadingAids::zoomRefused(bool larger) {
    QApplication::beep();
    if (!notice_) return;
    notice_->say(larger ? QStringLiteral("La fenêtre ne peut pas être plus grande sur cet écran "
                                         "(taille ") +
                              percent(zoomFactor()) + QStringLiteral(").")
                        : QStringLiteral("La fenêtre est à sa plus petite taille."));
}

void ReadingAids::windowShown() {
    // After the window gave Text1 its own font.
    if (readingFont_)
        applyReadingFont(text1_, {zoomed(readingFont_->font), readingFont_->lineSpacingPercent});
    labelForScreenReaders(window_);
    sayCurrentItemOnEntry();
    if (!announcer_) {
        announcer_ = new CanvasAnnouncer(canvas_);
        notice_ = new ScreenReaderNotice(canvas_);
        // What the canvas shows is said without being asked: a reader does not say a label's
        // changes.
        connect(
            announcer_, &CanvasAnnouncer::announcing, this,
            [this](const QString&, const QString& after) { notice_->say(notices_.next(after)); });
    }
    // Whether an engine is installed at all is cheap to learn, but not needed before the window
    // is there; the engine itself is made only when F5 is first pressed.
    QTimer::singleShot(1000, this, &ReadingAids::checkEngineInstalled);
}

void ReadingAids::checkEngineInstalled() {
    if (readAloud_->voice()) return;
    if (!speechEngineInstalled()) {
        becameUnavailable(QStringLiteral("Aucun moteur de lecture à voix haute n'est installé."));
        return;
    }
    // Without a sound server the engine reads in silence and says nothing of it.
    if (systemVoice_)
        if (const QString reason = noSoundReasonHere(); !reason.isEmpty())
            becameUnavailable(reason);
}

void ReadingAids::becameUnavailable(const QString& reason) {
    readAction_->setEnabled(false);
    readAction_->setToolTip(reason);
    readAction_->setStatusTip(reason);
}

QString ReadingAids::textToReadNow() const {
    if (answering_) return questionToRead(*answering_);
    const QTextCursor cursor = text1_->textCursor();
    // The feedback under « ERREUR ! » first, unless the pupil chose a part of the text to hear.
    if (!cursor.hasSelection() && feedback_)
        if (const QString feedback = feedback_(); !feedback.isEmpty()) return feedback;
    return textToRead(text1_->rawText(), cursor.selectionStart(), cursor.selectionEnd(),
                      cursor.position());
}

void ReadingAids::pressReadAloud() {
    readAloud_->toggle(textToReadNow());
}

QList<QRect> ReadingAids::keepClear() const {
    // Text1, and what the canvas shows of the question: its printed lines left of Text1.
    const QRect text(text1_->mapToGlobal(QPoint(0, 0)), text1_->size());
    QRectF printed;
    if (const TextCanvas* canvas = canvas_->canvas()) {
        for (const CanvasRun& run : canvas->runs()) {
            const QFontMetricsF metrics(run.font, canvas_);
            printed |=
                QRectF(run.topLeft, QSizeF(metrics.horizontalAdvance(run.text), metrics.height()));
        }
    }
    const QRect question = canvas_->toWidget(printed).intersected(canvas_->rect());
    QList<QRect> rects = {text};
    if (!question.isEmpty())
        rects.append(QRect(canvas_->mapToGlobal(question.topLeft()), question.size()));
    return rects;
}

QPoint ReadingAids::boxAnchor(const QList<QRect>& clear) const {
    // Below the question the canvas shows, at the canvas's left.
    QPoint anchor = canvas_->mapToGlobal(QPoint(0, 0));
    if (clear.size() > 1) anchor.setY(clear.last().bottom() + 8);
    return anchor;
}

namespace {

AnswerPrompt promptOf(const QuestionEntry& entry) {
    AnswerPrompt prompt{entry.questionText, {}};
    const int count = std::clamp(entry.choiceCount, 0, QuestionEntry::kMaxChoices);
    for (int i = 1; i <= count; ++i) prompt.choices.append(entry.choiceText[i]);
    return prompt;
}

}  // namespace

QString ReadingAids::askAnswer(const QuestionEntry& entry, const QString& title,
                               const QString& defaultText, const QString& run,
                               const QList<QuestionEntry>& runEntries) {
    const AnswerPrompt parsed = promptOf(entry);
    // A reading of the text stops: the question comes now.
    readAloud_->stop();
    const QScreen* where = window_->screen();
    const QRect room = where ? where->availableGeometry() : QRect(0, 0, 1024, 768);
    const QString screenName = where ? where->name() : QString();
    // The question and its choices read in the text's own font and size.
    const QFont reading = text1_->font();
    const bool sameRun =
        boxPlace_ && !run.isEmpty() && boxPlace_->run == run && boxPlace_->screen == screenName;
    AnswerBox box(parsed, title, defaultText, window_);
    const int width = sameRun ? boxPlace_->width : AnswerBox::widthFor(title, reading, room);
    box.layOut(reading, width, room);
    if (sameRun) {
        box.placeAt(boxPlace_->topLeft, room);
    } else {
        const QList<QRect> clear = keepClear();
        const QPoint anchor = boxAnchor(clear);
        // Where the tallest box of the run fits too, so that none has to move.
        int tallest = 0;
        for (const QuestionEntry& other : runEntries) {
            AnswerBox measured(promptOf(other), title, defaultText);
            measured.layOut(reading, width, room);
            tallest = std::max(tallest, measured.height());
        }
        box.placeClearOf(clear, anchor, tallest);
        boxPlace_ = BoxPlace{run, screenName, width, box.pos()};
    }
    answering_ = parsed;
    openBox_ = &box;
    openBoxTitle_ = title;
    const QString answer = box.ask(text1_, {readAction_, contrastAction_, zoomIn_, zoomOut_});
    openBox_ = nullptr;
    answering_.reset();
    readAloud_->stop();
    return answer;
}

}  // namespace olmaro
