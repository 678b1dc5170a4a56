// Text files: which encoding a file is read in, Windows-1252 byte for byte, what cannot be
// written back, the line ends of a saved text, and the files that cannot be shown.
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>

#include "files/replace.h"
#include "files/textfile.h"
#include "tests/support/unprivileged.h"

using namespace olmaro;
using olmaro::testing::giveToUnprivilegedUser;
using olmaro::testing::withoutRoot;

// The encoding is carried in a data column of the tests below, and those columns hold their values
// as meta types. The macro specialises a Qt template, so it stands outside every namespace and
// names the type in full.
Q_DECLARE_METATYPE(olmaro::TextEncoding)

namespace {

// Takes numbers rather than a string literal, because a literal turned into a QByteArray without a
// length stops at its first nul. char(v) keeps the low eight bits, so 0xFF gives the byte FF
// whether char is signed or not.
QByteArray bytesOf(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values) bytes.append(char(v));
    return bytes;
}

// True only when the file opened and every byte was accepted. WriteOnly empties a file that is
// already there, so a row may write again to a name used by an earlier one. The file closes on
// return, before a test opens the path to read it.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

// The tests share one temporary folder and stay apart by using file names of their own. Some
// decode and encode in memory only; the others go through readTextFile or replaceFile on real
// files.
class TestTextFile : public QObject {
    Q_OBJECT

private slots:
    // What replacing finds at the path decides, before anything is written, whether it may go on.
    void replaceRefusesWhatItFinds_data() {
        // The first four columns are handed to refuseReplace in this order, as findings already
        // made. No disk is touched, so a folder, a pipe or a read-only medium costs only a mode or
        // an errno value.
        QTest::addColumn<bool>("forbiddenName");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<uint>("mode");
        QTest::addColumn<int>("writeError");
        QTest::addColumn<QString>("reason");  // empty: it goes on
        // A mode as stat gives it, file type and permissions together. The folder and pipe rows
        // keep writeError at 0, so the type bits alone have to refuse them.
        const uint file = S_IFREG | 0644;
        // Mode 0 names no file type at all, and the save must still go on: where nothing exists,
        // the type is not judged.
        QTest::newRow("a new file") << false << false << 0u << 0 << QString();
        QTest::newRow("a writable file") << false << true << file << 0 << QString();
        // The file is there and writable in this row, so nothing but its name can be the cause of
        // the refusal.
        QTest::newRow("a name the server refuses")
            << true << true << file << 0
            << "son nom contient un caractère que le serveur de fichiers refuse (: * ? \" < > | "
               "ou \\) ; choisissez un nom sans ces caractères";
        QTest::newRow("a folder") << false << true << uint(S_IFDIR | 0755) << 0
                                  << "c'est un dossier, pas un fichier";
        QTest::newRow("a named pipe")
            << false << true << uint(S_IFIFO | 0644) << 0
            << "ce n'est pas un fichier ordinaire (c'est un tube nommé) : il n'est pas remplacé";
        QTest::newRow("a read-only medium")
            << false << true << file << int(EROFS) << "le support est en lecture seule";
        // Same file and same mode as the row before; only the errno differs, and each errno must
        // get its own sentence.
        QTest::newRow("a protected file")
            << false << true << file << int(EACCES) << "le fichier est protégé en écriture";
    }
    void replaceRefusesWhatItFinds() {
        QFETCH(bool, forbiddenName);
        QFETCH(bool, exists);
        QFETCH(uint, mode);
        QFETCH(int, writeError);
        QFETCH(QString, reason);
        // No refusal comes back as an empty optional, which value_or turns into the empty text
        // that stands for "goes on" in the rows.
        const std::optional<QString> refused =
            refuseReplace({forbiddenName, exists, mode_t(mode), writeError});
        QCOMPARE(refused.value_or(QString()), reason);
    }

