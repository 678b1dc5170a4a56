// The floor that the toolkit sets: the smallest Qt Widgets program that does what the program does
// at start-up, or while it idles.
//
//   olmaro_floor startup   a window and an input box in front of it (the sign-in box's shape)
//   olmaro_floor clock     a shown window whose title a 100 ms timer rewrites, as the title clock
//   does
#include <QApplication>
#include <QDateTime>
#include <QInputDialog>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("startup");

    QWidget window;
    window.setFixedSize(794, 559);
    if (mode == QLatin1String("clock")) {
        window.setWindowTitle(QStringLiteral("Plancher"));
        const qint64 start = QDateTime::currentSecsSinceEpoch();
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &window, [&] {
            const qint64 elapsed = QDateTime::currentSecsSinceEpoch() - start;
            window.setWindowTitle(
                QStringLiteral("Plancher: texte.txt       %1:%2 s          Utilisateur: Léa")
                    .arg((elapsed / 60) % 60, 2, 10, QLatin1Char('0'))
                    .arg(elapsed % 60, 2, 10, QLatin1Char('0')));
        });
        timer.start(100);
        window.show();
        return app.exec();
    }

    QInputDialog box;
    box.setWindowTitle(QStringLiteral("Plancher"));
    box.setLabelText(QStringLiteral("Tapez votre nom:"));
    if (box.exec() != QDialog::Accepted) return 0;
    window.show();
    return app.exec();
}
