#include "app/form1.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <initializer_list>

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>

#include "access/labels.h"
#include "access/scale.h"
#include "access/zoom.h"
#include "app/aids.h"
#include "app/dialogs.h"
#include "app/faces.h"
#include "app/help.h"
#include "app/lists.h"
#include "app/textbox.h"
#include "app/titleclock.h"
#include "app/workshopwindows.h"
#include "canvas/ui/canvaswidget.h"
#include "files/within.h"
#include "library/editing.h"
#include "library/exercise.h"
#include "library/exerciseload.h"
#include "library/paths.h"
#include "library/places.h"
#include "quiz/finish.h"
#include "quiz/question.h"
#include "report/printer.h"
#include "report/report.h"
#include "results/ui/openclassview.h"
#include "state/settings.h"
#include "state/signin.h"
#include "workshop/teacher.h"

namespace olmaro {

namespace {

// A rectangle given in twips, in pixels.
QRect twips(int left, int top, int width, int height) {
    auto px = [](int value) { return qRound(double(value) / Form1::kTwipsPerPixel); };
    return QRect(px(left), px(top), px(width), px(height));
}

QFont comicSans12() {
    return QFont(QStringLiteral("Comic Sans MS"), 12);
}

// A picture box at its place, hidden; it takes its picture when the window first shows (and
// sizes itself to it; without the picture it keeps its place and shows nothing).
QLabel* pictureBox(const QString& name, const QRect& place, QWidget* parent, WindowZoom& zoom) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    zoom.place(label, place);
    label->hide();
    return label;
}

}  // namespace

Form1::Form1(const SettingsSource& settings, const Clock& clock, ReportPrinterFactory printers,
             QWidget* parent, MenuBar menuBar)
    : QMainWindow(parent),
      settingsSource_(settings),
      settings_(settings.load()),
      clock_(clock),
      printers_(std::move(printers)),
      journal_(settings_.resultsFolder),
      canvasWidget_(new CanvasWidget(this)),
      measures_(canvasWidget_),
      canvas_(measures_),
      context_{*this, canvas_, clock_, state_, settings_, settingsSource_} {
    // A fixed single border: no maximise button, and the size stays (below).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Olmaro 3.0"));
    // The icon is read once the event loop runs, that is once the sign-in box is up; the box
    // takes it from the window then.
    QTimer::singleShot(0, this, &Form1::applyWindowIcon);
    canvasWidget_->setObjectName(QStringLiteral("canvas"));
    canvasWidget_->setCanvas(&canvas_);
    sizeCanvas();
    setCentralWidget(canvasWidget_);
    createControls();
    createMenus();
    aids_ = new ReadingAids(this, canvasWidget_, text1_, menus_.front(), quit_, settings_);
    aids_->setFeedbackSource([this]() { return feedbackToRead(state_); });
    if (menuBar == MenuBar::WithWindow) fillMenuBar();
    workshop_ = new WorkshopWindows(
        context_, this, [this](const QString& path, int line) { openTextAt(path, line); });
    // The window keeps the size of its menu bar and client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connectEvents();
    placeBeforeSignIn();
    timer1_->start();
}

Form1::~Form1() = default;

