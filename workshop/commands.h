#pragma once

#include <cstdio>

#include <QString>
#include <QStringList>

namespace olmaro {

// The workshop's commands, run without a window. Each returns the program's exit status: 0 when
// all went well, 1 when something was found (a problem, a question left out), 2 when it could not
// run; errors go to err in French.

// Checks the paths (the library when none is given) and prints one "FILE:LINE: message" line per
// problem on out, then a summary on err.
int runCheck(const QStringList& paths, const QString& library, std::FILE* out, std::FILE* err);

// Imports the bank into the question file at output, which is replaced only with force. format is
// "gift", "aiken", or empty to guess it. Prints on out each question left out, as
// "BANK:LINE: reason", and what was imported.
int runImport(const QString& bank, const QString& output, const QString& format, bool force,
              std::FILE* out, std::FILE* err);

// Writes the questions of the question file as a bank in format ("gift" or "aiken"), in UTF-8,
// to output or, when it is empty, to out.
int runExport(const QString& questionFile, const QString& format, const QString& output,
              std::FILE* out, std::FILE* err);

}  // namespace olmaro
