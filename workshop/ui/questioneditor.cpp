/*
 * Edits one question file, either through a form or as raw text, and keeps its side file of
 * feedbacks and skills in step. The form works on questions_, with current_ and currentChoice_
 * saying what the buttons act on; the raw tab holds text that goes back into questions_ when it is
 * edited and read again. load must run before there is anything to edit, and it keeps the file's
 * stamp, against which each save checks the disk. While showing_ is set, changes made by the code
 * itself are not taken for the teacher's.
 */
#include "workshop/ui/questioneditor.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "access/notice.h"
#include "access/radioaccessible.h"
#include "files/replace.h"
#include "files/sharedfiles.h"
#include "files/textfile.h"
#include "library/lookalike.h"
#include "library/ondisk.h"
#include "library/skills.h"
#include "workshop/bank.h"
#include "workshop/check.h"

namespace olmaro {

namespace {

// The tab numbers follow the order in which the constructor adds the tabs, the form first; change
// both together.
constexpr int kFormTab = 0;
// The largest question file the editor opens.
constexpr qint64 kMaxEditedBytes = 256 * 1024;
constexpr int kRawTab = 1;

// A question file's text as the text tab shows it, whatever the form holds: the counts as the
// form has them, line ends as the text box has them.
QString questionFileText(const Questions& questions) {
    QString text = QString::number(questions.size()) + QLatin1Char('\n');
    for (const Question& question : questions) {
        text += question.text + QLatin1Char('\n');
        text += QString::number(question.choices.size()) + QLatin1Char('\n');
        for (const QString& choice : question.choices) text += choice + QLatin1Char('\n');
        text += QString::number(question.right) + QLatin1Char('\n');
    }
    return text;
}

// Works on its own copy, so the form keeps what was typed. Trying, exporting and saving go through
// here, so that each deals with the same characters.
Questions withLookAlikesReplaced(Questions questions) {
    for (Question& question : questions) {
        question.text = replaceLookAlikes(question.text);
        for (QString& choice : question.choices) choice = replaceLookAlikes(choice);
    }
    return questions;
}

// The first fault that an edited text holds, for a message; empty when none.
QString unwritableFault(const QString& what, const QString& text) {
    // The look-alikes are replaced first, as a save does, so that a character that a save would
    // turn into a writable one is not reported.
    const char32_t bad = firstUnwritable(replaceLookAlikes(text));
    if (bad == 0) return {};
    return QStringLiteral(
               "%1 contient le caractère %2, qu'un fichier de questions ne peut pas "
               "contenir.")
        .arg(what, describeCharacter(bad));
}

// A question as the list shows it: a very long one is cut, which the list draws at once.
QString listed(const QString& text) {
    // Text of 200 characters shows whole; from 201 on, the first 200 are followed by an ellipsis.
    // The question itself is not shortened.
    constexpr qsizetype kShown = 200;
    return text.size() <= kShown ? text : text.left(kShown) + QChar(0x2026);
}

// What the editor shows once a save is done.
QString savedNote(const QString& path) {
    return QStringLiteral("Enregistré dans %1.").arg(QFileInfo(path).fileName());
}

}  // namespace

// The order matters: the build functions create the widgets, the connections then need all of
// them, and the list and form are filled last. The file is not read here; until load is called,
// the editor shows an empty form.
QuestionEditor::QuestionEditor(const QString& path, EditorDialogs dialogs, QWidget* parent)
    : QWidget(parent), path_(path), dialogs_(std::move(dialogs)) {
    setWindowTitle(QStringLiteral("Questions : %1").arg(QFileInfo(path).fileName()));

    tabs_ = new QTabWidget(this);
    auto* form = new QWidget(tabs_);
    raw_ = new QPlainTextEdit(tabs_);
    raw_->setObjectName(QStringLiteral("raw"));
    raw_->setLineWrapMode(QPlainTextEdit::NoWrap);
    tabs_->addTab(form, QStringLiteral("&Formulaire"));
    tabs_->addTab(raw_, QStringLiteral("Te&xte brut"));
    auto* columns = new QHBoxLayout(form);
    columns->addLayout(buildQuestionList(form), 2);
    columns->addLayout(buildQuestionForm(form), 3);

    faultLabel_ = new QLabel(this);
    faultLabel_->setObjectName(QStringLiteral("faults"));
    faultLabel_->setTextFormat(Qt::PlainText);
    faultLabel_->setWordWrap(true);
    faultLabel_->setStyleSheet(QStringLiteral("color: #b00000;"));
    // A fault appears, or a save is done, where a teacher who cannot see would not look: a
    // screen reader is told.
    installNoticeAccessibility();
    // Radio buttons are made anew for each question shown, so this is set up before any of them
    // exists.
    installRadioButtonAccessibility();
    notice_ = new ScreenReaderNotice(this);

    auto* main = new QVBoxLayout(this);
    main->addWidget(tabs_, 1);
    main->addWidget(faultLabel_);
    main->addLayout(buildBottomRow());

    connectButtons();
    connectEdits();
    setTabOrder(questionList_, addQuestion_);
    refreshList();
    showQuestion();
}

QLayout* QuestionEditor::buildQuestionList(QWidget* form) {
    // Left: the questions in order.
    questionList_ = new QListWidget(form);
    questionList_->setObjectName(QStringLiteral("questions"));
    auto* listLabel = new QLabel(QStringLiteral("&Liste des questions (20 au plus) :"), form);
    listLabel->setBuddy(questionList_);
    auto* left = new QVBoxLayout;
    left->addWidget(listLabel);
    left->addWidget(questionList_, 1);
    auto* questionButtons = new QHBoxLayout;
    questionButtons->addWidget((addQuestion_ = makeButton(QStringLiteral("addQuestion"),
                                                          QStringLiteral("&Nouvelle question"))));
    questionButtons->addWidget(
        (removeQuestion_ = makeButton(QStringLiteral("removeQuestion"),
                                      QStringLiteral("Supprimer la &question"))));
    left->addLayout(questionButtons);
    auto* questionMoves = new QHBoxLayout;
    questionMoves->addWidget((questionUp_ = makeButton(QStringLiteral("questionUp"),
                                                       QStringLiteral("Question plus &haut"))));
    questionMoves->addWidget((questionDown_ = makeButton(QStringLiteral("questionDown"),
                                                         QStringLiteral("Question plus &bas"))));
    left->addLayout(questionMoves);
    return left;
}

QLayout* QuestionEditor::buildQuestionForm(QWidget* form) {
    // Right: the question shown, its choices.
    questionText_ = new QLineEdit(form);
    questionText_->setObjectName(QStringLiteral("questionText"));
    auto* textLabel = new QLabel(QStringLiteral("Texte de la q&uestion :"), form);
    textLabel->setBuddy(questionText_);
    nameLabel_ = new QLabel(form);
    nameLabel_->setObjectName(QStringLiteral("questionName"));
    nameLabel_->setTextFormat(Qt::PlainText);
    // This area holds nothing but the rows of choices, so showQuestion can empty it and fill it
    // again without touching the rest of the form.
    choiceArea_ = new QWidget(form);
    choiceRows_ = new QVBoxLayout(choiceArea_);
    choiceRows_->setContentsMargins(0, 0, 0, 0);
    auto* choicesLabel = new QLabel(
        QStringLiteral("Choix (de 1 à 10 ; cochez la bonne réponse), et ce que l'élève lit "
                       "s'il le donne :"),
        form);
    choicesLabel->setWordWrap(true);
    questionFeedback_ = new QLineEdit(form);
    questionFeedback_->setObjectName(QStringLiteral("questionFeedback"));
    questionFeedback_->setPlaceholderText(QStringLiteral("Montré après chaque réponse"));
    auto* feedbackLabel = new QLabel(QStringLiteral("Ret&our pour la question :"), form);
    feedbackLabel->setBuddy(questionFeedback_);
    skill_ = new QComboBox(form);
    skill_->setObjectName(QStringLiteral("skill"));
    auto* skillLabel = new QLabel(QStringLiteral("Com&pétence :"), form);
    skillLabel->setBuddy(skill_);
    shuffle_ = new QCheckBox(QStringLiteral("&Mélanger les choix pour chaque élève"), form);
    shuffle_->setObjectName(QStringLiteral("shuffle"));
    auto* skillRow = new QHBoxLayout;
    skillRow->addWidget(skillLabel);
    skillRow->addWidget(skill_, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(textLabel);
    right->addWidget(questionText_);
    right->addWidget(nameLabel_);
    right->addWidget(choicesLabel);
    right->addWidget(choiceArea_);
    right->addWidget(feedbackLabel);
    right->addWidget(questionFeedback_);
    right->addLayout(skillRow);
    right->addWidget(shuffle_);
    right->addStretch(1);
    auto* choiceButtons = new QHBoxLayout;
    choiceButtons->addWidget(
        (addChoice_ = makeButton(QStringLiteral("addChoice"), QStringLiteral("Nouveau &choix"))));
    choiceButtons->addWidget((removeChoice_ = makeButton(QStringLiteral("removeChoice"),
                                                         QStringLiteral("&Retirer le choix"))));
    choiceButtons->addWidget(
        (choiceUp_ = makeButton(QStringLiteral("choiceUp"), QStringLiteral("Choix plus hau&t"))));
    choiceButtons->addWidget((
        choiceDown_ = makeButton(QStringLiteral("choiceDown"), QStringLiteral("Choix plus ba&s"))));
    right->addLayout(choiceButtons);
    return right;
}

QLayout* QuestionEditor::buildBottomRow() {
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setTextFormat(Qt::PlainText);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget((import_ = makeButton(QStringLiteral("import"),
                                            QStringLiteral("&Importer des questions..."))));
    bottom->addWidget((exportGift_ = makeButton(QStringLiteral("exportGift"),
                                                QStringLiteral("Exporter en &GIFT..."))));
    bottom->addWidget((exportAiken_ = makeButton(QStringLiteral("exportAiken"),
                                                 QStringLiteral("Exporter en Ai&ken..."))));
    bottom->addWidget(status_, 1);
    bottom->addWidget((try_ = makeButton(QStringLiteral("try"), QStringLiteral("Ess&ayer"))));
    bottom->addWidget((save_ = makeButton(QStringLiteral("save"), QStringLiteral("&Enregistrer"))));
    return bottom;
}

// The handlers write into questions_ or extras_ and then call changed, which marks the work as
// unsaved and refreshes the faults.
void QuestionEditor::connectButtons() {
    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, [this] { save(); });
    // Escape closes, as a dialog would; unsaved changes are offered for saving first.
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);

