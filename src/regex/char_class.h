// Character classes of the dialect, internal to the engine: the parser builds a class from
// ranges, shorthand classes (\d \w \s), Unicode categories and named blocks (\p{..}), negation,
// subtraction and case equivalences, and freezes it into a CharSet that the matcher tests code
// units against. Everything works on UTF-16 code units (U+0000..U+FFFF).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tolbrisk::regex {

struct CharRange {
  char16_t first;
  char16_t last;  // inclusive
};

// A frozen set of code units: sorted, disjoint, non-adjacent ranges, plus a bitmap of the
// ASCII range for the common case.
struct CharSet {
  std::vector<CharRange> ranges;
  std::uint64_t ascii[2] = {0, 0};
};

bool contains(const CharSet& set, char16_t c);

// A class under construction, in the order .NET builds one.
struct ClassBuilder {
  std::vector<CharRange> ranges;              // as added, any order, may overlap
  std::vector<CharSet> categories;            // \p{..}, \P{..}, \d, \w, \s ... resolved to sets
  bool negated = false;                       // [^...]
  std::shared_ptr<ClassBuilder> subtraction;  // [...-[...]]
};

void addRange(ClassBuilder& builder, char16_t first, char16_t last);

// Makes `subtracted` (empty by default) the class subtracted from builder ([...-[...]]) and
// returns it. Made this way, rather than with make_shared, a chain of nested subtractions is
// destroyed level by level instead of recursively.
ClassBuilder& addSubtraction(ClassBuilder& builder, ClassBuilder subtracted = {});

// \d \D \w \W \s \S, as .NET defines them (Unicode: \d is Nd, \w is L, Mn, Nd, Pc, ...).
void addDigitClass(ClassBuilder& builder, bool negate);
void addWordClass(ClassBuilder& builder, bool negate);
void addSpaceClass(ClassBuilder& builder, bool negate);

// \p{name} / \P{name}: a general category (Lu, L, Nd, ...) or one of the dialect's named
// blocks (IsGreek, IsBasicLatin, ...). False when the name is not one the dialect knows.
// A block goes into the ranges (its complement when negated), a category into the
// categories. Under IgnoreCase, Lu, Ll and Lt each stand for all three cased-letter categories.
bool addUnicodeProperty(ClassBuilder& builder, std::u16string_view name, bool negate,
                        bool ignoreCase = false);

// Adds, for every code unit in the builder's ranges, all its case equivalents (what
// IgnoreCase does to a class); categories are left as they are, as in .NET, while named
// blocks count as ranges. The subtraction is a class of its own and gets its own call.
void addCaseEquivalences(ClassBuilder& builder);

// Resolves negation and subtraction into one flat set. The second form may take the
// builder's storage, which spares a copy for the common plain class.
CharSet freeze(const ClassBuilder& builder);
CharSet freeze(ClassBuilder&& builder);

// The set of a few code units, such as a literal's case equivalents.
CharSet unitSet(const char16_t* units, int count);

// The code units that are equal to c ignoring case (c itself first), at most 4.
int caseEquivalents(char16_t c, char16_t out[4]);

// \w, and the word characters of \b and \B (which also count U+200C and U+200D).
bool isWordChar(char16_t c);
bool isBoundaryWordChar(char16_t c);

// The general category of a code unit, as .NET's UnicodeCategory value (0 = Lu ... 29 = Cn).
int generalCategory(char16_t c);

}  // namespace tolbrisk::regex
