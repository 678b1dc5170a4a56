#include "state/password.h"

#include <sodium.h>

namespace olmaro {

namespace {

bool sodiumReady() {
    // sodium_init is safe to call again, but once is enough; a negative result means that
    // the library cannot work at all (no source of randomness).
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The password as UTF-8 bytes; the caller wipes them.
QByteArray utf8Bytes(const QString& password) {
    return password.toUtf8();
}

void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty()) sodium_memzero(bytes.data(), size_t(bytes.size()));
}

// A hash libsodium can read: printable text that fits its buffer, with parameters it decodes.
bool wellFormed(const QByteArray& hash) {
    if (hash.isEmpty() || hash.size() >= qsizetype(crypto_pwhash_STRBYTES)) return false;
    if (hash.contains('\0')) return false;
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

}  // namespace

QByteArray hashTeacherPassword(const QString& password) {
    if (!sodiumReady()) return {};
    QByteArray bytes = utf8Bytes(password);
    char out[crypto_pwhash_STRBYTES];
    const int result =
        crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    wipe(bytes);
    if (result != 0) return {};
    return QByteArray(out);
}

bool verifyTeacherPassword(const QByteArray& hash, const QString& password) {
    if (!sodiumReady() || !wellFormed(hash)) return false;
    QByteArray bytes = utf8Bytes(password);
    const bool match =
        crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) == 0;
    wipe(bytes);
    return match;
}

bool isTeacherPasswordHash(const QByteArray& hash) {
    return sodiumReady() && wellFormed(hash);
}

}  // namespace olmaro
