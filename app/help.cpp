#include "app/help.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include "canvas/textcanvas.h"
#include "state/context.h"
#include "state/settings.h"
#include "state/window.h"

namespace olmaro {

namespace {

// Temporary: reads a text file as the library does (UTF-8 when valid, Windows-1252 otherwise),
// until the library's own reader is available.
bool readManual(const QString& path, QString& text, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8(bytes);
    if (utf8.hasError()) decoded = QStringDecoder("windows-1252")(bytes);
    if (decoded.startsWith(QChar(0xFEFF))) decoded.remove(0, 1);
    text = decoded;
    return true;
}

}  // namespace

void Aide_Click(Context& context) {
    context.window.messageBox(
        QStringLiteral("Ce programme affiche un texte à lire, suivi de questions."),
        QStringLiteral("Olmaro: instructions"));
}

void resolution_Click(Context& context) {
    context.window.messageBox(QStringLiteral("Programme optimisé pour une résolution de 800x600 "
                                             "avec une taille de police normale."),
                              QStringLiteral("Olmaro: Résolution d'écran."));
}

void Manuel_Click(Context& context) {
    context.canvas.clear();
    context.canvas.printText(QStringLiteral("Manuel de l'utilisateur:"));

    // Only Text1 shows the manual: textContent keeps the exercise, which the next question
    // puts back.
    const QString path = manualPath(context.settings);
    QString text, error;
    if (!readManual(path, text, error)) {
        context.window.messageBox(
            QStringLiteral("Le manuel de l'utilisateur n'a pas pu être lu :\r%1\r%2")
                .arg(QDir::toNativeSeparators(path), error),
            QStringLiteral("Olmaro: manuel"));
        return;
    }
    context.window.setText(text);
}

void vers_Click(Context& context) {
    context.window.messageBox(
        QStringLiteral("Olmaro, version 3.0\r"
                       "\r"
                       "Un texte à lire, puis des questions à choix multiple : la lecture "
                       "en classe, à son rythme.\r"
                       "\r"
                       "Logiciel libre, sous licence GPL-3.0-or-later.\r"
                       "Site : https://olmaro.example.org"),
        QStringLiteral("Olmaro 3.0: à propos de..."));
}

}  // namespace olmaro
