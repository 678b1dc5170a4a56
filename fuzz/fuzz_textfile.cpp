// Text files: any bytes decode, and what was decoded is written back byte for byte in the same
// encoding; the line-end rule is stable; reading from a file agrees with decoding its bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QList>
#include <QString>

#include "files/textfile.h"

using namespace olmaro;

namespace {

// The bytes as a file that readTextFile can open by path, without touching the disk.
QString memoryFile(const uint8_t* data, size_t size) {
    static int fd = memfd_create("olmaro-fuzz", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) std::abort();
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

bool hasLoneLineEnd(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') &&
            (i + 1 == text.size() || text[i + 1] != QLatin1Char('\n')))
            return true;
        if (text[i] == QLatin1Char('\n') && (i == 0 || text[i - 1] != QLatin1Char('\r')))
            return true;
    }
    return false;
}

void checkUnencodable(const QString& text, const EncodedText& encoded) {
    if (encoded.ok) return;
    if (encoded.badLine < 1 || describeCharacter(encoded.badCharacter).isEmpty()) std::abort();
    if (encoded.badCharacter != 0 && !text.toUcs4().contains(uint(encoded.badCharacter)))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const DecodedText decoded = decodeText(bytes);
    if (decoded.encoding == TextEncoding::Windows1252 && decoded.text.size() != bytes.size())
        std::abort();  // one character per byte

    // Loaded and saved unchanged: the same bytes.
    const EncodedText again = encodeText(decoded.text, decoded.encoding);
    if (!again.ok || again.bytes != bytes) std::abort();

    // The line-end rule: only CR LF afterwards, stable when applied twice, and a text that already
    // has only CR LF and ends with one is left alone.
    const QString filed = withFileLineEnds(decoded.text);
    if (hasLoneLineEnd(filed) || withFileLineEnds(filed) != filed) std::abort();
    if (!hasLoneLineEnd(decoded.text) &&
        (decoded.text.isEmpty() || decoded.text.endsWith(QLatin1String("\r\n"))) &&
        filed != decoded.text)
        std::abort();
    if (!decoded.text.isEmpty() && !filed.endsWith(QLatin1String("\r\n"))) std::abort();

    // Writing the text in another encoding either works or names a character it holds.
    checkUnencodable(decoded.text, encodeText(decoded.text, TextEncoding::Windows1252));
    checkUnencodable(decoded.text, encodeText(decoded.text, TextEncoding::Utf8));
    const QString asUtf8 = QString::fromUtf8(bytes);
    checkUnencodable(asUtf8, encodeText(asUtf8, TextEncoding::Windows1252));

    // Reading the same bytes from a file.
    const TextFileRead read = readTextFile(memoryFile(data, size));
    // UTF-16 is full of NUL bytes: there only a NUL character is refused.
    const bool utf16 =
        decoded.encoding == TextEncoding::Utf16Le || decoded.encoding == TextEncoding::Utf16Be;
    if (utf16 ? decoded.text.contains(QChar(0)) : bytes.contains('\0')) {
        if (read.ok || read.reason.isEmpty()) std::abort();
    } else if (!read.ok || read.text != decoded.text || read.encoding != decoded.encoding) {
        std::abort();
    }
    return 0;
}
