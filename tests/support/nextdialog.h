#pragma once

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include "tests/support/openbox.h"

namespace olmaro::testing {

// Deals with the next modal box as soon as it is open: act sees it (and closes it).
inline void onNextDialog(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = openBox();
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
