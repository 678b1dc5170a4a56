#pragma once

#include <cstdio>

class QSettings;

namespace olmaro {

// Where `olmaro --set-teacher-password` writes.
struct PasswordTarget {
    QSettings& store;                      // the settings file to write, without fallbacks
    const QSettings* classroom = nullptr;  // the classroom-wide file, whose password wins
    bool system = false;                   // store is the classroom-wide file: root only
};

// `olmaro --set-teacher-password [--system]`: on a terminal asks twice without echo, otherwise
// reads one line from input; when a password is set already in the user's file, asks for it first
// (on a pipe, the first line); the classroom's, root's, is replaced without it. Refuses a password
// with a control character. Stores only the argon2id hash, the user's file readable by its owner
// alone. Returns the exit status.
int runSetTeacherPassword(const PasswordTarget& target, std::FILE* input, std::FILE* output);
// The same for the user's own file alone.
int runSetTeacherPassword(QSettings& store, std::FILE* input, std::FILE* output);

}  // namespace olmaro
