#include "app/textbox.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace olmaro {

namespace {

// The mark that a block continuing the line of the block before it carries as its user state.
constexpr int kContinues = 1;

// The length of the line end at i, or 0 when there is none. These are the characters at which a
// text box starts a new block.
qsizetype lineEndAt(const QString& text, qsizetype i) {
    const char16_t c = text[i].unicode();
    if (c == u'\r') return i + 1 < text.size() && text[i + 1] == QLatin1Char('\n') ? 2 : 1;
    if (c == u'\n' || c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1) return 1;
    return 0;
}

// Where to cut a piece of at most kPieceChars from a line that goes on to end: after the last
// blank of the piece's second half, where the text would be wrapped anyway, else at the limit
// (never between the two halves of a surrogate pair).
qsizetype pieceEnd(const QString& text, qsizetype from, qsizetype end) {
    const qsizetype limit = from + DisplayShape::kPieceChars;
    if (end <= limit) return end;
    for (qsizetype i = limit - 1; i > from + DisplayShape::kPieceChars / 2; --i)
        if (text[i] == QLatin1Char(' ')) return i + 1;
    return text[limit - 1].isHighSurrogate() ? limit - 1 : limit;
}

}  // namespace

DisplayShape shapeForDisplay(const QString& text) {
    DisplayShape shape;
    qsizetype lines = 1, longest = 0, lineStart = 0;
    bool softBreaks = false;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype end = lineEndAt(text, i);
        if (end == 0) {
            if (text[i] == QChar::LineSeparator) softBreaks = true;
            ++i;
            continue;
        }
        longest = qMax(longest, i - lineStart);
        ++lines;
        i += end;
        lineStart = i;
    }
    longest = qMax(longest, text.size() - lineStart);
    const bool pack = lines > DisplayShape::kManyLines && !softBreaks;
    if (!pack && longest <= DisplayShape::kPieceChars) {
        shape.display = text;  // one block per line, as the text box makes them
        return shape;
    }

    shape.packed = pack;
    shape.display.reserve(text.size() + text.size() / DisplayShape::kPieceChars + 1);
    int block = 0;
    qsizetype blockLength = 0;  // of the current block, when it may take more short lines
    bool blockOpen = false;     // the current block may take the next short line
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = start, endLength = 0;
        while (end < text.size() && (endLength = lineEndAt(text, end)) == 0) ++end;
        const qsizetype length = end - start;
        if (start > 0) {
            if (pack && blockOpen && length < DisplayShape::kShortBlock) {
                shape.display += QChar::LineSeparator;
                ++blockLength;
            } else {
                shape.display += QLatin1Char('\n');
                ++block;
                blockLength = 0;
            }
        }
        for (qsizetype from = start; from < end || from == start;) {
            const qsizetype to = pieceEnd(text, from, end);
            if (from > start) {
                shape.display += QLatin1Char('\n');
                shape.continuing.append(++block);
                blockLength = 0;
            }
            shape.display += QStringView(text).mid(from, to - from);
            blockLength += to - from;
            from = to;
            if (to == end) break;
        }
        blockOpen =
            pack && length < DisplayShape::kShortBlock && blockLength < DisplayShape::kShortBlock;
        if (end == text.size()) break;
        start = end + endLength;  // a text that ends with a line end has an empty last line
    }
    return shape;
}

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent), pending_(QString()) {}

void TextBox::setText(const QString& text) {
    if (pending_) {
        pending_ = text;
        return;
    }
    display(text);
}

void TextBox::takePendingText() {
    if (!pending_) return;
    const QString text = *pending_;
    pending_.reset();
    display(text);
}

void TextBox::showEvent(QShowEvent* event) {
    takePendingText();
    QPlainTextEdit::showEvent(event);
}

void TextBox::display(const QString& text) {
    const DisplayShape shape = shapeForDisplay(text);
    setPlainText(shape.display);
    packed_ = shape.packed;
    continuing_ = !shape.continuing.isEmpty();
    if (continuing_) {
        QTextBlock block = document()->begin();
        int number = 0;
        for (const int wanted : shape.continuing) {
            while (number < wanted && block.isValid()) {
                block = block.next();
                ++number;
            }
            if (!block.isValid()) break;
            block.setUserState(kContinues);
        }
    }
    given_ = text;
    document()->setModified(false);
}

void TextBox::showText(const QString& text) {
    if (!holds(text)) setText(text);
}

bool TextBox::holds(const QString& text) const {
    if (pending_) return *pending_ == text;
    return !document()->isModified() && given_ == text;
}

QString TextBox::rawText() const {
    // Read before the box was ever shown: the document takes the text first, so that what comes
    // back is what the box gives back once shown. Only what the box holds changes.
    const_cast<TextBox*>(this)->takePendingText();
    if (!continuing_) {
        // toPlainText() would turn no-break spaces into blanks and soft line breaks into line
        // ends.
        QString text = document()->toRawText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        if (packed_) text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        return text;
    }
    QString text;
    text.reserve(document()->characterCount());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin() && block.userState() != kContinues)
            text += QLatin1Char('\n');
        text += block.text();
    }
    if (packed_) text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void TextBox::setReadingOnly(bool reading) {
    setReadOnly(reading);
    if (reading) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    // Shift+Enter would insert a soft line break, which no text file has: make it a line end.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ShiftModifier) && !isReadOnly()) {
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    // Where a long line was cut for the display, the cut is no character: Backspace and Delete
    // erase the character beyond it, as they would where the line merely wraps.
    QTextCursor cursor = textCursor();
    if (continuing_ && !isReadOnly() && !cursor.hasSelection() &&
        event->modifiers() == Qt::NoModifier) {
        const bool back = event->key() == Qt::Key_Backspace && cursor.atBlockStart() &&
                          cursor.block().userState() == kContinues;
        const bool forward = event->key() == Qt::Key_Delete && cursor.atBlockEnd() &&
                             cursor.block().next().userState() == kContinues;
        if (back || forward) {
            cursor.movePosition(back ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter);
            if (back)
                cursor.deletePreviousChar();
            else
                cursor.deleteChar();
            setTextCursor(cursor);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace olmaro
