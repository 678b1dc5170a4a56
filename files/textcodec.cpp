#include "files/textcodec.h"

#include <tuple>

#include <QStringDecoder>
#include <QStringEncoder>

namespace olmaro {

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom = QByteArrayLiteral("\xFF\xFE");
const QByteArray kUtf16BeBom = QByteArrayLiteral("\xFE\xFF");

// ICU knows the name; QStringConverter::encodingForName does not.
const char* const kWindows1252 = "windows-1252";

// What Windows-1252 gives for the bytes 0x80 to 0x9F; every other byte is the character of the
// same number. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) are
// the control characters of their number, as ICU gives them, so every byte comes back unchanged.
// Reading through this table spares an ICU converter for each file (tests/files checks it
// against ICU for all 256 bytes).
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Appends the characters of bytes to text.
void appendWindows1252(QByteArrayView bytes, QString& text) {
    const qsizetype start = text.size();
    text.resize(start + bytes.size());
    char16_t* out = reinterpret_cast<char16_t*>(text.data()) + start;
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = (b & 0xE0) == 0x80 ? kWindows1252High[b - 0x80] : char16_t(b);
    }
}

// Stateless: a sequence cut at the end of the bytes counts as an error instead of waiting for
// more. ConvertInitialBom: a mark is a character, never silently dropped.
constexpr QStringConverter::Flags kStrict =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

bool hasNonAscii(const QByteArray& bytes) {
    for (char byte : bytes)
        if (static_cast<unsigned char>(byte) >= 0x80) return true;
    return false;
}

// The first character of text that a fresh encoder cannot write, with its line. An encoder's
// error stays once raised, so the character after which it appears is the culprit.
EncodedText firstUnencodable(const QString& text, QStringEncoder& encoder) {
    EncodedText result;
    result.ok = false;
    int line = 1;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        const qsizetype length =
            (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        // The conversion runs when the result becomes bytes, not before.
        const QByteArray piece = encoder.encode(QStringView(text).mid(i, length));
        if (encoder.hasError()) {
            result.badCharacter =
                length == 2 ? QChar::surrogateToUcs4(c, text[i + 1]) : char32_t(c.unicode());
            result.badLine = line;
            return result;
        }
        if (c == QLatin1Char('\n') ||
            (c == QLatin1Char('\r') && !(i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))))
            ++line;
        i += length;
    }
    // The whole text failed but no single character does: report the first line.
    result.badLine = 1;
    return result;
}

}  // namespace

DecodedText decodeText(const QByteArray& bytes) {
    // Another editor's "Unicode" files: UTF-16 with its mark. Cut short or holding a lone
    // surrogate, they are not UTF-16 and fall through (their NUL bytes then refuse them).
    for (const auto& [mark, encoding, decoding] :
         {std::tuple{kUtf16LeBom, TextEncoding::Utf16Le, QStringDecoder::Utf16LE},
          std::tuple{kUtf16BeBom, TextEncoding::Utf16Be, QStringDecoder::Utf16BE}}) {
        if (!bytes.startsWith(mark) || bytes.size() % 2 != 0) continue;
        QStringDecoder utf16(decoding, kStrict);
        QString text = utf16.decode(QByteArrayView(bytes).sliced(mark.size()));
        // The decoder lets lone surrogates through as they are.
        if (!utf16.hasError() && text.isValidUtf16()) return {text, encoding};
    }
    if (bytes.startsWith(kUtf8Bom)) {
        QStringDecoder utf8(QStringDecoder::Utf8, kStrict);
        QString text = utf8.decode(QByteArrayView(bytes).sliced(kUtf8Bom.size()));
        if (!utf8.hasError()) return {text, TextEncoding::Utf8WithBom};
    } else if (hasNonAscii(bytes)) {
        QStringDecoder utf8(QStringDecoder::Utf8, kStrict);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError()) return {text, TextEncoding::Utf8};
    }
    QString text;
    appendWindows1252(bytes, text);
    return {text, TextEncoding::Windows1252};
}

