/*
 * The page where the teacher edits the class list and gives runs filed under an unlisted name to a
 * pupil who is on it. The caller hands the runs to reload, which reads the list from the folder
 * and refills the widgets. An edit works on a copy of the names and goes through save, which
 * writes the file and then reloads, so the page shows what the file holds. Questions and messages
 * go through the Asker. After runs are given, runsGiven is emitted, as the entries held here may
 * no longer match the files.
 */
#include "results/ui/classlistpage.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "files/replace.h"
#include "results/csv.h"
#include "results/roster.h"
#include "results/summary.h"
#include "state/classlist.h"

namespace olmaro::results {

namespace {

QPushButton* button(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

// Only builds and connects the widgets: the lists and the state line stay empty until the first
// reload.
ClassListPage::ClassListPage(QString folder, Asker asker, QWidget* parent)
    : QWidget(parent), folder_(std::move(folder)), asker_(std::move(asker)) {
    setObjectName(QStringLiteral("classListPage"));
    auto* layout = new QVBoxLayout(this);
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("classListState"));
    // The line holds a path and pupils' names, which Qt could otherwise take for rich text and
    // show differently.
    state_->setTextFormat(Qt::PlainText);
    state_->setWordWrap(true);
    layout->addWidget(state_);

    auto* row = new QHBoxLayout;
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("classList"));
    row->addWidget(list_, 1);
    auto* actions = new QVBoxLayout;
    QPushButton* add =
        button(QStringLiteral("Ajouter un élève…"), QStringLiteral("addPupil"), this);
    QPushButton* rename = button(QStringLiteral("Renommer…"), QStringLiteral("renamePupil"), this);
    QPushButton* remove = button(QStringLiteral("Retirer"), QStringLiteral("removePupil"), this);
    QPushButton* paste = button(QStringLiteral("Coller une colonne d'un tableur"),
                                QStringLiteral("pastePupils"), this);
    for (QPushButton* b : {add, rename, remove, paste}) actions->addWidget(b);
    actions->addStretch(1);
    row->addLayout(actions);
    layout->addLayout(row, 2);

    layout->addWidget(new QLabel(
        QStringLiteral("Noms des séances qui ne sont pas sur la liste (une faute de frappe, une "
                       "séance d'avant la liste) :"),
        this));
    auto* unlistedRow = new QHBoxLayout;
    unlistedList_ = new QListWidget(this);
    unlistedList_->setObjectName(QStringLiteral("unlisted"));
    unlistedRow->addWidget(unlistedList_, 1);
    QPushButton* give = button(QStringLiteral("Attribuer à un élève de la liste…"),
                               QStringLiteral("giveRuns"), this);
    unlistedRow->addWidget(give, 0, Qt::AlignTop);
    layout->addLayout(unlistedRow, 1);

    connect(add, &QPushButton::clicked, this, &ClassListPage::addName);
    // The row is read at the click, not at the connection. With no row chosen it is -1, which the
    // handler turns down with a message.
    connect(rename, &QPushButton::clicked, this, [this] { renameName(list_->currentRow()); });
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { renameName(list_->row(item)); });
    connect(remove, &QPushButton::clicked, this, [this] { removeName(list_->currentRow()); });
    connect(paste, &QPushButton::clicked, this, &ClassListPage::pasteNames);
    connect(give, &QPushButton::clicked, this, [this] { giveRuns(unlistedList_->currentRow()); });
}

// The runs come from the caller, but the class list is read afresh each time, so changes made to
// the file elsewhere appear here.
void ClassListPage::reload(const QList<JournalEntry>& entries) {
    entries_ = entries;
    const ClassListRead read = readClassList(folder_);
    exists_ = read.exists;
    problem_ = read.problem;
    names_ = read.list.names;
    repeated_ = read.list.repeated;
    show();
}

// Hides QWidget::show, which is not virtual: within this class show() refills the lists, and it
// does not make the page visible.
void ClassListPage::show() {
    // Without a list that could be read there is nothing to compare the runs' names with, so none
    // is shown as unlisted.
    unlisted_ = exists_ && problem_.isEmpty() ? unlistedNames(entries_, names_) : QStringList();
    list_->clear();
    // Items are added in the order of names_, and below in that of unlisted_, because the handlers
    // use a widget's row as an index into them. Sorting a widget would make them act on the wrong
    // pupil. Control characters are dropped for display only.
    for (const QString& name : names_) list_->addItem(withoutControls(name));
    unlistedList_->clear();
    for (const QString& name : unlisted_) unlistedList_->addItem(withoutControls(name));
    state_->setText(stateText());
}

// A problem comes before a missing file, and both before the count, so the figure is given only
// for a list that was read.
QString ClassListPage::stateText() const {
    const QString path = QDir::toNativeSeparators(folder_ + u'/' + kClassListFile);
    if (!problem_.isEmpty())
        return problem_ + QStringLiteral(" Les élèves se connectent comme sans liste.");
    if (!exists_)
        return QStringLiteral(
                   "Pas encore de liste de la classe (« %1 ») : les élèves se "
                   "connectent sous le nom qu'ils tapent. Ajoutez des élèves, ou collez "
                   "une colonne d'un tableur.")
            .arg(path);
    // The path is put in last, as a place mark such as « %1 » in a folder's name would be filled
    // by an arg that came after it.
    QString text = QStringLiteral(
                       "%1 élève(s) dans « %2 ». À la connexion, le nom tapé doit être "
                       "sur la liste (sans compter majuscules ni accents), ou un prénom "
                       "qu'un seul élève porte.")
                       .arg(names_.size())
                       .arg(path);
    if (!repeated_.isEmpty())
        text += QStringLiteral(" Noms en double, que la connexion ne peut pas distinguer : %1.")
                    .arg(repeated_.join(QStringLiteral(", ")));
    return text;
}

