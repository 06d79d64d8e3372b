// Character classes of the dialect, internal to the engine: the parser builds a class from
// ranges, shorthand classes (\d \w \s), Unicode categories and named blocks (\p{..}), negation,
// subtraction and case equivalences, and freezes it into a CharSet that the matcher tests code
// units against. Everything works on UTF-16 code units (U+0000..U+FFFF).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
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

// The frozen sets of one pattern together: every set's ranges lie in one shared vector, so a
// pattern's sets cost two allocations however many it has. Sets are named by their index.
struct SetPool {
  struct Entry {
    std::uint32_t first = 0;  // into ranges
    std::uint32_t count = 0;
    std::uint64_t ascii[2] = {0, 0};
  };
  std::vector<Entry> entries;
  std::vector<CharRange> ranges;
};

inline bool contains(const SetPool& pool, int set, char16_t c) {
  const SetPool::Entry& e = pool.entries[static_cast<std::size_t>(set)];
  if (c < 0x80) return (e.ascii[c >> 6] >> (c & 63)) & 1;
  const CharRange* begin = pool.ranges.data() + e.first;
  const CharRange* end = begin + e.count;
  while (begin < end) {  // the last range whose first unit is <= c
    const CharRange* mid = begin + (end - begin) / 2;
    if (c < mid->first)
      end = mid;
    else
      begin = mid + 1;
  }
  return begin != pool.ranges.data() + e.first && c <= begin[-1].last;
}

std::span<const CharRange> setRanges(const SetPool& pool, int set);

// Adds a set of sorted, disjoint, non-adjacent ranges and returns its index; a set equal to
// one already there (the same \d twice, the same letter twice) is that one.
int poolSet(SetPool& pool, std::span<const CharRange> ranges);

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

// Resolves negation and subtraction into one flat set.
CharSet freeze(const ClassBuilder& builder);

// Freezes into the pool without a CharSet of its own; the builder is used up.
int poolFrozen(SetPool& pool, ClassBuilder&& builder);

// The set of a few code units, such as a literal's case equivalents.
int poolUnits(SetPool& pool, const char16_t* units, int count);

// Sorts and merges overlapping or adjacent ranges in place.
void normalizeRanges(std::vector<CharRange>& ranges);

// The frozen \d, \w or \s (letter d, w or s), computed once.
const CharSet& standardClass(char16_t letter);

// The code units that are equal to c ignoring case (c itself first), at most 4.
int caseEquivalents(char16_t c, char16_t out[4]);

// \w, and the word characters of \b and \B (which also count U+200C and U+200D).
bool isWordChar(char16_t c);
bool isBoundaryWordChar(char16_t c);

// The digits of the syntax of patterns and replacements (group numbers, counts, octal), which
// are ASCII only, unlike \d.
inline bool isDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// The general category of a code unit, as .NET's UnicodeCategory value (0 = Lu ... 29 = Cn).
int generalCategory(char16_t c);

}  // namespace tolbrisk::regex