TextPieces::TextPieces(const QByteArray& bytes) : bytes_(bytes), end_(bytes.size()) {
    const bool utf16Mark =
        (bytes.startsWith(kUtf16LeBom) || bytes.startsWith(kUtf16BeBom)) && bytes.size() % 2 == 0;
    const bool utf8Mark = bytes.startsWith(kUtf8Bom);
    if (utf16Mark) {
        DecodedText decoded = decodeText(bytes);
        encoding_ = decoded.encoding;
        if (encoding_ != TextEncoding::Windows1252) {
            whole_ = std::move(decoded.text);
            return;
        }
    } else if (utf8Mark && QByteArrayView(bytes).sliced(kUtf8Bom.size()).isValidUtf8()) {
        encoding_ = TextEncoding::Utf8WithBom;
        next_ = kUtf8Bom.size();
    } else if (!utf8Mark && hasNonAscii(bytes) && QByteArrayView(bytes).isValidUtf8()) {
        encoding_ = TextEncoding::Utf8;
    }
}

void TextPieces::appendNext(QString& text, qsizetype size) {
    if (atEnd()) return;
    if (!whole_.isNull()) {
        text += whole_;
        whole_.clear();
        next_ = end_;
        return;
    }
    // A line feed is that byte alone in UTF-8 and in Windows-1252: no character is cut.
    qsizetype stop =
        next_ + size >= end_ ? end_ : bytes_.indexOf('\n', next_ + qMax<qsizetype>(size, 1) - 1);
    stop = stop < 0 ? end_ : qMin(stop + 1, end_);
    const QByteArrayView piece = QByteArrayView(bytes_).sliced(next_, stop - next_);
    next_ = stop;
    if (encoding_ == TextEncoding::Windows1252) {
        appendWindows1252(piece, text);
        return;
    }
    // Valid UTF-8 (checked whole): at most one character a byte.
    const qsizetype start = text.size();
    text.resize(start + piece.size());
    QStringDecoder utf8(QStringDecoder::Utf8, kStrict);
    const QChar* end = utf8.appendToBuffer(text.data() + start, piece);
    text.truncate(end - text.constData());
}

EncodedText encodeText(const QString& text, TextEncoding encoding) {
    auto makeEncoder = [encoding]() {
        switch (encoding) {
            case TextEncoding::Windows1252:
                return QStringEncoder(kWindows1252, kStrict);
            case TextEncoding::Utf16Le:
                return QStringEncoder(QStringEncoder::Utf16LE, kStrict);
            case TextEncoding::Utf16Be:
                return QStringEncoder(QStringEncoder::Utf16BE, kStrict);
            case TextEncoding::Utf8:
            case TextEncoding::Utf8WithBom:
                break;
        }
        return QStringEncoder(QStringEncoder::Utf8, kStrict);
    };
    QStringEncoder encoder = makeEncoder();
    EncodedText result;
    result.bytes = encoder.encode(text);
    if (encoder.hasError()) {
        QStringEncoder scanner = makeEncoder();
        return firstUnencodable(text, scanner);
    }
    if (encoding == TextEncoding::Utf8WithBom) result.bytes.prepend(kUtf8Bom);
    if (encoding == TextEncoding::Utf16Le) result.bytes.prepend(kUtf16LeBom);
    if (encoding == TextEncoding::Utf16Be) result.bytes.prepend(kUtf16BeBom);
    return result;
}

QString withFileLineEnds(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            out += QLatin1String("\r\n");
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    if (!out.isEmpty() && !out.endsWith(QLatin1String("\r\n"))) out += QLatin1String("\r\n");
    return out;
}

QString describeCharacter(char32_t character) {
    const QString code =
        QStringLiteral("U+%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper();
    const bool shows = QChar::isPrint(character) && character != 0xFFFD &&
                       QChar::category(character) != QChar::Separator_Space;
    if (!shows) return code;
    return QStringLiteral("« %1 » (%2)").arg(QString::fromUcs4(&character, 1), code);
}

QString encodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Windows1252:
            return QStringLiteral("Windows-1252 (Europe occidentale)");
        case TextEncoding::Utf8:
            return QStringLiteral("UTF-8");
        case TextEncoding::Utf8WithBom:
            return QStringLiteral("UTF-8 avec marque d'ordre des octets");
        case TextEncoding::Utf16Le:
            return QStringLiteral("UTF-16 (petit-boutiste)");
        case TextEncoding::Utf16Be:
            return QStringLiteral("UTF-16 (gros-boutiste)");
    }
    return {};
}

}  // namespace olmaro
