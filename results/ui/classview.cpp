/*
 * Shows the runs of a results folder to a teacher as five tabs, and lets them be filtered,
 * exported, printed and deleted. One reading of the folder, read_, feeds it all: reload takes it,
 * drops the cached summaries, refills the runs' table and the tab in view, and leaves the other
 * summary tabs to fillPage when they are next shown. Tables that sort do so through proxies, so a
 * row on screen is mapped back to its source row, which is also its index in the entries or
 * summaries. Deletions end in another reload, and questions to the teacher pass through asker_,
 * which tests can answer.
 */
#include "results/ui/classview.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>

#include "files/replace.h"
#include "files/textfile.h"
#include "results/answersheet.h"
#include "results/csv.h"
#include "results/printout.h"
#include "results/ui/charts.h"
#include "results/ui/classlistpage.h"
#include "state/clock.h"

namespace olmaro::results {

namespace {

const QString kTitle = QStringLiteral("Résultats de la classe");
// Roles beside the shown text: the key a column sorts by, the folded text the filter searches, and
// the index of a row's run in the entries.
constexpr int kSortRole = Qt::UserRole + 1;
constexpr int kSearchRole = Qt::UserRole + 2;
constexpr int kEntryRole = Qt::UserRole + 3;
// Must stay the column that data and sortNumber treat as the date, since RunFilterProxy::sort
// leaves the source order alone for it.
constexpr int kDateColumn = 2;  // of the runs

// A read-only item whose order can differ from its text. Without a key the lower-case text is
// used, so « zoo » does not come after « Zoo » for its case alone. The item has no owner until it
// is put in a model.
QStandardItem* cell(const QString& text, const QVariant& sortKey = QVariant()) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(sortKey.isValid() ? sortKey : QVariant(text.toLower()), kSortRole);
    return item;
}

// The number itself is the sort key: as texts, « 10 » would come before « 9 ». Where there is no
// figure, callers pass an empty text and still give a value, such as -1, which places the blank
// below 0.
QStandardItem* numberCell(double value, const QString& text) {
    QStandardItem* item = cell(text, value);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A change with its sign: « +12 », « −5 », « 0 ».
QString signedText(int change) {
    // Zero gets no sign. A fall is written with the true minus sign, so -5 is negated to 5 before
    // the sign is put in front.
    if (change > 0) return u'+' + QString::number(change);
    if (change < 0) return QStringLiteral("−") + QString::number(-change);
    return QStringLiteral("0");
}

// The digits of a count.
int digits(int count) {
    // Starts at one so that 0 has a digit: 7 gives 1, and 123 goes to 12, then 1, and gives 3.
    int digits = 1;
    for (; count >= 10; count /= 10) ++digits;
    return digits;
}

// Minutes are not carried into hours: 75 seconds give « 01:15 » and 3725 give « 62:05 ». Both
// parts are padded to two digits, so a longer time is at least as wide, which the choice of the
// widest row relies on.
QString minutesSeconds(int seconds) {
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Declared early because the proxy keeps a pointer to it; the proxy's lessThan, which calls it, is
// defined after the class.
class RunsModel;

// Hashes the addresses that tell texts apart.
struct PlaceHash {
    template <typename... Parts>
    size_t operator()(const std::tuple<Parts...>& parts) const {
        // The tuple is spread into the arguments of qHashMulti, so pointers are hashed as
        // addresses. Equal texts held at two addresses would count as different keys.
        return std::apply([](auto... part) { return qHashMulti(0, part...); }, parts);
    }
};

// Keeps the runs whose pupil or text holds the filter, case and accents ignored.
class RunFilterProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // The filter is folded once here, as the rows' search texts are, so testing a row is a plain
    // substring search. invalidateFilter then has the rows tested again.
    void setWanted(const QString& text) {
        wanted_ = foldedName(text);
        invalidateFilter();
    }
    // Gives lessThan its quick way to the numbers. It must be the same model as the proxy's
    // source, because the source rows are used on it directly.
    void setRuns(const RunsModel* runs) { runs_ = runs; }

    // The runs come oldest first, as the folder's reader gives them: that order is theirs by
    // date already, and kept as it is rather than sorted again (a tenth of the view's opening on
    // ten thousand runs). Any other order is sorted.
    void sort(int column, Qt::SortOrder order) override {
        // For a QSortFilterProxyModel, column -1 means the source model's own order. This holds
        // only while setEntries is given the runs oldest first; descending dates still go through
        // the comparison.
        if (column == kDateColumn && order == Qt::AscendingOrder) column = -1;
        QSortFilterProxyModel::sort(column, order);
    }

protected:
    // Both indexes are the source model's, not the proxy's.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        // An empty filter accepts the row without asking the model for its search text.
        if (wanted_.isEmpty()) return true;
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        return index.data(kSearchRole).toString().contains(wanted_);
    }

private:
    // Kept folded; compared with a text folded in the same way.
    QString wanted_;
    // Not owned, and null until setRuns, in which case sorting falls back to the base class.
    const RunsModel* runs_ = nullptr;
};

// The runs as a table, made from the records when a cell is asked for: ten thousand rows cost
// nothing to fill. The pupil's folded name and what the filter searches are made once a row.
class RunsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Keeps the pointer and not a copy: the list must outlive its use here and stay unchanged
    // until the next call. Null empties the model, which is how the owner gets the old list
    // released before replacing it. The folded names, search texts and widest rows are rebuilt
    // here in one pass, between the two reset calls, so views do not see them half made.
    void setEntries(const QList<JournalEntry>* entries) {
        beginResetModel();
        entries_ = entries;
        folded_.clear();
        searched_.clear();
        for (QList<int>& rows : widest_) rows.clear();
        // The reset has begun, so it must be ended on this way out too, or the proxy and the view
        // would be left waiting in the middle of it.
        if (!entries) {
            endResetModel();
            return;
        }
        folded_.reserve(entries->size());
        searched_.reserve(entries->size());
        // Its results are used by address below, so it has to live through the whole loop, and the
        // names taken from it must be held by reference.
        NameFolder fold;
        // And each pupil's, text's and title's folded names are joined once: the folded names
        // are told apart by their texts' addresses, which the folder keeps alive.
        std::unordered_map<std::tuple<const QChar*, const QChar*, const QChar*>, QString, PlaceHash>
            joined;
        // A row for each name as typed, and each text; for the figures, the rows with the most
        // digits.
        std::unordered_set<const QString*> pupils, texts;
        // Starts below every value a column can give, so that the first row is taken even when its
        // figure is the -1 of a run without a speed.
        std::array<int, kColumns> most{};
        most.fill(std::numeric_limits<int>::min());
        // Only a strictly greater value replaces the row, so the first of equals is kept: scores
        // of 80, 100 and 100 leave row 1 alone to be measured.
        auto widest = [&](int column, int value, int row) {
            if (value > most[column]) {
                most[column] = value;
                widest_[column] = {row};
            }
        };
        for (qsizetype row = 0; row < entries->size(); ++row) {
            const RunRecord& r = (*entries)[row].record;
            const QString& pupil = fold(r.pupil);
            folded_.append(pupil);
            const QString& text = fold(r.textFile);
            const QString& title = fold(r.textTitle);
            // Looks up and reserves the place in one step: added is true the first time these
            // three folded names meet, and the text is built just then. Later runs of the same
            // pupil on the same text share the stored string.
            auto [it, added] =
                joined.try_emplace({pupil.constData(), text.constData(), title.constData()});
            // The line breaks keep the fields apart: a pupil ending in « an » and a text starting
            // with « ne » do not answer to the filter « anne ».
            if (added) it->second = pupil + u'\n' + text + u'\n' + title;
            searched_.append(it->second);
            // Each name as typed has its own folded text in the folder: names folded alike but
            // typed differently are each a row.
            if (pupils.insert(&pupil).second) widest_[0].append(int(row));
            if (texts.insert(&text).second) widest_[1].append(int(row));
            widest(3, runScore(r), int(row));
            // The longest time stands for the widest, since the minutes gain digits as it grows.
            widest(4, r.workingSeconds, int(row));
            widest(5, r.finished ? 1 : 0, int(row));
            // Adds the digits on both sides of the slash, the rest of the cell being the same in
            // all rows: « 9 / 10 » counts 3 and « 12 / 12 » counts 4.
            widest(6, digits(answeredCount(r)) + digits(r.questionCount), int(row));
            widest(7, wordsPerMinute(r).value_or(-1), int(row));
        }
        // Every date is written with as many digits.
        if (!entries->isEmpty()) widest_[2] = {0, int(entries->size() - 1)};
        // Both words of « Terminée ».
        for (qsizetype row = 0; row < entries->size() && widest_[5].size() < 2; ++row)
            if ((*entries)[row].record.finished != (*entries)[widest_[5].first()].record.finished)
                widest_[5].append(int(row));
        // Views read the model again from here on, so the lists must be complete by now.
        endResetModel();
    }