    // textEdited comes from typing and not from setText, so showing another question does not
    // count as a change to it.
    connect(questionFeedback_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (current_ < 0) return;
        questions_[current_].feedback = text;
        changed();
    });
    connect(skill_, &QComboBox::activated, this, [this](int index) {
        if (current_ < 0 || showing_) return;
        // The first item is « (aucune) ».
        questions_[current_].skill = index <= 0 ? QString() : skill_->itemText(index);
        changed();
    });
    // toggled also comes when the code sets the box, hence the test. The setting belongs to the
    // whole exercise, so it is kept in extras_ and needs no current question.
    connect(shuffle_, &QCheckBox::toggled, this, [this](bool on) {
        if (showing_) return;
        extras_.extras.shuffleChoices = on;
        changed();
    });
    connect(addQuestion_, &QPushButton::clicked, this, &QuestionEditor::addQuestion);
    connect(removeQuestion_, &QPushButton::clicked, this, &QuestionEditor::removeQuestion);
    connect(questionUp_, &QPushButton::clicked, this, [this] { moveQuestion(-1); });
    connect(questionDown_, &QPushButton::clicked, this, [this] { moveQuestion(1); });
    connect(addChoice_, &QPushButton::clicked, this, &QuestionEditor::addChoice);
    connect(removeChoice_, &QPushButton::clicked, this, &QuestionEditor::removeChoice);
    connect(choiceUp_, &QPushButton::clicked, this, [this] { moveChoice(-1); });
    connect(choiceDown_, &QPushButton::clicked, this, [this] { moveChoice(1); });
    connect(import_, &QPushButton::clicked, this, &QuestionEditor::importQuestions);
    connect(exportGift_, &QPushButton::clicked, this,
            [this] { exportQuestions(BankFormat::Gift); });
    connect(exportAiken_, &QPushButton::clicked, this,
            [this] { exportQuestions(BankFormat::Aiken); });
    connect(try_, &QPushButton::clicked, this, &QuestionEditor::tryQuestions);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
}

void QuestionEditor::connectEdits() {
    connect(questionList_, &QListWidget::currentRowChanged, this,
            &QuestionEditor::currentQuestionChanged);
    connect(questionText_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (current_ < 0) return;
        questions_[current_].text = text;
        changed();
    });
    // textChanged comes from setPlainText too, so texts set by the code are kept out by showing_.
    // Typing updates the faults and the note on extra lines, but questions_ stays as it was until
    // formFromRaw takes the text over.
    connect(raw_, &QPlainTextEdit::textChanged, this, [this] {
        if (showing_) return;
        rawEdited_ = true;
        modified_ = true;
        status_->clear();
        // The text read as the pupils' program will read it, as it is typed.
        const QuestionsRead read =
            questionsFromText(raw_->toPlainText(), QFileInfo(path_).fileName());
        noteRead(read);
        showFaults(read.ok ? extraLinesNote() : read.reason);
    });
    // Going to the text rewrites it from the form; going to the form reads the text. When it does
    // not read, the text tab comes back under showing_: without that, this handler would run again
    // for the raw tab and overwrite the teacher's text with the older form.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) {
        if (showing_) return;
        if (tab == kRawTab) {
            rawFromForm();
        } else if (!formFromRaw()) {
            showing_ = true;
            tabs_->setCurrentIndex(kRawTab);
            showing_ = false;
        }
    });
}

QPushButton* QuestionEditor::makeButton(const QString& name, const QString& text) {
    auto* made = new QPushButton(text, this);
    made->setObjectName(name);
    // In a dialog, an auto-default button would be pressed by Enter in a line edit; here Enter in
    // a question's text must not set off a command.
    made->setAutoDefault(false);
    return made;
}

