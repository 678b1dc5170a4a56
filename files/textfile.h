#pragma once

#include <chrono>

#include <QByteArray>
#include <QString>

#include "files/filetypes.h"
#include "files/outcome.h"
#include "files/textcodec.h"

namespace olmaro {

// The largest file the program reads. A reading text is far smaller; anything bigger is not one,
// and the text box would take seconds to show it.
inline constexpr qint64 kMaxTextFileBytes = 16 * 1024 * 1024;

// A whole text file as it was read.
struct TextFile {
    QString text;
    TextEncoding encoding = TextEncoding::Windows1252;
    FileStamp stamp;  // the file as it was read
};
// What reading a whole text file gave. On failure, reason says why, in French, written to
// follow "… : " in a sentence that names the file.
using TextFileRead = Outcome<TextFile>;
// Whether a read takes the file's stamp: a file that may be saved back needs it; one that is only
// looked at (the library check reads thousands) does without its digest.
enum class Stamping { Taken, Skipped };
// Reads a regular file of at most kMaxTextFileBytes that holds no NUL character (and, unless it
// is UTF-16, no NUL byte).
TextFileRead readTextFile(const QString& path, Stamping stamping = Stamping::Taken);
// The same for a file named by its bytes as its folder gave them: a name that is not UTF-8 does
// not come back whole from a QString.
TextFileRead readTextFile(const QByteArray& localPath, Stamping stamping = Stamping::Taken);

// The stamp of bytes that were just written at path.
FileStamp stampWritten(const QString& path, const QByteArray& bytes);

// How the file at path stands against the stamp taken when it was read or last written.
struct DiskCheck {
    enum class Kind {
        Same,         // as it was
        Changed,      // someone else wrote it since
        Removed,      // it is no longer there, its folder is
        FolderMoved,  // its folder now lies on another file system (unmounted stick or share)
                      // and the file is not found there as it was
    };
    Kind kind = Kind::Same;
};
// A folder that cannot be reached, or a file that cannot be read now, counts as Same: the write
// that follows fails and says why.
DiskCheck checkOnDisk(const QString& path, const FileStamp& stamp);

// readTextFile for a file that the teacher may be replacing from another PC: on a network file
// system, a file that is missing, cannot be read, or changes while it is read is read again,
// for at most budget.
inline constexpr std::chrono::milliseconds kSettleBudget{3000};
TextFileRead readSettledTextFile(const QString& path,
                                 std::chrono::milliseconds budget = kSettleBudget);

}  // namespace olmaro
