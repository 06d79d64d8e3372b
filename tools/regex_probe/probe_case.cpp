#include "probe_case.h"

#include "dotnet_regex.h"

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
  if (it->is_number_integer()) return it->get<unsigned>();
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

Json describeMatch(const rx::Match& m, std::u16string_view text, int shift) {
  Json groups = Json::array();
  for (const rx::Group& g : m.groups) {
    Json captures = Json::array();
    for (const rx::Capture& c : g.captures) captures.push_back({c.index + shift, c.length});
    groups.push_back({{"number", g.number},
                      {"name", fromUtf16(g.name)},
                      {"success", g.success},
                      {"index", g.index + shift},
                      {"length", g.length},
                      {"value", fromUtf16(text.substr(g.index, g.length))},
                      {"captures", std::move(captures)}});
  }
  const rx::Group& whole = m.groups.front();
  return {{"index", whole.index + shift}, {"length", whole.length}, {"groups", std::move(groups)}};
}

rx::Match checked(rx::Match m) {
  if (m.status == rx::MatchStatus::Timeout) throw TimedOut{};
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

Json answerCompiled(Json answer, const Json& request, const rx::Regex& regex) {
  std::u16string input = readText(request, "input").value_or(u"");
  std::optional<std::u16string> replacement = readText(request, "replacement");
  std::optional<int> startat = readInt(request, "startat");
  std::optional<int> beginning = readInt(request, "beginning");
  std::optional<int> length = readInt(request, "length");
  int size = static_cast<int>(input.size());
  int maxMatches = readInt(request, "max_matches").value_or(kDefaultMaxMatches);

  if (replacement) {
    auto parsed = rx::parseReplacement(regex, *replacement);
    std::u16string output;
    if (rx::replaceAll(regex, *parsed, input, output) == rx::ReplaceStatus::Timeout) throw TimedOut{};
    answer["output"] = fromUtf16(output);
  }

  // Match(input, beginning, length) sees only that range, as if it were the whole text.
  int shift = 0;
  std::u16string_view text = input;
  if (beginning || length) {
    shift = beginning.value_or(0);
    checkRange(shift >= 0 && shift <= size, "beginning");
    int span = length.value_or(size - shift);
    checkRange(span >= 0 && span <= size - shift, "length");
    text = text.substr(shift, span);
  }
  int from = startat && !beginning && !length ? *startat : 0;
  checkRange(from >= 0 && from <= size, "startat");

  Json matches = Json::array();
  rx::Match m = checked(rx::match(regex, text, from));
  while (m.status == rx::MatchStatus::Matched) {
    if (static_cast<int>(matches.size()) >= maxMatches) {
      answer["matches_truncated"] = true;
      break;
    }
    matches.push_back(describeMatch(m, text, shift));
    m = checked(rx::nextMatch(regex, text, m));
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
