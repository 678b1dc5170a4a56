#pragma once

namespace olmaro {

struct Context;

// The teacher's browsing, editing and saving.
void edite_Click(Context& context);
void Drive1_Change(Context& context);  // points Dir1 at the chosen place, then refills File1
void Dir1_Change(Context& context);    // points File1 at the chosen folder
void save_Click(Context& context);

}  // namespace olmaro