    // The rows whose cells are the widest of column, as far as their texts tell: the table's
    // columns are as wide as those, whatever the number of runs.
    const QList<int>& widestRows(int column) const {
        // A reference is returned, so the answer for a column out of range has to outlive the
        // call. The rows are the model's own, not those of the filtered and sorted view.
        static const QList<int> none;
        return column >= 0 && column < kColumns ? widest_[column] : none;
    }

    // A cell has no children, hence 0 under a valid parent. Without entries the table is empty, as
    // it is while the folder is being read again.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() || !entries_ ? 0 : int(entries_->size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : kColumns;
    }
    // Left without the editable flag, so a double click can open the answer sheet without starting
    // an edit.
    Qt::ItemFlags flags(const QModelIndex&) const override {
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    }

    // The order of these titles is the column numbering used by data, sortNumber and widest_. A
    // column added or moved has to change in all of them, and in kColumns.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const QStringList names = {QStringLiteral("Élève"),
                                          QStringLiteral("Texte"),
                                          QStringLiteral("Date"),
                                          QStringLiteral("Réussite (%)"),
                                          QStringLiteral("Temps de travail"),
                                          QStringLiteral("Terminée"),
                                          QStringLiteral("Répondues"),
                                          QStringLiteral("Mots/min")};
        // Vertical headers, other roles and sections out of range are left to the base class.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= names.size())
            return QAbstractTableModel::headerData(section, orientation, role);
        return names[section];
    }

    // The sort key of a row's column when it is a number (what data gives for kSortRole, made
    // here), to be compared without a QVariant made for each side of each comparison.
    std::optional<qint64> sortNumber(int row, int column) const {
        // Nothing means there is no number to compare here; the caller then turns to the text key.
        if (!entries_ || row < 0 || row >= entries_->size()) return std::nullopt;
        const RunRecord& r = (*entries_)[row].record;
        switch (column) {
            case 2:
                // Day and time become one count of seconds: a start at 08:30:00 adds 30600 to the
                // day's part. For a Julian day of 2460000 that part is 212544000000, too large for
                // 32 bits, hence qint64. Milliseconds are cut off, so runs begun in the same
                // second compare equal.
                return r.date.toJulianDay() * 86400 + r.start.msecsSinceStartOfDay() / 1000;
            case 3:
                return runScore(r);
            case 4:
                return r.workingSeconds;
            case 6:
                // Sorts by the answers given and not by the share: « 3 / 10 » comes before « 5 / 5
                // », and « 5 / 5 » equals « 5 / 20 ».
                return answeredCount(r);
            case 7:
                // A run without a speed shows an empty cell and sorts below one of 0 words a
                // minute.
                return wordsPerMinute(r).value_or(-1);
        }
        return std::nullopt;
    }

    // Builds the answer from the record at each call. The two cached lists have one element for
    // each entry, so the row checked against the entries is good for them too.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !entries_ || index.row() >= entries_->size()) return QVariant();
        const int row = index.row();
        const RunRecord& r = (*entries_)[row].record;
        const int column = index.column();
        switch (role) {
            case Qt::DisplayRole:
                switch (column) {
                    case 0:
                        return r.pupil;
                    case 1:
                        return r.textFile;
                    case 2:
                        // Shown to the minute, while the sort key goes to the second: two runs
                        // that look alike here can still have a fixed order.
                        return r.date.toString(QStringLiteral("dd/MM/yyyy")) + u' ' +
                               r.start.toString(QStringLiteral("HH:mm"));
                    case 3:
                        return QString::number(runScore(r));
                    case 4:
                        return minutesSeconds(r.workingSeconds);
                    case 5:
                        return r.finished ? QStringLiteral("oui") : QStringLiteral("non");
                    case 6:
                        return QStringLiteral("%1 / %2").arg(answeredCount(r)).arg(r.questionCount);
                    case 7: {
                        const std::optional<int> speed = wordsPerMinute(r);
                        // Empty and not « 0 », so that a run without a measured speed is not read
                        // as a slow one.
                        return speed ? QString::number(*speed) : QString();
                    }
                }
                break;
            case Qt::TextAlignmentRole:
                // Figures line up on the right. Column 5 is left out because it holds « oui » or «
                // non ».
                if (column >= 3 && column != 5)
                    return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
                break;
            case kSortRole:
                // The numeric columns are answered by the function lessThan uses, so both ways of
                // sorting agree. The three text columns go on to the switch below.
                if (const std::optional<qint64> number = sortNumber(row, column)) return *number;
                switch (column) {
                    case 0:
                        // The folded name, so that case and accents do not scatter pupils; the
                        // text files in the next column are put in lower case only and keep their
                        // accents.
                        return folded_[row];
                    case 1:
                        return r.textFile.toLower();
                    case 5:
                        // In ascending order « non » comes first, which puts the unfinished runs
                        // at the top.
                        return r.finished ? QStringLiteral("oui") : QStringLiteral("non");
                }
                break;
            case kSearchRole:
                return searched_[row];
            case kEntryRole:
                // The source row is the run's index in the entries. Read through the proxy, it
                // leads from a row on screen back to its record, whatever the filter and the
                // order.
                return row;
        }
        return QVariant();
    }

private:
    // Sizes widest_ and the pass that fills it; it has to equal the number of titles and the
    // highest column case plus one.
    static constexpr int kColumns = 8;

    // Belongs to the caller; null before the first reading and during a new one.
    const QList<JournalEntry>* entries_ = nullptr;
    // One element for each entry, in the entries' order, and so is searched_.
    QStringList folded_;
    QStringList searched_;
    // For each column, the source rows worth measuring; more than one where the figures cannot
    // tell which text is wider.
    std::array<QList<int>, kColumns> widest_;
};