void Form1::createControls() {
    // Created in the order the Tab key visits them, each at its place in twips. The controls are
    // children of the canvas, which shows wherever none covers it.
    QWidget* client = canvasWidget_;

    drive1_ = new PlaceList([this] { return browsePlaces(settings_); }, client);
    drive1_->setObjectName(QStringLiteral("Drive1"));
    zoom_.place(drive1_, twips(0, 6120, 2410, 280));

    text1_ = new TextBox(client);
    text1_->setObjectName(QStringLiteral("Text1"));
    zoom_.place(text1_, twips(4680, 720, 7215, 7450));
    QPalette textColours = text1_->palette();
    textColours.setColor(QPalette::Base, Qt::black);
    textColours.setColor(QPalette::Text, Qt::white);
    text1_->setPalette(textColours);
    text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text1_->setTabChangesFocus(true);
    text1_->setText(QStringLiteral("Text1"));

    file1_ = new FileList(client);
    file1_->setObjectName(QStringLiteral("File1"));
    zoom_.place(file1_, twips(0, 720, 4695, 5060));

    dir1_ = new DirList(client);
    dir1_->setObjectName(QStringLiteral("Dir1"));
    zoom_.place(dir1_, twips(2520, 6120, 2052, 2115));

    fin_ = new QPushButton(QStringLiteral("Fin"), client);
    fin_->setObjectName(QStringLiteral("fin"));
    zoom_.place(fin_, twips(720, 4440, 2652, 492));
    fin_->setAutoDefault(false);

    question_ = new QPushButton(QStringLiteral("Questions"), client);
    question_->setObjectName(QStringLiteral("Question"));
    zoom_.place(question_, twips(840, 4440, 2412, 492));
    question_->setAutoDefault(false);

    // The end screen tells the child how to hand over, below the results in the column left of
    // the text: the button does what F1 does.
    leavePlace_ = new QLabel(QStringLiteral("Laisse ta place"), client);
    leavePlace_->setObjectName(QStringLiteral("laisseTaPlace"));
    zoom_.place(leavePlace_, twips(360, 6000, 4080, 480));
    leavePlace_->setAlignment(Qt::AlignCenter);
    QPalette onBlue = leavePlace_->palette();
    onBlue.setColor(QPalette::WindowText, Qt::white);
    leavePlace_->setPalette(onBlue);
    leavePlace_->hide();
    nextPupil_ = new QPushButton(QStringLiteral("Élève suivant"), client);
    nextPupil_->setObjectName(QStringLiteral("eleveSuivant"));
    zoom_.place(nextPupil_, twips(360, 6540, 4080, 1080));
    nextPupil_->setAutoDefault(false);
    nextPupil_->hide();
    connect(nextPupil_, &QPushButton::clicked, this, [this] { open_->trigger(); });

    picture1_ = pictureBox(QStringLiteral("Picture1"), twips(1920, 3600, 336, 312), client, zoom_);
    picture2_ = pictureBox(QStringLiteral("Picture2"), twips(1920, 3600, 336, 312), client, zoom_);

    setTabOrder(drive1_, text1_);
    setTabOrder(text1_, file1_);
    setTabOrder(file1_, dir1_);
    setTabOrder(dir1_, fin_);
    setTabOrder(fin_, nextPupil_);
    setTabOrder(nextPupil_, question_);
    setTabOrder(question_, picture1_);
    setTabOrder(picture1_, picture2_);

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(kClockTickMs);

    heldTimer_ = new QTimer(this);
    heldTimer_->setSingleShot(true);
    connect(heldTimer_, &QTimer::timeout, this, &Form1::releaseHeld);
}

void Form1::createMenus() {
    auto item = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromUtf8(name));
        return action;
    };

    // Made apart from the bar: the bar itself, with the pictures of its overflow button, may be
    // made once the sign-in box shows (fillMenuBar).
    auto menu = [this](const QString& title) {
        menus_.append(new QMenu(title, this));
        return menus_.back();
    };

    QMenu* file = menu(QStringLiteral("&Fichier"));
    file->setObjectName(QStringLiteral("file"));
    open_ = item(file, "open", QStringLiteral("&Ouvrir"));
    open_->setShortcut(QKeySequence(Qt::Key_F1));
    edite_ = item(file, "edite", QStringLiteral("&Parcourir, éditer"));
    save_ = item(file, "save", QStringLiteral("&Sauver"));
    // The teacher's view of the class's runs: in the menu only when a results folder is set.
    classResults_ = new QAction(QStringLiteral("Résultats de la &classe"), this);
    classResults_->setObjectName(QStringLiteral("resultatsClasse"));
    classResults_->setEnabled(false);
    if (journal_.enabled()) file->addAction(classResults_);
    file->addSeparator();
    nouvelExercice_ = item(file, "nouvelExercice", QStringLiteral("&Nouvel exercice..."));
    questionsTexte_ = item(file, "questionsTexte", QStringLiteral("Q&uestions de ce texte"));
    verifier_ = item(file, "verifier", QStringLiteral("&Vérifier la bibliothèque"));
    publier_ = item(file, "publier", QStringLiteral("Pu&blier"));
    renommer_ = item(file, "renommer", QStringLiteral("&Renommer..."));
    file->addSeparator();
    quit_ = item(file, "quit", QStringLiteral("&Quitter"));
    quit_->setShortcut(QKeySequence(Qt::Key_F12));

    QMenu* imprimer = menu(QStringLiteral("&Imprimer"));
    imprimer->setObjectName(QStringLiteral("imprimer"));
    imprResultats_ = item(imprimer, "imprésultats", QStringLiteral("Résultats"));

    QMenu* help = menu(QStringLiteral("?"));
    help->setObjectName(QStringLiteral("help"));
    aide_ = item(help, "Aide", QStringLiteral("&Aide"));
    resolution_ = item(help, "resolution", QStringLiteral("&Résolution d'écran"));
    manuel_ = item(help, "Manuel", QStringLiteral("&Manuel"));
    vers_ = item(help, "vers", QStringLiteral("A &propos de..."));
}

