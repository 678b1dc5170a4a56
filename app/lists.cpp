#include "app/lists.h"

#include <algorithm>

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include "state/joinpath.h"

namespace olmaro {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kIndentPixels = 8;

// Names in French dictionary order, whatever the system's locale: "été" before "Zèbre".
QStringList inFrenchOrder(QStringList names) {
    QCollator collator{QLocale(QLocale::French, QLocale::France)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    return names;
}

bool isEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Indents each folder entry by its depth, as a folder tree reads.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented(option);
        indented.rect.setLeft(option.rect.left() + indent(index));
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indent(index), 0);
    }

private:
    static int indent(const QModelIndex& index) {
        return index.data(kLevelRole).toInt() * kIndentPixels;
    }
};

}  // namespace

QString cleanFolder(const QString& path) {
    if (path.isEmpty()) return {};
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// File1 -------------------------------------------------------------------------------------

FileList::FileList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemClicked, this, &FileList::clickedByUser);
    connect(this, &QListWidget::itemDoubleClicked, this, &FileList::doubleClickedByUser);
}

void FileList::setFolder(const QString& folder) {
    const QSignalBlocker blocker(this);
    folder_ = cleanFolder(folder);
    clear();
    if (folder_.isEmpty()) return;
    addItems(inFrenchOrder(QDir(folder_).entryList(QDir::Files, QDir::Unsorted)));
}

QString FileList::selectedName() const {
    const QList<QListWidgetItem*> items = selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

void FileList::keyPressEvent(QKeyEvent* event) {
    if (isEnter(event) && currentItem()) {
        // Enter opens the highlighted file, as a double click would: click first, then open.
        currentItem()->setSelected(true);
        emit clickedByUser();
        emit doubleClickedByUser();
        return;
    }
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentItem()) emit clickedByUser();
}

// Dir1 --------------------------------------------------------------------------------------

DirList::DirList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new IndentDelegate(this));
    connect(this, &QListWidget::itemDoubleClicked, this, &DirList::choose);
}

QString DirList::entryPath(const QListWidgetItem* item) {
    return item ? item->data(kPathRole).toString() : QString();
}

void DirList::setFolder(const QString& folder, const QString& top) {
    const QSignalBlocker blocker(this);
    folder_ = cleanFolder(folder);
    clear();
    if (folder_.isEmpty()) return;

    const QString root = QDir::rootPath();
    QString start = cleanFolder(top);
    const bool inside =
        !start.isEmpty() &&
        (folder_ == start ||
         folder_.startsWith(start.endsWith(QLatin1Char('/')) ? start : start + QLatin1Char('/')));
    if (!inside) start = root;
    top_ = start;

    // The path: the top of the place, then each folder down to the current one.
    QStringList path{start};
    const QString below = folder_.mid(start.size());
    QString walked = start;
    for (const QString& part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        walked = joinPath(walked, part);
        path.append(walked);
    }
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (int level = 0; level < path.size(); ++level) {
        const QString& entry = path[level];
        const QString name = entry == root ? root : QFileInfo(entry).fileName();
        auto* item = new QListWidgetItem(open, name, this);
        item->setData(kPathRole, entry);
        item->setData(kLevelRole, level);
        item->setToolTip(QDir::toNativeSeparators(entry));
    }
    QListWidgetItem* current = item(count() - 1);
    const QDir dir(folder_);
    const QString prefix =
        folder_.endsWith(QLatin1Char('/')) ? folder_ : folder_ + QLatin1Char('/');
    for (const QString& sub :
         inFrenchOrder(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted))) {
        auto* item = new QListWidgetItem(closed, sub, this);
        item->setData(kPathRole, prefix + sub);
        item->setData(kLevelRole, int(path.size()));
        item->setToolTip(QDir::toNativeSeparators(prefix + sub));
    }
    setCurrentItem(current);
}

void DirList::choose(QListWidgetItem* item) {
    const QString path = entryPath(item);
    if (path.isEmpty() || path == folder_) return;
    setFolder(path, top_);
    emit folderChosen();
}

void DirList::keyPressEvent(QKeyEvent* event) {
    if (isEnter(event)) {
        choose(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

// Drive1 ------------------------------------------------------------------------------------

PlaceList::PlaceList(std::function<QList<Place>()> source, QWidget* parent)
    : QComboBox(parent), source_(std::move(source)) {
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index == lastIndex_) return;
        lastIndex_ = index;
        emit placeChosen();
    });
}

void PlaceList::fill() {
    filled_ = true;
    const QSignalBlocker blocker(this);
    const QString kept = place();
    clear();
    if (source_) {
        for (const Place& place : source_()) addItem(place.label, cleanFolder(place.path));
    }
    if (!kept.isEmpty()) {
        setPlace(kept);
    } else {
        lastIndex_ = currentIndex();
    }
}

void PlaceList::setPlace(const QString& path) {
    if (!filled_) fill();
    const QSignalBlocker blocker(this);
    const QString folder = cleanFolder(path);
    int index = findData(folder);
    if (index < 0 && !folder.isEmpty()) {
        addItem(QDir::toNativeSeparators(folder), folder);
        index = count() - 1;
    }
    setCurrentIndex(index);
    lastIndex_ = index;
}

QString PlaceList::place() const {
    return currentData().toString();
}

void PlaceList::showPopup() {
    // A USB stick put in since the last look shows up.
    fill();
    QComboBox::showPopup();
}

}  // namespace olmaro
