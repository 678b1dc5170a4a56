#include "app/aids.h"

#include <QAction>
#include <QFontMetricsF>
#include <QMainWindow>
#include <QMenu>
#include <QTextToSpeech>
#include <QTimer>

#include "access/answerbox.h"
#include "access/canvasaccessible.h"
#include "access/contrast.h"
#include "access/labels.h"
#include "access/menuaccessible.h"
#include "access/readingfont.h"
#include "access/speechvoice.h"
#include "app/faces.h"
#include "app/textbox.h"
#include "canvas/textcanvas.h"
#include "canvas/ui/canvaswidget.h"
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
    if (settings.highContrast) canvas->canvas()->setTextPalette(&highContrastTextColor);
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

void ReadingAids::setVoiceFactory(ReadAloud::VoiceFactory factory) {
    voices_ = std::move(factory);
}

void ReadingAids::windowShown() {
    // After the window gave Text1 its own font.
    if (readingFont_) applyReadingFont(text1_, *readingFont_);
    labelForScreenReaders(window_);
    if (!announcer_) announcer_ = new CanvasAnnouncer(canvas_);
    // Whether an engine is installed at all is cheap to learn, but not needed before the window
    // is there; the engine itself is made only when F5 is first pressed.
    QTimer::singleShot(1000, this, &ReadingAids::checkEngineInstalled);
}

void ReadingAids::checkEngineInstalled() {
    if (readAloud_->voice()) return;
    if (QTextToSpeech::availableEngines().isEmpty())
        becameUnavailable(QStringLiteral("Aucun moteur de lecture à voix haute n'est installé."));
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
    const QRect question = printed.toAlignedRect().intersected(canvas_->rect());
    QList<QRect> rects = {text};
    if (!question.isEmpty())
        rects.append(QRect(canvas_->mapToGlobal(question.topLeft()), question.size()));
    return rects;
}

std::optional<QString> ReadingAids::askQuestion(const QString& prompt, const QString& title,
                                                const QString& defaultText) {
    const AnswerPrompt parsed = parseAnswerPrompt(prompt);
    if (parsed.choices.isEmpty()) return std::nullopt;
    // A reading of the text stops: the question comes now.
    readAloud_->stop();
    AnswerBox box(parsed, title, defaultText, window_);
    const QList<QRect> clear = keepClear();
    QPoint anchor = canvas_->mapToGlobal(QPoint(0, 0));
    if (clear.size() > 1) anchor.setY(clear.last().bottom() + 8);
    box.placeClearOf(clear, anchor);
    answering_ = parsed;
    const QString answer = box.ask(text1_, {readAction_});
    answering_.reset();
    readAloud_->stop();
    return answer;
}

}  // namespace olmaro