void Form1::fillMenuBar() {
    if (menuBarFilled_) return;
    menuBarFilled_ = true;
    QMenuBar* bar = menuBar();
    for (QMenu* menu : std::as_const(menus_)) {
        // As QMenuBar::addMenu makes them: children of the bar.
        menu->setParent(bar, menu->windowFlags());
        bar->addMenu(menu);
    }
}

// The routing table -----------------------------------------------------------------------------

namespace {

// Connects one signal of a sender, of the class that declares the signal, to a slot.
using Connector = std::function<void(QObject* sender, QObject* receiver, std::function<void()>)>;

template <typename Sender, typename... Args>
Connector on(void (Sender::*signal)(Args...)) {
    return [signal](QObject* sender, QObject* receiver, std::function<void()> slot) {
        auto* typed = qobject_cast<Sender*>(sender);
        if (!typed) qFatal("routing: %s has no such signal", qPrintable(sender->objectName()));
        QObject::connect(typed, signal, receiver, [slot] { slot(); });
    };
}

}  // namespace

// One row per user event: the object name of the control, menu item or timer, its signal, the
// handler it reaches, and everything the window does around that handler. Adding a menu item or a
// button is adding its row.
struct Form1::Route {
    // Whether the handler gives Text1 another text: the teacher's unsaved edits are then offered
    // for saving first, and Annuler, or a save that failed, keeps them and stops the event there.
    // Quitting offers them in closeEvent, which the quit item and F12 go through.
    enum class Text1 { Kept, Replaced };
    // Whether the handler leaves a pupil's run for the next sign-in: the child is asked first, and
    // « Non » stops the event there. Quitting asks in closeEvent.
    enum class PupilRun { Kept, Left };
    // Whether the event is taken while another handler waits on a file (runWithin), the event
    // loop running underneath it: held until that handler ended, or run at once.
    enum class Waiting { Held, Runs };

    const char* object;   // the sender's object name; none for the window's load event
    Connector event;      // which of its signals
    const char* handler;  // the handler's name, as the route hook sees it
    Text1 text;
    PupilRun run;
    bool (*before)(Form1&);  // what the window does first, or nothing; false stops the event
    void (*call)(Form1&);
    void (*after)(Form1&);  // what the window does once the handler returned, or nothing
    Waiting waiting = Waiting::Held;
};

#define OLMARO_ROUTE(object, signal, handler, text)                         \
    Route {                                                                 \
        object, on(signal), #handler, text, Route::PupilRun::Kept, nullptr, \
            [](Form1& form) { form.run(handler); }, nullptr                 \
    }

