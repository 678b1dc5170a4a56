#pragma once

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

namespace olmaro::testing {

// Deals with the next modal box as soon as it is open: act sees it (and closes it).
inline void onNextDialog(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        // A question's answer box leaves the window usable: it is not modal.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!modal && top->isVisible() && qobject_cast<QDialog*>(top)) modal = top;
        if (!modal) return;
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

}  // namespace olmaro::testing