// On failure the teacher is told, and names_ and the widgets stay as they were. Callers need to
// add a message only for success.
bool ClassListPage::save(const QStringList& names) {
    const FileWrite written = replaceFile(folder_ + u'/' + kClassListFile, classListBytes(names));
    if (!written.ok) {
        asker_.inform(this,
                      QStringLiteral("La liste de la classe n'a pas pu être enregistrée : %1.")
                          .arg(written.reason));
        return false;
    }
    // Passes the page's own entries back to it; assigning a QList to itself changes nothing, so
    // only the class list is renewed.
    reload(entries_);
    return true;
}

void ClassListPage::addName() {
    // Adding is refused while the list has a problem, since saving would put the names held here
    // in place of a file that was not read properly.
    if (!problem_.isEmpty()) {
        asker_.inform(this, problem_);
        return;
    }
    const std::optional<QString> name =
        asker_.name(this, QStringLiteral("Nom de l'élève (prénom et nom) :"), QString());
    if (!name || name->simplified().isEmpty()) return;
    // Compared as folded names, so « lea » is refused when « Léa » is listed. The message shows
    // the spelling already there.
    const QString wanted = foldedName(*name);
    for (const QString& existing : names_)
        if (foldedName(existing) == wanted) {
            asker_.inform(this, QStringLiteral("« %1 » est déjà sur la liste.").arg(existing));
            return;
        }
    // Blanks at the ends are dropped and those inside made single before the name is written. With
    // no list yet, this first name creates the file.
    save(names_ + QStringList{name->simplified()});
}

// Changes the list alone: runs already kept stay under the name they were made with, and giveRuns
// is the way to move them.
void ClassListPage::renameName(int row) {
    if (row < 0 || row >= names_.size()) {
        asker_.inform(this, QStringLiteral("Choisissez d'abord un élève de la liste."));
        return;
    }
    const std::optional<QString> name =
        asker_.name(this, QStringLiteral("Nouveau nom de l'élève :"), names_[row]);
    if (!name || name->simplified().isEmpty()) return;
    QStringList names = names_;
    names[row] = name->simplified();
    save(names);
}

void ClassListPage::removeName(int row) {
    if (row < 0 || row >= names_.size()) {
        asker_.inform(this, QStringLiteral("Choisissez d'abord un élève de la liste."));
        return;
    }
    if (!asker_.confirm(this,
                        QStringLiteral("Retirer « %1 » de la liste de la classe ? Ses séances "
                                       "restent dans le dossier.")
                            .arg(names_[row])))
        return;
    // A copy, so that names_ still matches the file and the widget if the save fails.
    QStringList names = names_;
    names.removeAt(row);
    save(names);
}

// Adds to the list and never replaces it: names already there keep their place and spelling, and
// new ones follow in the order of the column.
void ClassListPage::pasteNames() {
    if (!problem_.isEmpty()) {
        asker_.inform(this, problem_);
        return;
    }
    const QStringList pasted = pastedNames(asker_.clipboard());
    if (pasted.isEmpty()) {
        asker_.inform(this,
                      QStringLiteral("Le presse-papiers ne contient aucun nom : copiez d'abord "
                                     "une colonne de noms dans le tableur."));
        return;
    }
    QStringList names = names_;
    QStringList folded;
    for (const QString& name : names) folded << foldedName(name);
    int added = 0;
    for (const QString& name : pasted) {
        // The folded names grow along with the list, so a name that comes twice in the column is
        // added once. With « Léa » listed, pasting « lea », « Tom » and « TOM » adds one and
        // reports two as present.
        if (folded.contains(foldedName(name))) continue;
        names << name;
        folded << foldedName(name);
        ++added;
    }
    // The counts are told only once the file is written; a failed save has already given its own
    // message.
    if (save(names))
        asker_.inform(this, QStringLiteral("%1 élève(s) ajouté(s) à la liste, %2 déjà présent(s).")
                                .arg(added)
                                .arg(pasted.size() - added));
}

void ClassListPage::giveRuns(int unlistedRow) {
    if (unlistedRow < 0 || unlistedRow >= unlisted_.size()) {
        asker_.inform(this,
                      QStringLiteral("Choisissez d'abord un nom qui n'est pas sur la liste."));
        return;
    }
    // A copy, because a reload set off by runsGiven replaces unlisted_ while the name is still
    // needed for the last message.
    const QString from = unlisted_[unlistedRow];
    const std::optional<QString> to = asker_.pick(
        this, QStringLiteral("À quel élève de la liste sont les séances de « %1 » ?").arg(from),
        names_);
    if (!to) return;
    // Takes the runs of each spelling that folds like the chosen name, not just those typed
    // exactly so.
    const QList<QByteArray> files = filesOfPupil(entries_, from);
    // The namespace is needed: inside the class, the plain name would mean this method.
    const GiveOutcome outcome = results::giveRuns(folder_, files, *to);
    // Sent even when some files failed, since others may have changed, and before the message, so
    // that listeners can act before the teacher has to answer it.
    emit runsGiven();
    // Both names go in with a single arg call, which fills the two places at once, so a « %3 »
    // within the first name is not taken for a place.
    asker_.inform(this, outcome.failed == 0
                            ? QStringLiteral("%1 séance(s) de « %2 » attribuée(s) à « %3 ».")
                                  .arg(outcome.given)
                                  .arg(from, *to)
                            : QStringLiteral("%1 séance(s) attribuée(s), %2 n'ont pas pu l'être : "
                                             "%3.")
                                  .arg(outcome.given)
                                  .arg(outcome.failed)
                                  .arg(outcome.error));
}

}  // namespace olmaro::results