const std::vector<Form1::Route>& Form1::routes() {
    // Whether the handler gives Text1 another text.
    constexpr Route::Text1 keeps = Route::Text1::Kept, replaces = Route::Text1::Replaced;
    // Whether it leaves a pupil's run for the next sign-in.
    constexpr Route::PupilRun stays = Route::PupilRun::Kept, leaves = Route::PupilRun::Left;
    // clang-format off
    static const std::vector<Route> table = {
        // The window's load event, the first sign-in: connected to no signal, the first row.
        Route{nullptr, nullptr, "Form_Load", keeps, stays,
              nullptr,
              [](Form1& form) { form.run(Form_Load); },
              [](Form1& form) { form.afterSignIn(); }},
        // The class journal keeps the run in progress when it is left for the next sign-in, which
        // finds the teacher's workshop windows closed.
        Route{"open", on(&QAction::triggered), "open_Click", replaces, leaves,
              [](Form1& form) {
                  if (!form.workshop_->closeAll()) return false;
                  results::beforeLeaving(form.context_, form.journal_);
                  return true;
              },
              [](Form1& form) { form.run(open_Click); },
              [](Form1& form) { form.afterSignIn(); }},
        OLMARO_ROUTE("edite",          &QAction::triggered,      edite_Click,          keeps),
        OLMARO_ROUTE("save",           &QAction::triggered,      save_Click,           keeps),
        OLMARO_ROUTE("nouvelExercice", &QAction::triggered,      nouvelExercice_Click, replaces),
        Route{"questionsTexte", on(&QAction::triggered), "questionsTexte_Click", keeps, stays,
              nullptr, [](Form1& form) { form.workshop_->editQuestionsOfText(); }, nullptr},
        Route{"verifier", on(&QAction::triggered), "verifier_Click", keeps, stays,
              nullptr, [](Form1& form) { form.workshop_->showLibraryCheck(); }, nullptr},
        OLMARO_ROUTE("publier",        &QAction::triggered,      publier_Click,        keeps),
        // The question editor, which may hold the old names, is closed first (it offers to save).
        Route{"renommer", on(&QAction::triggered), "renommer_Click", keeps, stays,
              [](Form1& form) { return form.workshop_->closeAll(); },
              [](Form1& form) { form.run(renommer_Click); }, nullptr},
        OLMARO_ROUTE("quit",           &QAction::triggered,      quit_Click,           keeps),
        OLMARO_ROUTE("imprésultats",   &QAction::triggered,      impresultats_Click,   keeps),
        OLMARO_ROUTE("Aide",           &QAction::triggered,      Aide_Click,           keeps),
        OLMARO_ROUTE("resolution",     &QAction::triggered,      resolution_Click,     keeps),
        OLMARO_ROUTE("Manuel",         &QAction::triggered,      Manuel_Click,         replaces),
        OLMARO_ROUTE("vers",           &QAction::triggered,      vers_Click,           keeps),
        // Read-aloud works on the window's own widgets, not through the handlers' window.
        Route{"lire", on(&QAction::triggered), "lire_Click", keeps, stays,
              nullptr, [](Form1& form) { form.aids_->pressReadAloud(); }, nullptr},
        Route{"contraste", on(&QAction::triggered), "contraste_Click", keeps, stays,
              nullptr,
              [](Form1& form) {
                  form.aids_->setHighContrast(form.aids_->contrastAction()->isChecked());
              },
              nullptr},
        Route{"agrandir", on(&QAction::triggered), "agrandir_Click", keeps, stays,
              nullptr, [](Form1& form) { form.zoomStep(true); }, nullptr},
        Route{"reduire", on(&QAction::triggered), "reduire_Click", keeps, stays,
              nullptr, [](Form1& form) { form.zoomStep(false); }, nullptr},
        OLMARO_ROUTE("Drive1",         &PlaceList::placeChosen,  Drive1_Change,        keeps),
        OLMARO_ROUTE("Dir1",           &DirList::folderChosen,   Dir1_Change,          keeps),
        // A double click arrives after the click on the same item.
        OLMARO_ROUTE("File1",          &FileList::clickedByUser, File1_Click,          keeps),
        Route{"File1", on(&FileList::doubleClickedByUser), "File1_DblClick", replaces, stays,
              nullptr, [](Form1& form) { form.fileDoubleClicked(); }, nullptr},
        OLMARO_ROUTE("Question",       &QPushButton::clicked,    Question_Click,       replaces),
        // The class journal keeps the run once it ended.
        Route{"fin", on(&QPushButton::clicked), "fin_Click", replaces, stays,
              nullptr,
              [](Form1& form) { form.run(fin_Click); },
              [](Form1& form) { results::afterFinish(form.context_, form.journal_); }},
        // The clock goes on while a handler waits: it only writes the title.
        Route{"Timer1", on(&QTimer::timeout), "Timer1_Timer", keeps, stays,
              nullptr, [](Form1& form) { form.run(Timer1_Timer); }, nullptr,
              Route::Waiting::Runs},
        Route{"resultatsClasse", on(&QAction::triggered), "classResults_Click", keeps, stays,
              nullptr, [](Form1& form) { form.showClassResults(); }, nullptr},
    };
    // clang-format on
    return table;
}

#undef OLMARO_ROUTE

void Form1::connectEvents() {
    for (const Route& row : routes()) {
        if (row.object == nullptr) continue;
        const QList<QObject*> senders = findChildren<QObject*>(QString::fromUtf8(row.object));
        if (senders.size() != 1)
            qFatal("routing: %lld objects named %s", qlonglong(senders.size()), row.object);
        row.event(senders.first(), this, [this, &row] { route(row); });
    }
}

