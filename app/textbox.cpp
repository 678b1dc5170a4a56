#include "app/textbox.h"

#include <QKeyEvent>
#include <QTextDocument>

namespace olmaro {

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent), pending_(QString()) {}

void TextBox::setText(const QString& text) {
    if (pending_) {
        pending_ = text;
        return;
    }
    setPlainText(text);
}

void TextBox::takePendingText() {
    if (!pending_) return;
    const QString text = *pending_;
    pending_.reset();
    setPlainText(text);
    document()->setModified(false);
}

void TextBox::showEvent(QShowEvent* event) {
    takePendingText();
    QPlainTextEdit::showEvent(event);
}

QString TextBox::rawText() const {
    // Read before the box was ever shown: the document takes the text first, so that what comes
    // back is what the box gives back once shown. Only what the box holds changes.
    const_cast<TextBox*>(this)->takePendingText();
    // toPlainText() would turn no-break spaces into blanks and soft line breaks into line ends.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void TextBox::showText(const QString& text) {
    if (showing_ && text == shown_ && !document()->isModified()) return;
    setText(text);
    document()->setModified(false);
    shown_ = text;
    showing_ = true;
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    // Shift+Enter would insert a soft line break, which no text file has: make it a line end.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ShiftModifier) && !isReadOnly()) {
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace olmaro
