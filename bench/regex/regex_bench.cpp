// Compile and replace on the patterns people rename files with, each against a name of about
// 30 characters, compiled with IgnoreCase as the program compiles them. Our engine runs on
// UTF-16; std::regex on UTF-8 (it has no char16_t traits); PCRE2 on UTF-16 with its
// interpreter, no JIT. A case one engine cannot express leaves that engine out. Before
// timing, every engine's output is checked against the expected name, so all do the same work.
//
// bench/regex/summarize.py turns --benchmark_format=json output into a table of ratios.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "tolbrisk/regex/dotnet_regex.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace rx = tolbrisk::regex;

namespace {

struct RenameCase {
  const char* name;
  const char* pattern;      // .NET dialect; also PCRE2's and, unless noStd, ECMAScript's
  const char* replacement;  // $1, ${name}: the same in all three syntaxes used here
  const char* input;
  const char* expected;
  bool noStd = false;  // std::regex lacks the construct (named groups)
};

const RenameCase kCases[] = {
    {"photo", R"(IMG_([0-9]+)\.JPG)", "Photo$1.jpg", "backup of IMG_20230714183205.JPG",
     "backup of Photo20230714183205.jpg"},
    {"photo_no_match", R"(IMG_([0-9]+)\.JPG)", "Photo$1.jpg", "document_without_photo_name.pdf",
     "document_without_photo_name.pdf"},
    {"date", R"(^(\d{4})-(\d\d)-(\d\d) (.*)$)", "$3.$2.$1 $4", "2023-07-14 holiday at the sea.txt",
     "14.07.2023 holiday at the sea.txt"},
    {"named_ext", R"((?<name>.+)\.(?<ext>jpe?g)$)", "${ext}_${name}", "summer.beach.sunset.final.jpeg",
     "jpeg_summer.beach.sunset.final", true},
    {"spaces", R"(\s+)", "_", "my  holiday photo   from 2023 .txt", "my_holiday_photo_from_2023_.txt"},
    {"camera", R"(ST(.)_(\d+)\.JPG)", "2$2$1.jpg", "from camera STB_20230714183205.JPG",
     "from camera 220230714183205B.jpg"},
    {"literal_delete", "Copy of ", "", "Copy of Copy of report final.docx", "report final.docx"},
    {"literal_ext", R"(\.jpeg$)", ".jpg", "summer holiday at the sea.jpeg",
     "summer holiday at the sea.jpg"},
    {"class_heavy", "[^A-Za-z0-9._-]+", "_", "Report (final) [v2] #3 ~ copy.pdf",
     "Report_final_v2_3_copy.pdf"},
    {"alternation", R"(\.(jpe?g|png|gif|tiff?)$)", ".img.$1", "scanned page number 0042.tiff",
     "scanned page number 0042.img.tiff"},
    {"lazy_split", R"(^(.+?)(\d+)(\..+)$)", "$1#$2$3", "holiday photo number 0042.jpg",
     "holiday photo number #0042.jpg"},
};

std::u16string toUtf16(std::string_view ascii) {
  return {ascii.begin(), ascii.end()};
}

PCRE2_SPTR16 units(const std::u16string& text) {
  return reinterpret_cast<PCRE2_SPTR16>(text.data());
}

// --- our engine

struct Ours {
  rx::Regex regex;
  std::shared_ptr<const rx::Replacement> replacement;
};

bool compileOurs(const RenameCase& c, Ours& out) {
  rx::CompileResult compiled = rx::compile(toUtf16(c.pattern), rx::IgnoreCase);
  if (!compiled.ok) return false;
  rx::ReplacementResult replacement = rx::parseReplacement(compiled.regex, toUtf16(c.replacement));
  out = {compiled.regex, replacement.replacement};
  return replacement.ok;
}

void compileBenchOurs(benchmark::State& state, const RenameCase& c) {
  std::u16string pattern = toUtf16(c.pattern);
  if (!rx::compile(pattern, rx::IgnoreCase).ok) return state.SkipWithError("pattern rejected");
  for (auto _ : state) benchmark::DoNotOptimize(rx::compile(pattern, rx::IgnoreCase));
}

void replaceBenchOurs(benchmark::State& state, const RenameCase& c) {
  Ours ours;
  std::u16string input = toUtf16(c.input), output;
  if (!compileOurs(c, ours)) return state.SkipWithError("pattern rejected");
  rx::replaceAll(ours.regex, *ours.replacement, input, output);
  if (output != toUtf16(c.expected)) return state.SkipWithError("wrong output");
  for (auto _ : state) {
    rx::replaceAll(ours.regex, *ours.replacement, input, output);
    benchmark::DoNotOptimize(output.data());
  }
}

// --- std::regex

constexpr auto kStdFlags = std::regex::ECMAScript | std::regex::icase;

void compileBenchStd(benchmark::State& state, const RenameCase& c) {
  for (auto _ : state) benchmark::DoNotOptimize(std::regex(c.pattern, kStdFlags));
}

void replaceBenchStd(benchmark::State& state, const RenameCase& c) {
  std::regex re(c.pattern, kStdFlags);
  std::string input = c.input, output;
  if (std::regex_replace(input, re, c.replacement) != c.expected)
    return state.SkipWithError("wrong output");
  for (auto _ : state) {
    output.clear();
    std::regex_replace(std::back_inserter(output), input.begin(), input.end(), re, c.replacement);
    benchmark::DoNotOptimize(output.data());
  }
}

// --- PCRE2, 16-bit interpreter

pcre2_code* compilePcre(const std::u16string& pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  return pcre2_compile(units(pattern), pattern.size(), PCRE2_CASELESS, &error, &offset, nullptr);
}

void compileBenchPcre(benchmark::State& state, const RenameCase& c) {
  std::u16string pattern = toUtf16(c.pattern);
  for (auto _ : state) {
    pcre2_code* code = compilePcre(pattern);
    benchmark::DoNotOptimize(code);
    pcre2_code_free(code);
  }
}

void replaceBenchPcre(benchmark::State& state, const RenameCase& c) {
  std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(compilePcre(toUtf16(c.pattern)),
                                                               pcre2_code_free);
  if (!code) return state.SkipWithError("pattern rejected");
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(code.get(), nullptr), pcre2_match_data_free);
  std::u16string input = toUtf16(c.input), replacement = toUtf16(c.replacement);
  std::u16string output(256, u'\0');
  auto substitute = [&] {
    PCRE2_SIZE length = output.size();
    pcre2_substitute(code.get(), units(input), input.size(), 0, PCRE2_SUBSTITUTE_GLOBAL, data.get(),
                     nullptr, units(replacement), replacement.size(),
                     reinterpret_cast<PCRE2_UCHAR16*>(output.data()), &length);
    return length;
  };
  if (output.substr(0, substitute()) != toUtf16(c.expected)) return state.SkipWithError("wrong output");
  for (auto _ : state) benchmark::DoNotOptimize(substitute());
}

void registerCase(const RenameCase& c) {
  std::string name = c.name;
  benchmark::RegisterBenchmark(("compile/" + name + "/ours").c_str(), compileBenchOurs, c);
  if (!c.noStd) benchmark::RegisterBenchmark(("compile/" + name + "/std").c_str(), compileBenchStd, c);
  benchmark::RegisterBenchmark(("compile/" + name + "/pcre2").c_str(), compileBenchPcre, c);
  benchmark::RegisterBenchmark(("replace/" + name + "/ours").c_str(), replaceBenchOurs, c);
  if (!c.noStd) benchmark::RegisterBenchmark(("replace/" + name + "/std").c_str(), replaceBenchStd, c);
  benchmark::RegisterBenchmark(("replace/" + name + "/pcre2").c_str(), replaceBenchPcre, c);
}

}  // namespace

int main(int argc, char** argv) {
  for (const RenameCase& c : kCases) registerCase(c);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