// While a handler waits on a file, the event loop runs underneath it: an event that comes then (a
// timer's, a screen reader's press of a menu item) must not start another handler on the state
// the first one is changing. It is held and taken once that handler ended, once however often it
// came; the event of the handler that waits is not taken again (a second save is not started).
// Keys and clicks need no holding: the wait leaves input to Qt, which keeps it for later.
void Form1::route(const Route& row) {
    if (waitingForFiles() && row.waiting == Route::Waiting::Held) {
        hold(row);
        return;
    }
    running_.push_back(&row);
    runRow(row);
    running_.pop_back();
    if (running_.empty() && !held_.empty()) heldTimer_->start(0);
}

void Form1::runRow(const Route& row) {
    if (routeHook_ && routeHook_(QString::fromUtf8(row.handler))) return;
    try {
        if (row.text == Route::Text1::Replaced && !settleUnsavedEdits(context_)) return;
        if (row.run == Route::PupilRun::Left && !confirmLeavingRun(context_)) return;
        if (row.before && !row.before(*this)) return;
        row.call(*this);
        if (row.after) row.after(*this);
    } catch (const std::exception& error) {
        // A handler that fails must not take the pupil's work with it: say so and keep running.
        messageBox(QStringLiteral("Une erreur inattendue est survenue ; le programme continue.\r") +
                   QString::fromLocal8Bit(error.what()));
    }
}

void Form1::hold(const Route& row) {
    const auto has = [&row](const std::vector<const Route*>& rows) {
        return std::find(rows.begin(), rows.end(), &row) != rows.end();
    };
    if (has(running_) || has(held_)) return;
    held_.push_back(&row);
    if (!heldTimer_->isActive()) heldTimer_->start(kHeldRetryMs);
}

void Form1::releaseHeld() {
    if (waitingForFiles()) {
        heldTimer_->start(kHeldRetryMs);
        return;
    }
    if (!running_.empty()) return;  // the handler's end releases them
    const std::vector<const Route*> rows = std::move(held_);
    held_.clear();
    for (const Route* row : rows) route(*row);
}

void Form1::run(void (*handler)(Context&)) {
    handler(context_);
    showHandOver();
}

void Form1::showHandOver() {
    const bool shown = state_.finished && !state_.teacherSignedIn && !state_.trial;
    // Not given the focus: Enter pressed « to go on » must not hand over before the results
    // are printed.
    if (shown != nextPupil_->isHidden()) return;
    leavePlace_->setVisible(shown);
    nextPupil_->setVisible(shown);
}

void Form1::afterSignIn() {
    buttonHadFocus_ = false;
    // A pupil reads the text and never types into it; the teacher edits it.
    text1_->setReadingOnly(!state_.teacherSignedIn);
    classResults_->setEnabled(journal_.enabled() && state_.teacherSignedIn);
    results::afterSignIn(context_, journal_);
}

void Form1::showClassResults() {
    if (!journal_.enabled() || !state_.teacherSignedIn) return;
    results::openClassResults(journal_.folder(), printers_, clock_, this);
    afterDialog();
}

void Form1::run(void (*handler)(Context&, ReportPrinter&)) {
    const std::unique_ptr<ReportPrinter> printer = printers_();
    handler(context_, *printer);
}

void Form1::fileDoubleClicked() {
    const QString path = joinPath(fileFolder(), selectedFileName());
    if (state_.editMode == 1 && state_.teacherSignedIn && !selectedFileName().isEmpty() &&
        isQuestionFilePath(path)) {
        // The questions' file opens as a form; its text is one tab of it.
        state_.textFileName = selectedFileName();
        workshop_->editQuestions(path);
        return;
    }
    const quint64 before = textSets_;
    run(File1_DblClick);
    // Enter on a file while browsing: the keyboard goes on in the text just opened.
    if (textSets_ != before && text1_->isVisible()) text1_->setFocus(Qt::OtherFocusReason);
}

