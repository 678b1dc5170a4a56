#pragma once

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

// The faces offered: the text box's own Comic face (the default), OpenDyslexic and Liberation
// Sans. The two alternatives read with lines one and a half apart. An unknown name gives the
// default; case does not count.
QStringList offeredReadingFonts();
ReadingFont readingFont(const QString& setting, int pointSize);

// Lays out a plain text with its lines further apart than the font sets them: percent of the
// line's height from one line to the next, the extra shared above and below each line.
class SpacedTextLayout : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    SpacedTextLayout(QTextDocument* document, int percent);
    QRectF blockBoundingRect(const QTextBlock& block) const override;

private:
    double factor_;
};

// Gives the text box its reading font and line spacing.
void applyReadingFont(QPlainTextEdit* text, const ReadingFont& reading);

}  // namespace olmaro
