// Character classes: ranges are collected as the parser meets them and only sorted and merged
// when a class is frozen, so building stays cheap and the matcher sees one flat range list.
#include "char_class.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "unicode_blocks.h"
#include "unicode_tables.h"

namespace tolbrisk::regex {
namespace {

constexpr char16_t kLastChar = u'\uFFFF';

// Category indices, in .NET's UnicodeCategory numbering.
enum Category : int {
  Lu,
  Ll,
  Lt,
  Lm,
  Lo,
  Mn,
  Mc,
  Me,
  Nd,
  Nl,
  No,
  Zs,
  Zl,
  Zp,
  Cc,
  Cf,
  Cs,
  Co,
  Pc,
  Pd,
  Ps,
  Pe,
  Pi,
  Pf,
  Po,
  Sm,
  Sc,
  Sk,
  So,
  Cn,
  kCategoryCount
};

constexpr std::uint32_t bit(int category) {
  return std::uint32_t{1} << category;
}

constexpr std::uint32_t kWordCategories =
    bit(Lu) | bit(Ll) | bit(Lt) | bit(Lm) | bit(Lo) | bit(Mn) | bit(Nd) | bit(Pc);

}  // namespace

void normalizeRanges(std::vector<CharRange>& ranges) {
  std::sort(ranges.begin(), ranges.end(), [](CharRange a, CharRange b) { return a.first < b.first; });
  std::size_t out = 0;
  for (const CharRange& r : ranges) {
    if (out > 0 && r.first <= ranges[out - 1].last + 1) {
      ranges[out - 1].last = std::max(ranges[out - 1].last, r.last);
    } else {
      ranges[out++] = r;
    }
  }
  ranges.resize(out);
}

namespace {

// Appends the complement of a normalized range list over U+0000..U+FFFF.
void appendComplement(std::span<const CharRange> ranges, std::vector<CharRange>& out) {
  int next = 0;
  for (const CharRange& r : ranges) {
    if (r.first > next) out.push_back({static_cast<char16_t>(next), static_cast<char16_t>(r.first - 1)});
    next = r.last + 1;
  }
  if (next <= kLastChar) out.push_back({static_cast<char16_t>(next), kLastChar});
}

std::vector<CharRange> complement(std::span<const CharRange> ranges) {
  std::vector<CharRange> result;
  appendComplement(ranges, result);
  return result;
}

// a minus b, both normalized.
std::vector<CharRange> subtract(const std::vector<CharRange>& a, const std::vector<CharRange>& b) {
  std::vector<CharRange> result;
  std::size_t j = 0;
  for (const CharRange& r : a) {
    int first = r.first;
    while (j < b.size() && b[j].last < first) ++j;
    for (std::size_t k = j; k < b.size() && b[k].first <= r.last; ++k) {
      if (b[k].first > first)
        result.push_back({static_cast<char16_t>(first), static_cast<char16_t>(b[k].first - 1)});
      first = b[k].last + 1;
    }
    if (first <= r.last) result.push_back({static_cast<char16_t>(first), r.last});
  }
  return result;
}

void fillAscii(std::span<const CharRange> ranges, std::uint64_t ascii[2]) {
  for (const CharRange& r : ranges) {
    if (r.first > 0x7F) break;
    for (int c = r.first; c <= std::min<int>(r.last, 0x7F); ++c) {
      ascii[c >> 6] |= std::uint64_t{1} << (c & 63);
    }
  }
}

CharSet makeSet(std::vector<CharRange> ranges) {
  CharSet set;
  set.ranges = std::move(ranges);
  fillAscii(set.ranges, set.ascii);
  return set;
}

bool sameRanges(std::span<const CharRange> a, std::span<const CharRange> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](CharRange x, CharRange y) { return x.first == y.first && x.last == y.last; });
}

// Makes the ranges appended to the pool since `first` a set, or drops them for an equal one.
int sealPoolSet(SetPool& pool, std::size_t first) {
  std::span<const CharRange> added(pool.ranges.data() + first, pool.ranges.size() - first);
  for (std::size_t i = 0; i < pool.entries.size(); ++i) {
    const SetPool::Entry& e = pool.entries[i];
    if (e.count == added.size() && sameRanges(setRanges(pool, static_cast<int>(i)), added)) {
      pool.ranges.resize(first);
      return static_cast<int>(i);
    }
  }
  SetPool::Entry entry;
  entry.first = static_cast<std::uint32_t>(first);
  entry.count = static_cast<std::uint32_t>(added.size());
  fillAscii(added, entry.ascii);
  pool.entries.push_back(entry);
  return static_cast<int>(pool.entries.size()) - 1;
}

