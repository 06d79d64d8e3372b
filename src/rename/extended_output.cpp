#include "extended_output.h"

#include "case_map.h"

namespace tolbrisk {
namespace {

constexpr std::u16string_view kFormStart = u"${:";
constexpr size_t kLongestCounterDigits = 9;  // so that start + step * files stays far inside 64 bits

// Built piece by piece: a chain of + on a view copied into a string trips a false alarm of
// mingw's g++ about overlapping copies.
std::u16string quoted(std::u16string_view text) {
  std::u16string quotedText;
  quotedText.reserve(text.size() + 2);
  quotedText += u'"';
  quotedText += text;
  quotedText += u'"';
  return quotedText;
}

std::u16string dateProblem(const DateFormatResult& date) {
  switch (date.problem) {
    case DateFormatProblem::UnclosedQuote:
      return u"the quoted text " + quoted(date.problemText) + u" is not closed";
    case DateFormatProblem::NothingAfterEscape:
      return quoted(date.problemText) + u" ends the format with nothing after it";
    case DateFormatProblem::RefusedLetter:
      return quoted(date.problemText) + u" is a date letter this program does not write";
    case DateFormatProblem::RefusedRepeat:
      return quoted(date.problemText) + u" is a date form this program does not write";
    case DateFormatProblem::None:
      break;
  }
  return {};
}

std::optional<OutputPieceKind> caseMarker(char16_t letter) {
  switch (letter) {
    case u'U':
      return OutputPieceKind::UpperCase;
    case u'L':
      return OutputPieceKind::LowerCase;
    case u'E':
      return OutputPieceKind::EndCase;
    case u'u':
      return OutputPieceKind::UpperNext;
    case u'l':
      return OutputPieceKind::LowerNext;
    default:
      return std::nullopt;
  }
}

// Where the form that starts at `at` (with "${:") ends at its closing brace, or npos. A date
// format's quoted text and escaped characters may hold a brace.
size_t formEnd(std::u16string_view text, size_t at) {
  for (size_t i = at + kFormStart.size(); i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'}') return i;
    if (c == u'\\') {
      ++i;
    } else if (c == u'\'' || c == u'"') {
      const size_t close = text.find(c, i + 1);
      if (close == text.npos) return text.npos;
      i = close;
    }
  }
  return text.npos;
}

bool readDigits(std::u16string_view text, std::int64_t& value) {
  if (text.empty() || text.size() > kLongestCounterDigits) return false;
  value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  return true;
}

// "", or ":" and a first value of digits, with "+STEP" or "-STEP" after it.
bool readCounter(std::u16string_view spec, OutputPiece& piece) {
  if (spec.empty()) return true;
  if (spec.front() != u':') return false;
  spec.remove_prefix(1);
  const size_t sign = spec.find_first_of(u"+-");
  const std::u16string_view first = spec.substr(0, sign);
  if (!readDigits(first, piece.start)) return false;
  piece.width = static_cast<unsigned>(first.size());
  if (sign == spec.npos) return true;
  if (!readDigits(spec.substr(sign + 1), piece.step)) return false;
  if (spec[sign] == u'-') piece.step = -piece.step;
  return true;
}

// The form's text between "${:" and "}" read into piece, or why it is no form.
std::u16string readForm(std::u16string_view form, std::u16string_view body, OutputPiece& piece) {
  const char16_t kind = body.empty() ? u'\0' : body.front();
  const std::u16string_view rest = body.empty() ? body : body.substr(1);
  switch (kind) {
    case u'n':
      piece.kind = OutputPieceKind::Counter;
      if (readCounter(rest, piece)) return {};
      return quoted(form) +
             u" is no counter: it takes a first value of at most nine digits and a step, as " +
             u"in ${:n:001} or ${:n:0010+5}";
    case u'f':
      piece.kind = OutputPieceKind::FolderName;
      if (rest.empty()) return {};
      return quoted(form) + u" takes nothing after the f";
    case u'm':
    case u'c': {
      piece.kind = kind == u'm' ? OutputPieceKind::Modified : OutputPieceKind::Created;
      if (rest.size() < 2 || rest.front() != u':') {
        return quoted(form) + u" needs a date format, as in ${:" + std::u16string(1, kind) +
               u":yyyy-MM-dd}";
      }
      DateFormatResult date = readDateFormat(rest.substr(1));
      if (date.problem != DateFormatProblem::None) return quoted(form) + u": " + dateProblem(date);
      piece.date = std::move(date.format);
      return {};
    }
    default:
      return quoted(form) + u" is none of ${:n}, ${:m:FORMAT}, ${:c:FORMAT} and ${:f}";
  }
}

// Parses the .NET text between two forms; nothing for an empty one.
bool addReplacement(const regex::Regex& regex, std::u16string_view text, ExtendedOutput& output,
                    std::u16string& error) {
  if (text.empty()) return true;
  regex::ReplacementResult replacement = regex::parseReplacement(regex, text);
  if (!replacement.ok) {
    error = replacement.error.message;
    return false;
  }
  OutputPiece piece;
  piece.replacement = std::move(replacement.replacement);
  output.pieces.push_back(std::move(piece));
  return true;
}

enum class CaseChange : unsigned char { None, Upper, Lower };

struct CaseState {
  CaseChange span = CaseChange::None;  // \U or \L until \E
  CaseChange next = CaseChange::None;  // \u or \l for one character
};

char16_t changeCase(char16_t unit, CaseChange change) {
  switch (change) {
    case CaseChange::Upper:
      return upperCaseUnit(unit);
    case CaseChange::Lower:
      return lowerCaseUnit(unit);
    case CaseChange::None:
      break;
  }
  return unit;
}

void appendCased(std::u16string& output, std::u16string_view text, CaseState& state) {
  if (state.span == CaseChange::None && state.next == CaseChange::None) {
    output += text;
    return;
  }
  for (char16_t unit : text) {
    if (state.next != CaseChange::None) {
      output += changeCase(unit, state.next);
      state.next = CaseChange::None;
    } else {
      output += changeCase(unit, state.span);
    }
  }
}

// A counter's value as .NET's "D" format writes it with the first value's width: padded with
// zeros to that width, longer where the number needs it, a minus sign before a value below zero.
std::u16string counterText(const OutputPiece& piece, std::int64_t index) {
  const std::int64_t value = piece.start + piece.step * index;
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::u16string digits;
  do {
    digits.insert(digits.begin(), char16_t(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude > 0);
  if (digits.size() < piece.width) digits.insert(0, piece.width - digits.size(), u'0');
  if (value < 0) digits.insert(digits.begin(), u'-');
  return digits;
}

// The file's time for a time form, or why there is none (set into missing).
std::optional<LocalTime> fileTime(FileFacts& facts, OutputPieceKind kind, std::u16string& missing) {
  if (!facts.stat) facts.stat = statFile(facts.folderPath, facts.name);
  const FileStat& stat = *facts.stat;
  if (!stat.ok) {
    missing = u"its times could not be read: " + stat.reason;
    return std::nullopt;
  }
  if (kind == OutputPieceKind::Created && !stat.created) {
    missing = u"the file system keeps no creation time for it";
    return std::nullopt;
  }
  const std::optional<LocalTime> local =
      localTimeOf(kind == OutputPieceKind::Created ? *stat.created : stat.modified);
  if (!local) missing = u"its time is beyond what this system's calendar shows";
  return local;
}

// One match's pieces, expanded and cased, at the end of newName. False where a time is missing.
bool appendMatch(const ExtendedOutput& output, const regex::Match& match, FileFacts& facts,
                 std::u16string& newName, std::u16string& missing) {
  CaseState state;
  std::u16string text;
  for (const OutputPiece& piece : output.pieces) {
    switch (piece.kind) {
      case OutputPieceKind::Replacement:
        appendCased(newName, regex::result(*piece.replacement, facts.name, match), state);
        break;
      case OutputPieceKind::UpperCase:
        state.span = CaseChange::Upper;
        break;
      case OutputPieceKind::LowerCase:
        state.span = CaseChange::Lower;
        break;
      case OutputPieceKind::EndCase:
        state.span = CaseChange::None;
        break;
      case OutputPieceKind::UpperNext:
        state.next = CaseChange::Upper;
        break;
      case OutputPieceKind::LowerNext:
        state.next = CaseChange::Lower;
        break;
      case OutputPieceKind::Counter:
        appendCased(newName, counterText(piece, facts.counterIndex), state);
        break;
      case OutputPieceKind::Modified:
      case OutputPieceKind::Created: {
        const std::optional<LocalTime> time = fileTime(facts, piece.kind, missing);
        if (!time) return false;
        text.clear();
        appendDate(text, piece.date, *time);
        appendCased(newName, text, state);
        break;
      }
      case OutputPieceKind::FolderName:
        appendCased(newName, facts.folderName, state);
        break;
    }
  }
  return true;
}

}  // namespace

ExtendedOutputResult readExtendedOutput(const regex::Regex& regex, std::u16string_view text) {
  ExtendedOutputResult result;
  ExtendedOutput output;
  bool holdsForm = false;
  size_t pieceStart = 0;
  size_t at = 0;
  while (at < text.size()) {
    const char16_t c = text[at];
    const char16_t next = at + 1 < text.size() ? text[at + 1] : u'\0';
    if ((c == u'\\' && next == u'\\') || (c == u'$' && next == u'$')) {
      at += 2;  // a pair that starts nothing
      continue;
    }
    std::optional<OutputPiece> form;
    size_t formLength = 0;
    if (c == u'\\' && caseMarker(next)) {
      form.emplace();
      form->kind = *caseMarker(next);
      formLength = 2;
    } else if (text.substr(at).starts_with(kFormStart)) {
      const size_t end = formEnd(text, at);
      if (end == text.npos) {
        result.error = quoted(text.substr(at)) + u" has no closing brace";
        return result;
      }
      form.emplace();
      formLength = end + 1 - at;
      result.error = readForm(text.substr(at, formLength),
                              text.substr(at + kFormStart.size(), end - at - kFormStart.size()), *form);
      if (!result.error.empty()) return result;
    }
    if (!form) {
      ++at;
      continue;
    }
    if (!addReplacement(regex, text.substr(pieceStart, at - pieceStart), output, result.error))
      return result;
    output.usesTimes |= form->kind == OutputPieceKind::Modified || form->kind == OutputPieceKind::Created;
    output.pieces.push_back(std::move(*form));
    holdsForm = true;
    at += formLength;
    pieceStart = at;
  }
  if (!addReplacement(regex, text.substr(pieceStart), output, result.error)) return result;
  result.ok = true;
  if (holdsForm) result.output = std::move(output);
  return result;
}

bool holdsCounter(const ExtendedOutput& output) {
  for (const OutputPiece& piece : output.pieces) {
    if (piece.kind == OutputPieceKind::Counter) return true;
  }
  return false;
}

ExtendedReplace replaceExtended(const regex::Regex& regex, const ExtendedOutput& output, FileFacts& facts,
                                std::u16string& newName, std::size_t maxLength) {
  ExtendedReplace replace;
  newName.clear();
  const std::u16string_view name = facts.name;
  size_t copied = 0;  // the name up to here is in newName, or replaced there
  regex::Match match = regex::match(regex, name);
  while (match.status == regex::MatchStatus::Matched) {
    replace.matched = true;
    const regex::Group& whole = match.groups[0];
    newName.append(name.substr(copied, static_cast<size_t>(whole.index) - copied));
    if (!appendMatch(output, match, facts, newName, replace.missingFact)) return replace;
    copied = static_cast<size_t>(whole.index + whole.length);
    if (newName.size() > maxLength) break;
    match = regex::nextMatch(regex, name, match);
  }
  if (match.status == regex::MatchStatus::Timeout) replace.status = regex::ReplaceStatus::Timeout;
  if (match.status == regex::MatchStatus::EngineFault) replace.status = regex::ReplaceStatus::EngineFault;
  if (replace.status != regex::ReplaceStatus::Done) return replace;
  newName.append(name.substr(copied));
  if (newName.size() > maxLength) {
    newName.resize(maxLength);
    replace.status = regex::ReplaceStatus::TooLong;
  }
  return replace;
}

}  // namespace tolbrisk