    void freshFileReasons_data() {
        // The errno comes from the attempt to create the new file, so the sentences speak of the
        // folder and not of the file. EACCES and EPERM mean the same to the user and share one
        // text.
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("its folder is gone") << int(ENOENT) << "son dossier n'existe plus";
        QTest::newRow("no right") << int(EACCES)
                                  << "vous n'avez pas le droit d'écrire dans son dossier";
        QTest::newRow("not permitted")
            << int(EPERM) << "vous n'avez pas le droit d'écrire dans son dossier";
        QTest::newRow("read-only") << int(EROFS) << "le support est en lecture seule";
    }
    void freshFileReasons() {
        QFETCH(int, error);
        QFETCH(QString, reason);
        QCOMPARE(freshFileReason(error, QStringLiteral("/b/conte.txt")), reason);
    }

    // Runs once, before the first test. Test mode sends Qt's standard locations to separate
    // folders, so the user's own settings and data are not touched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void windows1252Byte_data();
    void windows1252Byte();
    void everyByteRoundTrips();
    void windows1252AsIcuReadsIt_data();
    void windows1252AsIcuReadsIt();
    void encodingDetected_data();
    void encodingDetected();
    // The same rows serve whole and piecewise decoding, so a row added for one is checked in the
    // other as well.
    void inPieces_data() { encodingDetected_data(); }
    void inPieces();
    void unencodable_data();
    void unencodable();
    void fileLineEnds_data();
    void fileLineEnds();
    void characterInMessage_data();
    void characterInMessage();
    void readFailure_data();
    void readFailure();
    void unreadableForTheUser();
    void sizeLimit_data();
    void sizeLimit();
    void replaceKeepsPermissionsAndLinks();
    void replaceRefusesProtectedFile();

private:
    // Removed with its contents when the test object goes. Two tests pass this whole folder to
    // giveToUnprivilegedUser, which matters to a test placed after them.
    QTemporaryDir dir_;
};

// Each byte alone (so the file is no UTF-8) and the character it stands for.
void TestTextFile::windows1252Byte_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<uint>("character");

    // Bytes 0x80 to 0x9F in order: entry i belongs to byte 0x80 + i, so entry 5 says that 0x85 is
    // U+2026. The five bytes without a character of their own (81, 8D, 8F, 90, 9D) give the
    // control character of the same number, which lets them be written back unchanged.
    const uint table[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (int i = 0; i < 32; ++i) QTest::addRow("0x%02X", 0x80 + i) << (0x80 + i) << table[i];
    // Accented letters and French punctuation.
    const QList<QPair<int, uint>> latin = {
        {0xE0, 0xE0}, {0xE2, 0xE2}, {0xE7, 0xE7}, {0xE8, 0xE8}, {0xE9, 0xE9}, {0xEA, 0xEA},
        {0xEB, 0xEB}, {0xEE, 0xEE}, {0xEF, 0xEF}, {0xF4, 0xF4}, {0xF9, 0xF9}, {0xFB, 0xFB},
        {0xC9, 0xC9}, {0xC0, 0xC0}, {0xAB, 0xAB}, {0xBB, 0xBB}, {0xA0, 0xA0}};
    // From 0xA0 up, Windows-1252 agrees with Latin-1, so byte and character are the same number in
    // each pair.
    for (const auto& [byte, character] : latin) QTest::addRow("0x%02X", byte) << byte << character;
}

void TestTextFile::windows1252Byte() {
    QFETCH(int, byte);
    QFETCH(uint, character);

    // A byte from 0x80 up needs a partner in UTF-8, and the letters beside it cannot be one: E9
    // would want two bytes between 80 and BF after it, but finds "b" (62).
    const QByteArray bytes = QByteArray("a") + char(byte) + "b";
    const DecodedText decoded = decodeText(bytes);
    QCOMPARE(decoded.encoding, TextEncoding::Windows1252);
    QCOMPARE(decoded.text.size(), 3);
    QCOMPARE(uint(decoded.text[1].unicode()), character);
    // The way back must hold too, or opening and saving a file would change bytes that nobody
    // edited.
    const EncodedText encoded = encodeText(decoded.text, TextEncoding::Windows1252);
    QVERIFY(encoded.ok);
    QCOMPARE(encoded.bytes, bytes);
}

