#include "app/lists.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "canvas/ui/icons.h"
#include "files/joinpath.h"
#include "files/sharedfiles.h"

namespace olmaro {

namespace {

constexpr int kPathRole = Qt::UserRole;
// A draft's file name, which its item shows with a word after it.
constexpr int kFileNameRole = Qt::UserRole + 2;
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

// The height of a row that shows whole the accents of capitals (É, À) and the tails of letters
// (ç, g, p), which fonts may draw beyond their ascent and descent, centred as rows are.
int wholeRowHeight(const QFont& font) {
    const QFontMetrics metrics(font);
    const QRect ink = metrics.tightBoundingRect(QStringLiteral("ÉÈÊÀÂÎÔÛËÏÜÇçgjpqy"));
    const int above = qMax(0, -ink.top() + 1 - metrics.ascent());
    const int below = qMax(0, ink.bottom() + 1 - metrics.descent());
    return metrics.height() + 2 * qMax(above, below) + 2;
}

// Rows tall enough for accented capitals; in the folder list, each entry indented by its depth,
// as a folder tree reads.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented(option);
        indented.rect.setLeft(option.rect.left() + indent(index));
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index) + QSize(indent(index), 0);
        size.setHeight(qMax(size.height(), wholeRowHeight(option.font)));
        return size;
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
    setItemDelegate(new RowDelegate(this));
    connect(this, &QListWidget::itemClicked, this, &FileList::clickedByUser);
    connect(this, &QListWidget::itemDoubleClicked, this, &FileList::doubleClickedByUser);
}

void FileList::setFolder(const QString& folder, const QStringList& leftOut,
                         const QStringList& drafts) {
    const QSignalBlocker blocker(this);
    folder_ = cleanFolder(folder);
    clear();
    if (folder_.isEmpty()) return;
    // A folder on a server that went away must not freeze the window: past the bound, no files.
    QStringList names = listFolderWithin(folder_, QDir::Files).value_or(QStringList());
    for (const QString& name : leftOut) names.removeAll(name);
    for (const QString& name : inFrenchOrder(names)) {
        if (!drafts.contains(name)) {
            addItem(name);
            continue;
        }
        // The file's name stays the item's own; the list shows what it is.
        auto* item = new QListWidgetItem(name + QStringLiteral(" (brouillon)"), this);
        item->setData(kFileNameRole, name);
    }
}

QString FileList::selectedName() const {
    const QList<QListWidgetItem*> items = selectedItems();
    if (items.isEmpty()) return QString();
    const QVariant name = items.first()->data(kFileNameRole);
    return name.isValid() ? name.toString() : items.first()->text();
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
    setItemDelegate(new RowDelegate(this));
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
    const QIcon open = sharedStandardIcon(QStyle::SP_DirOpenIcon, this);
    const QIcon closed = sharedStandardIcon(QStyle::SP_DirClosedIcon, this);
    for (int level = 0; level < path.size(); ++level) {
        const QString& entry = path[level];
        const QString name = entry == root ? root : QFileInfo(entry).fileName();
        auto* item = new QListWidgetItem(open, name, this);
        item->setData(kPathRole, entry);
        item->setData(kLevelRole, level);
        item->setToolTip(QDir::toNativeSeparators(entry));
    }
    QListWidgetItem* current = item(count() - 1);
    const QString prefix =
        folder_.endsWith(QLatin1Char('/')) ? folder_ : folder_ + QLatin1Char('/');
    for (const QString& sub :
         inFrenchOrder(listFolderWithin(folder_, QDir::Dirs | QDir::NoDotAndDotDot)
                           .value_or(QStringList()))) {
        auto* item = new QListWidgetItem(closed, sub, this);
        item->setData(kPathRole, prefix + sub);
        item->setData(kLevelRole, int(path.size()));
        item->setToolTip(QDir::toNativeSeparators(prefix + sub));
    }
    setCurrentItem(current);
}

void DirList::choose(QListWidgetItem* item) {
    const QString path = entryPath(item);
    if (path.isEmpty()) return;
    // The same folder chosen again is read again: the teacher may have added a file to it.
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
    connect(this, &QComboBox::currentIndexChanged, this, &PlaceList::showWholePath);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index == lastIndex_) return;
        lastIndex_ = index;
        emit placeChosen();
    });
}

void PlaceList::addPlace(const QString& label, const QString& folder) {
    addItem(label, folder);
    setItemData(count() - 1, QDir::toNativeSeparators(folder), Qt::ToolTipRole);
}

void PlaceList::showWholePath() {
    setToolTip(currentIndex() < 0 ? QString()
                                  : itemData(currentIndex(), Qt::ToolTipRole).toString());
}

void PlaceList::fill() {
    filled_ = true;
    const QSignalBlocker blocker(this);
    const QString kept = place();
    clear();
    if (source_) {
        for (const Place& place : source_()) addPlace(place.label, cleanFolder(place.path));
    }
    if (!kept.isEmpty()) {
        setPlace(kept);
    } else {
        lastIndex_ = currentIndex();
    }
    showWholePath();
}

void PlaceList::setPlace(const QString& path) {
    if (!filled_) fill();
    const QSignalBlocker blocker(this);
    const QString folder = cleanFolder(path);
    int index = findData(folder);
    if (index < 0 && !folder.isEmpty()) {
        addPlace(QDir::toNativeSeparators(folder), folder);
        index = count() - 1;
    }
    setCurrentIndex(index);
    lastIndex_ = index;
    showWholePath();
}

QRect PlaceList::labelRect() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                   this);
}

QString PlaceList::shownText() const {
    return fontMetrics().elidedText(currentText(), Qt::ElideMiddle, labelRect().width());
}

void PlaceList::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

QString PlaceList::place() const {
    return currentData().toString();
}

void PlaceList::showPopup() {
    // The open list is dressed the first time it opens: asking for it makes it, which costs as
    // much as the rest of the box, and the window is made before the sign-in box shows.
    if (!listDressed_) {
        listDressed_ = true;
        // In the open list too, a long label keeps its beginning and its end.
        view()->setTextElideMode(Qt::ElideMiddle);
        view()->setItemDelegate(new RowDelegate(view()));
    }
    // A USB stick put in since the last look shows up.
    fill();
    QComboBox::showPopup();
}

}  // namespace olmaro