QPushButton* QuestionEditor::button(EditorButton which) const {
    switch (which) {
        case EditorButton::AddQuestion:
            return addQuestion_;
        case EditorButton::RemoveQuestion:
            return removeQuestion_;
        case EditorButton::QuestionUp:
            return questionUp_;
        case EditorButton::QuestionDown:
            return questionDown_;
        case EditorButton::AddChoice:
            return addChoice_;
        case EditorButton::RemoveChoice:
            return removeChoice_;
        case EditorButton::ChoiceUp:
            return choiceUp_;
        case EditorButton::ChoiceDown:
            return choiceDown_;
        case EditorButton::Import:
            return import_;
        case EditorButton::ExportGift:
            return exportGift_;
        case EditorButton::ExportAiken:
            return exportAiken_;
        case EditorButton::Try:
            return try_;
        case EditorButton::Save:
            return save_;
    }
    return nullptr;
}

// Choices count from 0 here, and an index outside the rows shown gives null. The pointer is good
// until showQuestion next runs, which replaces the rows; do not keep it.
QLineEdit* QuestionEditor::choiceText(int index) const {
    return index >= 0 && index < choiceEdits_.size() ? choiceEdits_[index] : nullptr;
}

QRadioButton* QuestionEditor::rightChoice(int index) const {
    return index >= 0 && index < choiceRadios_.size() ? choiceRadios_[index] : nullptr;
}

// Returns false when the file cannot be read or is too large, with the reason in message unless
// that is null. A file that reads as text but not as questions still returns true: it opens in the
// text tab to be mended.
bool QuestionEditor::load(QString* message) {
    // Every file operation runs away from the window, for a bound: the file may lie on a share
    // that stops answering.
    const QString path = path_;
    const std::optional<TextFileRead> opened =
        runWithin(kFileWaitLimit, [path]() { return readTextFile(path); });
    if (!opened || !opened->ok) {
        if (message)
            *message =
                QStringLiteral("Le fichier de questions %1 n'a pas pu être lu : %2.")
                    .arg(path_, opened ? opened->reason : serverSilentReason(kFileWaitLimit));
        return false;
    }
    const TextFileRead& file = *opened;
    // The size is rounded up to whole units of 1024, so a file one byte too long, 262145 bytes, is
    // told as 257 against a limit of 256, and not as equal to it.
    if (file.stamp.size > kMaxEditedBytes) {
        // Its text would freeze the form and the text tab for seconds, and no pupil could read
        // such questions.
        if (message)
            *message = QStringLiteral(
                           "Le fichier de questions %1 n'est pas ouvert : il fait %2 Ko, alors "
                           "qu'un fichier de questions, même de 20 longues questions de 10 "
                           "choix, tient en %3 Ko.")
                           .arg(path_)
                           .arg((file.stamp.size + 1023) / 1024)
                           .arg(kMaxEditedBytes / 1024);
        return false;
    }
    QuestionsRead read = questionsFromText(file.text, path_);
    // Runs before the questions are copied into questions_, because it puts the feedbacks and
    // skills into them.
    if (read.ok) loadExtras(read.questions);
    // The file as it was when opened. mayReplaceOnDisk compares the disk with this before a save,
    // to notice a change made meanwhile.
    stamp_ = file.stamp;
    noteRead(read);
    showing_ = true;
    raw_->setPlainText(file.text);
    showing_ = false;
    rawEdited_ = false;
    modified_ = false;
    if (read.ok && read.extraFrom > 0) {
        // What follows the last question is seen where it stands, before a save drops it.
        questions_ = read.questions;
        current_ = questions_.isEmpty() ? -1 : 0;
        refreshList();
        showQuestion();
        showing_ = true;
        // Set under showing_, because the tab handler would otherwise rewrite the text from the
        // form, which does not hold the extra lines that the teacher is to see.
        tabs_->setCurrentIndex(kRawTab);
        showing_ = false;
        // Comes after refreshList and showQuestion: both end by showing the form's own faults,
        // which would replace this note.
        showFaults(extraLinesNote());
    } else if (read.ok) {
        questions_ = read.questions;
        current_ = questions_.isEmpty() ? -1 : 0;
        refreshList();
        showQuestion();
        // The tab handler may run here without harm: rawEdited_ is false, so formFromRaw returns
        // at once and the questions with their feedbacks stay.
        tabs_->setCurrentIndex(kFormTab);
    } else {
        // The teacher mends it as text; the form comes back once it reads.
        questions_.clear();
        // With no current question, the form's fields are disabled while the text is being mended.
        current_ = -1;
        refreshList();
        showQuestion();
        showing_ = true;
        tabs_->setCurrentIndex(kRawTab);
        showing_ = false;
        showFaults(read.reason);
    }
    if (read.ok && !extrasNote_.isEmpty()) status_->setText(extrasNote_);
    return true;
}

// Looks at questions_ alone, so text still being edited in the raw tab has to go through
// formFromRaw first. Questions and choices are named from 1. An empty list of questions gives no
// fault here; tryQuestions adds that one itself.
QStringList QuestionEditor::faults() const {
    QStringList found;
    for (qsizetype i = 0; i < questions_.size(); ++i) {
        const Question& question = questions_[i];
        const qsizetype n = i + 1;
        if (question.text.trimmed().isEmpty())
            found.append(QStringLiteral("La question %1 n'a pas de texte.").arg(n));
        const QString badText =
            unwritableFault(QStringLiteral("La question %1").arg(n), question.text);
        if (!badText.isEmpty()) found.append(badText);
        if (question.choices.isEmpty())
            found.append(QStringLiteral("La question %1 n'a aucun choix.").arg(n));
        for (qsizetype j = 0; j < question.choices.size(); ++j) {
            if (question.choices[j].trimmed().isEmpty())
                found.append(
                    QStringLiteral("Le choix %1 de la question %2 est vide.").arg(j + 1).arg(n));
            const QString bad =
                unwritableFault(QStringLiteral("Le choix %1 de la question %2").arg(j + 1).arg(n),
                                question.choices[j]);
            if (!bad.isEmpty()) found.append(bad);
        }
        // right counts from 1, and 0 means that none is chosen, as after the right choice is
        // removed. A question without choices is left out here, since it already has its own
        // fault.
        if (!question.choices.isEmpty() &&
            (question.right < 1 || question.right > question.choices.size()))
            found.append(QStringLiteral("La question %1 n'a pas de bonne réponse choisie.").arg(n));
    }
    return found;
}

// Moves from lists that count from 0 to entries that count from 1: questions_[0] goes to
// entries[1], and its choices[0] to choiceText[1]. The right choice already counts from 1 and is
// copied as it is. The counts are capped, so that a longer list cannot write past the entries.
// Feedbacks and skills are not carried.
Questionnaire QuestionEditor::questionnaire() const {
    Questionnaire made;
    const Questions replaced = withLookAlikesReplaced(questions_);
    made.questionCount = int(qMin<qsizetype>(replaced.size(), Questionnaire::kMaxQuestions));
    for (int q = 1; q <= made.questionCount; ++q) {
        const Question& question = replaced[q - 1];
        QuestionEntry& entry = made.entries[q];
        entry.questionText = question.text;
        entry.choiceCount =
            int(qMin<qsizetype>(question.choices.size(), QuestionEntry::kMaxChoices));
        for (int j = 1; j <= entry.choiceCount; ++j) entry.choiceText[j] = question.choices[j - 1];
        entry.correctChoice = question.right;
    }
    return made;
}

