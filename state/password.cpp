// Not written yet.
#include "state/password.h"
namespace olmaro {
QByteArray hashTeacherPassword(const QString&) { return {}; } 
bool verifyTeacherPassword(const QByteArray&, const QString&) { return false; } 
}