// The sets behind \d \w \s and every category, computed once on first use; \d \w \s are
// kept frozen as well, as most patterns use them.
struct StandardSets {
  std::array<std::vector<CharRange>, kCategoryCount> categories;
  std::vector<CharRange> word;
  std::vector<CharRange> space;
  CharSet digitSet;
  CharSet wordSet;
  CharSet spaceSet;
};

std::vector<CharRange> unionOfCategories(const StandardSets& sets, std::uint32_t mask) {
  std::vector<CharRange> ranges;
  for (int cat = 0; cat < kCategoryCount; ++cat) {
    if ((mask & bit(cat)) == 0) continue;
    ranges.insert(ranges.end(), sets.categories[cat].begin(), sets.categories[cat].end());
  }
  normalizeRanges(ranges);
  return ranges;
}

StandardSets computeStandardSets() {
  StandardSets s;
  for (int c = 0; c <= kLastChar; ++c) {
    std::vector<CharRange>& own = s.categories[generalCategory(static_cast<char16_t>(c))];
    if (!own.empty() && own.back().last + 1 == c) {
      own.back().last = static_cast<char16_t>(c);
    } else {
      own.push_back({static_cast<char16_t>(c), static_cast<char16_t>(c)});
    }
  }
  s.word = unionOfCategories(s, kWordCategories);
  // char.IsWhiteSpace: the separators and the C0/C1 controls that act as white space.
  s.space = unionOfCategories(s, bit(Zs) | bit(Zl) | bit(Zp));
  s.space.push_back({0x09, 0x0D});
  s.space.push_back({0x85, 0x85});
  normalizeRanges(s.space);
  s.digitSet = makeSet(s.categories[Nd]);
  s.wordSet = makeSet(s.word);
  s.spaceSet = makeSet(s.space);
  return s;
}

const StandardSets& standardSets() {
  static const StandardSets sets = computeStandardSets();
  return sets;
}

void addCategorySet(ClassBuilder& builder, const std::vector<CharRange>& ranges, bool negate) {
  builder.categories.push_back(makeSet(negate ? complement(ranges) : ranges));
}

void addStandardSet(ClassBuilder& builder, const CharSet& set, bool negate) {
  if (negate)
    addCategorySet(builder, set.ranges, true);
  else
    builder.categories.push_back(set);
}

struct NamedCategory {
  std::u16string_view name;
  std::uint32_t mask;
};

// The two-letter categories and the one-letter groups, as \p{..} spells them.
constexpr NamedCategory kNamedCategories[] = {
    {u"Lu", bit(Lu)},
    {u"Ll", bit(Ll)},
    {u"Lt", bit(Lt)},
    {u"Lm", bit(Lm)},
    {u"Lo", bit(Lo)},
    {u"Mn", bit(Mn)},
    {u"Mc", bit(Mc)},
    {u"Me", bit(Me)},
    {u"Nd", bit(Nd)},
    {u"Nl", bit(Nl)},
    {u"No", bit(No)},
    {u"Zs", bit(Zs)},
    {u"Zl", bit(Zl)},
    {u"Zp", bit(Zp)},
    {u"Cc", bit(Cc)},
    {u"Cf", bit(Cf)},
    {u"Cs", bit(Cs)},
    {u"Co", bit(Co)},
    {u"Pc", bit(Pc)},
    {u"Pd", bit(Pd)},
    {u"Ps", bit(Ps)},
    {u"Pe", bit(Pe)},
    {u"Pi", bit(Pi)},
    {u"Pf", bit(Pf)},
    {u"Po", bit(Po)},
    {u"Sm", bit(Sm)},
    {u"Sc", bit(Sc)},
    {u"Sk", bit(Sk)},
    {u"So", bit(So)},
    {u"Cn", bit(Cn)},
    {u"L", bit(Lu) | bit(Ll) | bit(Lt) | bit(Lm) | bit(Lo)},
    {u"M", bit(Mn) | bit(Mc) | bit(Me)},
    {u"N", bit(Nd) | bit(Nl) | bit(No)},
    {u"Z", bit(Zs) | bit(Zl) | bit(Zp)},
    {u"C", bit(Cc) | bit(Cf) | bit(Cs) | bit(Co) | bit(Cn)},
    {u"P", bit(Pc) | bit(Pd) | bit(Ps) | bit(Pe) | bit(Pi) | bit(Pf) | bit(Po)},
    {u"S", bit(Sm) | bit(Sc) | bit(Sk) | bit(So)},
};