void Form1::openTextAt(const QString& path, int line) {
    // The text opens in Text1: the teacher's unsaved edits are offered for saving first.
    if (!settleUnsavedEdits(context_)) return;
    const QFileInfo info(path);
    if (state_.editMode != 1) run(edite_Click);
    setDrive(settings_.libraryRoot);
    setDirFolder(info.path());
    setFileFolder(info.path());
    state_.textFileName = info.fileName();
    run(OpenExercise);
    if (state_.textPath != path) return;  // not opened: the teacher was told why
    const QTextBlock block = text1_->document()->findBlockByNumber(qMax(0, line - 1));
    if (block.isValid()) {
        text1_->setTextCursor(QTextCursor(block));
        text1_->centerCursor();
    }
    activateWindow();
    text1_->setFocus();
}

void Form1::load() {
    route(routes().front());
    // The bar is in the window when it shows, though no sign-in box was painted.
    fillMenuBar();
}

// Window --------------------------------------------------------------------------------------

QWidget* Form1::widgetOf(Control control) const {
    switch (control) {
        case Control::Question:
            return question_;
        case Control::Fin:
            return fin_;
        case Control::File1:
            return file1_;
        case Control::Dir1:
            return dir1_;
        case Control::Drive1:
            return drive1_;
        case Control::Picture1:
            return picture1_;
        case Control::Picture2:
            return picture2_;
    }
    return nullptr;
}

QAction* Form1::actionOf(MenuItem item) const {
    switch (item) {
        case MenuItem::Save:
            return save_;
        case MenuItem::Edite:
            return edite_;
        case MenuItem::ImprResultats:
            return imprResultats_;
        case MenuItem::NouvelExercice:
            return nouvelExercice_;
        case MenuItem::QuestionsTexte:
            return questionsTexte_;
        case MenuItem::Verifier:
            return verifier_;
        case MenuItem::Publier:
            return publier_;
        case MenuItem::Renommer:
            return renommer_;
    }
    return nullptr;
}

void Form1::showControl(Control control, bool visible) {
    QWidget* widget = widgetOf(control);
    const bool button = control == Control::Question || control == Control::Fin;
    // « Questions » hides while its question is asked; the keyboard comes back to the button that
    // follows (the next question or « Fin »), not to the text it fell to.
    if (button && !visible && widget->hasFocus()) buttonHadFocus_ = true;
    widget->setVisible(visible);
    if (button && visible && buttonHadFocus_) {
        buttonHadFocus_ = false;
        widget->setFocus(Qt::OtherFocusReason);
    }
}

// The control's own flag: the sign-in sets it before the window is first shown.
bool Form1::isControlShown(Control control) const {
    return !widgetOf(control)->isHidden();
}

void Form1::setQuestionCaption(const QString& caption) {
    question_->setText(caption);
}
QString Form1::questionCaption() const {
    return question_->text();
}

void Form1::setWindowCaption(const QString& caption) {
    setWindowTitle(caption);
    // Set again only when it changes: each setting is news on the accessibility bus.
    const QString name = windowNameWithoutClock(caption);
    if (name != accessibleName()) setAccessibleName(name);
}
QString Form1::windowCaption() const {
    return windowTitle();
}

void Form1::setMenuEnabled(MenuItem item, bool enabled) {
    actionOf(item)->setEnabled(enabled);
}
bool Form1::isMenuEnabled(MenuItem item) const {
    return actionOf(item)->isEnabled();
}

QString Form1::text() const {
    return text1_->rawText();
}
void Form1::setText(const QString& text) {
    // The same text again keeps the pupil's place in it; it counts as given all the same.
    text1_->showText(text);
    ++textSets_;
}

void Form1::setFileFolder(const QString& folder, FileListing listing) {
    // The question files are read away from the window, for a bound, as the list is. Pupils are
    // not offered drafts, nor texts without questions; the teacher sees which are drafts.
    const QStringList drafts = runWithin(kFileWaitLimit, [folder]() {
                                   return draftTexts(folder);
                               }).value_or(QStringList());
    if (listing == FileListing::All) {
        file1_->setFolder(folder, {}, drafts);
        return;
    }
    const QStringList leftOut = runWithin(kFileWaitLimit, [folder]() {
                                    return textsWithoutQuestions(folder);
                                }).value_or(QStringList());
    file1_->setFolder(folder, leftOut + drafts);
}
QString Form1::fileFolder() const {
    return file1_->folder();
}
QString Form1::selectedFileName() const {
    return file1_->selectedName();
}

void Form1::setDirFolder(const QString& folder) {
    dir1_->setFolder(folder, drive1_->place());
}
QString Form1::dirFolder() const {
    return dir1_->folder();
}