// The runs' table sizes its columns from the rows its model names as the widest, not from the
// first two hundred of ten thousand runs: each name is measured once, and a long one far down is
// not cut short.
class RunsTable : public QTableView {
public:
    // Takes the model behind the proxy, since widestRows answers in that model's rows.
    RunsTable(const RunsModel* runs, QWidget* parent) : QTableView(parent), runs_(runs) {}

    // Measures the rows named by the model itself, so the widths stay the same whatever the filter
    // hides. With no rows the result is 0, and the header's own width decides in
    // resizeColumnsToContents.
    int sizeHintForColumn(int column) const override {
        // The style and font must be settled before measuring, or a table not yet shown would be
        // measured with others than it is drawn with.
        ensurePolished();
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        int hint = 0;
        for (const int row : runs_->widestRows(column))
            hint =
                std::max(hint, itemDelegate()->sizeHint(option, runs_->index(row, column)).width());
        // One more pixel for the grid line, which takes its place from the cell.
        return showGrid() ? hint + 1 : hint;
    }

private:
    const RunsModel* runs_;
};

// Takes the numbers straight from the records when both sides have one. Names, texts and «
// Terminée » have none and are compared by the base class through kSortRole.
bool RunFilterProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    if (runs_ && sortRole() == kSortRole && left.column() == right.column()) {
        const std::optional<qint64> a = runs_->sortNumber(left.row(), left.column());
        const std::optional<qint64> b = runs_->sortNumber(right.row(), right.column());
        if (a && b) return *a < *b;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

// A chart view shows chart (an empty one for none) and lets the one it showed go.
void setChart(QChartView* view, QChart* chart) {
    // On setChart, a QChartView gives the former chart back to the caller, so it has to be deleted
    // here. It goes last, once the view no longer shows it. An empty chart stands in for none,
    // which lets questionsChart and progressChart look at chart() without a null test.
    QChart* old = view->chart();
    view->setChart(chart ? chart : new QChart);
    delete old;
}

// Makes index view's current one: whether its row changed (and the view said so).
bool setCurrentRow(QTableView* view, const QModelIndex& index) {
    // Read before the change: with the same row chosen again the table sends no currentRowChanged,
    // and the caller must then show the details itself.
    const QModelIndex before = view->currentIndex();
    view->setCurrentIndex(index);
    return !before.isValid() || before.row() != view->currentIndex().row();
}

// Refilled, a table keeps the order the teacher chose.
void resort(QTableView* view) {
    // The header's arrow holds the teacher's choice, so nothing else needs to remember it across a
    // refill.
    const QHeaderView* header = view->horizontalHeader();
    view->sortByColumn(header->sortIndicatorSection(), header->sortIndicatorOrder());
}

// Sets up view, or a new plain table when none is given. setModel also gives the table its
// selection model, so connections to selectionModel() must be made after this call.
QTableView* table(QAbstractItemModel* model, const QString& name, QWidget* parent,
                  QTableView* view = nullptr) {
    if (!view) view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    // The arrows move inside the table; Tab goes on to the next control.
    view->setTabKeyNavigation(false);
    return view;
}

// The dialogs a teacher sees. Each one reports a cancel in a form its caller tests for: an empty
// path, false or nothing.
ClassResultsDialog::Asker realAsker() {
    ClassResultsDialog::Asker asker;
    asker.exportPath = [](QWidget* parent) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Gives an empty string on cancel, on which exportCsv stops.
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Exporter les résultats"),
                                            folder + QStringLiteral("/resultats-classe.csv"),
                                            QStringLiteral("Tableau (*.csv)"));
    };
    asker.confirm = [](QWidget* parent, const QString& question) {
        QMessageBox box(QMessageBox::Question, kTitle, question, QMessageBox::Yes | QMessageBox::No,
                        parent);
        // The question carries names of pupils and texts; as plain text, a « < » in one is shown
        // and not taken for markup.
        box.setTextFormat(Qt::PlainText);
        // Enter alone refuses, as do closing the box and Escape: what is asked here cannot be
        // undone.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    asker.day = [](QWidget* parent, const QDate& suggested) -> std::optional<QDate> {
        // Lives on the stack, and its widgets become its children through the layout, so they go
        // with it. The date is therefore read before returning.
        QDialog dialog(parent);
        dialog.setWindowTitle(kTitle);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("Supprimer toutes les séances avant le :")));
        auto* edit = new QDateEdit(suggested, &dialog);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setCalendarPopup(true);
        layout->addWidget(edit);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return edit->date();
    };
    asker.inform = [](QWidget* parent, const QString& message) {
        QMessageBox box(QMessageBox::Information, kTitle, message, QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    asker.name = [](QWidget* parent, const QString& label,
                    const QString& name) -> std::optional<QString> {
        bool ok = false;
        const QString typed =
            QInputDialog::getText(parent, kTitle, label, QLineEdit::Normal, name, &ok);
        // Cancelling gives nothing, while an accepted empty field gives an empty string; the two
        // stay distinct for the caller.
        if (!ok) return std::nullopt;
        return typed;
    };
    asker.pick = [](QWidget* parent, const QString& label,
                    const QStringList& names) -> std::optional<QString> {
        bool ok = false;
        // The list is not editable, so the answer is one of names; the first is preselected. An
        // empty pick, as from an empty list, counts as cancelled.
        const QString picked = QInputDialog::getItem(parent, kTitle, label, names, 0, false, &ok);
        if (!ok || picked.isEmpty()) return std::nullopt;
        return picked;
    };
    asker.clipboard = [] { return QGuiApplication::clipboard()->text(); };
    return asker;
}

// The real dialog for each question the caller left unanswered.
void fillInRealDialogs(ClassResultsDialog::Asker& asker) {
    // Calling an empty std::function throws, so the gaps are filled once here and the rest of the
    // class calls them without a test. A test can give the few answers it needs and keep the
    // others.
    const ClassResultsDialog::Asker real = realAsker();
    if (!asker.exportPath) asker.exportPath = real.exportPath;
    if (!asker.confirm) asker.confirm = real.confirm;
    if (!asker.day) asker.day = real.day;
    if (!asker.inform) asker.inform = real.inform;
    if (!asker.name) asker.name = real.name;
    if (!asker.pick) asker.pick = real.pick;
    if (!asker.clipboard) asker.clipboard = real.clipboard;
}

}  // namespace

ClassResultsDialog::ClassResultsDialog(QString folder, ReportPrinterFactory printers,
                                       const Clock& clock, QWidget* parent, Asker asker)
    : QDialog(parent),
      folder_(std::move(folder)),
      printers_(std::move(printers)),
      clock_(clock),
      asker_(std::move(asker)) {
    // Before the pages are built: the class list page is handed five of these functions below, and
    // would otherwise get the empty ones.
    fillInRealDialogs(asker_);
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("classResults"));
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("heading"));
    // The heading shows a folder's path or the reason of a failed reading, both as they stand.
    heading_->setTextFormat(Qt::PlainText);
    layout->addWidget(heading_);
    skipped_ = new QLabel(this);
    skipped_->setObjectName(QStringLiteral("skipped"));
    skipped_->setTextFormat(Qt::PlainText);
    skipped_->setWordWrap(true);
    layout->addWidget(skipped_);

    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_, 1);
    // The order of the tabs is the order of these calls, and the sheet button counts on the runs
    // being tab 0.
    addRunsPage();
    addTextsPage();
    addPupilsPage();
    addSkillsPage();

    // The class list, and the runs whose names it does not give.
    classList_ = new ClassListPage(
        folder_, {asker_.name, asker_.pick, asker_.clipboard, asker_.confirm, asker_.inform},
        tabs_);
    tabs_->addTab(classList_, QStringLiteral("Liste de la classe"));
    connect(classList_, &ClassListPage::runsGiven, this, &ClassResultsDialog::reload);

    layout->addLayout(buttonRow());
    // Names widgets made by the page functions above, so it has to follow them.
    nameForScreenReaders();
    // Connected after the tabs are added, since adding the first one already makes it current and
    // sends this signal, when nothing has been read yet.
    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int index) { fillPage(tabs_->widget(index)); });
    // Last, because it fills widgets of all the pages and the class list.
    reload();
}

