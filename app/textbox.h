#pragma once

#include <optional>

#include <QList>
#include <QPlainTextEdit>
#include <QString>

namespace olmaro {

// How a text is cut into the text box's blocks. A text box lays out a whole block at once, and
// keeps some memory for every block: a line of millions of characters, or millions of empty
// lines, would freeze the window. So a line longer than kPieceChars is shown as several blocks
// that continue one another, and in a text of more than kManyLines lines, short lines that follow
// one another share one block, separated by soft line breaks (U+2028). A text of ordinary lines
// is one block per line, as it always was.
struct DisplayShape {
    static constexpr qsizetype kPieceChars = 4096;
    static constexpr qsizetype kManyLines = 50000;
    static constexpr qsizetype kShortBlock = 64;

    QString display;  // what the text box is given
    // The blocks (by number) that have no line end before them: each is the rest of the line of
    // the block before it. In order.
    QList<int> continuing;
    // Soft line breaks in display stand for line ends (a text that has soft line breaks of its
    // own is never packed).
    bool packed = false;
};

// The display form of a text. Line ends are "\r\n", "\r", "\n" and the paragraph separator, as a
// text box takes them.
DisplayShape shapeForDisplay(const QString& text);

// Text1: a plain multi-line text box that gives back exactly the characters it holds. No-break
// spaces stay no-break spaces and every line break is a plain line end, so that a teacher's file
// saved unchanged is the file it was.
class TextBox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TextBox(QWidget* parent = nullptr);
    // Shows text, from its first line, whatever the shape of its lines. Until the box is first
    // shown the text is only kept: the sign-in box, which comes first, need not wait while the
    // box lays it out.
    void setText(const QString& text);
    // The whole text, lines separated by "\n".
    QString rawText() const;
    // True when the box shows text as setText(text) showed it, unchanged since.
    bool holds(const QString& text) const;
    // Shows text; when the box already shows exactly that, untouched since, it is left as it is,
    // so that the pupil's place in it (scroll position, cursor) stays.
    void showText(const QString& text);

    // A pupil's reading: the text cannot be typed into, and still scrolls, and its words are
    // selected with the mouse or the keyboard (read-aloud reads from the cursor). Off, the text
    // is edited as any text box's.
    void setReadingOnly(bool reading);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void takePendingText();
    void display(const QString& text);

    std::optional<QString> pending_;
    QString given_;
    bool packed_ = false;      // soft line breaks stand for line ends
    bool continuing_ = false;  // some blocks carry the mark of a continued line
};

}  // namespace olmaro
