#pragma once

#include <QList>
#include <QString>

namespace olmaro {

// What follows an item on a print line.
enum class Separator {
    Semicolon,  // the next item follows at once
    Comma,      // the next item starts at the next print zone
    EndOfLine,  // the print position moves to the start of the next line
};

// One value to print followed by its separator. A value is a text, a whole number or unset.
struct PrintItem {
    enum class Kind { Text, Number, Unset };
    Kind kind = Kind::Unset;
    QString text;
    qint64 number = 0;
    Separator separator = Separator::EndOfLine;
};

using PrintLine = QList<PrintItem>;

PrintItem textItem(const QString& text, Separator separator = Separator::EndOfLine);
PrintItem numberItem(qint64 number, Separator separator = Separator::EndOfLine);
PrintItem unsetItem(Separator separator = Separator::EndOfLine);

// A rule of width underscores, and width blanks, for the texts of the screens and the report.
QString rule(int width);
QString blanks(int width);

// The number's decimal text after one blank when it is zero or positive, or after its minus sign.
QString NumberText(qint64 number);

// An elapsed time in seconds as "mm:ss"; hours are dropped (minutes modulo 60).
QString ElapsedText(qint64 elapsedSeconds);

// How an item's value shows on a print line: a number gets NumberText and one trailing blank.
QString renderedValue(const PrintItem& item);

}  // namespace olmaro
