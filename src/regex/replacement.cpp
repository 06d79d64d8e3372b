// Replacement: the replacement text is parsed once into pieces; replacing then runs the
// searches back to back on one Runner and appends pieces straight from its capture slots,
// building no Match or Group objects.
#include "replacement.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "interpreter.h"
#include "parse_error_text.h"
#include "program.h"
#include "start_scan.h"

namespace tolbrisk::regex {
namespace {

bool isDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

void addLiteral(Replacement& r, std::u16string_view text) {
  if (text.empty()) return;
  if (!r.pieces.empty() && r.pieces.back().kind == Replacement::Literal) {
    r.pieces.back().b += static_cast<int>(text.size());
  } else {
    r.pieces.push_back(
        {Replacement::Literal, static_cast<int>(r.literals.size()), static_cast<int>(text.size())});
  }
  r.literals.append(text);
}

int slotOf(const Program& program, int number) {
  return slotOfNumber(program.captures, number);
}

// After a $: the group or special it names, or -1 when the $ is literal; pos moves past it.
// A group number past 2^31 - 1 refuses the whole replacement, as .NET's parser does, with
// outOfRange at the digit that overflowed.
struct Dollar {
  Replacement::PieceKind kind = Replacement::Literal;
  int slot = -1;
  int outOfRange = -1;
};

Dollar scanDollar(const Program& program, std::u16string_view text, std::size_t& pos) {
  Dollar none;
  if (pos == text.size()) return none;
  std::size_t back = pos;
  char16_t c = text[pos];
  bool braced = c == u'{' && pos + 1 < text.size();
  if (braced) c = text[++pos];

  if (isDigit(c)) {
    // Every digit is read; the reference holds only if that exact group exists.
    long long number = 0;
    while (pos < text.size() && isDigit(text[pos])) {
      number = number * 10 + (text[pos++] - u'0');
      if (number > kInfinite) return {Replacement::Literal, -1, static_cast<int>(pos)};
    }
    if (!braced || (pos < text.size() && text[pos++] == u'}')) {
      int slot = slotOf(program, static_cast<int>(number));
      if (slot >= 0) return {Replacement::GroupSlot, slot};
    }
  } else if (braced && isBoundaryWordChar(c)) {
    std::size_t start = pos;
    while (pos < text.size() && isBoundaryWordChar(text[pos])) ++pos;
    std::u16string name(text.substr(start, pos - start));
    if (pos < text.size() && text[pos++] == u'}') {
      int number = numberOfName(program.captures, name);
      if (number >= 0) return {Replacement::GroupSlot, slotOf(program, number)};
    }
  } else if (!braced) {
    ++pos;
    switch (c) {
      case u'&':
        return {Replacement::GroupSlot, 0};
      case u'`':
        return {Replacement::LeftPortion, -1};
      case u'\'':
        return {Replacement::RightPortion, -1};
      case u'+':
        return {Replacement::GroupSlot, program.slotCount - 1};
      case u'_':
        return {Replacement::WholeInput, -1};
      default:
        break;
    }
  }
  pos = back;
  return none;
}

// Appends as much of text as keeps out within maxLength units; false when some was cut.
bool appendWithin(std::u16string& out, std::u16string_view text, std::size_t maxLength) {
  // Often empty (the text before a match at the start, after one at the end): costs nothing.
  if (text.empty()) return true;
  const std::size_t room = maxLength - std::min(maxLength, out.size());
  out.append(text.substr(0, room));
  return text.size() <= room;
}

// Appends the replacement for one match, within maxLength units (false when that cut it);
// span(slot) gives a group's last capture as {index, length}, or {-1, 0} when it has none.
template <class SpanOf>
bool appendPieces(const Replacement& replacement, SpanOf spanOf, std::u16string_view input,
                  std::u16string& out, std::size_t maxLength) {
  const std::u16string_view literals = replacement.literals;
  for (const Replacement::Piece& piece : replacement.pieces) {
    std::u16string_view text;
    switch (piece.kind) {
      case Replacement::Literal:
        text = literals.substr(static_cast<std::size_t>(piece.a), static_cast<std::size_t>(piece.b));
        break;
      case Replacement::GroupSlot: {
        auto [index, length] = spanOf(piece.a);
        if (index >= 0)
          text = input.substr(static_cast<std::size_t>(index), static_cast<std::size_t>(length));
        break;
      }
      case Replacement::LeftPortion:
        text = input.substr(0, static_cast<std::size_t>(spanOf(0).first));
        break;
      case Replacement::RightPortion: {
        auto [index, length] = spanOf(0);
        text = input.substr(static_cast<std::size_t>(index + length));
        break;
      }
      case Replacement::WholeInput:
        text = input;
        break;
    }
    if (!appendWithin(out, text, maxLength)) return false;
  }
  return true;
}

}  // namespace

ReplacementResult parseReplacement(const Regex& regex, std::u16string_view text) {
  auto parsed = std::make_shared<Replacement>();
  const Program& program = *regex.program;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t start = pos;
    while (pos < text.size() && text[pos] != u'$') ++pos;
    addLiteral(*parsed, text.substr(start, pos - start));
    if (pos == text.size()) break;
    ++pos;  // the $
    if (pos < text.size() && text[pos] == u'$') {
      ++pos;
      addLiteral(*parsed, u"$");
      continue;
    }
    Dollar dollar = scanDollar(program, text, pos);
    if (dollar.outOfRange >= 0) {
      const ParseErrorKind kind = ParseErrorKind::QuantifierOrCaptureGroupOutOfRange;
      return {false, nullptr, {kind, dollar.outOfRange, describeParseError(text, kind, dollar.outOfRange)}};
    }
    if (dollar.kind == Replacement::Literal)
      addLiteral(*parsed, u"$");
    else
      parsed->pieces.push_back({dollar.kind, dollar.slot, 0});
  }
  return {true, std::move(parsed), {}};
}

