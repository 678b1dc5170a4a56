#pragma once

#include <QString>

namespace olmaro {

// What a system error number means, said plainly in French, for messages about files
// ("il n'existe pas", "le disque est plein"...). Written to follow "… : " in a sentence.
QString fileErrorReason(int error);
// The same for the file at path: a failure of the connection on a network file system says that
// the school's server does not answer, not that the disk failed.
QString fileErrorReason(int error, const QString& path);

}  // namespace olmaro
