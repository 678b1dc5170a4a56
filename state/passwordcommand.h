#pragma once

#include <cstdio>

class QSettings;

namespace olmaro {

// `olmaro --set-teacher-password`: on a terminal asks twice without echo, otherwise reads one
// line from input; stores only the argon2id hash in the settings. Returns the exit status.
int runSetTeacherPassword(QSettings& store, std::FILE* input, std::FILE* output);

}  // namespace olmaro
