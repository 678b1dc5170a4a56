#include "access/listentry.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTimer>

namespace olmaro {

namespace {

class CurrentOnEntry : public QObject {
public:
    explicit CurrentOnEntry(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // After the view has taken focus itself: once the event is handled.
        if (event->type() == QEvent::FocusIn) {
            if (auto* view = qobject_cast<QAbstractItemView*>(watched)) {
                view_ = view;
                QTimer::singleShot(0, this, &CurrentOnEntry::sayCurrent);
            }
        }
        return false;
    }

private:
    void sayCurrent() {
        if (!view_ || !view_->hasFocus() || !view_->model() || !view_->selectionModel()) return;
        QItemSelectionModel* selection = view_->selectionModel();
        QModelIndex current = selection->currentIndex();
        if (!current.isValid()) {
            const QModelIndexList chosen = selection->selectedIndexes();
            current =
                chosen.isEmpty() ? view_->model()->index(0, 0, view_->rootIndex()) : chosen.first();
        }
        if (!current.isValid()) return;
        // The view tells screen readers of a new current item while it has focus; setting the
        // same one again tells nothing, so it goes and comes back. Nothing is selected by it.
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        view_->scrollTo(current);
    }

    QPointer<QAbstractItemView> view_;
};

}  // namespace

void sayCurrentItemOnEntry() {
    static CurrentOnEntry* filter = nullptr;
    if (filter || !qApp) return;
    filter = new CurrentOnEntry(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace olmaro
