/*
 * Builds the values that make up a print line and turns them into the text shown, with numbers and
 * elapsed times in fixed forms.
 */
#include "canvas/printitem.h"

namespace olmaro {

PrintItem textItem(const QString& text, Separator separator) {
    PrintItem item;
    item.kind = PrintItem::Kind::Text;
    item.text = text;
    item.separator = separator;
    return item;
}

PrintItem numberItem(qint64 number, Separator separator) {
    PrintItem item;
    item.kind = PrintItem::Kind::Number;
    item.number = number;
    item.separator = separator;
    return item;
}

// The kind keeps its default, Unset, so only the separator has an effect.
PrintItem unsetItem(Separator separator) {
    PrintItem item;
    item.separator = separator;
    return item;
}

QString rule(int width) {
    return QString(width, QLatin1Char('_'));
}

QString blanks(int width) {
    return QString(width, QLatin1Char(' '));
}

// 5 becomes " 5" and -5 stays "-5", so both take the same width in characters.
QString NumberText(qint64 number) {
    return number < 0 ? QString::number(number) : QLatin1Char(' ') + QString::number(number);
}

// 3725 s leaves 125, shown as 02:05; -1 becomes 3599, shown as 59:59.
QString ElapsedText(qint64 elapsedSeconds) {
    // Hours are dropped; a negative input is taken modulo one hour so the text stays mm:ss.
    const qint64 inHour = ((elapsedSeconds % 3600) + 3600) % 3600;
    return QStringLiteral("%1:%2")
        .arg(inHour / 60, 2, 10, QLatin1Char('0'))
        .arg(inHour % 60, 2, 10, QLatin1Char('0'));
}

QString renderedValue(const PrintItem& item) {
    switch (item.kind) {
        case PrintItem::Kind::Text:
            return item.text;
        case PrintItem::Kind::Number:
            return NumberText(item.number) + QLatin1Char(' ');
        // Yields an empty text, for which the canvas adds no run.
        case PrintItem::Kind::Unset:
            break;
    }
    return {};
}

}  // namespace olmaro
