// Not written yet.
#include "state/settings.h"
namespace olmaro {
Settings loadSettings(QSettings&) { return {}; } 
QString textsFolder(const Settings&) { return {}; } 
QString manualPath(const Settings&) { return {}; } 
}
