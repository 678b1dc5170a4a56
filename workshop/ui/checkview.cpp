/*
 * Shows the problems found in an exercise library and lets the teacher ask for one to be opened.
 * The constructor builds the widgets and runs a first check; refresh does the same work again on
 * request, under a time limit. Each list item carries the file and line of its problem, which
 * activating it sends out through openRequested, so the dialog opens no file itself.
 */
#include "workshop/ui/checkview.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "files/sharedfiles.h"
#include "workshop/check.h"

namespace olmaro {

namespace {

// Each item keeps its problem's full path and line under these two roles, because the text shown
// may hold a shortened path and is not meant to be taken apart again.
constexpr int kPathRole = Qt::UserRole;
constexpr int kLineRole = Qt::UserRole + 1;
// A library of a thousand exercises is checked in a few seconds, on a share too.
constexpr std::chrono::milliseconds kCheckWaitLimit{15000};

}  // namespace

LibraryCheckView::LibraryCheckView(const QString& library, QWidget* parent)
    : QDialog(parent), library_(library) {
    setWindowTitle(QStringLiteral("Olmaro: vérifier la bibliothèque"));
    resize(760, 420);
    summary_ = new QLabel(this);
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("problems"));
    // A problem shows whole, on as many lines as it needs.
    list_->setWordWrap(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* listLabel =
        new QLabel(QStringLiteral("&Problèmes (double clic : ouvrir le fichier) :"), this);
    listLabel->setBuddy(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* again =
        buttons->addButton(QStringLiteral("&Vérifier de nouveau"), QDialogButtonBox::ActionRole);
    again->setObjectName(QStringLiteral("again"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(listLabel);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(again, &QPushButton::clicked, this, &LibraryCheckView::refresh);
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        emit openRequested(item->data(kPathRole).toString(), item->data(kLineRole).toInt());
    });
    // Last, because it fills the list and the summary made above.
    refresh();
}

void LibraryCheckView::refresh() {
    list_->clear();
    // Away from the window, for a bound: the library may lie on a share that stops answering.
    const QString library = library_;
    const std::optional<LibraryCheck> checked =
        runWithin(kCheckWaitLimit, [library]() { return checkLibrary(library); });
    // The list was emptied before the check, so after a failure the summary stands alone, with no
    // problems left over from an earlier check beside it.
    if (!checked || !checked->ok) {
        summary_->setText(
            QStringLiteral("La vérification n'a pas pu se faire : %1.")
                .arg(checked ? checked->reason : serverSilentReason(kCheckWaitLimit)));
        return;
    }
    const LibraryCheck& check = *checked;
    for (const LibraryProblem& problem : check.problems) {
        // The file named from the library's folder, which the summary names.
        const QString relative = QDir(library_).relativeFilePath(problem.file);
        const QString file = relative.startsWith(QLatin1String("..")) ? problem.file : relative;
        auto* item = new QListWidgetItem(
            QStringLiteral("%1:%2: %3").arg(file).arg(problem.line).arg(problem.message), list_);
        item->setData(kPathRole, problem.file);
        item->setData(kLineRole, problem.line);
        item->setToolTip(problem.text());
    }
    const QString looked = QStringLiteral("%1 texte(s) et %2 fichier(s) de questions")
                               .arg(check.texts)
                               .arg(check.questionFiles);
    // The count of texts and question files is given in both cases, so that an empty list can be
    // told from a folder where nothing was found to check.
    summary_->setText(
        check.problems.isEmpty()
            ? QStringLiteral("Tout va bien : %1 vérifiés dans %2.").arg(looked, library_)
            : QStringLiteral("%1 problème(s) dans %2 (%3 vérifiés).")
                  .arg(check.problems.size())
                  .arg(library_, looked));
    // The first problem is made current, so that Enter in the list can open it without a choice
    // being made first.
    if (list_->count() > 0) list_->setCurrentRow(0);
}

}  // namespace olmaro
