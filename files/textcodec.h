#pragma once

#include <QByteArray>
#include <QString>

#include "files/filetypes.h"

// Text files as bytes and back: the encodings a reading text may come in, and line ends.
namespace olmaro {

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Windows1252;
};

// Bytes of a text file as text. Valid UTF-16 that starts with its byte-order mark (either byte
// order) is UTF-16; valid UTF-8 that starts with a byte-order mark, or that holds at least one
// multi-byte sequence, is UTF-8 (a mark is not part of the text); anything else is
// Windows-1252, where each of the 256 bytes stands for one character and comes back unchanged.
DecodedText decodeText(const QByteArray& bytes);

// The same text a piece at a time, for a reader that keeps only the lines it works on: a bank of
// 20,000 questions is not decoded into one string twice its size when twenty are taken. The
// encoding is found as decodeText finds it; each piece ends with a line feed, or at the end.
class TextPieces {
public:
    explicit TextPieces(const QByteArray& bytes);
    TextEncoding encoding() const { return encoding_; }
    bool atEnd() const { return next_ >= end_; }
    // Appends the text of about the next size bytes, up to and with a line feed, to text.
    void appendNext(QString& text, qsizetype size = 64 * 1024);

private:
    const QByteArray bytes_;  // shared, not copied
    TextEncoding encoding_ = TextEncoding::Windows1252;
    QString whole_;  // UTF-16 is decoded at once (it is rare), then handed out in one piece
    qsizetype next_ = 0;
    qsizetype end_ = 0;
};

// A text as its file holds it. When the encoding cannot hold a character, ok is false and
// badCharacter and badLine (counted from 1) say which character and where.
struct EncodedText {
    bool ok = true;
    QByteArray bytes;
    char32_t badCharacter = 0;
    int badLine = 0;
};
EncodedText encodeText(const QString& text, TextEncoding encoding);

// The text with its lines ended as the files have them: every line end (CR LF, CR alone or
// LF alone) becomes CR LF, and a final CR LF is added only when the text does not already end
// with a line end, so that a file loaded and saved unchanged stays the same. An empty text
// stays empty.
QString withFileLineEnds(const QString& text);

// A character for a message: « ✓ » (U+2713), or only its code for one that does not show.
QString describeCharacter(char32_t character);

// The encoding's name for a message.
QString encodingName(TextEncoding encoding);

}  // namespace olmaro
