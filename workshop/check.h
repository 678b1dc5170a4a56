#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "files/outcome.h"

namespace olmaro {

// One problem of the library, in the form compilers use: "FILE:LINE: message".
struct LibraryProblem {
    QString file;
    int line = 1;
    QString message;  // in French

    QString text() const;  // "FILE:LINE: message"
    bool operator==(const LibraryProblem& other) const {
        return file == other.file && line == other.line && message == other.message;
    }
};

// What checking a library found. Not ok: the check could not run (the reason says why).
struct LibraryFindings {
    QList<LibraryProblem> problems;  // sorted by file, then line
    int texts = 0;                   // what was looked at
    int questionFiles = 0;
};
using LibraryCheck = Outcome<LibraryFindings>;

// What a question file that reads whole holds after its last question, the count of its first
// line, and the first and last of those lines that hold more than blanks: for --check and the
// question editor.
QString linesAfterMessage(int count, int from, int to);

// Checks a library: each text of its texts folder has a question file in qcm that reads whole,
// with at least one question, and each question file of qcm belongs to a text. path is a library
// (the folder that holds textes/), a texts folder (one that holds qcm/), a text or a question file.
LibraryCheck checkLibrary(const QString& path);
// The same for several paths, problems in the order of the paths.
LibraryCheck checkLibraries(const QStringList& paths);

}  // namespace olmaro
