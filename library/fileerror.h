#pragma once

#include <QString>

namespace olmaro {

// What a system error number means, said plainly in French, for messages about files
// ("il n'existe pas", "le disque est plein"...). Written to follow "… : " in a sentence.
QString fileErrorReason(int error);

}  // namespace olmaro
