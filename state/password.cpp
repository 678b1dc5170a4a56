/*
 * Hashes and checks the teacher's password through libsodium, and works out how long to wait after
 * wrong tries. A stored hash passes wellFormed before it is verified, so a damaged or too costly
 * one is refused without the expensive computation. Without the library, hashing gives an empty
 * result and checking gives false. The waiting rules change only the PasswordAttempts they are
 * given; verifying neither reads nor updates it.
 */
#include "state/password.h"

#include <QRegularExpression>

#include "state/sodium.h"

namespace olmaro {

namespace {

// The password as UTF-8 bytes; the caller wipes them.
QByteArray utf8Bytes(const QString& password) {
    return password.toUtf8();
}

// Call it only on an array that shares its data with no other: data() would detach a shared one
// and only the copy would be wiped.
void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty()) wipeSecret(bytes.data(), size_t(bytes.size()));
}

// The costs written in an argon2id hash, "$argon2id$v=19$m=65536,t=2,p=1$salt$key", within
// bounds: checking a hash costs its memory times its passes.
bool saneCosts(const QByteArray& hash) {
    static const QRegularExpression form(
        QStringLiteral("^\\$argon2id\\$v=19\\$m=([0-9]{1,10}),t=([0-9]{1,10}),p=([0-9]{1,10})"
                       "\\$[A-Za-z0-9+/]+\\$[A-Za-z0-9+/]+$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(hash));
    if (!match.hasMatch()) return false;
    // Ten digits at most fit easily in 64 bits, so the conversion cannot overflow.
    const qint64 memory = match.captured(1).toLongLong();
    const qint64 passes = match.captured(2).toLongLong();
    const qint64 lanes = match.captured(3).toLongLong();
    // Argon2 needs at least 8 KiB for each lane. The example above passes; the same hash with t=5
    // does not.
    return lanes >= 1 && lanes <= kMaxHashLanes && memory >= 8 * lanes &&
           memory <= kMaxHashMemoryKiB && passes >= 1 && passes <= kMaxHashPasses;
}

// A hash libsodium can read: printable text that fits its buffer, with parameters it decodes.
bool wellFormed(const QByteArray& hash) {
    // The buffer size counts the closing NUL, so the text must be shorter.
    if (hash.isEmpty() || hash.size() >= qsizetype(crypto_pwhash_STRBYTES)) return false;
    // The library reads a C string and would stop at an inner NUL, checking less than was given.
    if (hash.contains('\0')) return false;
    if (!saneCosts(hash)) return false;
    // Only -1 means unreadable; a hash made with other costs is still accepted. Callers check that
    // sodium() is not null first.
    return sodium()->pwhashStrNeedsRehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

}  // namespace

QByteArray hashTeacherPassword(const QString& password) {
    const Sodium* library = sodium();
    if (library == nullptr) return {};
    QByteArray bytes = utf8Bytes(password);
    char out[crypto_pwhash_STRBYTES];
    const int result =
        library->pwhashStr(out, bytes.constData(), quint64(bytes.size()),
                           crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // Wiped before the result is looked at, so that a failure leaves no bytes behind either.
    wipe(bytes);
    if (result != 0) return {};
    return QByteArray(out);
}

bool verifyTeacherPassword(const QByteArray& hash, const QString& password) {
    if (sodium() == nullptr || !wellFormed(hash)) return false;
    QByteArray bytes = utf8Bytes(password);
    const bool match =
        sodium()->pwhashStrVerify(hash.constData(), bytes.constData(), quint64(bytes.size())) == 0;
    wipe(bytes);
    return match;
}

bool isTeacherPasswordHash(const QByteArray& hash) {
    return sodium() != nullptr && wellFormed(hash);
}

int passwordWaitSeconds(int wrongInARow) {
    constexpr int kFree = 3;  // wrong tries before the first wait
    constexpr int kLongest = 30;
    if (wrongInARow < kFree) return 0;
    const int doublings = wrongInARow - kFree;
    // Wrong tries 3 to 7 give 1, 2, 4, 8 and 16 s; from the eighth on it is 30 s. Testing for 5
    // first also keeps the shift within an int.
    return doublings >= 5 ? kLongest : qMin(kLongest, 1 << doublings);
}

void noteWrongPassword(PasswordAttempts& attempts, const QDateTime& now) {
    ++attempts.wrongInARow;
    const int wait = passwordWaitSeconds(attempts.wrongInARow);
    // A null time means at once: the first two wrong tries set no wait.
    attempts.nextTry = wait > 0 ? now.addSecs(wait) : QDateTime();
}

void noteRightPassword(PasswordAttempts& attempts) {
    attempts = {};
}

bool hasControlCharacter(const QString& password) {
    for (const QChar c : password)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

}  // namespace olmaro
