#include "library/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <tuple>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "library/fileerror.h"

namespace olmaro {

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom = QByteArrayLiteral("\xFF\xFE");
const QByteArray kUtf16BeBom = QByteArrayLiteral("\xFE\xFF");

// ICU knows the name; QStringConverter::encodingForName does not.
const char* const kWindows1252 = "windows-1252";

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

QString tooLargeReason(qint64 size) {
    const qint64 mebibyte = 1024 * 1024;
    return QStringLiteral(
               "il est trop grand pour être affiché (%1 Mo, alors que le programme n'affiche "
               "que les fichiers de %2 Mo au plus)")
        .arg((size + mebibyte - 1) / mebibyte)
        .arg(kMaxTextFileBytes / mebibyte);
}

TextFileRead readFailure(const QString& reason) {
    TextFileRead result;
    result.reason = reason;
    return result;
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

bool isUtf16(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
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
    QStringDecoder windows1252(kWindows1252, QStringConverter::Flag::Stateless);
    return {windows1252.decode(bytes), TextEncoding::Windows1252};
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

namespace {

QByteArray digestOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
}

// The device of the folder that holds path; 0 when it cannot be reached.
quint64 folderDevice(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &info) != 0) return 0;
    return quint64(info.st_dev);
}

struct BytesRead {
    bool ok = false;
    QByteArray bytes;
    QString reason;
};

BytesRead bytesFailure(const QString& reason) {
    BytesRead result;
    result.reason = reason;
    return result;
}

// The whole of a regular file of at most kMaxTextFileBytes.
BytesRead readWholeFile(const QString& path) {
    // Not blocking: a named pipe chosen by mistake must not freeze the window.
    Descriptor file{
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) return bytesFailure(fileErrorReason(errno));

    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return bytesFailure(fileErrorReason(errno));
    if (S_ISDIR(info.st_mode)) return bytesFailure(fileErrorReason(EISDIR));
    if (!S_ISREG(info.st_mode))
        return bytesFailure(QStringLiteral(
            "ce n'est pas un fichier ordinaire (c'est un périphérique, un tube ou une prise)"));
    if (info.st_size > kMaxTextFileBytes) return bytesFailure(tooLargeReason(info.st_size));

    // The file may grow while it is read: read one byte past the limit to notice it.
    QByteArray bytes;
    bytes.resize(qsizetype(info.st_size) + 1);
    qsizetype done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (bytes.size() > kMaxTextFileBytes) return bytesFailure(tooLargeReason(done));
            bytes.resize(qMin<qsizetype>(bytes.size() * 2 + 4096, kMaxTextFileBytes + 1));
        }
        const ssize_t n = ::read(file.fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return bytesFailure(fileErrorReason(errno));
        if (n == 0) break;
        done += n;
    }
    bytes.truncate(done);
    BytesRead result;
    result.ok = true;
    result.bytes = std::move(bytes);
    return result;
}

}  // namespace

TextFileRead readTextFile(const QString& path) {
    BytesRead read = readWholeFile(path);
    if (!read.ok) return readFailure(read.reason);
    const QByteArray& bytes = read.bytes;

    DecodedText decoded = decodeText(bytes);
    // UTF-16 is full of NUL bytes; its characters must still not be NUL.
    const bool nul =
        isUtf16(decoded.encoding) ? decoded.text.contains(QChar(0)) : bytes.contains('\0');
    if (nul)
        return readFailure(QStringLiteral(
            "ce n'est pas un fichier texte : il contient des octets nuls, comme une image ou un "
            "document de traitement de texte"));

    TextFileRead result;
    result.ok = true;
    result.text = std::move(decoded.text);
    result.encoding = decoded.encoding;
    result.stamp = {bytes.size(), digestOf(bytes), folderDevice(path)};
    return result;
}

FileStamp stampWritten(const QString& path, const QByteArray& bytes) {
    return {bytes.size(), digestOf(bytes), folderDevice(path)};
}

DiskCheck checkOnDisk(const QString& path, const FileStamp& stamp) {
    const quint64 device = folderDevice(path);
    if (device == 0) return {};
    // A stick or share unmounted under its folder leaves the bare mount point, on the disk
    // below it. Plugged in again it may come back under another device number: the file found
    // there as it was loaded says that it is back.
    if (device != stamp.folderDevice) {
        const BytesRead now = readWholeFile(path);
        const bool back =
            now.ok && now.bytes.size() == stamp.size && digestOf(now.bytes) == stamp.digest;
        return {back ? DiskCheck::Kind::Same : DiskCheck::Kind::FolderMoved};
    }

    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {errno == ENOENT ? DiskCheck::Kind::Removed : DiskCheck::Kind::Same};
    // The size alone can be the same after a change, and a share keeps times to the second:
    // the bytes tell.
    if (qint64(info.st_size) != stamp.size) return {DiskCheck::Kind::Changed};
    const BytesRead now = readWholeFile(path);
    // Unreadable now: the save that follows says why.
    if (!now.ok) return {};
    if (now.bytes.size() != stamp.size || digestOf(now.bytes) != stamp.digest)
        return {DiskCheck::Kind::Changed};
    return {};
}

FileWrite replaceFile(const QString& path, const QByteArray& bytes) {
    FileWrite result;
    const QByteArray local = QFile::encodeName(path);
    struct stat info {};
    if (::stat(local.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            result.reason = fileErrorReason(EISDIR);
            return result;
        }
        // Replacing a protected file would go round its protection: the folder allows it.
        if (::access(local.constData(), W_OK) != 0) {
            result.reason = errno == EROFS ? fileErrorReason(EROFS)
                                           : QStringLiteral("le fichier est protégé en écriture");
            return result;
        }
    }

    QSaveFile file(path);
    errno = 0;
    // Unbuffered: with a write buffer, a full disk shows only when commit() flushes it, and
    // commit() then renames the cut temporary file over the original all the same.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // The new content goes first into a file beside the old one, so these are about the
        // folder.
        const int error = errno;
        if (error == ENOENT)
            result.reason = QStringLiteral("son dossier n'existe plus");
        else if (error == EACCES || error == EPERM)
            result.reason = QStringLiteral("vous n'avez pas le droit d'écrire dans son dossier");
        else
            result.reason = fileErrorReason(error);
        return result;
    }
    errno = 0;
    const qint64 written = file.write(bytes);
    int error = errno;
    bool whole = written == bytes.size() && file.error() == QFileDevice::NoError;
    if (whole && !file.flush()) {
        whole = false;
        error = errno;
    }
    if (!whole) {
        // Never commit what may be cut short: the original stays as it was.
        if (error == 0 && file.error() == QFileDevice::ResourceError) error = ENOSPC;
        file.cancelWriting();
        result.reason = error != 0 ? fileErrorReason(error)
                                   : QStringLiteral(
                                         "tout n'a pas pu être écrit (le disque est "
                                         "peut-être plein)");
        return result;
    }
    errno = 0;
    if (!file.commit()) {
        result.reason = fileErrorReason(errno != 0 ? errno : EIO);
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace olmaro