std::u16string result(const Replacement& replacement, std::u16string_view input, const Match& match) {
  std::u16string out;
  if (match.status != MatchStatus::Matched) return out;
  auto spanOf = [&](int slot) {
    if (static_cast<std::size_t>(slot) >= match.groups.size()) return std::pair<int, int>{-1, 0};
    const Group& group = match.groups[static_cast<std::size_t>(slot)];
    return group.success ? std::pair<int, int>{group.index, group.length} : std::pair<int, int>{-1, 0};
  };
  appendPieces(replacement, spanOf, input, out, SIZE_MAX);
  return out;
}

ReplaceStatus replace(const Regex& regex, const Replacement& replacement, std::u16string_view input,
                      int count, int startat, std::u16string& output, std::size_t maxLength) {
  output.clear();
  const Program& program = *regex.program;
  Runner& runner = threadRunner();
  runner.steps = 0;
  const int end = static_cast<int>(input.size());
  if (startat < 0 || startat > end) count = 0;
  int copied = 0;  // input before this has been written out
  int searchStart = startat;
  int from = startat;
  while (count != 0 && !nothingLeftAt(program, from, end)) {
    SearchResult found = search(runner, program, input.data(), 0, end, from, searchStart);
    if (found == SearchResult::Timeout) return ReplaceStatus::Timeout;
    if (found == SearchResult::Fault) return ReplaceStatus::EngineFault;
    if (found == SearchResult::NoMatch) break;
    int index = matchIndex(runner, 0);
    int length = matchLength(runner, 0);
    const std::u16string_view before =
        input.substr(static_cast<std::size_t>(copied), static_cast<std::size_t>(index - copied));
    if (!appendWithin(output, before, maxLength)) return ReplaceStatus::TooLong;
    auto spanOf = [&](int slot) {
      return slot < program.slotCount && isMatched(runner, slot)
                 ? std::pair<int, int>{matchIndex(runner, slot), matchLength(runner, slot)}
                 : std::pair<int, int>{-1, 0};
    };
    if (!appendPieces(replacement, spanOf, input, output, maxLength)) return ReplaceStatus::TooLong;
    copied = index + length;
    if (count > 0) --count;
    searchStart = from = copied;
    if (length == 0) {
      if (from >= end) break;
      ++from;
    }
  }
  if (!appendWithin(output, input.substr(static_cast<std::size_t>(copied)), maxLength))
    return ReplaceStatus::TooLong;
  return ReplaceStatus::Done;
}

ReplaceStatus replaceAll(const Regex& regex, const Replacement& replacement, std::u16string_view input,
                         std::u16string& output, std::size_t maxLength) {
  return replace(regex, replacement, input, -1, 0, output, maxLength);
}

}  // namespace tolbrisk::regex
