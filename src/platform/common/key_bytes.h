// Key presses read from a stream of bytes: input that is not a console (on either platform)
// and the terminal on Linux. Internal to the platform layer.
#pragma once

#include <string>

#include "tolbrisk/platform/console.h"

namespace tolbrisk {

// The next input byte (0..255), or -1 when none comes: end of input, a read error, or, when
// `soon` is set, none within a moment (the rest of a sequence already begun is not there).
using ReadByte = int (*)(bool soon);

struct KeyPress {
  Key key = Key::EndOfInput;
  std::u16string character;  // the key's character; empty for an arrow or function key
};

// Reads one key: a UTF-8 character (an invalid byte is a character of its own), or with
// `terminalSequences` an Escape-led sequence, which is one key: ESC alone (nothing follows
// at once) is Escape, ESC [ ... and ESC O x are arrow and function keys, ESC and a character
// is that character's key with Alt held.
KeyPress readKeyFromBytes(ReadByte readByte, bool terminalSequences);

// True when a byte has been read ahead of the next key (it ended a character cut short) and
// will start that key.
bool hasByteReadAhead();

// What to echo for the key: its character when it is one that can be seen (or a tab).
std::u16string_view echoOf(const KeyPress& press);

}  // namespace tolbrisk