// The new question goes right after the current one; with none, current_ is -1 and it goes to
// place 0. It starts with two empty choices, which faults reports until they are filled.
void QuestionEditor::addQuestion() {
    if (questions_.size() >= Questionnaire::kMaxQuestions) return;
    Question question;
    question.choices = {QString(), QString()};
    questions_.insert(current_ + 1, question);
    current_ += 1;
    refreshList();
    showQuestion();
    changed();
    questionText_->setFocus();
}

void QuestionEditor::removeQuestion() {
    if (current_ < 0) return;
    questions_.removeAt(current_);
    // The place is kept, so the next question becomes current. With three questions and the last
    // removed, the smaller of 2 and 1 gives 1, the new last; with the only one removed, the
    // smaller of 0 and -1 gives -1, none.
    current_ = qMin<int>(current_, int(questions_.size()) - 1);
    refreshList();
    showQuestion();
    changed();
}

// by is -1 or 1, and a move past either end does nothing. The same question stays on the form, so
// the list is rebuilt and the form is not.
void QuestionEditor::moveQuestion(int by) {
    const int to = current_ + by;
    if (current_ < 0 || to < 0 || to >= questions_.size()) return;
    questions_.move(current_, to);
    current_ = to;
    refreshList();
    changed();
    (by < 0 ? questionUp_ : questionDown_)->setFocus();
}

void QuestionEditor::addChoice() {
    if (current_ < 0) return;
    Question& question = questions_[current_];
    if (question.choices.size() >= QuestionEntry::kMaxChoices) return;
    question.choices.append(QString());
    // Set before showQuestion, which makes new fields for the choices. The focus is given after
    // it, for the same reason: the field to receive it did not exist before.
    currentChoice_ = int(question.choices.size()) - 1;
    showQuestion();
    changed();
    choiceEdits_[currentChoice_]->setFocus();
}

void QuestionEditor::chooseRight(int index) {
    if (current_ < 0 || showing_) return;
    questions_[current_].right = index + 1;
    currentChoice_ = index;
    // The buttons do not exclude each other, so the others are unchecked here. The one clicked is
    // set again as well: a second click on it would otherwise leave it unchecked while right still
    // names it. setChecked does not send clicked, so this does not call itself.
    for (qsizetype j = 0; j < choiceRadios_.size(); ++j) choiceRadios_[j]->setChecked(j == index);
    changed();
}

// Keeps right on the same text. With right at 3, removing the second choice (at is 1) makes it 2;
// removing the third makes it 0, and faults then asks for a new right choice; removing the fourth
// leaves it at 3.
void QuestionEditor::removeChoice() {
    if (current_ < 0) return;
    Question& question = questions_[current_];
    if (question.choices.isEmpty()) return;
    // Without a choice last used in the form, the last one goes.
    const int at = currentChoice_ >= 0 && currentChoice_ < question.choices.size()
                       ? currentChoice_
                       : int(question.choices.size()) - 1;
    question.choices.removeAt(at);
    // The list of feedbacks may be shorter than that of the choices, since it grows as feedbacks
    // are typed.
    if (at < question.choiceFeedback.size()) question.choiceFeedback.removeAt(at);
    // The right choice follows its text; it goes with it.
    if (question.right == at + 1)
        question.right = 0;
    else if (question.right > at + 1)
        question.right -= 1;
    currentChoice_ = qMin<int>(at, int(question.choices.size()) - 1);
    showQuestion();
    changed();
}

// by is one step, so the two choices change places. The move needs a choice that has had the
// focus, and does nothing at either end.
void QuestionEditor::moveChoice(int by) {
    if (current_ < 0) return;
    Question& question = questions_[current_];
    const int from = currentChoice_;
    const int to = from + by;
    if (from < 0 || to < 0 || to >= question.choices.size()) return;
    question.choices.move(from, to);
    // Its feedback goes with it.
    while (question.choiceFeedback.size() <= qMax(from, to))
        question.choiceFeedback.append(QString());
    // Both places must exist for the move, hence the empty feedbacks added just before.
    question.choiceFeedback.move(from, to);
    // right stays with its text whichever of the two it names. Moving the first choice down (from
    // 0, to 1) turns 1 into 2, and 2 into 1; any other number is unaffected.
    if (question.right == from + 1)
        question.right = to + 1;
    else if (question.right == to + 1)
        question.right = from + 1;
    currentChoice_ = to;
    showQuestion();
    changed();
    choiceEdits_[to]->setFocus();
}

// Adds a bank's questions at the end of the form, as far as there is room, and lists those left
// out with the reason. Nothing is written to disk: the questions count as an unsaved change like
// any other.
void QuestionEditor::importQuestions() {
    if (!dialogs_.chooseBank) return;
    const QString bank = dialogs_.chooseBank();
    if (bank.isEmpty()) return;
    struct Imported {
        BankImport result;
        QString error;  // empty when read
    };
    // Read and taken apart away from the window, which keeps painting and its clock going.
    const std::optional<Imported> read = runWithin(kFileWaitLimit, [bank]() {
        Imported imported;
        QFile file(bank);
        if (!file.open(QIODevice::ReadOnly)) {
            imported.error = file.errorString();
            return imported;
        }
        // One byte more than the limit is asked for, so that a bank that is too long arrives as
        // such instead of looking complete, and a huge one is not read whole.
        const QByteArray bytes = file.read(kMaxBankBytes + 1);
        imported.result = importBank(bytes, guessBankFormat(bank, bytes));
        return imported;
    });
    if (!read || !read->error.isEmpty()) {
        dialogs_.inform(QStringLiteral("La banque de questions %1 n'a pas pu être lue : %2.")
                            .arg(bank, read ? read->error : serverSilentReason(kFileWaitLimit)));
        return;
    }
    const BankImport& result = read->result;
    // Starts with what the reader of the bank itself left out; the loop adds what the form cannot
    // take.
    QList<BankProblem> left = result.problems;
    int taken = 0;
    if (result.ok) {
        // The room is measured once and taken counts against it: with 18 questions in the form
        // there is room for 2, and the third new one is left out. The search for a repeated
        // question sees those just added too, so a bank that holds one twice gives it once.
        const qsizetype room = Questionnaire::kMaxQuestions - questions_.size();
        for (const Question& question : result.questions) {
            // The same bank imported twice, or a question already written: named, not doubled.
            if (const qsizetype same = questions_.indexOf(question); same >= 0) {
                left.append({question.line,
                             QStringLiteral("elle répète la question %1 du formulaire ; elle "
                                            "n'est pas importée")
                                 .arg(same + 1)});
            } else if (taken < room) {
                questions_.append(question);
                ++taken;
            } else {
                left.append({question.line,
                             QStringLiteral("le formulaire a déjà %1 questions ; celle-ci n'est "
                                            "pas importée")
                                 .arg(Questionnaire::kMaxQuestions)});
            }
        }
    }
    // Puts the two sources of problems together in the order of the bank's lines; being stable,
    // the sort keeps problems on one line in the order they were found.
    std::stable_sort(left.begin(), left.end(),
                     [](const BankProblem& a, const BankProblem& b) { return a.line < b.line; });
    QString message = taken == 0
                          ? QStringLiteral("Aucune question n'a été importée de %1").arg(bank)
                          : QStringLiteral("%1 question(s) importée(s) de %2").arg(taken).arg(bank);
    message += result.ok || result.reason.isEmpty() ? QStringLiteral(".")
                                                    : QStringLiteral(" : %1.").arg(result.reason);
    // Every one left out, in a box of its own that scrolls.
    QStringList report;
    for (const BankProblem& problem : left)
        report.append(QStringLiteral("ligne %1 : %2").arg(problem.line).arg(problem.reason));
    if (!report.isEmpty()) message += QStringLiteral(" %1 laissée(s) de côté :").arg(report.size());
    if (taken > 0) {
        // The first question imported becomes current: with 2 added to 18, 20 less 2 gives index
        // 18, the nineteenth.
        current_ = int(questions_.size()) - taken;
        refreshList();
        showQuestion();
        changed();
        if (tabs_->currentIndex() == kRawTab) rawFromForm();
    }
    // Without a report dialog, the message still gives the number left out, but not their lines.
    if (report.isEmpty() || !dialogs_.report)
        dialogs_.inform(message);
    else
        dialogs_.report(message, report);
}

