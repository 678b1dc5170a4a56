#pragma once

class QAbstractItemView;

namespace olmaro {

// A list or a table says where it is when the keyboard enters it: it gets a current item (the
// first one when it had none, without selecting it), and a screen reader is told of that item as
// of the one that has focus, so the pupil hears it, and ↓ goes to the next one. For every list
// and table of the program, the windows opened later too; installs once.
void sayCurrentItemOnEntry();

}  // namespace olmaro