// The set a single class stands for before its subtraction: its ranges and categories,
// complemented when the class is negated.
std::vector<CharRange> baseRanges(const ClassBuilder& builder) {
  std::vector<CharRange> ranges = builder.ranges;
  for (const CharSet& set : builder.categories) {
    ranges.insert(ranges.end(), set.ranges.begin(), set.ranges.end());
  }
  normalizeRanges(ranges);
  return builder.negated ? complement(ranges) : ranges;
}

// The deleter of every subtraction made by addSubtraction: it takes the rest of the chain
// apart before each level goes, so no destructor ever recurses down the chain.
void deleteSubtractionChain(ClassBuilder* level) {
  std::shared_ptr<ClassBuilder> next = std::move(level->subtraction);
  delete level;
  while (next && next.use_count() == 1) {
    std::shared_ptr<ClassBuilder> after = std::move(next->subtraction);
    next = std::move(after);
  }
}

const CaseEntry* caseEntriesEnd() {
  return kCaseEntries + kCaseEntryCount;
}

// The first code unit at or after c that has case equivalents.
const CaseEntry* findCaseEntry(char16_t c) {
  return std::lower_bound(kCaseEntries, caseEntriesEnd(), c,
                          [](const CaseEntry& entry, char16_t x) { return entry.c < x; });
}

// The table entry of each ASCII unit (null for none): literals are mostly ASCII, and every
// literal under IgnoreCase asks.
const std::array<const CaseEntry*, 0x80>& asciiCaseEntries() {
  static const std::array<const CaseEntry*, 0x80> entries = [] {
    std::array<const CaseEntry*, 0x80> found{};
    for (char16_t c = 0; c < 0x80; ++c) {
      const CaseEntry* e = findCaseEntry(c);
      found[c] = e != caseEntriesEnd() && e->c == c ? e : nullptr;
    }
    return found;
  }();
  return entries;
}

}  // namespace

bool contains(const CharSet& set, char16_t c) {
  if (c < 0x80) return (set.ascii[c >> 6] >> (c & 63)) & 1;
  auto it = std::upper_bound(set.ranges.begin(), set.ranges.end(), c,
                             [](char16_t x, const CharRange& r) { return x < r.first; });
  return it != set.ranges.begin() && c <= std::prev(it)->last;
}

void addRange(ClassBuilder& builder, char16_t first, char16_t last) {
  builder.ranges.push_back({first, last});
}

ClassBuilder& addSubtraction(ClassBuilder& builder, ClassBuilder subtracted) {
  builder.subtraction.reset(new ClassBuilder(std::move(subtracted)), deleteSubtractionChain);
  return *builder.subtraction;
}

void addDigitClass(ClassBuilder& builder, bool negate) {
  addStandardSet(builder, standardSets().digitSet, negate);
}

void addWordClass(ClassBuilder& builder, bool negate) {
  addStandardSet(builder, standardSets().wordSet, negate);
}

void addSpaceClass(ClassBuilder& builder, bool negate) {
  addStandardSet(builder, standardSets().spaceSet, negate);
}

bool addUnicodeProperty(ClassBuilder& builder, std::u16string_view name, bool negate, bool ignoreCase) {
  constexpr std::uint32_t kCasedLetters = bit(Lu) | bit(Ll) | bit(Lt);
  for (const NamedCategory& named : kNamedCategories) {
    if (named.name == name) {
      // A letter of one case matches its other cases, so each cased category takes in all.
      const bool cased = ignoreCase && (named.mask & ~kCasedLetters) == 0;
      addCategorySet(builder, unionOfCategories(standardSets(), cased ? kCasedLetters : named.mask),
                     negate);
      return true;
    }
  }
  const NamedBlock* block = findNamedBlock(name);
  if (block == nullptr) return false;
  if (!negate) {
    addRange(builder, block->first, block->last);
  } else {
    const CharRange whole[] = {{block->first, block->last}};
    for (const CharRange& r : complement(whole)) addRange(builder, r.first, r.last);
  }
  return true;
}

