// Not written yet.
#include "state/passwordcommand.h"
namespace olmaro {
int runSetTeacherPassword(QSettings&, std::FILE*, std::FILE*) { return 1; }
}