void TestTextFile::everyByteRoundTrips() {
    QByteArray bytes;
    // Starts at 1 because readTextFile refuses a file that holds a nul byte.
    for (int i = 1; i < 256; ++i) bytes.append(char(i));
    bytes.append("\r\nfin\r\n");
    const QString path = dir_.filePath(QStringLiteral("octets.txt"));
    QVERIFY(writeFile(path, bytes));

    const TextFileRead read = readTextFile(path);
    QVERIFY2(read.ok, qPrintable(read.reason));
    QCOMPARE(read.encoding, TextEncoding::Windows1252);
    // One character for each byte: 255 + 7 = 262. The lone carriage return and line feed among the
    // first 255 count too, so reading must not tidy line ends.
    QCOMPARE(read.text.size(), bytes.size());
    const EncodedText encoded = encodeText(read.text, read.encoding);
    QVERIFY(encoded.ok);
    QCOMPARE(encoded.bytes, bytes);
}

// The program reads Windows-1252 through a table of its own; ICU's decoder, which it once used and
// which writes these files back, is the reference, byte for byte.
void TestTextFile::windows1252AsIcuReadsIt_data() {
    QTest::addColumn<int>("byte");
    // Byte 0 is included here: decodeText decodes it like the others, and the refusal of nul bytes
    // shows only through readTextFile.
    for (int byte = 0; byte < 256; ++byte) QTest::addRow("0x%02X", byte) << byte;
}

void TestTextFile::windows1252AsIcuReadsIt() {
    QFETCH(int, byte);

    // Between two letters, so that the bytes are no UTF-8 even when byte is a lead byte.
    const QByteArray bytes = QByteArray("\xE9") + char(byte) + "\xE8";
    // Stateless, so nothing is carried over from one call to another. Qt has no converter of its
    // own for this name and gets it from ICU; in a Qt built without ICU the next check fails.
    QStringDecoder icu("windows-1252", QStringConverter::Flag::Stateless);
    QVERIFY(icu.isValid());
    const QString expected = icu.decode(bytes);
    QVERIFY(!icu.hasError());
    QCOMPARE(expected.size(), 3);

    const DecodedText decoded = decodeText(bytes);
    QCOMPARE(decoded.encoding, TextEncoding::Windows1252);
    QCOMPARE(decoded.text.size(), 3);
    // The byte under test is compared first and as a number, so a failure shows the two code
    // points; the whole text follows, with the letters around it.
    QCOMPARE(uint(decoded.text[1].unicode()), uint(expected[1].unicode()));
    QCOMPARE(decoded.text, expected);
}

