// Not written yet.
#include "library/places.h"
namespace olmaro {
QList<Place> browsePlaces(const Settings&) { return {}; }
}