// The runs, with their filter.
void ClassResultsDialog::addRunsPage() {
    auto* runsPage = new QWidget(tabs_);
    auto* runsLayout = new QVBoxLayout(runsPage);
    filter_ = new QLineEdit(runsPage);
    filter_->setObjectName(QStringLiteral("filter"));
    filter_->setPlaceholderText(QStringLiteral("Filtrer : un élève ou un texte"));
    filter_->setClearButtonEnabled(true);
    runsLayout->addWidget(filter_);
    // Kept as a pointer to a base class and cast back where RunsModel's own functions are needed;
    // this is the place that makes the cast valid.
    runs_ = new RunsModel(this);
    auto* runsProxy = new RunFilterProxy(this);
    runsProxy->setRuns(static_cast<const RunsModel*>(runs_));
    runsProxy_ = runsProxy;
    runsProxy_->setSourceModel(runs_);
    // Without this role the dates and figures would be sorted as the texts on screen.
    runsProxy_->setSortRole(kSortRole);
    // Passes its own view, which takes its column widths from the source model, while the model
    // shown is the proxy.
    runsTable_ = table(runsProxy_, QStringLiteral("runs"), runsPage,
                       new RunsTable(static_cast<const RunsModel*>(runs_), runsPage));
    runsTable_->setSortingEnabled(true);
    runsTable_->sortByColumn(kDateColumn, Qt::AscendingOrder);  // oldest first
    runsLayout->addWidget(runsTable_);
    tabs_->addTab(runsPage, QStringLiteral("Séances"));
    connect(filter_, &QLineEdit::textChanged, this, &ClassResultsDialog::setFilter);
    // The index is the table's, hence a row of the proxy, as openAnswerSheet expects.
    connect(runsTable_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { openAnswerSheet(index.row()); });
}

// Per text, with its questions below.
void ClassResultsDialog::addTextsPage() {
    auto* textsPage = new QWidget(tabs_);
    auto* textsLayout = new QVBoxLayout(textsPage);
    texts_ = new QStandardItemModel(this);
    auto* textsProxy = new QSortFilterProxyModel(this);
    textsProxy->setSourceModel(texts_);
    textsProxy->setSortRole(kSortRole);
    textsTable_ = table(textsProxy, QStringLiteral("texts"), textsPage);
    textsTable_->setSortingEnabled(true);
    textsTable_->sortByColumn(0, Qt::AscendingOrder);
    textsLayout->addWidget(textsTable_, 1);
    textsLayout->addWidget(new QLabel(QStringLiteral("Questions du texte choisi :"), textsPage));
    questions_ = new QStandardItemModel(this);
    // No proxy here: the questions keep the order of the summary.
    questionsTable_ = table(questions_, QStringLiteral("questions"), textsPage);
    textsLayout->addWidget(questionsTable_, 1);
    questionsChart_ = new QChartView(textsPage);
    questionsChart_->setObjectName(QStringLiteral("questionsChart"));
    questionsChart_->setRenderHint(QPainter::Antialiasing);
    questionsChart_->setMinimumHeight(220);
    textsLayout->addWidget(questionsChart_, 1);
    tabs_->addTab(textsPage, QStringLiteral("Par texte"));
    textsPage_ = textsPage;
    // Follows the current row and not the cell, so moving along a row does not build the questions
    // and the chart again.
    connect(textsTable_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, textsProxy](const QModelIndex& current) {
                // Without a current row this gives -1, which showQuestionsOf turns into an empty
                // table and chart.
                showQuestionsOf(textsProxy->mapToSource(current).row());
            });
}

// Per pupil, with the chart of their progress.
// Right answers by skill: a row per pupil, then the class's.
void ClassResultsDialog::addSkillsPage() {
    skills_ = new QStandardItemModel(this);
    // The table is itself the tab's page. It shows the model without a proxy and without sorting,
    // which keeps the whole class's row at the bottom.
    QTableView* skillsTable = table(skills_, QStringLiteral("skills"), tabs_);
    skillsTable->setAccessibleName(QStringLiteral("Compétences"));
    tabs_->addTab(skillsTable, QStringLiteral("Par compétence"));
    skillsPage_ = skillsTable;
}

void ClassResultsDialog::addPupilsPage() {
    pupils_ = new QStandardItemModel(this);
    auto* pupilsProxy = new QSortFilterProxyModel(this);
    pupilsProxy->setSourceModel(pupils_);
    pupilsProxy->setSortRole(kSortRole);
    auto* pupilsPage = new QWidget(tabs_);
    auto* pupilsLayout = new QVBoxLayout(pupilsPage);
    pupilsTable_ = table(pupilsProxy, QStringLiteral("pupils"), pupilsPage);
    pupilsTable_->setSortingEnabled(true);
    pupilsTable_->sortByColumn(0, Qt::AscendingOrder);
    pupilsLayout->addWidget(pupilsTable_, 1);
    progressChart_ = new QChartView(pupilsPage);
    progressChart_->setObjectName(QStringLiteral("progressChart"));
    progressChart_->setRenderHint(QPainter::Antialiasing);
    progressChart_->setMinimumHeight(220);
    pupilsLayout->addWidget(progressChart_, 1);
    tabs_->addTab(pupilsPage, QStringLiteral("Par élève"));
    pupilsPage_ = pupilsPage;
    // The chart follows the table's current pupil; the mapped row counts as pupilSummaries does,
    // whatever order is on screen.
    connect(pupilsTable_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, pupilsProxy](const QModelIndex& current) {
                showProgressOf(pupilsProxy->mapToSource(current).row());
            });
}