void TestTextFile::encodingDetected_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("text");

    const QByteArray bom("\xEF\xBB\xBF");
    // ASCII bytes are valid in both encodings, and Windows-1252 is the answer when nothing decides
    // for UTF-8.
    QTest::newRow("plain ascii") << QByteArray("Le chat.\r\n") << TextEncoding::Windows1252
                                 << "Le chat.\r\n";
    QTest::newRow("windows-1252 accents")
        << QByteArray("\xC0 l'\xE9t\xE9") << TextEncoding::Windows1252 << "À l'été";
    QTest::newRow("utf-8 accents")
        << QByteArray("\xC3\x80 l'\xC3\xA9t\xC3\xA9") << TextEncoding::Utf8 << "À l'été";
    QTest::newRow("utf-8 outside the basic plane")
        << QByteArray("\xF0\x9F\x99\x82") << TextEncoding::Utf8 << QString::fromUtf8("🙂");
    QTest::newRow("mark and ascii") << bom + "abc" << TextEncoding::Utf8WithBom << "abc";
    QTest::newRow("mark only") << bom << TextEncoding::Utf8WithBom << "";
    // Only the first mark is taken off. The second is text, U+FEFF, and would be lost at the next
    // save if it were dropped.
    QTest::newRow("two marks keep the second")
        << bom + bom + "x" << TextEncoding::Utf8WithBom << QString(QChar(0xFEFF)) + "x";
    // A mark does not settle the matter: the bytes after it must be valid UTF-8 as well. Otherwise
    // the mark itself is read as three characters, so that it too is written back.
    QTest::newRow("mark then invalid utf-8")
        << bom + "\xE9t\xE9" << TextEncoding::Windows1252 << QString::fromUtf8("ï»¿été");
    // C0 AF would be a long way of writing "/" (2F), which UTF-8 forbids. A decoder that accepted
    // it would write back one byte in place of two.
    QTest::newRow("overlong sequence")
        << QByteArray("a\xC0\xAF") << TextEncoding::Windows1252 << "aÀ¯";
    // These three bytes work out to U+D800, half of a surrogate pair, which UTF-8 may not hold.
    QTest::newRow("encoded surrogate")
        << QByteArray("\xED\xA0\x80") << TextEncoding::Windows1252 << "í\u00A0€";
    QTest::newRow("sequence cut at the end")
        << QByteArray("caf\xC3") << TextEncoding::Windows1252 << "cafÃ";
    // One bad byte decides for the whole file: C3 A9 is a valid é, yet it is read as two
    // characters because of the lone E9 further on.
    QTest::newRow("utf-8 then a stray byte")
        << QByteArray("\xC3\xA9 \xE9") << TextEncoding::Windows1252 << "Ã© é";
    QTest::newRow("empty") << QByteArray() << TextEncoding::Windows1252 << "";
    // The length, 16, is given because the literal holds nul bytes. The last four bytes are the
    // pair D83D DE42, that is U+1F642.
    QTest::newRow("utf-16, little end first")
        << QByteArray("\xFF\xFE\xC9\x00t\x00\xE9\x00\r\x00\n\x00=\xD8\x42\xDE", 16)
        << TextEncoding::Utf16Le << QString::fromUtf8("Été\r\n🙂");
    QTest::newRow("utf-16, big end first")
        << QByteArray("\xFE\xFF\x00\xC9\x00t\x00\xE9\x20\xAC", 10) << TextEncoding::Utf16Be
        << "Été€";
    QTest::newRow("utf-16 mark only") << QByteArray("\xFF\xFE") << TextEncoding::Utf16Le << "";
    QTest::newRow("utf-16, two marks keep the second")
        << QByteArray("\xFE\xFF\xFE\xFF\x00x", 6) << TextEncoding::Utf16Be
        << QString(QChar(0xFEFF)) + "x";
    // D83D needs a second half and the file ends there, so the bytes are read one by one, mark
    // included.
    QTest::newRow("utf-16, lone surrogate is not utf-16")
        << QByteArray("\xFF\xFE\x3D\xD8", 4) << TextEncoding::Windows1252 << "ÿþ=Ø";
}

void TestTextFile::encodingDetected() {
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, text);

    const DecodedText decoded = decodeText(bytes);
    QCOMPARE(decoded.encoding, encoding);
    QCOMPARE(decoded.text, text);
    // Written back in the encoding it was read in, the file is what it was.
    const EncodedText encoded = encodeText(decoded.text, decoded.encoding);
    // encodeText has to put the mark back as well: the row with a mark only decodes to an empty
    // text and must still give its three bytes.
    QVERIFY(encoded.ok);
    QCOMPARE(encoded.bytes, bytes);
}

