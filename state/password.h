#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "state/quizstate.h"

namespace olmaro {

// An argon2id hash of the password, in the text form crypto_pwhash_str writes; empty on failure.
QByteArray hashTeacherPassword(const QString& password);

// Whether password matches hash. An empty or malformed hash matches nothing.
bool verifyTeacherPassword(const QByteArray& hash, const QString& password);

// Whether hash is one that verifyTeacherPassword can check (not empty, not damaged): an argon2id
// hash whose costs are within what a classroom computer checks in a moment, at most
// kMaxHashMemoryKiB of memory and kMaxHashPasses passes. A hash beyond them is taken as damaged:
// checking it could hold the window for a minute.
bool isTeacherPasswordHash(const QByteArray& hash);
inline constexpr qint64 kMaxHashMemoryKiB = 256 * 1024;
inline constexpr qint64 kMaxHashPasses = 4;
inline constexpr qint64 kMaxHashLanes = 8;

// After three wrong passwords in a row each try waits twice as long as the one before: 1 s after
// the third, then 2 s, 4 s, ..., at most 30 s.
int passwordWaitSeconds(int wrongInARow);
void noteWrongPassword(PasswordAttempts& attempts, const QDateTime& now);
void noteRightPassword(PasswordAttempts& attempts);

// Whether a password holds a control character (a tab, an escape, a line end...), which a
// password box cannot take back reliably.
bool hasControlCharacter(const QString& password);

}  // namespace olmaro
