#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QList>
#include <QMainWindow>

#include "access/zoom.h"
#include "canvas/textcanvas.h"
#include "report/printer.h"
#include "results/runjournal.h"
#include "state/context.h"
#include "state/quizstate.h"
#include "state/settings.h"
#include "state/window.h"

class QAction;
class QLabel;
class QPushButton;
class QTimer;

namespace olmaro {

class CanvasWidget;
class Clock;
class DirList;
class FileList;
class PlaceList;
class ReadingAids;
class TextBox;
class WorkshopWindows;

// The program's one window: it holds every control, the menus and the text canvas, owns the
// QuizState, implements Window with real widgets and routes each user event to its handler.
class Form1 : public QMainWindow, public Window {
    Q_OBJECT

public:
    // The client area in twips, and how many twips make a pixel.
    static constexpr int kClientWidthTwips = 11916;
    static constexpr int kClientHeightTwips = 8388;
    static constexpr int kTwipsPerPixel = 15;
    // The client area in whole pixels at zoom 1 (794 x 559).
    static QSize clientAreaAtOne();
    // How often the title clock is rewritten.
    static constexpr int kClockTickMs = 100;
    // How often events held while a handler waits on a file look whether it has ended.
    static constexpr int kHeldRetryMs = 30;

    // When the menus go into the menu bar: with the window, or once the first sign-in box is on
    // the screen (the program's own start), so that making the bar does not hold the box back.
    // Either way they are in it before the window first shows.
    enum class MenuBar { WithWindow, OnceSignInBoxShows };

    // The settings are read from settings now and at each sign-in; settings and clock must
    // outlive the window. Each report is printed on a printer that printers makes.
    Form1(const SettingsSource& settings, const Clock& clock, ReportPrinterFactory printers,
          QWidget* parent = nullptr, MenuBar menuBar = MenuBar::WithWindow);
    ~Form1() override;

    // The window's load event: the sign-in, before the window is first shown.
    void load();
    // True once the program was asked to end (quit item, F12, the title-bar button).
    bool quitRequested() const { return quitRequested_; }

    QuizState& state() { return state_; }
    WorkshopWindows& workshop() { return *workshop_; }
    TextCanvas& canvas() { return canvas_; }
    Context& context() { return context_; }
    // Read-aloud, the answer box that leaves the text readable, screen readers, reading font.
    ReadingAids& aids() { return *aids_; }

    // Sees the name of the handler an event is about to reach ("open_Click"); returning true keeps
    // the handler from running. For tests that check where events go without opening dialogs.
    using RouteHook = std::function<bool(const QString& handler)>;
    void setRouteHook(RouteHook hook) { routeHook_ = std::move(hook); }

    // Window
    void showControl(Control control, bool visible) override;
    bool isControlShown(Control control) const override;
    void setQuestionCaption(const QString& caption) override;
    QString questionCaption() const override;
    void setWindowCaption(const QString& caption) override;
    QString windowCaption() const override;
    void setMenuEnabled(MenuItem item, bool enabled) override;
    bool isMenuEnabled(MenuItem item) const override;
    QString text() const override;
    void setText(const QString& text) override;
    quint64 textSetCount() const override { return textSets_; }
    void setFileFolder(const QString& folder, FileListing listing = FileListing::All) override;
    QString fileFolder() const override;
    QString selectedFileName() const override;
    void setDirFolder(const QString& folder) override;
    QString dirFolder() const override;
    void setDrive(const QString& place) override;
    QString drive() const override;
    void messageBox(const QString& text, const QString& title = QString()) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QString askAnswer(const QuestionEntry& entry, const QString& title,
                      const QString& defaultText) override;
    QString passwordBox(const QString& prompt, const QString& title,
                        const QDateTime& notBefore = QDateTime()) override;
    int question(const QString& text, const QString& title, const QStringList& buttons,
                 int defaultButton = 0) override;
    void beep() override;
    void noteForTeacher(const QString& text) override;
    void quit() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centreInFrameOnce();
    // Moved by the user or the window manager, the window goes back to where it was put; on
    // another screen it is centred there.
    void keepInPlace();
    void createControls();
    void createMenus();
    // Puts the menus made by createMenus into the menu bar, once.
    void fillMenuBar();
    struct Route;
    static const std::vector<Route>& routes();
    void connectEvents();
    void placeBeforeSignIn();
    void centreOnScreen();
    void applyWindowIcon();
    void applyControlFonts();
    // The canvas at the program's zoom.
    void sizeCanvas();
    // Ctrl + and Ctrl −: the whole window one step larger or smaller, for this run.
    void zoomStep(bool larger);
    void route(const Route& row);
    void runRow(const Route& row);
    void hold(const Route& row);
    void releaseHeld();
    void run(void (*handler)(Context&));
    void run(void (*handler)(Context&, ReportPrinter&));
    void afterSignIn();
    // The end screen's hand-over: « Laisse ta place » and « Élève suivant », for a pupil only.
    void showHandOver();
    void showClassResults();
    void afterDialog();
    QWidget* widgetOf(Control control) const;
    QAction* actionOf(MenuItem item) const;
    // A double click in File1: in edit mode a question file opens in the question editor.
    void fileDoubleClicked();
    // A text opened for editing in Text1 (as a double click in edit mode would), at a line.
    void openTextAt(const QString& path, int line);