// Read a piece at a time, the smallest pieces the lines allow, a text is the same text in the same
// encoding; lines added in ASCII come in pieces of their own and change neither.
void TestTextFile::inPieces() {
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, text);

    // Single ASCII bytes would pair up into other characters in UTF-16, so nothing is added after
    // such a mark. Elsewhere the added text begins with a line feed, which cannot complete a
    // sequence cut at the end, such as the C3 of "caf\xC3".
    const bool utf16Mark = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    const QByteArray more = utf16Mark ? QByteArray() : QByteArray("\nune\r\ndeux\r\n");
    TextPieces pieces(bytes + more);
    // Asked before the first piece is taken: the encoding holds for all the bytes, even if what
    // rules out UTF-8 comes near the end.
    QCOMPARE(pieces.encoding(), encoding);
    QString joined;
    int count = 0;
    // The count stops the loop if appendNext no longer moves forward; the test then fails at atEnd
    // instead of hanging.
    while (!pieces.atEnd() && count < 10) {
        pieces.appendNext(joined, 1);
        ++count;
    }
    QVERIFY(pieces.atEnd());
    QCOMPARE(joined, text + QString::fromLatin1(more));
    // Each line feed ends a piece.
    QVERIFY(count >= int(more.count('\n')));
}

void TestTextFile::unencodable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<uint>("character");
    QTest::addColumn<int>("line");

    QTest::newRow("check mark on line 3, crlf") << "Un\r\nDeux\r\nTrois \u2713\r\n"
                                                << TextEncoding::Windows1252 << 0x2713u << 3;
    QTest::newRow("cr alone") << "a\rb\rc\u2713" << TextEncoding::Windows1252 << 0x2713u << 3;
    QTest::newRow("lf alone") << "a\nb\u2713" << TextEncoding::Windows1252 << 0x2713u << 2;
    // Both characters are missing from Windows-1252; the earlier one is reported.
    QTest::newRow("the first of two")
        << "\u0101 et \u2713" << TextEncoding::Windows1252 << 0x101u << 1;
    // The text holds this character as two surrogates, and the report must join them into 0x1F642
    // rather than name the first half.
    QTest::newRow("outside the basic plane, whole")
        << QString::fromUtf8("x\n🙂") << TextEncoding::Windows1252 << 0x1F642u << 2;
    // UTF-8 has a form for every character except a surrogate without its partner; here "x"
    // follows where the second half should be.
    QTest::newRow("lone surrogate in utf-8")
        << QStringLiteral("ok\n") + QChar(0xD800) + "x" << TextEncoding::Utf8 << 0xD800u << 2;
}

void TestTextFile::unencodable() {
    QFETCH(QString, text);
    QFETCH(TextEncoding, encoding);
    QFETCH(uint, character);
    QFETCH(int, line);

    const EncodedText encoded = encodeText(text, encoding);
    QVERIFY(!encoded.ok);
    QCOMPARE(uint(encoded.badCharacter), character);
    QCOMPARE(encoded.badLine, line);
}

void TestTextFile::fileLineEnds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("saved");

    QTest::newRow("crlf and a final line end, unchanged") << "a\r\nb\r\n"
                                                          << "a\r\nb\r\n";
    // The final line end is already there, so it is converted and no second one is added.
    QTest::newRow("as the text box gives it") << "a\nb\n"
                                              << "a\r\nb\r\n";
    QTest::newRow("no final line end gets one") << "a\nb"
                                                << "a\r\nb\r\n";
    QTest::newRow("cr alone") << "a\rb\r"
                              << "a\r\nb\r\n";
    QTest::newRow("mixed") << "a\r\nb\rc\nd"
                           << "a\r\nb\r\nc\r\nd\r\n";
    QTest::newRow("empty lines kept") << "\n\na\n\n"
                                      << "\r\n\r\na\r\n\r\n";
    // Only a carriage return followed by a line feed is one end. In the opposite order they are
    // two, with an empty line between a and b.
    QTest::newRow("lf then cr is two line ends") << "a\n\rb"
                                                 << "a\r\n\r\nb\r\n";
    QTest::newRow("one line") << "mot"
                              << "mot\r\n";
    // An empty text has no last line to finish, so an empty file does not grow by two bytes when
    // it is saved.
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void TestTextFile::fileLineEnds() {
    QFETCH(QString, text);
    QFETCH(QString, saved);
    QCOMPARE(withFileLineEnds(text), saved);
    // Applying it to its own result changes nothing, so a file saved again and again gains no
    // lines.
    QCOMPARE(withFileLineEnds(saved), saved);
}

