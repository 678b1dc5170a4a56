#pragma once

#include <chrono>
#include <optional>

#include <QString>
#include <QStringList>

#include "files/replace.h"
#include "files/within.h"

namespace olmaro {

// A save may also wait for the pupils' PCs to let go of the file (see replaceFile).
inline constexpr std::chrono::milliseconds kSaveWaitLimit{8000};

// Whether path (a file or a folder) lies on a file system served over the network or through
// FUSE (an SMB, NFS or FUSE mount): there a file being replaced can be briefly missing or, when
// the server goes away, every operation can hang for seconds.
bool isNetworkFileSystem(const QString& path);

// Whether a file can be created in folder, found by creating and removing one: on an SMB mount a
// read-only share is writable by its modes and access(W_OK) says yes. Leaves nothing behind.
enum class FolderWrites { Allowed, ReadOnly, Unknown };
FolderWrites probeFolderWrites(const QString& folder);

// QDir(folder).entryList(filters, QDir::Unsorted), or nothing when the folder cannot be read (it
// is gone, or the server it lies on fails) or the list did not come within limit.
std::optional<QStringList> listFolderWithin(const QString& folder, int filters,
                                            std::chrono::milliseconds limit = kFileWaitLimit);

// replaceFile away from the window, for at most limit. A library on a network file system that
// refuses writes is told apart first: « bibliothèque en lecture seule », the share as the
// pupils' PCs mount it. Past the limit the save is called off before it replaces anything.
FileWrite replaceFileWithin(const QString& path, const QByteArray& bytes,
                            const QString& libraryRoot,
                            std::chrono::milliseconds limit = kSaveWaitLimit);

// Whether folder is the library or lies in it.
bool isInLibrary(const QString& folder, const QString& libraryRoot);

// Why nothing can be saved in a read-only folder, to follow "… : ".
QString readOnlyReason(const QString& folder, const QString& libraryRoot);

// What the window says when a file operation ran past the limit: to follow "… : ".
QString serverSilentReason(std::chrono::milliseconds limit);

}  // namespace olmaro