void QuestionEditor::exportQuestions(BankFormat format) {
    // Edits in the text tab are taken into the form first. When they do not read, formFromRaw has
    // already shown why, and nothing is exported.
    if (tabs_->currentIndex() == kRawTab && !formFromRaw()) return;
    const QString name =
        format == BankFormat::Gift ? QStringLiteral("GIFT") : QStringLiteral("Aiken");
    if (questions_.isEmpty()) {
        dialogs_.inform(QStringLiteral("Il n'y a encore aucune question à exporter."));
        return;
    }
    // No dialog to choose with counts as a cancelled choice.
    const QString path = dialogs_.chooseExport ? dialogs_.chooseExport(name) : QString();
    if (path.isEmpty()) return;
    const Questions questions = withLookAlikesReplaced(questions_);
    const BankExport made =
        format == BankFormat::Gift ? exportGift(questions) : exportAiken(questions);
    const FileWrite written = replaceFileWithin(path, made.text.toUtf8(), QString());
    if (!written.ok) {
        dialogs_.inform(QStringLiteral("La banque de questions %1 n'a pas pu être écrite : %2.")
                            .arg(path, written.reason));
        return;
    }
    QString message = QStringLiteral("%1 question(s) exportée(s) en %2 dans %3.")
                          .arg(questions.size())
                          .arg(name, path);
    // In these warnings, line is shown as the number of a question, not of a line in the file.
    for (const BankProblem& warning : made.warnings)
        message += QStringLiteral("\nQuestion %1 : %2.").arg(warning.line).arg(warning.reason);
    dialogs_.inform(message);
}

// Tries the questions as they stand, saved or not. All faults are told together, so that the
// teacher can mend them in one go; the signal goes out when there are none.
void QuestionEditor::tryQuestions() {
    if (tabs_->currentIndex() == kRawTab && !formFromRaw()) return;
    QStringList found = faults();
    if (questions_.isEmpty()) found.append(QStringLiteral("Il n'y a encore aucune question."));
    if (!found.isEmpty()) {
        dialogs_.inform(QStringLiteral("Pour essayer l'exercice, corrigez d'abord :\n") +
                        found.join(QLatin1Char('\n')));
        return;
    }
    emit tryRequested(questionnaire());
}

void QuestionEditor::currentQuestionChanged(int row) {
    if (showing_) return;
    current_ = row;
    // The choice last used belonged to the question left, and must not decide what the buttons do
    // to this one.
    currentChoice_ = -1;
    showQuestion();
}

// Emptying the list and setting its row both send currentRowChanged; showing_ keeps them from
// changing current_, which is the place to be restored. It is false again on return, so a caller
// that needs it must set it after this call.
void QuestionEditor::refreshList() {
    showing_ = true;
    questionList_->clear();
    for (qsizetype i = 0; i < questions_.size(); ++i) {
        const QString text = questions_[i].text.trimmed();
        questionList_->addItem(QStringLiteral("%1. %2").arg(i + 1).arg(
            text.isEmpty() ? QStringLiteral("(sans texte)") : listed(text)));
    }
    questionList_->setCurrentRow(current_);
    showing_ = false;
    refreshFaults();
}

// Throws away the rows of choices and makes new ones from questions_, then fills the other fields.
// Pointers to the old fields are of no use afterwards. Like refreshList, it leaves showing_ false.
void QuestionEditor::showQuestion() {
    showing_ = true;
    // Deleted later and not at once, so that a field whose own signal or event is still being
    // handled is not destroyed under it. The lists are emptied now, and hold the new row's fields
    // from then on.
    for (QLineEdit* edit : choiceEdits_) edit->deleteLater();
    for (QLineEdit* edit : choiceFeedbackEdits_) edit->deleteLater();
    for (QRadioButton* radio : choiceRadios_) radio->deleteLater();
    while (QLayoutItem* item = choiceRows_->takeAt(0)) delete item;
    choiceEdits_.clear();
    choiceFeedbackEdits_.clear();
    choiceRadios_.clear();

    const bool has = current_ >= 0 && current_ < questions_.size();
    questionText_->setEnabled(has);
    questionText_->setText(has ? questions_[current_].text : QString());
    if (has) {
        const Question& question = questions_[current_];
        // The last field in the Tab order so far. Each row links its button and text to it, then
        // the feedbacks follow, and the last one leads to the button that adds a choice.
        QWidget* previous = questionText_;
        for (qsizetype j = 0; j < question.choices.size(); ++j) {
            auto* row = new QHBoxLayout;
            auto* radio = new QRadioButton(QStringLiteral("%1.").arg(j + 1), choiceArea_);
            radio->setAccessibleName(QStringLiteral("Bonne réponse : choix %1").arg(j + 1));
            radio->setAutoExclusive(false);
            radio->setChecked(question.right == j + 1);
            // No button group: in one, the Tab key would only stop at the checked button, and
            // a question may have no right choice yet. One at most is checked all the same.
            connect(radio, &QRadioButton::clicked, this,
                    [this, index = int(j)] { chooseRight(index); });
            auto* edit = new QLineEdit(question.choices[j], choiceArea_);
            edit->setAccessibleName(QStringLiteral("Choix %1").arg(j + 1));
            // The text and the round button both report to eventFilter, which notes the choice
            // that has the focus and passes typed letters on from the button to the text.
            edit->installEventFilter(this);
            radio->installEventFilter(this);
            const int index = int(j);
            connect(edit, &QLineEdit::textEdited, this, [this, index](const QString& text) {
                // The index was fixed when the row was made. The question may have fewer choices
                // by the time an old field's signal arrives, so it is checked before use.
                if (current_ < 0 || index >= questions_[current_].choices.size()) return;
                questions_[current_].choices[index] = text;
                currentChoice_ = index;
                changed();
            });
            // value gives an empty text past the end, as when the question has fewer feedbacks
            // than choices.
            auto* feedback = new QLineEdit(question.choiceFeedback.value(j), choiceArea_);
            feedback->setObjectName(QStringLiteral("choiceFeedback%1").arg(j + 1));
            feedback->setAccessibleName(QStringLiteral("Retour du choix %1").arg(j + 1));
            feedback->setPlaceholderText(QStringLiteral("Retour si ce choix est donné"));
            connect(feedback, &QLineEdit::textEdited, this, [this, index](const QString& text) {
                if (current_ < 0) return;
                QStringList& feedbacks = questions_[current_].choiceFeedback;
                while (feedbacks.size() <= index) feedbacks.append(QString());
                // The list was just grown to reach this place: a feedback typed for the third
                // choice of a question with none gives two empty ones and this one.
                feedbacks[index] = text;
                changed();
            });
            row->addWidget(radio);
            row->addWidget(edit, 3);
            row->addWidget(feedback, 2);
            // Shown now, not when the layout next runs, so that focus can go to them at once.
            radio->setVisible(true);
            edit->setVisible(true);
            feedback->setVisible(true);
            choiceRows_->addLayout(row);
            choiceEdits_.append(edit);
            choiceFeedbackEdits_.append(feedback);
            choiceRadios_.append(radio);
            setTabOrder(previous, radio);
            setTabOrder(radio, edit);
            previous = edit;
        }
        // The feedbacks after the choices: typing the choices goes from one to the next.
        for (QLineEdit* feedback : choiceFeedbackEdits_) {
            setTabOrder(previous, feedback);
            previous = feedback;
        }
        setTabOrder(previous, addChoice_);
    }
    // After a choice is gone, the mark moves back to the last one left, or to -1 when there are
    // none.
    if (currentChoice_ >= choiceEdits_.size()) currentChoice_ = int(choiceEdits_.size()) - 1;
    showExtras();
    showing_ = false;
    refreshFaults();
}

