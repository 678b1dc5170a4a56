#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace olmaro {

// How a text file was encoded, so that saving writes it back the same way.
enum class TextEncoding { Windows1252, Utf8, Utf8WithBom, Utf16Le, Utf16Be };

// A file as it was on disk when it was read or last written: enough to notice that someone else
// changed it since, or that its folder now lies on another file system (a stick or a share that
// was unmounted leaves its bare mount point behind).
struct FileStamp {
    qint64 size = -1;
    QByteArray digest;         // BLAKE2b-256 of its bytes
    quint64 folderDevice = 0;  // the device of the folder that holds it
};

}  // namespace olmaro
