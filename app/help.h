/*
 * Declares the help command handlers, which reach the program through Context.
 */
#pragma once

namespace olmaro {

struct Context;

void Aide_Click(Context& context);
void resolution_Click(Context& context);
void Manuel_Click(Context& context);
void vers_Click(Context& context);

}  // namespace olmaro
