#pragma once

#include <functional>

#include <QComboBox>
#include <QList>
#include <QListWidget>
#include <QString>

#include "library/places.h"

namespace olmaro {

// File1: the names (without folder) of every file of one folder, sorted. Only the user's clicks,
// arrow keys and Enter raise signals; refilling the list raises none.
class FileList : public QListWidget {
    Q_OBJECT

public:
    explicit FileList(QWidget* parent = nullptr);
    // The files of folder but those leftOut; those in drafts are shown « (brouillon) ».
    void setFolder(const QString& folder, const QStringList& leftOut = {},
                   const QStringList& drafts = {});
    QString folder() const { return folder_; }
    // The selected name, or an empty text when none is selected.
    QString selectedName() const;

signals:
    void clickedByUser();
    void doubleClickedByUser();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString folder_;
};

// Dir1: a folder list in the classic style. It shows the path from the top of its place down to
// the current folder, then the current folder's subfolders; a double click or Enter on an entry
// makes it the current folder. Only that choice raises folderChosen.
class DirList : public QListWidget {
    Q_OBJECT

public:
    explicit DirList(QWidget* parent = nullptr);
    // Shows folder; the path starts at top when folder lies inside it, at "/" otherwise.
    void setFolder(const QString& folder, const QString& top);
    QString folder() const { return folder_; }
    // The folder an entry stands for.
    static QString entryPath(const QListWidgetItem* item);

signals:
    void folderChosen();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(QListWidgetItem* item);

    QString folder_;
    QString top_;
};

// Drive1: the places the teacher may browse, read when a place is first set and afresh each time
// the list opens. Only the user's choice of another place raises placeChosen.
class PlaceList : public QComboBox {
    Q_OBJECT

public:
    explicit PlaceList(std::function<QList<Place>()> source, QWidget* parent = nullptr);
    // Selects the place whose folder is path, adding it when the list does not hold it.
    void setPlace(const QString& path);
    // The folder of the selected place, or an empty text when the list is empty.
    QString place() const;
    // The label as drawn: a label too long for the box loses its middle, and the whole path is
    // its tooltip.
    QString shownText() const;
    void showPopup() override;

signals:
    void placeChosen();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fill();
    void addPlace(const QString& label, const QString& folder);
    void showWholePath();
    QRect labelRect() const;

    std::function<QList<Place>()> source_;
    bool filled_ = false;
    bool listDressed_ = false;  // the open list's eliding and rows, given at its first opening
    int lastIndex_ = -1;
};

// A path made absolute and clean, so that two spellings of one folder compare equal.
QString cleanFolder(const QString& path);

}  // namespace olmaro
