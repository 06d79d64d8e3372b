// Replacement: the replacement text is parsed once into pieces; replacing then runs the
// searches back to back on one Runner and appends pieces straight from its capture slots,
// building no Match or Group objects.
#include "replacement.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "char_class.h"
#include "find_match.h"
#include "parse_error_text.h"
#include "program.h"
#include "start_scan.h"
#include "thread_scratch.h"

namespace tolbrisk::regex {
namespace {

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

// The output of a replace, written at `used` into `room`, a string kept longer than what is
// written (made longer now and then, by doubling), so that most pieces cost their copy alone.
struct Writer {
  std::u16string& room;
  std::size_t maxLength;
  std::size_t used = 0;
};

// Units of room a replace starts with: a file name's worth, so that most never need more.
constexpr std::size_t kFirstRoom = 64;

// Out of line, as it is rare: room for units more, which maxLength allows.
[[gnu::noinline]] void makeRoom(Writer& w, std::size_t units) {
  const std::size_t ahead = std::min(w.maxLength, std::max(w.room.size() * 2, kFirstRoom));
  w.room.resize(std::max(w.used + units, ahead));
}

// Writes as much of text as keeps within maxLength units; false when some was cut.
bool put(Writer& w, std::u16string_view text) {
  const std::size_t units = std::min(text.size(), w.maxLength - w.used);
  if (w.used + units > w.room.size()) makeRoom(w, units);
  std::char_traits<char16_t>::copy(w.room.data() + w.used, text.data(), units);
  w.used += units;
  return units == text.size();
}

// The room replaces write in, one per thread and kept from replace to replace, so that it is
// neither allocated nor filled each time. Room past this many units is let go after the replace
// that needed it, so that a huge result does not hold its memory for good.
constexpr std::size_t kRoomKept = std::size_t{1} << 16;
std::u16string& threadRoom() {
  return threadScratch<std::u16string>();
}

// Writes the replacement for one match, within maxLength units (false when that cut it);
// span(slot) gives a group's last capture as {index, length}, or {-1, 0} when it has none.
template <class SpanOf>
bool putPieces(const Replacement& replacement, SpanOf spanOf, std::u16string_view input, Writer& out) {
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
    if (!put(out, text)) return false;
  }
  return true;
}

// The simple form of the pieces, where they have it.
Replacement::Simple simpleForm(const std::vector<Replacement::Piece>& pieces) {
  Replacement::Simple simple;
  std::size_t i = 0;
  if (i < pieces.size() && pieces[i].kind == Replacement::Literal) {
    simple.leadAt = pieces[i].a;
    simple.leadLength = pieces[i].b;
    ++i;
  }
  if (i < pieces.size() && pieces[i].kind == Replacement::GroupSlot) simple.slot = pieces[i++].a;
  if (i < pieces.size() && pieces[i].kind == Replacement::Literal) {
    simple.tailAt = pieces[i].a;
    simple.tailLength = pieces[i].b;
    ++i;
  }
  // An empty replacement costs the walk nothing: it puts only the text before the match.
  simple.usable = !pieces.empty() && i == pieces.size();
  return simple;
}

// Writes the text from copied up to the match at index, then the replacement of the simple
// form for a match whose group is at groupIndex (-1 for none): a few copies into room made
// big enough at once. False, having written nothing, where maxLength would cut it.
bool putSimple(const Replacement& replacement, std::u16string_view input, int copied, int index,
               int groupIndex, int groupLength, Writer& out) {
  const Replacement::Simple& simple = replacement.simple;
  const std::size_t before = static_cast<std::size_t>(index - copied);
  const std::size_t group = groupIndex >= 0 ? static_cast<std::size_t>(groupLength) : 0;
  const std::size_t lead = static_cast<std::size_t>(simple.leadLength);
  const std::size_t tail = static_cast<std::size_t>(simple.tailLength);
  const std::size_t units = before + lead + group + tail;
  if (units > out.maxLength - out.used) return false;
  if (out.used + units > out.room.size()) makeRoom(out, units);
  char16_t* to = out.room.data() + out.used;
  const char16_t* literals = replacement.literals.data();
  using Traits = std::char_traits<char16_t>;
  Traits::copy(to, input.data() + copied, before);
  // Most often one unit (a space for an underscore), which costs no call.
  if (lead == 1)
    to[before] = literals[simple.leadAt];
  else
    Traits::copy(to + before, literals + simple.leadAt, lead);
  if (group > 0) Traits::copy(to + before + lead, input.data() + groupIndex, group);
  Traits::copy(to + before + lead + group, literals + simple.tailAt, tail);
  out.used += units;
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
  parsed->simple = simpleForm(parsed->pieces);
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
  Writer writer{out, SIZE_MAX};
  putPieces(replacement, spanOf, input, writer);
  out.resize(writer.used);
  return out;
}

namespace {

// replace, below, as far as the text after the last match, which it leaves to its caller: it
// writes through out, and copied tells where that text begins.
ReplaceStatus replaceMatches(const Regex& regex, const Replacement& replacement, std::u16string_view input,
                             int count, int startat, Writer& out, int& copied, std::uint64_t stepBudget) {
  const Program& program = *regex.program;
  Runner& runner = threadRunner();
  // The engines end a run past kStepBudget: a smaller budget is the steps counted as spent.
  runner.steps = kStepBudget - std::min(stepBudget, kStepBudget);
  const int end = static_cast<int>(input.size());
  if (startat < 0 || startat > end) count = 0;
  copied = 0;  // input before this has been written out
  int searchStart = startat;
  int from = startat;
  while (count != 0 && !nothingLeftAt(program, from, end)) {
    SearchResult found = findMatch(runner, program, input.data(), 0, end, from, searchStart);
    if (found == SearchResult::Timeout) return ReplaceStatus::Timeout;
    if (found == SearchResult::Fault) return ReplaceStatus::EngineFault;
    if (found == SearchResult::NoMatch) break;
    int index = matchIndex(runner, 0);
    int length = matchLength(runner, 0);
    auto spanOf = [&](int slot) {
      return slot < program.slotCount && isMatched(runner, slot)
                 ? std::pair<int, int>{matchIndex(runner, slot), matchLength(runner, slot)}
                 : std::pair<int, int>{-1, 0};
    };
    const bool simple = replacement.simple.usable;
    const std::pair<int, int> group = simple && replacement.simple.slot >= 0
                                          ? spanOf(replacement.simple.slot)
                                          : std::pair<int, int>{-1, 0};
    // The simple form, or where maxLength cuts it, the pieces one by one.
    if (!simple || !putSimple(replacement, input, copied, index, group.first, group.second, out)) {
      if (!put(out,
               input.substr(static_cast<std::size_t>(copied), static_cast<std::size_t>(index - copied))))
        return ReplaceStatus::TooLong;
      if (!putPieces(replacement, spanOf, input, out)) return ReplaceStatus::TooLong;
    }
    copied = index + length;
    if (count > 0) --count;
    searchStart = from = copied;
    if (length == 0) {
      if (from >= end) break;
      ++from;
    }
  }
  return ReplaceStatus::Done;
}

}  // namespace

ReplaceStatus replace(const Regex& regex, const Replacement& replacement, std::u16string_view input,
                      int count, int startat, std::u16string& output, std::size_t maxLength,
                      std::uint64_t stepBudget) {
  Writer writer{threadRoom(), maxLength};
  int copied = 0;
  ReplaceStatus status =
      replaceMatches(regex, replacement, input, count, startat, writer, copied, stepBudget);
  // Where nothing has been written (no match, most often) the result is the rest of the input
  // as it is, copied once.
  const std::u16string_view rest = input.substr(static_cast<std::size_t>(copied));
  const bool asItIs = status == ReplaceStatus::Done && writer.used == 0;
  if (asItIs ? rest.size() > maxLength : status == ReplaceStatus::Done && !put(writer, rest))
    status = ReplaceStatus::TooLong;
  output.assign(asItIs ? rest.substr(0, maxLength) : std::u16string_view(writer.room.data(), writer.used));
  if (writer.room.size() > kRoomKept) std::u16string().swap(writer.room);
  return status;
}

ReplaceStatus replaceAll(const Regex& regex, const Replacement& replacement, std::u16string_view input,
                         std::u16string& output, std::size_t maxLength, std::uint64_t stepBudget) {
  return replace(regex, replacement, input, -1, 0, output, maxLength, stepBudget);
}

}  // namespace tolbrisk::regex
