// The capture prescan: one quick pass over the pattern, before the parse, that finds every
// group number and name, so that references to groups further on can be checked while
// parsing. In: the pattern and options. Out: the CaptureTable with .NET's numbering (unnamed
// groups left to right, explicit numbers kept, then each new name on the lowest free number).
// It stays a reading of its own, as in .NET, because the errors it meets come before any error
// of the parse wherever they stand (*a\q is an unknown escape at 4, not a quantifier after
// nothing at 1), and it reads some constructs otherwise than the parse (a range ending in [,
// \p outside a class): one reading that stopped at its first error could not tell them apart.
#pragma once

#include <string_view>

#include "regex_tree.h"

namespace tolbrisk::regex {

// Fills tree.captures. Throws ParseFailure for the errors a scan of escapes and classes can find.
void scanCaptures(Tree& tree, std::u16string_view pattern, unsigned options);

}  // namespace tolbrisk::regex