void Form1::setDrive(const QString& place) {
    drive1_->setPlace(place);
}
QString Form1::drive() const {
    return drive1_->place();
}

void Form1::messageBox(const QString& text, const QString& title) {
    showMessage(this, text, title);
    afterDialog();
}

QString Form1::inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    InputDialog box(prompt, title, defaultText, InputDialog::Echo::Normal, this);
    // The first sign-in box: the menu bar is made once it is painted, while the name is typed.
    if (!menuBarFilled_ && !menuBarAfter_) {
        menuBarAfter_ = &box;
        box.installEventFilter(this);
    }
    const QString answer = box.ask();
    if (menuBarAfter_ == &box) {
        box.removeEventFilter(this);
        menuBarAfter_ = nullptr;
    }
    afterDialog();
    return answer;
}

QString Form1::askAnswer(const QuestionEntry& entry, const QString& title,
                         const QString& defaultText) {
    // A question's answer box leaves the text readable.
    // One run: one pupil, one text, from its opening.
    const QString run = state_.userName + QLatin1Char('\n') + state_.textPath + QLatin1Char('\n') +
                        QString::number(state_.startTime);
    QList<QuestionEntry> entries;
    const int count =
        std::clamp(state_.questionnaire.questionCount, 0, Questionnaire::kMaxQuestions);
    for (int q = 1; q <= count; ++q) entries.append(state_.questionnaire.entries[q]);
    const QString answer = aids_->askAnswer(entry, title, defaultText, run, entries);
    afterDialog();
    return answer;
}

QString Form1::passwordBox(const QString& prompt, const QString& title,
                           const QDateTime& notBefore) {
    InputDialog box(prompt, title, QString(), InputDialog::Echo::Masked, this);
    if (notBefore.isValid()) box.waitUntil(notBefore, clock_);
    const QString answer = box.ask();
    afterDialog();
    return answer;
}

int Form1::question(const QString& text, const QString& title, const QStringList& buttons,
                    int defaultButton) {
    const int chosen = askQuestion(this, text, title, buttons, defaultButton);
    afterDialog();
    return chosen;
}

void Form1::afterDialog() {
    // Without a window manager the focus stays nowhere once a dialog closes; F1 and F12 must
    // keep working.
    if (isVisible()) activateWindow();
}

void Form1::noteForTeacher(const QString& text) {
    std::fputs(qPrintable(QStringLiteral("olmaro : ") + QString(text).replace(u'\r', u'\n') +
                          QLatin1Char('\n')),
               stderr);
}

void Form1::beep() {
    QApplication::beep();
}

void Form1::quit() {
    close();
}

// The one way out: the quit item, F12 and the title-bar button. Files are opened and closed
// within each handler, so nothing is left open: end now.
void Form1::closeEvent(QCloseEvent* event) {
    if (!confirmLeavingRun(context_) || !settleUnsavedEdits(context_)) {
        event->ignore();
        return;
    }
    // A run left with F12 or the title-bar button is kept, marked as unfinished.
    if (!quitRequested_) results::beforeLeaving(context_, journal_);
    quitRequested_ = true;
    timer1_->stop();
    event->accept();
    QCoreApplication::exit(0);
}

void Form1::placeBeforeSignIn() {
    // The sign-in boxes appear over the middle of the window's place. The client area's fixed
    // size is enough for that: laying the window out would measure every control and the menu
    // bar before the sign-in box could show. The window is centred whole when it first shows.
    if (const QScreen* where = screen()) {
        QRect client(QPoint(), canvasWidget_->size());
        client.moveCenter(where->availableGeometry().center());
        // The boxes centre themselves on the window, which has no size of its own yet.
        setGeometry(client);
    }
}

void Form1::centreOnScreen() {
    // The frame, known once the window manager has framed the window, is taken into account.
    layout()->activate();
    if (const QScreen* where = screen()) {
        const QRect room = where->availableGeometry();
        QRect frame = frameGeometry();
        frame.moveCenter(room.center());
        // A frame taller or wider than the screen keeps its title bar on it.
        frame.moveTopLeft(QPoint(qMax(frame.left(), room.left()), qMax(frame.top(), room.top())));
        move(frame.topLeft());
        placedAt_ = frame.topLeft();
        placedOn_ = where->name();
    }
}

