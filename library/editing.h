#pragma once

namespace olmaro {

struct Context;

// The teacher's browsing, editing and saving.
void edite_Click(Context& context);
void Drive1_Change(Context& context);  // points Dir1 at the chosen place, then refills File1
void Dir1_Change(Context& context);    // points File1 at the chosen folder
void save_Click(Context& context);

// Writes Text1 back to the file it was opened from, asking first when that file changed on disk
// since; true when the file now holds the text. Messages say why not.
bool saveOpenedFile(Context& context);

// Whether the signed-in teacher has edited Text1's file and not saved it.
bool hasUnsavedEdits(const Context& context);

// Before Text1's file is let go (signing in again, quitting, closing the window, opening another
// file): unsaved edits are offered for saving. False when the action must not go on: the
// teacher chose Annuler, or the save failed.
bool settleUnsavedEdits(Context& context);

}  // namespace olmaro
