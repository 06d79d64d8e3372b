// Tables generated from the Unicode Character Database (unicode_tables.cpp, written by
// tools/gen_unicode_tables.py), internal to the character classes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolbrisk::regex {

// General category (UnicodeCategory value) of code unit c is
// kCategoryBlocks[kCategoryBlockOf[c >> 8] * 256 + (c & 0xFF)]: the 256 blocks of 256 code
// units share the few distinct ones.
extern const std::uint8_t kCategoryBlockOf[256];
extern const std::uint8_t kCategoryBlocks[];

// Every code unit with case equivalents, sorted by code unit, with the others of its
// equivalence class (code units with the same simple lowercase mapping).
struct CaseEntry {
  char16_t c;
  std::uint8_t count;
  char16_t others[3];
};
extern const CaseEntry kCaseEntries[];
extern const std::size_t kCaseEntryCount;

}  // namespace tolbrisk::regex
