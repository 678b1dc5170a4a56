// Not written yet.
#include "library/editing.h"
namespace olmaro {
void edite_Click(Context&) {}
void Drive1_Change(Context&) {}
void Dir1_Change(Context&) {}
void save_Click(Context&) {}
}