// Once the window manager has put its frame round the window, the window is centred again, frame
// included, once. Some window managers move the window as they frame it; others leave it where it
// was and only the first exposure of the framed window tells.
void Form1::centreInFrameOnce() {
    if (shownOnce_ && !centredInFrame_ && frameGeometry() != geometry()) {
        centredInFrame_ = true;
        if (QWindow* handle = windowHandle()) handle->removeEventFilter(this);
        centreOnScreen();
    }
}

void Form1::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    centreInFrameOnce();
    keepInPlace();
}

void Form1::keepInPlace() {
    // Only once framed: the window manager's own move as it frames the window is taken above.
    if (!centredInFrame_ || !placedAt_) return;
    const QScreen* where = screen();
    if (where && where->name() != placedOn_) {
        centreOnScreen();
        return;
    }
    // Once the move is over: going back from inside a drag would only fight it.
    if (!settle_) {
        settle_ = new QTimer(this);
        settle_->setSingleShot(true);
        settle_->setInterval(150);
        connect(settle_, &QTimer::timeout, this, [this] {
            if (!placedAt_ || pos() == *placedAt_) {
                movesBack_ = 0;
                return;
            }
            // A window manager that keeps putting it elsewhere has the last word.
            if (++movesBack_ > 3) {
                placedAt_ = pos();
                movesBack_ = 0;
                return;
            }
            move(*placedAt_);
        });
    }
    settle_->start();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle()) centreInFrameOnce();
    if (event->type() == QEvent::Paint && watched == menuBarAfter_ && menuBarAfter_) {
        // After this paint, not within it: the box is on the screen first.
        menuBarAfter_->removeEventFilter(this);
        menuBarAfter_ = nullptr;
        QTimer::singleShot(0, this, &Form1::fillMenuBar);
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    applyWindowIcon();
    applyControlFonts();
    zoom_.setPicture(picture1_, QStringLiteral(":/faces/smile.png"));
    zoom_.setPicture(picture2_, QStringLiteral(":/faces/frown.png"));
    aids_->windowShown();
    centreOnScreen();
    if (QWindow* handle = windowHandle()) handle->installEventFilter(this);
}

void Form1::applyWindowIcon() {
    if (iconApplied_) return;
    iconApplied_ = true;
    setWindowIcon(QIcon(QStringLiteral(":/icons/olmaro.png")));
}

void Form1::applyControlFonts() {
    // Given when the window first shows, not when it is built: the sign-in box comes before the
    // window, and it need not wait while a list or the text box loads its font and lays itself
    // out again for it.
    for (QWidget* list : std::initializer_list<QWidget*>{drive1_, file1_, dir1_})
        zoom_.setFont(list, listFont());
    for (QWidget* control : std::initializer_list<QWidget*>{fin_, question_})
        zoom_.setFont(control, comicSans12());
    // The reading font the classroom chose, when it chose one.
    zoom_.setFont(text1_, aids_->readingFace().value_or(comicSans12()));
    QFont large = comicSans12();
    large.setPointSize(18);
    large.setBold(true);
    for (QWidget* control : std::initializer_list<QWidget*>{leavePlace_, nextPupil_})
        zoom_.setFont(control, large);
}

QSize Form1::clientAreaAtOne() {
    return QSize(qRound(double(kClientWidthTwips) / kTwipsPerPixel),
                 qRound(double(kClientHeightTwips) / kTwipsPerPixel));
}

void Form1::sizeCanvas() {
    const double factor = zoomFactor();
    canvasWidget_->setZoom(factor);
    // The whole pixels at zoom 1, times the factor: the same size as Qt's own scaling gives.
    const QSize atOne = clientAreaAtOne();
    canvasWidget_->setFixedSize(qRound(atOne.width() * factor), qRound(atOne.height() * factor));
}

void Form1::zoomStep(bool larger) {
    // Never so large that the window leaves the screen it is on.
    const QScreen* where = screen();
    const double fitting = where ? fittingScale(unscaledWindowSize(clientAreaAtOne()),
                                                where->availableGeometry().size())
                                 : zoomFactor();
    const double factor = larger ? largerScale(zoomFactor(), fitting) : smallerScale(zoomFactor());
    if (qFuzzyCompare(factor, zoomFactor())) {
        aids_->zoomRefused(larger);
        return;
    }
    setZoomFactor(factor);
    sizeCanvas();
    zoom_.apply();
    centreOnScreen();
    aids_->zoomChanged();
}

}  // namespace olmaro