// Walks only the table entries inside each range, so [\u0000-\uFFFF] costs what the
// table holds and not 65,536 look-ups.
void addCaseEquivalences(ClassBuilder& builder) {
  std::vector<CharRange>& ranges = builder.ranges;
  const std::size_t count = ranges.size();
  std::size_t added = 0;
  for (std::size_t i = 0; i < count; ++i) {
    for (const CaseEntry* e = findCaseEntry(ranges[i].first);
         e != caseEntriesEnd() && e->c <= ranges[i].last; ++e)
      added += static_cast<std::size_t>(e->count);
  }
  ranges.reserve(count + added);
  for (std::size_t i = 0; i < count; ++i) {
    const CharRange r = ranges[i];
    for (const CaseEntry* e = findCaseEntry(r.first); e != caseEntriesEnd() && e->c <= r.last; ++e) {
      for (int k = 0; k < e->count; ++k) ranges.push_back({e->others[k], e->others[k]});
    }
  }
  normalizeRanges(ranges);
}

CharSet freeze(const ClassBuilder& builder) {
  if (!builder.subtraction) return makeSet(baseRanges(builder));
  // c is in [base-[sub]] when it is in base and not in sub, where sub is itself a class
  // with its own negation and subtraction: resolve the chain from its innermost class out.
  std::vector<const ClassBuilder*> chain;
  for (const ClassBuilder* level = &builder; level != nullptr; level = level->subtraction.get()) {
    chain.push_back(level);
  }
  std::vector<CharRange> result = baseRanges(*chain.back());
  for (std::size_t i = chain.size() - 1; i-- > 0;) {
    result = subtract(baseRanges(*chain[i]), result);
  }
  return makeSet(std::move(result));
}

std::span<const CharRange> setRanges(const SetPool& pool, int set) {
  const SetPool::Entry& e = pool.entries[static_cast<std::size_t>(set)];
  return {pool.ranges.data() + e.first, e.count};
}

int poolSet(SetPool& pool, std::span<const CharRange> ranges) {
  std::size_t first = pool.ranges.size();
  pool.ranges.insert(pool.ranges.end(), ranges.begin(), ranges.end());
  return sealPoolSet(pool, first);
}

int poolFrozen(SetPool& pool, ClassBuilder&& builder) {
  if (builder.subtraction) return poolSet(pool, freeze(builder).ranges);
  if (builder.categories.empty()) {
    normalizeRanges(builder.ranges);
  } else if (builder.ranges.empty() && builder.categories.size() == 1) {
    builder.ranges.swap(builder.categories.front().ranges);
  } else {
    for (const CharSet& set : builder.categories)
      builder.ranges.insert(builder.ranges.end(), set.ranges.begin(), set.ranges.end());
    normalizeRanges(builder.ranges);
  }
  if (!builder.negated) return poolSet(pool, builder.ranges);
  std::size_t first = pool.ranges.size();
  appendComplement(builder.ranges, pool.ranges);
  return sealPoolSet(pool, first);
}

int poolUnits(SetPool& pool, const char16_t* units, int count) {
  // A few units: sorted by insertion, merged where adjacent.
  std::size_t first = pool.ranges.size();
  for (int i = 0; i < count; ++i) {
    auto at = pool.ranges.begin() + static_cast<std::ptrdiff_t>(first);
    while (at != pool.ranges.end() && at->first < units[i]) ++at;
    pool.ranges.insert(at, {units[i], units[i]});
  }
  std::size_t out = first;
  for (std::size_t i = first; i < pool.ranges.size(); ++i) {
    if (out > first && pool.ranges[i].first <= pool.ranges[out - 1].last + 1) {
      pool.ranges[out - 1].last = std::max(pool.ranges[out - 1].last, pool.ranges[i].last);
    } else {
      pool.ranges[out++] = pool.ranges[i];
    }
  }
  pool.ranges.resize(out);
  return sealPoolSet(pool, first);
}

const CharSet& standardClass(char16_t letter) {
  const StandardSets& sets = standardSets();
  return letter == u'd' ? sets.digitSet : letter == u'w' ? sets.wordSet : sets.spaceSet;
}

int caseEquivalents(char16_t c, char16_t out[4]) {
  out[0] = c;
  const CaseEntry* e = c < 0x80 ? asciiCaseEntries()[c] : findCaseEntry(c);
  if (e == nullptr || e == caseEntriesEnd() || e->c != c) return 1;
  for (int k = 0; k < e->count; ++k) out[k + 1] = e->others[k];
  return 1 + e->count;
}

bool isWordChar(char16_t c) {
  if (c < 0x80) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
  }
  return (kWordCategories & bit(generalCategory(c))) != 0;
}

bool isBoundaryWordChar(char16_t c) {
  return isWordChar(c) || c == u'\u200C' || c == u'\u200D';
}

int generalCategory(char16_t c) {
  return kCategoryBlocks[kCategoryBlockOf[c >> 8] * 256 + (c & 0xFF)];
}

}  // namespace tolbrisk::regex
