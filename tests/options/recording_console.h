// A console for unit tests, linked in place of the real one: it records everything written
// and answers key reads from a script. Link the object library recording_console.
#pragma once

#include <deque>
#include <string>

#include "tolbrisk/platform/console.h"

namespace tolbrisk::testing {

// What was written since the last clear; each line end is "\n".
std::u16string& recordedOutput();

// Keys the next readKey calls return, first to last; EndOfInput once it runs dry.
std::deque<Key>& scriptedKeys();

// Empties both, for a test's start.
void resetConsole();

}  // namespace tolbrisk::testing
