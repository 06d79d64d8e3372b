// libFuzzer target for the regex engine: compiles, matches (the whole NextMatch chain, from a
// start position and inside a range) and replaces random inputs, and checks what every caller
// relies on: errors point inside the pattern, the group tables agree with every match, groups
// and captures lie inside the searched text, matches move forward, and the engine never
// reports a fault of its own (a result it cannot stand behind). A pattern that is a plain row
// is searched both ways, by the matcher of rows and by the interpreter, which must agree
// capture for capture.
//
// Input layout: byte 0 holds the options (low five bits, mapped onto the RegexOptions bits)
// and a replace count (top three bits), byte 1 a start position; the rest is pattern, input and replacement
// separated by 0xFF, a byte UTF-8 never uses. Each part is read as UTF-8 that forgives: a byte that starts
// no valid sequence is taken as the code unit of that value, and ED A0..BF sequences give lone surrogates,
// so every UTF-16 string is reachable while the seeds stay readable.
#include "tolbrisk/regex/dotnet_regex.h"

#include "find_match.h"
#include "interpreter.h"
#include "program.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace rx = tolbrisk::regex;

namespace {

constexpr int kMaxMatches = 64;

void require(bool condition) {
  if (!condition) std::abort();
}

std::u16string decodeForgiving(std::string_view bytes) {
  std::u16string out;
  for (size_t i = 0; i < bytes.size();) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    size_t extra = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 0;
    bool valid = extra > 0 && i + extra < bytes.size();
    char32_t cp = lead & (0x3Fu >> extra);
    for (size_t k = 1; valid && k <= extra; ++k) {
      auto next = static_cast<unsigned char>(bytes[i + k]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3Fu);
    }
    if (!valid || cp > 0x10FFFF) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += extra + 1;
  }
  return out;
}

// The next part up to a 0xFF separator, consuming it.
std::string_view takePart(std::string_view& rest) {
  size_t end = rest.find('\xFF');
  std::string_view part = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return part;
}

unsigned optionsFrom(unsigned char bits) {
  static constexpr unsigned kBits[] = {rx::IgnoreCase, rx::Multiline, rx::ExplicitCapture, rx::Singleline,
                                       rx::IgnorePatternWhitespace};
  unsigned options = rx::None;
  for (unsigned i = 0; i < 5; ++i)
    if (bits & (1u << i)) options |= kBits[i];
  return options;
}

// The group tables agree with each other and with every match: same numbers, same names.
void checkGroupTables(const rx::Regex& regex) {
  std::vector<int> numbers = rx::groupNumbers(regex);
  std::vector<std::u16string> names = rx::groupNames(regex);
  require(!numbers.empty() && numbers.front() == 0 && numbers.size() == names.size());
  for (size_t i = 0; i < numbers.size(); ++i) {
    require(i == 0 || numbers[i - 1] < numbers[i]);
    require(rx::groupNumberFromName(regex, names[i]) == numbers[i]);
    require(rx::groupNameFromNumber(regex, numbers[i]) == names[i]);
  }
}

void checkMatch(const rx::Regex& regex, const rx::Match& m, int beginning, int end) {
  std::vector<int> numbers = rx::groupNumbers(regex);
  require(m.groups.size() == numbers.size());
  for (size_t i = 0; i < m.groups.size(); ++i) {
    const rx::Group& g = m.groups[i];
    require(g.number == numbers[i]);
    require(g.success == !g.captures.empty());
    for (const rx::Capture& c : g.captures)
      require(c.index >= beginning && c.length >= 0 && c.index + c.length <= end);
    if (g.success) require(g.index == g.captures.back().index && g.length == g.captures.back().length);
  }
}

// Follows the NextMatch chain from first, checking each match and expanding the replacement.
// False when a search ran out of steps: under the sanitizers exhausting the budget takes
// seconds, so one input pays for it once.
bool followChain(const rx::Regex& regex, const rx::Replacement& replacement, std::u16string_view input,
                 rx::Match m, int beginning, int end) {
  int previousEnd = -1;
  for (int n = 0; n < kMaxMatches && m.status == rx::MatchStatus::Matched; ++n) {
    checkMatch(regex, m, beginning, end);
    const rx::Group& whole = m.groups.front();
    require(whole.index >= previousEnd);
    previousEnd = whole.index + whole.length;
    rx::result(replacement, input, m);
    m = rx::nextMatch(regex, input, m);
  }
  require(m.status != rx::MatchStatus::EngineFault);
  return m.status != rx::MatchStatus::Timeout;
}

// For a plain row: the same search from startat by both ways gives the same result and the
// same captures.
void checkBothWays(const rx::Program& program, std::u16string_view input, int startat) {
  if (!program.linear.usable) return;
  rx::Runner row;
  rx::Runner interpreter;
  const int end = static_cast<int>(input.size());
  const rx::SearchResult a = rx::findMatch(row, program, input.data(), 0, end, startat, startat);
  const rx::SearchResult b = rx::search(interpreter, program, input.data(), 0, end, startat, startat);
  require(a == b);
  if (a != rx::SearchResult::Matched) return;
  for (std::size_t slot = 0; slot < static_cast<std::size_t>(program.slotCount); ++slot) {
    const int count = row.captureCount[slot];
    require(count == interpreter.captureCount[slot]);
    require(std::equal(row.captures[slot].begin(), row.captures[slot].begin() + count * 2,
                       interpreter.captures[slot].begin()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  unsigned options = optionsFrom(data[0]);
  std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::u16string pattern = decodeForgiving(takePart(rest));
  std::u16string input = decodeForgiving(takePart(rest));
  std::u16string replacement = decodeForgiving(takePart(rest));

  rx::CompileResult compiled = rx::compile(pattern, options);
  if (!compiled.ok) {
    require(compiled.error.offset >= 0 && compiled.error.offset <= static_cast<int>(pattern.size()));
    require(!compiled.error.message.empty());
    require(rx::parseErrorKindName(compiled.error.kind) != nullptr);
    return 0;
  }
  checkGroupTables(compiled.regex);
  rx::ReplacementResult refused = rx::parseReplacement(compiled.regex, replacement);
  if (!refused.ok) {
    require(refused.error.kind == rx::ParseErrorKind::QuantifierOrCaptureGroupOutOfRange);
    require(refused.error.offset > 0 && refused.error.offset <= static_cast<int>(replacement.size()));
    return 0;
  }
  const std::shared_ptr<const rx::Replacement>& parsed = refused.replacement;
  int units = static_cast<int>(input.size());
  int startat = data[1] % (units + 1);
  checkBothWays(*compiled.regex.program, input, startat);
  if (!followChain(compiled.regex, *parsed, input, rx::match(compiled.regex, input, startat), 0, units))
    return 0;
  // The start byte also picks a range: [startat, units - startat), empty past the middle.
  int length = std::max(units - 2 * startat, 0);
  if (!followChain(compiled.regex, *parsed, input, rx::match(compiled.regex, input, startat, length),
                   startat, startat + length))
    return 0;

  std::u16string output;
  const rx::ReplaceStatus all = rx::replaceAll(compiled.regex, *parsed, input, output);
  require(all != rx::ReplaceStatus::EngineFault);
  if (all == rx::ReplaceStatus::Timeout) return 0;
  require(rx::replace(compiled.regex, *parsed, input, data[0] >> 5, startat, output) !=
          rx::ReplaceStatus::EngineFault);
  return 0;
}