// The teacher's actions under the tabs.
QHBoxLayout* ClassResultsDialog::buttonRow() {
    // Returned without a parent: the layout it is added to takes it over. The buttons belong to
    // the dialog from the start.
    auto* buttons = new QHBoxLayout;
    auto* exportButton = new QPushButton(QStringLiteral("&Exporter pour un tableur…"), this);
    exportButton->setObjectName(QStringLiteral("export"));
    auto* deleteButton = new QPushButton(QStringLiteral("&Supprimer"), this);
    deleteButton->setObjectName(QStringLiteral("delete"));
    auto* deleteMenu = new QMenu(deleteButton);
    deleteMenu->addAction(QStringLiteral("Les séances de l'élève choisi (« Par élève »)"), this,
                          &ClassResultsDialog::deleteRunsOfPupil);
    deleteMenu->addAction(QStringLiteral("Les séances du texte choisi (« Par texte »)"), this,
                          &ClassResultsDialog::deleteRunsOfText);
    deleteMenu->addAction(QStringLiteral("Toutes les séances avant une date…"), this,
                          &ClassResultsDialog::deleteRunsBefore);
    // setMenu does not take the menu over; its parent, the button, is what deletes it. A click
    // opens the menu and deletes nothing by itself.
    deleteButton->setMenu(deleteMenu);
    auto* sheetButton = new QPushButton(QStringLiteral("&Voir la feuille de réponses"), this);
    sheetButton->setObjectName(QStringLiteral("sheet"));
    sheetButton->setToolTip(
        QStringLiteral("La séance choisie dans « Séances » (ou un double clic "
                       "sur elle)"));
    auto* printButton = new QPushButton(QStringLiteral("&Imprimer le résumé"), this);
    printButton->setObjectName(QStringLiteral("print"));
    auto* reloadButton = new QPushButton(QStringLiteral("&Relire le dossier"), this);
    reloadButton->setObjectName(QStringLiteral("reload"));
    auto* closeButton = new QPushButton(QStringLiteral("&Fermer"), this);
    closeButton->setObjectName(QStringLiteral("close"));
    buttons->addWidget(sheetButton);
    buttons->addWidget(exportButton);
    buttons->addWidget(deleteButton);
    buttons->addWidget(printButton);
    buttons->addWidget(reloadButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    connect(exportButton, &QPushButton::clicked, this, &ClassResultsDialog::exportCsv);
    connect(printButton, &QPushButton::clicked, this, &ClassResultsDialog::printSummary);
    connect(sheetButton, &QPushButton::clicked, this, [this] {
        const QModelIndex current = runsTable_->currentIndex();
        if (!current.isValid()) {
            asker_.inform(this, QStringLiteral("Choisissez d'abord une séance dans « Séances »."));
            return;
        }
        // Brings the runs into view, so the teacher sees which row the sheet belongs to. The runs'
        // page is not refilled by this, so current still points to the same row.
        tabs_->setCurrentIndex(0);
        openAnswerSheet(current.row());
    });
    connect(reloadButton, &QPushButton::clicked, this, &ClassResultsDialog::reload);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    return buttons;
}

// What a screen reader calls each control (the buttons by their captions).
void ClassResultsDialog::nameForScreenReaders() {
    // Set by hand because these controls have no caption of their own to be read out; the filter
    // has just a placeholder.
    filter_->setAccessibleName(QStringLiteral("Filtrer les séances"));
    filter_->setAccessibleDescription(QStringLiteral("Le nom d'un élève ou d'un texte."));
    runsTable_->setAccessibleName(QStringLiteral("Séances"));
    textsTable_->setAccessibleName(QStringLiteral("Textes"));
    questionsTable_->setAccessibleName(QStringLiteral("Questions du texte choisi"));
    pupilsTable_->setAccessibleName(QStringLiteral("Élèves"));
    tabs_->setAccessibleName(QStringLiteral("Résultats de la classe"));
}

// Replaces what is shown by a new reading of the folder. References to entries or summaries taken
// before this call are no longer good after it.
void ClassResultsDialog::reload() {
    // The table shows read_'s runs: it lets them go before they change.
    static_cast<RunsModel*>(runs_)->setEntries(nullptr);
    // Reads the figures only, enough for the tables and summaries; openAnswerSheet goes back to
    // the file for the rest.
    read_ = readJournal(folder_, Detail::Figures);
    // Both were computed from the old entries. They are dropped before a page is filled, or it
    // would show the old figures.
    textSummaries_.reset();
    pupilSummaries_.reset();

    heading_->setText(read_.ok ? QStringLiteral("Dossier des résultats : %1 — %2 séance(s)")
                                     .arg(QDir::toNativeSeparators(folder_))
                                     .arg(read_.entries.size())
                               : read_.reason);
    // The label takes no room when nothing was skipped, as the text is then empty.
    skipped_->setText(skippedText());
    skipped_->setVisible(!skipped_->text().isEmpty());
    // Hands the model the address of the new entries; read_ must not change again without the
    // release at the top.
    fillRuns();
    classList_->reload(read_.entries);
    // The other pages are filled when next shown: what they showed is gone with the old runs.
    if (std::exchange(textsFilled_, false)) {
        texts_->clear();
        questions_->clear();
        setChart(questionsChart_, nullptr);
    }
    if (std::exchange(pupilsFilled_, false)) {
        pupils_->clear();
        setChart(progressChart_, nullptr);
    }
    if (std::exchange(skillsFilled_, false)) skills_->clear();
    // The tab in view does not change, so no currentChanged comes to fill it.
    fillPage(tabs_->currentWidget());
}

// The pages besides « Séances » are filled when first shown after a reading of the folder, or
// first asked for: the view opens on its runs at once, and a page not looked at costs nothing
// (on ten thousand runs, its summaries and its chart cost as much as the runs' table).
void ClassResultsDialog::fillPage(QWidget* page) {
    // The flag is set before the filling starts, and has to be: fillTexts calls chooseText, which
    // calls fillPage again, and an unset flag would make that go round without end. The runs' page
    // and the class list match none of the three and are left alone.
    if (page == textsPage_ && !std::exchange(textsFilled_, true)) fillTexts();
    if (page == pupilsPage_ && !std::exchange(pupilsFilled_, true)) fillPupils();
    if (page == skillsPage_ && !std::exchange(skillsFilled_, true)) fillSkills();
}

// Computed at the first call after a reading and shared by the table, the charts, the printout and
// the deletions. The reference holds until reload resets it.
const QList<TextSummary>& ClassResultsDialog::textSummaries() {
    if (!textSummaries_) {
        textSummaries_ = summariseTexts(read_.entries);
        addQuestionTexts(*textSummaries_, read_.entries, folder_);
    }
    return *textSummaries_;
}

// Same life as the texts' summaries: made on demand, dropped by reload.
const QList<PupilSummary>& ClassResultsDialog::pupilSummaries() {
    if (!pupilSummaries_) pupilSummaries_ = summarisePupils(read_.entries);
    return *pupilSummaries_;
}

// Fills the page first, so a caller gets the rows even if the tab has not been shown; questions,
// pupils and the two chart functions do the same.
QStandardItemModel* ClassResultsDialog::texts() {
    fillPage(textsPage_);
    return texts_;
}

QStandardItemModel* ClassResultsDialog::questions() {
    fillPage(textsPage_);
    return questions_;
}

QStandardItemModel* ClassResultsDialog::pupils() {
    fillPage(pupilsPage_);
    return pupils_;
}

// Names just the kinds that occur: with 2 damaged and 1 foreign, the brackets hold those two
// parts, separated by a comma.
QString ClassResultsDialog::skippedText() const {
    const SkippedFiles& s = read_.skipped;
    if (s.total() == 0) return QString();
    QStringList parts;
    if (s.damaged) parts << QStringLiteral("%1 endommagé(s)").arg(s.damaged);
    // Good records this version cannot read: kept, and worth an update.
    if (s.newer)
        parts << QStringLiteral(
                     "%1 d'une version plus récente d'Olmaro, gardé(s) : mettez Olmaro "
                     "à jour pour les lire")
                     .arg(s.newer);
    if (s.tooLarge) parts << QStringLiteral("%1 trop grand(s)").arg(s.tooLarge);
    if (s.foreign) parts << QStringLiteral("%1 sans rapport avec les résultats").arg(s.foreign);
    if (s.unreadable) parts << QStringLiteral("%1 illisible(s)").arg(s.unreadable);
    return QStringLiteral("Fichiers ignorés dans le dossier : %1 (%2).")
        .arg(s.total())
        .arg(parts.join(QStringLiteral(", ")));
}

// The order counts: the rows first, then their order. The widths need the new entries too, since
// they come from the rows setEntries picked.
void ClassResultsDialog::fillRuns() {
    static_cast<RunsModel*>(runs_)->setEntries(&read_.entries);
    resort(runsTable_);
    runsTable_->resizeColumnsToContents();
}

void ClassResultsDialog::fillTexts() {
    // Clearing a QStandardItemModel takes its header labels too, so they are set again each time.
    texts_->clear();
    texts_->setHorizontalHeaderLabels(
        {QStringLiteral("Texte"), QStringLiteral("Titre"), QStringLiteral("Séances"),
         QStringLiteral("Terminées"), QStringLiteral("Élèves"),
         QStringLiteral("Moyenne de la classe (%)"), QStringLiteral("Question la plus manquée")});
    // Rows are appended in the order of the summaries, so a source row is an index into them.
    // showQuestionsOf and deleteRunsOfText depend on it.
    for (const TextSummary& t : textSummaries()) {
        // Without runs the average is left blank, and so is a missed question of 0, which stands
        // for none; their values still serve as sort keys.
        texts_->appendRow({
            cell(t.textFile),
            cell(t.textTitle),
            numberCell(t.runs, QString::number(t.runs)),
            numberCell(t.finishedRuns, QString::number(t.finishedRuns)),
            numberCell(t.pupils, QString::number(t.pupils)),
            numberCell(t.averagePercent, t.runs > 0 ? decimalText(t.averagePercent, 1) : QString()),
            numberCell(t.missedQuestion,
                       t.missedQuestion > 0 ? QString::number(t.missedQuestion) : QString()),
        });
    }
    resort(textsTable_);
    textsTable_->resizeColumnsToContents();
    questions_->clear();
    // Chooses the first summary, which need not be the top row on screen. That shows its questions
    // through the table's signal.
    if (!textSummaries_->isEmpty()) chooseText(0);
}

// Takes a row of the source model, which is an index into textSummaries. A row below 0 or past the
// end leaves the titles over an empty table and chart.
void ClassResultsDialog::showQuestionsOf(int textRow) {
    questions_->clear();
    QStringList headers = {QStringLiteral("N°"), QStringLiteral("Question"),
                           QStringLiteral("Réponses"), QStringLiteral("Justes"),
                           QStringLiteral("Réponses justes (%)")};
    if (textRow < 0 || textRow >= textSummaries().size()) {
        questions_->setHorizontalHeaderLabels(headers);
        setChart(questionsChart_, nullptr);
        return;
    }
    const TextSummary& t = textSummaries()[textRow];
    // The table has as many choice columns as the question with the most choices: questions with 3
    // and 4 choices give four.
    int choices = 0;
    for (const QuestionShare& q : t.questions) choices = std::max(choices, q.choices);
    for (int k = 1; k <= choices; ++k) headers << QStringLiteral("Choix %1").arg(k);
    questions_->setHorizontalHeaderLabels(headers);
    for (const QuestionShare& q : t.questions) {
        // The share is a fraction, written as a percentage: 0.75 stands for 75. With no answers
        // its cell is blank, as 0 would say that all were wrong.
        QList<QStandardItem*> row = {
            numberCell(q.number, QString::number(q.number)),
            cell(q.text),
            numberCell(q.answered, QString::number(q.answered)),
            numberCell(q.right, QString::number(q.right)),
            numberCell(q.share, q.answered > 0 ? decimalText(100 * q.share, 0) : QString()),
        };
        // The question the class missed most stands out.
        if (q.number == t.missedQuestion) {
            // Marks the five cells made so far. The choices are added afterwards and keep their
            // own colours, so the right one stays green in this row too.
            for (QStandardItem* item : row) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setBackground(QColor(255, 210, 200));
                item->setToolTip(QStringLiteral("La question la plus manquée par la classe"));
            }
        }
        // Each choice: how many gave it, and its text; the right one marked, the wrong one given
        // most stressed, since it tells what the class understood instead.
        for (int k = 1; k <= choices; ++k) {
            // Fills the row up to the last choice column, and keeps k within the question's own
            // choices: its lists are not read beyond them.
            if (k > q.choices) {
                row.append(cell(QString(), -1));
                continue;
            }
            // Choices are numbered from 1, so index k is used as it is, and the lists must reach
            // index q.choices.
            QString text = QString::number(q.chosen[k]);
            if (!q.choiceText[k].isEmpty()) text += QStringLiteral(" — ") + q.choiceText[k];
            // The mark goes in front of count and text, as in « ✓ 12 — oui ». It is part of the
            // text, so the right choice can be told without its colour.
            if (k == q.rightChoice) text = QStringLiteral("✓ ") + text;
            QStandardItem* item = cell(text, q.chosen[k]);
            if (k == q.rightChoice) {
                item->setBackground(QColor(205, 240, 205));
                item->setToolTip(QStringLiteral("La bonne réponse"));
            } else if (k == q.mostGivenWrong) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
                item->setBackground(QColor(255, 210, 200));
                item->setToolTip(QStringLiteral("Le mauvais choix le plus donné"));
            }
            row.append(item);
        }
        questions_->appendRow(row);
    }
    questionsTable_->resizeColumnsToContents();
    // The namespace is needed: inside the class, the plain name finds the member function, which
    // takes no argument.
    setChart(questionsChart_, results::questionsChart(t));
}