// Called from showQuestion while showing_ is set, so that refilling the skills is not taken as a
// choice of the teacher's.
void QuestionEditor::showExtras() {
    const bool has = current_ >= 0 && current_ < questions_.size();
    const Question* question = has ? &questions_[current_] : nullptr;
    nameLabel_->setText(question && !question->name.isEmpty()
                            ? QStringLiteral("Nom dans la banque : %1").arg(question->name)
                            : QString());
    nameLabel_->setVisible(!nameLabel_->text().isEmpty());
    questionFeedback_->setEnabled(has);
    questionFeedback_->setText(question ? question->feedback : QString());
    skill_->clear();
    skill_->addItem(QStringLiteral("(aucune)"));
    skill_->addItems(skills_);
    // A skill no longer in the list stays the question's until another is chosen.
    if (question && !question->skill.isEmpty() && !skills_.contains(question->skill))
        skill_->addItem(question->skill);
    // A question without a skill, and no question at all, both show the first item.
    skill_->setCurrentIndex(
        question && !question->skill.isEmpty() ? skill_->findText(question->skill) : 0);
    skill_->setEnabled(has);
    // Setting the box here would send toggled and mark the file as changed.
    const QSignalBlocker blocker(shuffle_);
    shuffle_->setChecked(extras_.extras.shuffleChoices);
    // Settings this program cannot write back are not offered.
    shuffle_->setEnabled(extras_.kind == ExtrasRead::Kind::Absent ||
                         extras_.kind == ExtrasRead::Kind::Read);
}

// Puts the side file's feedbacks and skills into the questions given, and keeps the rest in
// extras_. What went wrong is gathered in extrasNote_, and load then shows it as the status; it
// does not stop the questions from opening.
void QuestionEditor::loadExtras(Questions& questions) {
    const QString path = extrasPathFor(path_);
    const QString skillsPath = libraryRoot_.isEmpty() ? QString() : skillsPathFor(libraryRoot_);
    struct Read {
        ExtrasRead extras;
        SkillList skills;
    };
    // Both files are read within one wait, so a silent share holds the teacher up once. Without a
    // library root, the starting skills are used.
    const std::optional<Read> read = runWithin(kFileWaitLimit, [path, skillsPath]() {
        return Read{readExtras(path), skillsPath.isEmpty() ? SkillList{startingSkills(), {}, false}
                                                           : readSkills(skillsPath)};
    });
    skills_ = read ? read->skills.skills : startingSkills();
    if (!read) {
        extras_ = {};
        // No answer is treated as a damaged file. Its content is unknown, so writeExtras must not
        // replace it, which Absent would allow.
        extras_.kind = ExtrasRead::Kind::Damaged;
        extras_.problem = serverSilentReason(kFileWaitLimit);
    } else {
        extras_ = read->extras;
    }
    QStringList told;
    switch (extras_.kind) {
        case ExtrasRead::Kind::Absent:
            break;
        case ExtrasRead::Kind::Read: {
            takeExtras(questions, extras_.extras);
            // Just the counts are filled in, for the comparison of the side file with the
            // questions. Entries count from 1, so the question at 0 goes to entry 1.
            Questionnaire questionnaire;
            questionnaire.questionCount = int(questions.size());
            for (qsizetype i = 0; i < questions.size() && i < Questionnaire::kMaxQuestions; ++i)
                questionnaire.entries[i + 1].choiceCount = int(questions[i].choices.size());
            for (const QString& mismatch : extrasMismatches(extras_.extras, questionnaire))
                told << QStringLiteral(
                            "Le complément d'exercice ne va pas avec les questions : "
                            "%1 ; l'enregistrement retire ce qui ne va pas.")
                            .arg(mismatch);
            break;
        }
        case ExtrasRead::Kind::Damaged:
        case ExtrasRead::Kind::Newer:
            told << QStringLiteral(
                        "Le complément d'exercice %1 n'est pas lu : %2. Il ne sera "
                        "pas réécrit : les retours et compétences ne s'enregistrent "
                        "pas.")
                        .arg(QFileInfo(path).fileName(), extras_.problem);
            break;
    }
    extrasNote_ = told.join(QLatin1Char('\n'));
}