void TestTextFile::characterInMessage_data() {
    QTest::addColumn<uint>("character");
    QTest::addColumn<QString>("shown");

    QTest::newRow("check mark") << 0x2713u << "« ✓ » (U+2713)";
    QTest::newRow("outside the basic plane")
        << 0x1F642u << QString::fromUtf8("« 🙂 » (U+1F642)");
    // A character that would not be seen in the message is given by its number alone, padded to
    // four digits: 0x7 becomes U+0007.
    QTest::newRow("no-break space") << 0xA0u << "U+00A0";
    QTest::newRow("control") << 0x7u << "U+0007";
    QTest::newRow("lone surrogate") << 0xD800u << "U+D800";
}

void TestTextFile::characterInMessage() {
    QFETCH(uint, character);
    QFETCH(QString, shown);
    QCOMPARE(describeCharacter(char32_t(character)), shown);
}

void TestTextFile::readFailure_data() {
    // The kind is both the name of the file and the choice of what is made there; "missing" makes
    // nothing.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "missing"
                             << "il n'existe pas";
    QTest::newRow("a folder") << "folder"
                              << "c'est un dossier, pas un fichier";
    // An ordinary open for reading on a pipe waits until somebody opens it for writing. Nobody
    // does here, so a reader that waited would hang the test.
    QTest::newRow("named pipe, without waiting for a writer")
        << "fifo"
        << "ce n'est pas un fichier ordinaire (c'est un périphérique, un tube ou une "
           "prise)";
    QTest::newRow("nul bytes") << "nul"
                               << "ce n'est pas un fichier texte : il contient des octets nuls, "
                                  "comme une image ou un document de traitement de texte";
    QTest::newRow("utf-16 without a mark")
        << "utf16"
        << "ce n'est pas un fichier texte : il contient des octets nuls, "
           "comme une image ou un document de traitement de texte";
    // Zero bytes are normal in UTF-16, where "a" is 61 00. What is refused is a whole unit of
    // zero, the third and fourth bytes after the mark.
    QTest::newRow("utf-16 mark, then a nul character")
        << "utf16nul"
        << "ce n'est pas un fichier texte : il contient des octets nuls, "
           "comme une image ou un document de traitement de texte";
    // Five bytes, so one is left over after the mark and "a". That is not UTF-16, and read byte by
    // byte the zero after "a" is a nul.
    QTest::newRow("utf-16 mark, cut in the middle of a character")
        << "utf16odd"
        << "ce n'est pas un fichier texte : il contient des octets nuls, "
           "comme une image ou un document de traitement de texte";
}

void TestTextFile::readFailure() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    const QString path = dir_.filePath(kind);
    if (kind == QLatin1String("folder")) QVERIFY(QDir().mkpath(path));
    if (kind == QLatin1String("fifo")) QCOMPARE(::mkfifo(QFile::encodeName(path), 0600), 0);
    // Without the length, 7, the array would end at "Le" and the file would be ordinary text.
    if (kind == QLatin1String("nul")) QVERIFY(writeFile(path, QByteArray("Le\0chat", 7)));
    if (kind == QLatin1String("utf16")) QVERIFY(writeFile(path, bytesOf({'a', 0, 'b', 0})));
    if (kind == QLatin1String("utf16nul"))
        QVERIFY(writeFile(path, bytesOf({0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0})));
    if (kind == QLatin1String("utf16odd"))
        QVERIFY(writeFile(path, bytesOf({0xFF, 0xFE, 'a', 0, 'b'})));

    const TextFileRead read = readTextFile(path);
    QVERIFY(!read.ok);
    QCOMPARE(read.reason, reason);
    // A failed read hands over no text, not even the part before the offending byte.
    QCOMPARE(read.text, QString());
}

