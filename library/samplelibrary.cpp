// Not written yet.
#include "library/samplelibrary.h"
namespace olmaro {
QString installSampleLibrary(const QString&) { return {}; }
}