// Returns false when the feedbacks and skills are not on disk, and has then told the teacher.
// Called after the question file is written, as its messages say.
bool QuestionEditor::writeExtras(const Questions& questions) {
    const QString path = extrasPathFor(path_);
    if (extras_.kind == ExtrasRead::Kind::Damaged || extras_.kind == ExtrasRead::Kind::Newer) {
        dialogs_.inform(QStringLiteral("Les questions sont enregistrées, mais pas leurs retours "
                                       "ni leurs compétences : le complément d'exercice %1 n'est "
                                       "pas lu (%2), et il n'est pas remplacé.")
                            .arg(path, extras_.problem));
        return false;
    }
    // What describes no choice of the form is what the teacher was told goes.
    Questions fitting = questions;
    for (Question& question : fitting)
        if (question.choiceFeedback.size() > question.choices.size())
            question.choiceFeedback.resize(question.choices.size());
    // The extras at hand are passed along, since they hold what is in no question, such as whether
    // the choices are shuffled.
    const ExerciseExtras extras = extrasOf(fitting, extras_.extras);
    // No side file is made for nothing; one that exists is kept in step.
    if (extras.isEmpty() && extras_.kind == ExtrasRead::Kind::Absent) return true;
    const FileWrite written = replaceFileWithin(path, serializeExtras(extras), libraryRoot_);
    if (!written.ok) {
        dialogs_.inform(QStringLiteral("Les questions sont enregistrées, mais pas leurs retours "
                                       "ni leurs compétences : le complément d'exercice %1 n'a "
                                       "pas pu être écrit : %2.")
                            .arg(path, written.reason));
        return false;
    }
    // The file now exists, so a later save that leaves nothing to keep still rewrites it, and does
    // not skip it as it would an absent one.
    extras_.kind = ExtrasRead::Kind::Read;
    extras_.extras = extras;
    return true;
}

// Brings the buttons and the faults in line with questions_ and current_. The limits are those
// that the commands check for themselves.
void QuestionEditor::refreshFaults() {
    const bool has = current_ >= 0 && current_ < questions_.size();
    const qsizetype choices = has ? questions_[current_].choices.size() : 0;
    addQuestion_->setEnabled(questions_.size() < Questionnaire::kMaxQuestions);
    removeQuestion_->setEnabled(has);
    questionUp_->setEnabled(has && current_ > 0);
    questionDown_->setEnabled(has && current_ + 1 < questions_.size());
    addChoice_->setEnabled(has && choices < QuestionEntry::kMaxChoices);
    removeChoice_->setEnabled(has && choices > 0);
    // Enabled by the number of choices and not by place: current_ says nothing of which choice is
    // marked, and moveChoice ignores a move past an end.
    choiceUp_->setEnabled(has && choices > 1);
    choiceDown_->setEnabled(has && choices > 1);
    showFaults(faults().join(QLatin1Char('\n')));
}

void QuestionEditor::showFaults(const QString& faults) {
    // This runs at each change, often with the same faults as before; a screen reader would
    // otherwise repeat them at every key.
    if (faults == faultLabel_->text()) return;
    faultLabel_->setText(faults);
    notice_->say(faults);
}

void QuestionEditor::showStatus(const QString& status) {
    status_->setText(status);
    notice_->say(status);
}

// Every edit of the form ends here. The status is cleared, since « Enregistré » no longer holds,
// and the current row alone is rewritten, which leaves the list's selection and scrolling in
// place.
void QuestionEditor::changed() {
    modified_ = true;
    status_->clear();
    if (current_ >= 0 && current_ < questionList_->count()) {
        const QString text = questions_[current_].text.trimmed();
        questionList_->item(current_)->setText(
            QStringLiteral("%1. %2")
                .arg(current_ + 1)
                .arg(text.isEmpty() ? QStringLiteral("(sans texte)") : listed(text)));
    }
    refreshFaults();
}