void TestTextFile::unreadableForTheUser() {
    const QString path = dir_.filePath(QStringLiteral("secret.txt"));
    QVERIFY(writeFile(path, "secret"));
    // The owner may write but not read. Root passes over permission bits, so the read is made
    // through withoutRoot.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QVERIFY(giveToUnprivilegedUser(dir_.path()));
    // The lambda only collects the outcome as strings: QCOMPARE leaves its function with a plain
    // return, which a lambda giving back a value cannot have.
    const QStringList read = withoutRoot([&] {
        const TextFileRead read = readTextFile(path);
        return QStringList{read.ok ? QStringLiteral("read") : read.reason, read.text};
    });
    QCOMPARE(read,
             (QStringList{QStringLiteral("vous n'avez pas le droit d'y accéder"), QString()}));
}

void TestTextFile::sizeLimit_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("shown");
    // The limit itself is still shown; the two rows differ by a single byte on either side of it.
    QTest::newRow("16 MiB exactly") << kMaxTextFileBytes << true;
    QTest::newRow("one byte more") << kMaxTextFileBytes + 1 << false;
}

void TestTextFile::sizeLimit() {
    QFETCH(qint64, size);
    QFETCH(bool, shown);

    const QString path = dir_.filePath(QStringLiteral("grand.txt"));
    QVERIFY(writeFile(path, QByteArray(size, 'a')));
    const TextFileRead read = readTextFile(path);
    QCOMPARE(read.ok, shown);
    if (shown) {
        QCOMPARE(read.text.size(), size);
    } else {
        // The size is rounded up: 16 MiB and one byte is given as 17 Mo. Rounded down, the message
        // would call a file of 16 Mo too big for a limit of 16 Mo.
        QCOMPARE(read.reason, QStringLiteral("il est trop grand pour être affiché (17 Mo, alors "
                                             "que le programme n'affiche que les fichiers de 16 "
                                             "Mo au plus)"));
    }
    QVERIFY(QFile::remove(path));
}

void TestTextFile::replaceKeepsPermissionsAndLinks() {
    const QString target = dir_.filePath(QStringLiteral("cible.txt"));
    const QString link = dir_.filePath(QStringLiteral("lien.txt"));
    QVERIFY(writeFile(target, "avant\r\n"));
    // Group reading is the permission to watch: the new text arrives in a new file, which has this
    // right only if replaceFile carries it over from the old one.
    QVERIFY(QFile::setPermissions(
        target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    QVERIFY(QFile::link(target, link));

    const FileWrite written = replaceFile(link, "après\r\n");
    QVERIFY2(written.ok, qPrintable(written.reason));
    // A rename onto the link would put an ordinary file in its place and leave the target with the
    // old text, so the link must be followed first.
    QVERIFY(QFileInfo(link).isSymLink());
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("après\r\n"));
    // More flags than were set: Qt also reports what the current user may do, and here that user
    // is the owner.
    QCOMPARE(QFile::permissions(target), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadUser | QFileDevice::WriteUser |
                                             QFileDevice::ReadGroup);
}

void TestTextFile::replaceRefusesProtectedFile() {
    const QString path = dir_.filePath(QStringLiteral("protege.txt"));
    QVERIFY(writeFile(path, "avant"));
    // Renaming over a file takes rights on its folder, not on the file. A read-only file is
    // therefore spared only because replaceFile looks at the file's own permissions.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    QVERIFY(giveToUnprivilegedUser(dir_.path()));
    const QStringList written = withoutRoot([&] {
        const FileWrite written = replaceFile(path, "après");
        return QStringList{written.ok ? QStringLiteral("written") : written.reason};
    });
    QCOMPARE(written, QStringList{QStringLiteral("le fichier est protégé en écriture")});
    // The refusal must come before anything is touched, so the old text is still there, whole.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("avant"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included
// because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
