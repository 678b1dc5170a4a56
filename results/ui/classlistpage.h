#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "results/journal.h"

class QLabel;
class QListWidget;

namespace olmaro::results {

// « Liste de la classe »: classe.txt of the results folder, made and changed here (add, rename,
// remove, paste a column from a spreadsheet), each change written at once; and the names of runs
// that the list does not give, which can be given to a pupil of the list.
class ClassListPage : public QWidget {
    Q_OBJECT

public:
    // What the page asks the teacher; the class view gives real dialogs, tests answer instead.
    struct Asker {
        // A name to add or the new spelling of one; nothing: cancelled.
        std::function<std::optional<QString>(QWidget*, const QString& label, const QString& name)>
            name;
        // One of the list's names; nothing: cancelled.
        std::function<std::optional<QString>(QWidget*, const QString& label,
                                             const QStringList& names)>
            pick;
        std::function<QString()> clipboard;
        std::function<bool(QWidget*, const QString& question)> confirm;
        std::function<void(QWidget*, const QString& message)> inform;
    };

    ClassListPage(QString folder, Asker asker, QWidget* parent = nullptr);

    // Reads the list again, and takes the runs whose names it checks.
    void reload(const QList<JournalEntry>& entries);

    // The teacher's actions, also reached by the buttons; row is the list's row.
    void addName();
    void renameName(int row);
    void removeName(int row);
    void pasteNames();
    void giveRuns(int unlistedRow);

    // For tests and the view: what is shown.
    QStringList names() const { return names_; }
    QStringList unlisted() const { return unlisted_; }
    QString stateText() const;

signals:
    // Records were given to a pupil of the list: the view reads the folder again.
    void runsGiven();

private:
    bool save(const QStringList& names);
    void show();

    QString folder_;
    Asker asker_;
    QList<JournalEntry> entries_;
    bool exists_ = false;
    QString problem_;
    QStringList names_;
    QStringList repeated_;
    QStringList unlisted_;

    QLabel* state_ = nullptr;
    QListWidget* list_ = nullptr;
    QListWidget* unlistedList_ = nullptr;
};

}  // namespace olmaro::results
