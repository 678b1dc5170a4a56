#pragma once

#include <QByteArray>
#include <QString>

#include "state/quizstate.h"

namespace olmaro {

// The largest file the program reads. A reading text is far smaller; anything bigger is not one,
// and the text box would take seconds to show it.
inline constexpr qint64 kMaxTextFileBytes = 16 * 1024 * 1024;

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Windows1252;
};

// Bytes of a text file as text. Valid UTF-16 that starts with its byte-order mark (either byte
// order) is UTF-16; valid UTF-8 that starts with a byte-order mark, or that holds at least one
// multi-byte sequence, is UTF-8 (a mark is not part of the text); anything else is
// Windows-1252, where each of the 256 bytes stands for one character and comes back unchanged.
DecodedText decodeText(const QByteArray& bytes);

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

// What reading a whole text file gave. On failure, reason says why, in French, written to
// follow "… : " in a sentence that names the file.
struct TextFileRead {
    bool ok = false;
    QString text;
    TextEncoding encoding = TextEncoding::Windows1252;
    QString reason;
    FileStamp stamp;  // the file as it was read
};
// Reads a regular file of at most kMaxTextFileBytes that holds no NUL character (and, unless it
// is UTF-16, no NUL byte).
TextFileRead readTextFile(const QString& path);

// The stamp of bytes that were just written at path.
FileStamp stampWritten(const QString& path, const QByteArray& bytes);

// How the file at path stands against the stamp taken when it was read or last written.
struct DiskCheck {
    enum class Kind {
        Same,         // as it was
        Changed,      // someone else wrote it since
        Removed,      // it is no longer there, its folder is
        FolderMoved,  // its folder now lies on another file system (unmounted stick or share)
                      // and the file is not found there as it was
    };
    Kind kind = Kind::Same;
};
// A folder that cannot be reached, or a file that cannot be read now, counts as Same: the write
// that follows fails and says why.
DiskCheck checkOnDisk(const QString& path, const FileStamp& stamp);

// What replacing a file gave; on failure, reason as for TextFileRead.
struct FileWrite {
    bool ok = false;
    QString reason;
};
// Replaces the file at path with bytes in one step: afterwards the file is either wholly the new
// bytes or exactly as it was. A file that exists must be writable; its permissions are kept.
FileWrite replaceFile(const QString& path, const QByteArray& bytes);

}  // namespace olmaro
