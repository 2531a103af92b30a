#pragma once
// The desktop's boxes and dialogs: message boxes, file, folder and colour
// dialogs, each opened above the window the user is working in.

#include "platform/prompts.h"

namespace prompts {

// Makes the desktop's boxes and dialogs the ones used whenever no other
// prompter is installed.
void useDesktop();

} // namespace prompts