// The choice noted on focus stays after the focus has moved to a button, which is how removing or
// moving knows which choice is meant.
bool QuestionEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        for (qsizetype j = 0; j < choiceEdits_.size(); ++j)
            if (watched == choiceEdits_[j] || watched == choiceRadios_[j]) currentChoice_ = int(j);
    }
    if (event->type() == QEvent::KeyPress) {
        // Text typed while a choice's round button has the focus belongs to the choice: the
        // focus goes on to its text, which gets the key. Space still checks the button.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys without text, such as Tab and the arrows in their usual role, and shortcuts with
        // Ctrl or Alt are left to the button.
        const bool typing = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                            key->text() != QLatin1String(" ") &&
                            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // A watched object that is no radio button becomes null here, which is not in the list, so
        // the result is -1.
        const qsizetype j = choiceRadios_.indexOf(qobject_cast<QRadioButton*>(watched));
        if (typing && j >= 0 && j < choiceEdits_.size()) {
            QLineEdit* edit = choiceEdits_[j];
            edit->setFocus(Qt::TabFocusReason);
            // A focus that comes by Tab selects the whole text, and the key would then replace it.
            // Going to the end without a selection makes the key add to the text.
            edit->end(false);
            QCoreApplication::sendEvent(edit, event);
            // The key has been used; passing it on would give it to the button as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QuestionEditor::closeEvent(QCloseEvent* event) {
    if (modified_ && dialogs_.ask) {
        // As the main window asks for a text: Enter saves, Escape keeps the editor open.
        const int chosen =
            dialogs_.ask(QStringLiteral("Enregistrer les modifications de %1 ?")
                             .arg(QFileInfo(path_).fileName()),
                         {QStringLiteral("Enregistrer"), QStringLiteral("Ne pas enregistrer"),
                          QStringLiteral("Annuler")},
                         0);
        // 0 saves, 1 drops the changes, anything else keeps the editor open. So does a save that
        // fails or is declined: with 0, the window closes once save has returned true.
        if (chosen != 1 && (chosen != 0 || !save())) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

// Keeps what extraLinesNote needs. A text that does not read has no known end of its questions, so
// no extra lines are noted for it.
void QuestionEditor::noteRead(const QuestionsRead& read) {
    announced_ = int(read.questions.size());
    extraFrom_ = read.ok ? read.extraFrom : 0;
    extraTo_ = read.ok ? read.extraTo : 0;
}

QString QuestionEditor::extraLinesNote() const {
    if (extraFrom_ == 0) return {};
    return QStringLiteral("Attention : ") + linesAfterMessage(announced_, extraFrom_, extraTo_);
}

// Shared by both ways of saving. On false, nothing more is to be said: the teacher has seen the
// reason or has declined.
bool QuestionEditor::replaceOnDisk(const QByteArray& bytes) {
    if (!mayReplaceOnDisk()) return false;
    const FileWrite written = replaceFileWithin(path_, bytes, libraryRoot_);
    if (!written.ok) {
        dialogs_.inform(QStringLiteral("Le fichier de questions %1 n'a pas pu être enregistré : "
                                       "%2.")
                            .arg(path_, written.reason));
        return false;
    }
    return true;
}

// Compares the disk with the stamp from the last load or save. An unchanged file may be replaced
// at once, a changed or removed one after a question, and a missing folder stops the save.
bool QuestionEditor::mayReplaceOnDisk() {
    const QString path = path_;
    const FileStamp stamp = stamp_;
    const std::optional<DiskCheck> checked =
        runWithin(kFileWaitLimit, [path, stamp]() { return checkOnDisk(path, stamp); });
    if (!checked) {
        dialogs_.inform(QStringLiteral("Le fichier de questions %1 n'a pas pu être enregistré : "
                                       "%2.")
                            .arg(path_, serverSilentReason(kFileWaitLimit)));
        return false;
    }
    const auto ask = [this](const QString& question, const QString& go) {
        // Cancel is the button preselected, unlike when closing, and without a dialog to ask with,
        // the answer is no.
        return dialogs_.ask && dialogs_.ask(question, {go, QStringLiteral("Annuler")}, 1) == 0;
    };
    switch (checked->kind) {
        case DiskCheck::Kind::Same:
            return true;
        case DiskCheck::Kind::FolderMoved:
            dialogs_.inform(QStringLiteral("Le fichier de questions %1 n'a pas été enregistré : "
                                           "son dossier n'est plus sur le disque, la clé USB ou "
                                           "le partage d'où il a été ouvert (il a sans doute été "
                                           "retiré ou déconnecté). Rien n'a été écrit. "
                                           "Rebranchez-le, puis enregistrez de nouveau.")
                                .arg(path_));
            return false;
        case DiskCheck::Kind::Changed:
            return ask(changedOnDiskQuestion(path_), QStringLiteral("Remplacer"));
        case DiskCheck::Kind::Removed:
            return ask(removedFromDiskQuestion(path_), QStringLiteral("Enregistrer"));
    }
    return false;
}

// The text now matches the form, so rawEdited_ is cleared: going back to the form without typing
// then has nothing to read.
void QuestionEditor::rawFromForm() {
    showing_ = true;
    raw_->setPlainText(questionFileText(questions_));
    showing_ = false;
    rawEdited_ = false;
}

// Returns false, with the reason shown, when the edited text does not read; questions_ is then
// untouched. Text that was not edited is not read again, because the feedbacks and skills in
// questions_ are not written in it.
bool QuestionEditor::formFromRaw() {
    if (!rawEdited_) return true;
    const QuestionsRead read = questionsFromText(raw_->toPlainText(), QFileInfo(path_).fileName());
    if (!read.ok) {
        showFaults(read.reason);
        return false;
    }
    noteRead(read);
    questions_ = read.questions;
    current_ = questions_.isEmpty() ? -1 : 0;
    currentChoice_ = -1;
    rawEdited_ = false;
    refreshList();
    showQuestion();
    return true;
}

// The tab shown decides what is saved. The form is held to its faults, while the raw text may be
// saved unreadable if the teacher confirms it. True means that the question file is on disk.
bool QuestionEditor::save() {
    if (tabs_->currentIndex() == kRawTab) return saveRaw();
    const QStringList found = faults();
    if (!found.isEmpty()) {
        dialogs_.inform(QStringLiteral("Le fichier de questions n'est pas enregistré :\n") +
                        found.join(QLatin1Char('\n')));
        return false;
    }
    // These lines stand in the file but not in questions_, so writing the form drops them.
    if (extraFrom_ > 0 &&
        !dialogs_.confirm(extraLinesNote() +
                          QStringLiteral("\n\nEnregistrer le formulaire efface ces lignes. "
                                         "Enregistrer quand même ?")))
        return false;
    return writeQuestions(questions_);
}

// Writes, reads back, compares, and after that writes the side file. Until the comparison has
// succeeded, questions_, the stamp and the unsaved mark are untouched, so the teacher can save
// again.
bool QuestionEditor::writeQuestions(const Questions& questions) {
    const QuestionFileBytes file = questionFileBytes(questions);
    if (!file.ok) {
        dialogs_.inform(QStringLiteral("Le fichier de questions %1 n'est pas enregistré : %2")
                            .arg(path_, file.reason));
        return false;
    }
    if (!replaceOnDisk(file.bytes)) return false;
    // Read back as a pupil's run will read it.
    const QString path = path_;
    const std::optional<TextFileRead> back =
        runWithin(kFileWaitLimit, [path]() { return readTextFile(path); });
    // A failed or silent read gives an empty result, which takes the same path as a text that
    // reads differently.
    const QuestionsRead again =
        back && back->ok ? questionsFromText(back->text, path_) : QuestionsRead{};
    // The file holds the replaced characters, so it is compared with those and not with what was
    // typed.
    const Questions expected = withLookAlikesReplaced(questions);
    if (!again.ok || again.questions != expected) {
        dialogs_.inform(QStringLiteral("Le fichier de questions %1 a été écrit, mais il ne se "
                                       "relit pas comme le formulaire : vérifiez le disque, puis "
                                       "enregistrez de nouveau.")
                            .arg(path_));
        return false;
    }
    // The stamp of the file just written; with the old one, the next save would take this one for
    // someone else's change.
    stamp_ = back->stamp;
    questions_ = expected;
    extraFrom_ = extraTo_ = 0;
    // Right after the question file, so that the two describe the same questions.
    const bool extrasWritten = writeExtras(questions_);
    // Changes stay pending when a readable side file could not be rewritten, so that closing
    // offers to save again. With a side file that is damaged or too new they do not, since
    // writeExtras would refuse it each time.
    modified_ = !extrasWritten && extras_.kind == ExtrasRead::Kind::Read;
    refreshList();
    showQuestion();
    showStatus(savedNote(path_));
    emit saved(path_);
    return true;
}

// Saves the text as typed, save for look-alikes and line ends. It need not read as questions, so
// that work half done can be kept.
bool QuestionEditor::saveRaw() {
    const QString text = raw_->toPlainText();
    const QuestionsRead read = questionsFromText(text, QFileInfo(path_).fileName());
    QString problem;
    if (!read.ok)
        problem = read.reason;
    else if (read.questions.isEmpty())
        problem = QStringLiteral("il ne contient encore aucune question.");
    if (!problem.isEmpty() &&
        !dialogs_.confirm(QStringLiteral("Les élèves ne pourront pas utiliser ce fichier de "
                                         "questions : %1\n\nL'enregistrer quand même ?")
                              .arg(problem)))
        return false;

    // The text is encoded before the disk is touched: a character that has no place in the
    // encoding stops the save with its line, and the old file stays.
    const EncodedText encoded =
        encodeText(withFileLineEnds(replaceLookAlikes(text)), TextEncoding::Windows1252);
    if (!encoded.ok) {
        dialogs_.inform(QStringLiteral("Le fichier de questions %1 n'est pas enregistré : la "
                                       "ligne %2 contient le caractère %3, qu'un fichier de "
                                       "questions ne peut pas contenir.")
                            .arg(path_)
                            .arg(encoded.badLine)
                            .arg(describeCharacter(encoded.badCharacter)));
        return false;
    }
    if (!replaceOnDisk(encoded.bytes)) return false;
    const QString path = path_;
    const QByteArray bytes = encoded.bytes;
    // When no stamp can be had in time, an empty one is kept, and the save still counts as done.
    stamp_ = runWithin(kFileWaitLimit, [path, bytes]() {
                 return stampWritten(path, bytes);
             }).value_or(FileStamp{});
    modified_ = false;
    showStatus(savedNote(path_));
    // The form takes over the saved questions. If the text does not read, the form keeps the older
    // ones and rawEdited_ stays as it is, so that after an edit, going to the form reads the text
    // again and stays on this tab while it fails.
    if (read.ok) {
        questions_ = withLookAlikesReplaced(read.questions);
        current_ = questions_.isEmpty() ? -1 : 0;
        rawEdited_ = false;
        refreshList();
        showQuestion();
    }
    emit saved(path_);
    return true;
}

}  // namespace olmaro
