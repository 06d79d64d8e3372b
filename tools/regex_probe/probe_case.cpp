#include "probe_case.h"

#include "tolbrisk/regex/dotnet_regex.h"

#include <optional>
#include <stdexcept>

namespace tolbrisk::probe {
namespace rx = tolbrisk::regex;
namespace {

constexpr int kDefaultMaxMatches = 10'000;

// A request the probe cannot answer, reported the way the oracle reports its exceptions.
struct RequestError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Thrown from deep inside an answer when the engine exhausts its step budget.
struct TimedOut {};

unsigned optionBit(const std::string& name) {
  if (name == "None" || name == "CultureInvariant" || name == "Compiled") return rx::None;
  if (name == "IgnoreCase") return rx::IgnoreCase;
  if (name == "Multiline") return rx::Multiline;
  if (name == "ExplicitCapture") return rx::ExplicitCapture;
  if (name == "Singleline") return rx::Singleline;
  if (name == "IgnorePatternWhitespace") return rx::IgnorePatternWhitespace;
  throw RequestError("System.NotSupportedException: option " + name);
}

// Absent options mean IgnoreCase, the program's own setting.
unsigned readOptions(const Json& request) {
  auto it = request.find("options");
  if (it == request.end() || it->is_null()) return rx::IgnoreCase;
  if (it->is_number_integer()) {
    // RegexOptions bits: Compiled (8) and CultureInvariant (512) change nothing here.
    constexpr unsigned kSupported =
        rx::IgnoreCase | rx::Multiline | rx::ExplicitCapture | rx::Singleline | rx::IgnorePatternWhitespace;
    unsigned bits = it->get<unsigned>() & ~(8u | 512u);
    if (bits & ~kSupported) throw RequestError("System.NotSupportedException: options " + it->dump());
    return bits;
  }
  if (it->is_string()) return optionBit(it->get<std::string>());
  unsigned bits = rx::None;
  for (const auto& name : *it) bits |= optionBit(name.get<std::string>());
  return bits;
}

std::optional<int> readInt(const Json& request, const char* key) {
  auto it = request.find(key);
  if (it == request.end() || it->is_null()) return std::nullopt;
  return it->get<int>();
}

std::optional<std::u16string> readText(const Json& request, const char* key) {
  auto it = request.find(key);
  if (it == request.end() || it->is_null()) return std::nullopt;
  return toUtf16(it->get<std::string>());
}

void checkRange(bool inRange, const char* what) {
  if (!inRange) throw RequestError(std::string("System.ArgumentOutOfRangeException: ") + what);
}

Json describeMatch(const rx::Match& m, std::u16string_view input) {
  if (m.groups.empty()) throw std::logic_error("a match without group 0");
  Json groups = Json::array();
  for (const rx::Group& g : m.groups) {
    Json captures = Json::array();
    for (const rx::Capture& c : g.captures) captures.push_back({c.index, c.length});
    groups.push_back({{"number", g.number},
                      {"name", fromUtf16(g.name)},
                      {"success", g.success},
                      {"index", g.index},
                      {"length", g.length},
                      {"value", fromUtf16(input.substr(g.index, g.length))},
                      {"captures", std::move(captures)}});
  }
  const rx::Group& whole = m.groups.front();
  return {{"index", whole.index}, {"length", whole.length}, {"groups", std::move(groups)}};
}

rx::Match checked(rx::Match m) {
  if (m.status == rx::MatchStatus::Timeout) throw TimedOut{};
  if (m.status == rx::MatchStatus::EngineFault)
    throw std::runtime_error("EngineFault: a match outside the text");
  return m;
}

// Which single-code-unit strings the pattern finds a match in: the listed units, or, for
// "all", every unit as [lo, hi] ranges.
Json probeUnits(const rx::Regex& regex, const Json& probe) {
  auto hits = [&](char32_t unit) {
    std::u16string one(1, static_cast<char16_t>(unit));
    return checked(rx::match(regex, one)).status == rx::MatchStatus::Matched;
  };
  Json answer = Json::array();
  if (probe.is_array()) {
    for (const auto& unit : probe)
      if (hits(unit.get<char32_t>())) answer.push_back(unit);
    return answer;
  }
  long start = -1;
  for (char32_t unit = 0; unit <= 0x10000; ++unit) {
    bool hit = unit <= 0xFFFF && hits(unit);
    if (hit && start < 0) start = unit;
    if (!hit && start >= 0) {
      answer.push_back({start, unit - 1});
      start = -1;
    }
  }
  return answer;
}

Json parseErrorAnswer(const Json& id, const rx::ParseError& error) {
  return {{"id", id},
          {"ok", false},
          {"error_kind", rx::parseErrorKindName(error.kind)},
          {"error_offset", error.offset},
          {"error", fromUtf16(error.message)}};
}

Json groupTables(const rx::Regex& regex) {
  Json names = Json::array();
  for (const std::u16string& name : rx::groupNames(regex)) names.push_back(fromUtf16(name));
  return {{"group_numbers", rx::groupNumbers(regex)}, {"group_names", std::move(names)}};
}

// The first match as the oracle asks for it: Match(input, beginning, length) when either is
// given, else Match(input, startat).
rx::Match firstMatch(const Json& request, const rx::Regex& regex, std::u16string_view input) {
  int size = static_cast<int>(input.size());
  std::optional<int> beginning = readInt(request, "beginning");
  std::optional<int> length = readInt(request, "length");
  if (beginning || length) {
    int from = beginning.value_or(0);
    checkRange(from >= 0 && from <= size, "beginning");
    int span = length.value_or(size - from);
    checkRange(span >= 0 && span <= size - from, "length");
    return checked(rx::match(regex, input, from, span));
  }
  int startat = readInt(request, "startat").value_or(0);
  checkRange(startat >= 0 && startat <= size, "startat");
  return checked(rx::match(regex, input, startat));
}

Json answerCompiled(Json answer, const Json& request, const rx::Regex& regex) {
  std::u16string input = readText(request, "input").value_or(u"");
  std::optional<std::u16string> replacement = readText(request, "replacement");
  std::shared_ptr<const rx::Replacement> parsed;

  if (replacement) {
    rx::ReplacementResult refused = rx::parseReplacement(regex, *replacement);
    if (!refused.ok) return parseErrorAnswer(answer["id"], refused.error);
    parsed = std::move(refused.replacement);
    std::optional<int> count = readInt(request, "count");
    std::optional<int> startat = readInt(request, "startat");
    std::u16string output;
    rx::ReplaceStatus status;
    if (count || startat) {
      checkRange(count.value_or(-1) >= -1, "count");
      checkRange(startat.value_or(0) >= 0 && startat.value_or(0) <= static_cast<int>(input.size()),
                 "startat");
      status = rx::replace(regex, *parsed, input, count.value_or(-1), startat.value_or(0), output);
    } else {
      status = rx::replaceAll(regex, *parsed, input, output);
    }
    if (status == rx::ReplaceStatus::Timeout) throw TimedOut{};
    if (status == rx::ReplaceStatus::EngineFault)
      throw std::runtime_error("EngineFault: a match outside the text");
    answer["output"] = fromUtf16(output);
  }
  answer.update(groupTables(regex));

  rx::Match m = firstMatch(request, regex, input);
  if (parsed && m.status == rx::MatchStatus::Matched)
    answer["result"] = fromUtf16(rx::result(*parsed, input, m));

  int maxMatches = readInt(request, "max_matches").value_or(kDefaultMaxMatches);
  Json matches = Json::array();
  while (m.status == rx::MatchStatus::Matched) {
    if (static_cast<int>(matches.size()) >= maxMatches) {
      answer["matches_truncated"] = true;
      break;
    }
    matches.push_back(describeMatch(m, input));
    m = checked(rx::nextMatch(regex, input, m));
  }
  answer["matches"] = std::move(matches);

  if (auto probe = request.find("probe"); probe != request.end() && !probe->is_null())
    answer["probe"] = probeUnits(regex, *probe);
  return answer;
}

}  // namespace

Json answerCase(const Json& request) {
  Json id = request.contains("id") ? request["id"] : Json();
  try {
    std::optional<std::u16string> pattern = readText(request, "pattern");
    if (!pattern) throw RequestError("BadRequest: pattern is required");
    rx::CompileResult compiled = rx::compile(*pattern, readOptions(request));
    if (!compiled.ok) return parseErrorAnswer(id, compiled.error);
    return answerCompiled({{"id", id}, {"ok", true}}, request, compiled.regex);
  } catch (const TimedOut&) {
    return {{"id", id}, {"ok", false}, {"timeout", true}};
  } catch (const std::exception& e) {
    return {{"id", id}, {"ok", false}, {"error", std::string(e.what())}};
  }
}

}  // namespace tolbrisk::probe