// Takes an index into pupilSummaries. For -1 the first test is enough, and the summaries are not
// computed just to show an empty chart.
void ClassResultsDialog::showProgressOf(int pupilRow) {
    if (pupilRow < 0 || pupilRow >= pupilSummaries().size()) {
        setChart(progressChart_, nullptr);
        return;
    }
    setChart(progressChart_, results::progressChart(pupilSummaries()[pupilRow]));
}

QChart* ClassResultsDialog::questionsChart() {
    fillPage(textsPage_);
    // A chart without series is the empty one put in by setChart, and is given to the caller as
    // none.
    return questionsChart_->chart()->series().isEmpty() ? nullptr : questionsChart_->chart();
}

QChart* ClassResultsDialog::progressChart() {
    fillPage(pupilsPage_);
    return progressChart_->chart()->series().isEmpty() ? nullptr : progressChart_->chart();
}

void ClassResultsDialog::fillPupils() {
    pupils_->clear();
    pupils_->setHorizontalHeaderLabels(
        {QStringLiteral("Élève"), QStringLiteral("Séances"), QStringLiteral("Terminées"),
         QStringLiteral("Textes"), QStringLiteral("Moyenne (%)"), QStringLiteral("Dernière séance"),
         QStringLiteral("Mots/min"), QStringLiteral("Évolution (mots/min)")});
    // As for the texts, source rows and summaries run in the same order, on which showProgressOf
    // and deleteRunsOfPupil rely.
    for (const PupilSummary& p : pupilSummaries()) {
        // The date's key is the date itself: as text, 02/01/2025 would come before 31/12/2024. The
        // name's key is folded. A missing speed sorts as -1, below all real ones, but a missing
        // change sorts as 0, between falls and gains.
        pupils_->appendRow({
            cell(p.name, foldedName(p.name)),
            numberCell(p.runs, QString::number(p.runs)),
            numberCell(p.finishedRuns, QString::number(p.finishedRuns)),
            cell(p.texts.join(QStringLiteral(", "))),
            numberCell(p.averagePercent, p.runs > 0 ? decimalText(p.averagePercent, 1) : QString()),
            cell(p.lastDate.toString(QStringLiteral("dd/MM/yyyy")), p.lastDate),
            numberCell(p.averageSpeed.value_or(-1),
                       p.averageSpeed ? decimalText(*p.averageSpeed, 0) : QString()),
            numberCell(p.speedChange.value_or(0),
                       p.speedChange ? signedText(*p.speedChange) : QString()),
        });
    }
    resort(pupilsTable_);
    pupilsTable_->resizeColumnsToContents();
    // The chart waits for a pupil to be chosen.
    showProgressOf(-1);
}

