#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;

namespace olmaro {

// The library check as the teacher sees it: one line per problem, and a double click (or Enter)
// on one asks to open its file at its line.
class LibraryCheckView : public QDialog {
    Q_OBJECT

public:
    explicit LibraryCheckView(const QString& library, QWidget* parent = nullptr);

    // Checks the library again and lists what it found.
    void refresh();

    QListWidget* problems() const { return list_; }
    QLabel* summary() const { return summary_; }

signals:
    void openRequested(const QString& path, int line);

private:
    QString library_;
    QListWidget* list_ = nullptr;
    QLabel* summary_ = nullptr;
};

}  // namespace olmaro
