// The three ways the program reads the keyboard.
#pragma once

#include "platform/host.h"

namespace korvelt {

/// The answer to an error question: the last key of the next burst.
/// When no key can come any more, the answer is a blank, which goes on.
char ReadAnswer(Console& screen);

/// Waits for one of the lower-case answers "y", "j" or "n"; other keys are
/// ignored. When no key can come any more, the answer is "n".
char ReadYesNo(Console& screen);

/// Drops waiting keys, waits for one key press, drops what follows it.
void WaitForKey(Console& screen);

}  // namespace korvelt