void ClassResultsDialog::fillSkills() {
    // Summed up anew at each filling and not cached: nothing else here uses it.
    const SkillTable table = summariseSkills(read_.entries);
    skills_->clear();
    QStringList headers{QStringLiteral("Élève")};
    headers += table.skills;
    skills_->setHorizontalHeaderLabels(headers);
    // Without any skill the table holds one row that tells the teacher where skills are chosen,
    // under the single title « Élève ».
    if (table.skills.isEmpty()) {
        skills_->appendRow(cell(QStringLiteral(
            "Aucune question n'a encore de compétence : on la choisit dans l'éditeur de "
            "questions.")));
        return;
    }
    // Makes a row for a pupil or for the class; counts must follow the order of the skill titles,
    // as cells are placed by position alone.
    auto row = [](const QString& name, const QList<SkillCount>& counts) {
        QList<QStandardItem*> cells{cell(name)};
        // The conversion to double keeps the fraction: 3 right of 4 give 0.75, where whole numbers
        // would give 0. A skill without answers gets -1, which also avoids a division by zero.
        for (const SkillCount& count : counts)
            cells.append(numberCell(count.answered > 0 ? double(count.right) / count.answered : -1,
                                    skillShareText(count)));
        return cells;
    };
    for (const SkillTable::PupilRow& pupil : table.pupils)
        skills_->appendRow(row(pupil.name, pupil.bySkill));
    // Appended after the pupils and set in bold, as the last row of an unsorted table.
    QList<QStandardItem*> whole = row(QStringLiteral("Toute la classe"), table.classBySkill);
    QFont bold = whole.first()->font();
    bold.setBold(true);
    for (QStandardItem* item : whole) item->setFont(bold);
    skills_->appendRow(whole);
}

void ClassResultsDialog::setFilter(const QString& text) {
    static_cast<RunFilterProxy*>(runsProxy_)->setWanted(text);
    // Keeps the field in step when the filter is set from code. Changing it sends textChanged,
    // which comes back here once; the texts are then equal and it ends.
    if (filter_->text() != text) filter_->setText(text);
}

// row counts as textSummaries does, not as on screen, hence the mapping to the proxy's index.
void ClassResultsDialog::chooseText(int row) {
    fillPage(textsPage_);
    const auto* proxy = static_cast<QSortFilterProxyModel*>(textsTable_->model());
    // A new current row shows its questions through the table's signal; only the same row again
    // is shown from here, so that the table and the chart are made once.
    if (!setCurrentRow(textsTable_, proxy->mapFromSource(texts_->index(row, 0))))
        showQuestionsOf(row);
}

// The pupils' counterpart of chooseText: row is an index into pupilSummaries, and showProgressOf
// is called from here just when the table's signal will not do it.
void ClassResultsDialog::choosePupil(int row) {
    fillPage(pupilsPage_);
    const auto* proxy = static_cast<QSortFilterProxyModel*>(pupilsTable_->model());
    if (!setCurrentRow(pupilsTable_, proxy->mapFromSource(pupils_->index(row, 0))))
        showProgressOf(row);
}

// The runs that pass the filter, in the order on screen; the export therefore writes what the
// teacher sees.
QList<JournalEntry> ClassResultsDialog::shownRuns() const {
    QList<JournalEntry> shown;
    for (int row = 0; row < runsProxy_->rowCount(); ++row) {
        const int entry = runsProxy_->index(row, 0).data(kEntryRole).toInt();
        if (entry >= 0 && entry < read_.entries.size()) shown.append(read_.entries[entry]);
    }
    return shown;
}