    const SettingsSource& settingsSource_;
    Settings settings_;
    const Clock& clock_;
    ReportPrinterFactory printers_;
    // Pupils' runs, kept when the setting resultsFolder names a folder.
    results::RunJournal journal_;

    // The canvas widget comes first: the canvas measures its fonts on it.
    CanvasWidget* canvasWidget_;
    DeviceMeasures measures_;
    TextCanvas canvas_;
    QuizState state_;
    Context context_;

    QLabel* picture2_ = nullptr;
    QLabel* picture1_ = nullptr;
    QPushButton* question_ = nullptr;
    QPushButton* fin_ = nullptr;
    QLabel* leavePlace_ = nullptr;
    QPushButton* nextPupil_ = nullptr;
    DirList* dir1_ = nullptr;
    FileList* file1_ = nullptr;
    PlaceList* drive1_ = nullptr;
    TextBox* text1_ = nullptr;
    QTimer* timer1_ = nullptr;
    ReadingAids* aids_ = nullptr;
    // The controls' places, fonts and pictures at factor 1, for every zoom.
    WindowZoom zoom_;

    QAction* open_ = nullptr;
    QAction* edite_ = nullptr;
    QAction* save_ = nullptr;
    QAction* nouvelExercice_ = nullptr;
    QAction* questionsTexte_ = nullptr;
    QAction* verifier_ = nullptr;
    QAction* publier_ = nullptr;
    QAction* renommer_ = nullptr;
    QAction* quit_ = nullptr;
    QAction* imprResultats_ = nullptr;
    QAction* aide_ = nullptr;
    QAction* resolution_ = nullptr;
    QAction* manuel_ = nullptr;
    QAction* vers_ = nullptr;
    QAction* classResults_ = nullptr;
    // The menus, in the order of the bar; in it once fillMenuBar has run.
    QList<QMenu*> menus_;
    bool menuBarFilled_ = false;
    QWidget* menuBarAfter_ = nullptr;  // the sign-in box the bar waits for

    WorkshopWindows* workshop_ = nullptr;
    RouteHook routeHook_;
    // The rows whose handlers are running, innermost last, and the events held while one waits.
    std::vector<const Route*> running_;
    std::vector<const Route*> held_;
    QTimer* heldTimer_ = nullptr;
    quint64 textSets_ = 0;
    bool quitRequested_ = false;
    bool shownOnce_ = false;
    bool centredInFrame_ = false;
    std::optional<QPoint> placedAt_;  // where centreOnScreen put the window's frame
    QString placedOn_;                // on which screen
    QTimer* settle_ = nullptr;        // a move is over when none follows it for a moment
    int movesBack_ = 0;               // going back in a row, which a window manager may refuse
    bool iconApplied_ = false;
    // The question button had the keyboard when it was hidden.
    bool buttonHadFocus_ = false;
};

}  // namespace olmaro
