#pragma once

#include <array>

#include <QFont>
#include <QPlainTextDocumentLayout>
#include <QStringList>

class QPlainTextEdit;

namespace olmaro {

// Text1's font for the readingFont and readingSize settings, and how far apart its lines stand.
struct ReadingFont {
    QFont font;
    int lineSpacingPercent = 100;
};

// A face offered for reading: its family as the readingFont setting names it, how far apart its
// lines stand (percent of the line's height from one line to the next), and the Debian package
// that brings it (fontconfig gives Comic Neue for Comic Sans MS).
struct ReadingFace {
    const char* family;
    int lineSpacingPercent;
    const char* package;
};

// The faces offered, the default first: the text box's own Comic face, then two that read with
// lines one and a half apart. A new face is a new row.
inline constexpr std::array<ReadingFace, 3> kReadingFaces = {{
    {"Comic Sans MS", 100, "fonts-comic-neue"},
    {"OpenDyslexic", 150, "fonts-opendyslexic"},
    {"Liberation Sans", 150, "fonts-liberation2"},
}};

// The families of kReadingFaces, in order. An unknown name gives the default; case does not
// count.
QStringList offeredReadingFonts();
ReadingFont readingFont(const QString& setting, int pointSize);

// Lays out a plain text with its lines further apart than the font sets them: percent of the
// line's height from one line to the next, the extra shared above and below each line.
class SpacedTextLayout : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    SpacedTextLayout(QTextDocument* document, int percent);
    QRectF blockBoundingRect(const QTextBlock& block) const override;
    double factor() const { return factor_; }

private:
    double factor_;
};

// Gives the text box its reading font and line spacing.
void applyReadingFont(QPlainTextEdit* text, const ReadingFont& reading);

}  // namespace olmaro