// row is a row on screen. Gives null when there is no such run or its file cannot be read;
// otherwise a sheet that is already open.
QDialog* ClassResultsDialog::openAnswerSheet(int row) {
    // For a row that does not exist this reads 0, the index of a real run. That is why row is
    // checked as well before entry is used.
    const int entry = runsProxy_->index(row, 0).data(kEntryRole).toInt();
    if (row < 0 || row >= runsProxy_->rowCount() || entry < 0 || entry >= read_.entries.size())
        return nullptr;
    const JournalEntry& e = read_.entries[entry];
    // The table holds the figures only: the sheet reads the whole record.
    const std::optional<RunRecord> record = readRecordFile(folder_, e.localName);
    // The file may have been removed or changed since the folder was read, so the teacher is told
    // to read it again.
    if (!record) {
        asker_.inform(this,
                      QStringLiteral("La séance « %1 » n'est plus dans le dossier, ou n'y est "
                                     "plus lisible : relisez le dossier.")
                          .arg(e.fileName()));
        return nullptr;
    }
    auto* sheet = new QDialog(this);
    // The sheet is shown without waiting, so it deletes itself when closed, and its model and
    // widgets go with it. The pointer returned must not be used after that; closing the class view
    // first deletes the sheet as its child.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setObjectName(QStringLiteral("answerSheet"));
    sheet->setWindowTitle(
        QStringLiteral("Feuille de réponses : %1").arg(withoutControls(record->pupil)));
    sheet->resize(980, 440);
    auto* layout = new QVBoxLayout(sheet);
    auto* heading = new QLabel(sheetHeading(*record), sheet);
    heading->setObjectName(QStringLiteral("sheetHeading"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto* model = new QStandardItemModel(sheet);
    model->setObjectName(QStringLiteral("sheetLines"));
    model->setHorizontalHeaderLabels({QStringLiteral("N°"), QStringLiteral("Question"),
                                      QStringLiteral("Réponse tapée"), QStringLiteral("Verdict"),
                                      QStringLiteral("Choix donné"),
                                      QStringLiteral("Bonne réponse"), QStringLiteral("Temps")});
    // One row for each line of the record. The times all carry the key 0, which has no effect as
    // this table is not sorted.
    for (const SheetLine& line : answerSheet(*record)) {
        QList<QStandardItem*> cells = {
            numberCell(line.question, QString::number(line.question)),
            cell(line.questionText),
            // The blanks typed are kept: quoted, they show.
            cell(line.verdict == QStringLiteral("sans réponse") ? QString()
                                                                : u'«' + line.typed + u'»'),
            cell(line.verdict),
            cell(line.chosenText),
            cell(line.rightText),
            numberCell(0, line.time),
        };
        // The index 3 is the verdict's place in the list above, and the words are compared as
        // answerSheet writes them; a change to either must be made here too.
        if (line.verdict == QStringLiteral("juste"))
            cells[3]->setBackground(QColor(205, 240, 205));
        else if (line.verdict == QStringLiteral("erreur"))
            cells[3]->setBackground(QColor(255, 210, 200));
        model->appendRow(cells);
    }
    QTableView* lines = table(model, QStringLiteral("sheet"), sheet);
    lines->resizeColumnsToContents();
    layout->addWidget(lines, 1);
    auto* close = new QPushButton(QStringLiteral("&Fermer"), sheet);
    close->setObjectName(QStringLiteral("closeSheet"));
    // accept ends in done(), which honours WA_DeleteOnClose, so this button frees the sheet as
    // closing its window does.
    connect(close, &QPushButton::clicked, sheet, &QDialog::accept);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(close);
    layout->addLayout(closeRow);
    sheet->show();
    return sheet;
}

void ClassResultsDialog::exportCsv() {
    const QString path = asker_.exportPath(this);
    // An empty path means the teacher cancelled.
    if (path.isEmpty()) return;
    // Taken once, so that the number announced is the number of runs written.
    const QList<JournalEntry> shown = shownRuns();
    const FileWrite written = replaceFile(path, runsCsv(shown));
    // The path goes in last, or together with the reason, so that a « %1 » or « %2 » in a folder's
    // name is not taken for a place to fill.
    asker_.inform(this, written.ok ? QStringLiteral("%1 séance(s) exportée(s) dans « %2 ».")
                                         .arg(shown.size())
                                         .arg(QDir::toNativeSeparators(path))
                                   : QStringLiteral("Le fichier « %1 » n'a pas pu être écrit : %2.")
                                         .arg(QDir::toNativeSeparators(path), written.reason));
}

// files is a copy because it is thinned out here. Nothing is deleted before the teacher agrees,
// and the view is read again afterwards even when some deletions failed.
void ClassResultsDialog::deleteFiles(QList<QByteArray> files, const QString& what) {
    // Counted afresh: records removed by hand since the folder was read are not counted. Names
    // are the folder's bytes, as it gave them.
    const QByteArray folder = QFile::encodeName(folder_) + '/';
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&folder](const QByteArray& file) {
                                   // lstat looks at the entry itself and does not follow links, so
                                   // a link whose target is gone still counts as present.
                                   struct stat found {};
                                   return ::lstat((folder + file).constData(), &found) != 0;
                               }),
                files.end());
    if (files.isEmpty()) {
        asker_.inform(this, QStringLiteral("Aucune séance à supprimer."));
        return;
    }
    // what comes last because it can hold a pupil's or a text's name, in which a « %1 » must stay
    // as it is.
    if (!asker_.confirm(this, QStringLiteral("Supprimer %1 séance(s) %2 ? Cette suppression est "
                                             "définitive.")
                                  .arg(files.size())
                                  .arg(what)))
        return;
    const DeleteOutcome outcome = deleteRecords(folder_, files);
    // Before the message, so the view behind it already shows what is left.
    reload();
    // A full success says nothing more: the rows are gone from the view.
    if (outcome.failed > 0)
        asker_.inform(this, QStringLiteral("%1 séance(s) supprimée(s), %2 n'ont pas pu l'être.\n%3")
                                .arg(outcome.deleted)
                                .arg(outcome.failed)
                                .arg(outcome.reason));
}

void ClassResultsDialog::deleteRunsOfPupil() {
    const auto* proxy = static_cast<QSortFilterProxyModel*>(pupilsTable_->model());
    // Gives -1 when no pupil is chosen, and also when the page has not been filled yet, since its
    // table is then empty. Filling it chooses nobody, so the teacher has to pick one.
    const int row = proxy->mapToSource(pupilsTable_->currentIndex()).row();
    if (row < 0 || row >= pupilSummaries().size()) {
        asker_.inform(this, QStringLiteral("Choisissez d'abord un élève dans « Par élève »."));
        return;
    }
    // A copy, not a reference: deleteFiles ends in reload, which drops the summaries this name
    // comes from.
    const QString name = pupilSummaries()[row].name;
    deleteFiles(filesOfPupil(read_.entries, name), QStringLiteral("de « %1 »").arg(name));
}

void ClassResultsDialog::deleteRunsOfText() {
    const auto* proxy = static_cast<QSortFilterProxyModel*>(textsTable_->model());
    // Filling the page already makes its first text current, so the question below can concern a
    // text the teacher did not click; it names the text for that reason to matter less.
    const int row = proxy->mapToSource(textsTable_->currentIndex()).row();
    if (row < 0 || row >= textSummaries().size()) {
        asker_.inform(this, QStringLiteral("Choisissez d'abord un texte dans « Par texte »."));
        return;
    }
    // Copied for the same reason as the pupil's name above.
    const QString text = textSummaries()[row].textFile;
    deleteFiles(filesOfText(read_.entries, text), QStringLiteral("du texte « %1 »").arg(text));
}

void ClassResultsDialog::deleteRunsBefore() {
    // Today would mean every run: the box starts at the first day of the school year, 1 September.
    const QDate today = clock_.now().date();
    // The last 1 September that is not after today: 15 March 2025 gives 1 September 2024, while 1
    // September 2025 gives that same day.
    const QDate september(today.month() >= 9 ? today.year() : today.year() - 1, 9, 1);
    const std::optional<QDate> day = asker_.day(this, september);
    // Cancelled: nothing is counted and nothing more is asked.
    if (!day) return;
    deleteFiles(filesBefore(read_.entries, *day),
                QStringLiteral("d'avant le %1").arg(day->toString(QStringLiteral("dd/MM/yyyy"))));
}

void ClassResultsDialog::printSummary() {
    // Read once, so that the summary's text and the print job carry the same moment.
    const QDateTime now = clock_.now();
    const std::unique_ptr<ReportPrinter> printer = printers_();
    // The summaries are made here if their tabs have not been opened; the tabs themselves are not
    // filled for it. The chart pages cover texts and pupils.
    const PrintOutcome outcome =
        printer->print({classSummaryLines(textSummaries(), now), now, QStringLiteral("la classe"),
                        chartPages(textSummaries(), pupilSummaries())});
    // The meaning of path depends on the status: the printer's name when the job is sent or held,
    // and the file's when it is saved as PDF. A failure carries its reason instead.
    switch (outcome.status) {
        case PrintOutcome::Status::Printed:
            asker_.inform(this, QStringLiteral("Le résumé de la classe est envoyé à l'imprimante "
                                               "« %1 ».")
                                    .arg(outcome.path));
            break;
        case PrintOutcome::Status::Held:
            asker_.inform(this, QStringLiteral("L'imprimante « %1 » est arrêtée : le résumé "
                                               "attend dans sa file.")
                                    .arg(outcome.path));
            break;
        case PrintOutcome::Status::SavedAsPdf:
            asker_.inform(this, QStringLiteral("Aucune imprimante : le résumé est enregistré "
                                               "dans « %1 ».")
                                    .arg(QDir::toNativeSeparators(outcome.path)));
            break;
        case PrintOutcome::Status::Failed:
            asker_.inform(this, outcome.reason);
            break;
    }
}

}  // namespace olmaro::results
