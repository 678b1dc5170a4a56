#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace olmaro {

// An argon2id hash of the password, in the text form crypto_pwhash_str writes; empty on failure.
QByteArray hashTeacherPassword(const QString& password);

// Whether password matches hash. An empty or malformed hash matches nothing.
bool verifyTeacherPassword(const QByteArray& hash, const QString& password);

// Whether hash is one that verifyTeacherPassword can check (not empty, not damaged).
bool isTeacherPasswordHash(const QByteArray& hash);

}  // namespace olmaro
