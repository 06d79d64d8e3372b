// Compile and replace on the patterns people rename files with, each against a name of about
// 30 characters, compiled with IgnoreCase as the program compiles them. Our engine runs on
// UTF-16; std::regex on UTF-8 (it has no char16_t traits); PCRE2 on UTF-16, once with its
// interpreter and once with its JIT. A case one engine cannot express leaves that engine out.
// Before timing, every engine's output is checked against the expected name, so all do the
// same work.
//
// bench/regex/summarize.py turns --benchmark_format=json output into a table of ratios;
// --repeat runs one replace alone for callgrind (see repeatReplace).
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "tolbrisk/regex/dotnet_regex.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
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
  bool noStd = false;  // std::regex lacks the construct (named groups, lookbehind)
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
    // A leading optional loop, a lookbehind first, an anchored and an unanchored branch.
    {"paren_note", R"(\s*\([^)]*\))", "", "holiday photo at the sea (copy 2).jpg",
     "holiday photo at the sea.jpg"},
    {"lone_digit", R"((?<!\d)(\d)(?!\d))", "0$1", "track 1 of 12 - part 3 of 4.ogg",
     "track 01 of 12 - part 03 of 04.ogg", true},
    {"trim_nonword", R"(^\W+|\W+(?=\.\w+$))", "", "-- holiday photo at the sea !!.jpg",
     "holiday photo at the sea.jpg"},
    {"leading_number", R"(^\d+[\s_-]*)", "", "0042 - summer holiday at the sea.jpg",
     "summer holiday at the sea.jpg"},
    {"swap_artist", R"(^(.+) - (.+)(\.\w+)$)", "$2 - $1$3", "Artist Name - Song Title.mp3",
     "Song Title - Artist Name.mp3"},
    {"brackets", R"(\s*\[[^\]]*\])", "", "Holiday Movie [1080p] [x264] final.mkv",
     "Holiday Movie final.mkv"},
    {"underscores", "_+", " ", "my_holiday__photo_from_2023.jpg", "my holiday photo from 2023.jpg"},
    {"inner_dots", R"(\.(?=.*\.))", " ", "my.holiday.photo.from.2023.jpg",
     "my holiday photo from 2023.jpg"},
    {"version", R"(_v(\d+))", " (version $1)", "quarterly_report_final_v12.docx",
     "quarterly_report_final (version 12).docx"},
    {"copy_number", R"( \(\d+\)(?=\.\w+$))", "", "quarterly report final (2).docx",
     "quarterly report final.docx"},
};

std::u16string toUtf16(std::string_view ascii) {
  return {ascii.begin(), ascii.end()};
}

PCRE2_SPTR16 units(const std::u16string& text) {
  return reinterpret_cast<PCRE2_SPTR16>(text.data());
}

// One replace of a case's input by one engine, to be repeated; null when the engine cannot
// run the case or gives another output than the expected one, with the reason in why.
using Replace = std::function<void()>;

// --- our engine

void compileBenchOurs(benchmark::State& state, const RenameCase& c) {
  std::u16string pattern = toUtf16(c.pattern);
  if (!rx::compile(pattern, rx::IgnoreCase).ok) return state.SkipWithError("pattern rejected");
  for (auto _ : state) benchmark::DoNotOptimize(rx::compile(pattern, rx::IgnoreCase));
}

Replace prepareOurs(const RenameCase& c, std::string& why) {
  rx::CompileResult compiled = rx::compile(toUtf16(c.pattern), rx::IgnoreCase);
  rx::ReplacementResult parsed;
  if (compiled.ok) parsed = rx::parseReplacement(compiled.regex, toUtf16(c.replacement));
  if (!parsed.ok) return why = "pattern rejected", nullptr;
  auto output = std::make_shared<std::u16string>();
  Replace replace = [regex = compiled.regex, replacement = parsed.replacement, input = toUtf16(c.input),
                     output] {
    rx::replaceAll(regex, *replacement, input, *output);
    benchmark::DoNotOptimize(output->data());
  };
  replace();
  if (*output != toUtf16(c.expected)) return why = "wrong output", nullptr;
  return replace;
}

// --- std::regex

constexpr auto kStdFlags = std::regex::ECMAScript | std::regex::icase;

void compileBenchStd(benchmark::State& state, const RenameCase& c) {
  for (auto _ : state) benchmark::DoNotOptimize(std::regex(c.pattern, kStdFlags));
}

Replace prepareStd(const RenameCase& c, std::string& why) {
  auto re = std::make_shared<std::regex>(c.pattern, kStdFlags);
  auto output = std::make_shared<std::string>();
  Replace replace = [re, input = std::string(c.input), replacement = std::string(c.replacement), output] {
    output->clear();
    std::regex_replace(std::back_inserter(*output), input.begin(), input.end(), *re, replacement);
    benchmark::DoNotOptimize(output->data());
  };
  replace();
  if (*output != c.expected) return why = "wrong output", nullptr;
  return replace;
}

// --- PCRE2, 16-bit, interpreter or JIT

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

Replace preparePcre(const RenameCase& c, bool jit, std::string& why) {
  std::shared_ptr<pcre2_code> code(compilePcre(toUtf16(c.pattern)), pcre2_code_free);
  if (!code) return why = "pattern rejected", nullptr;
  if (jit && pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE) != 0) return why = "no JIT", nullptr;
  std::shared_ptr<pcre2_match_data> data(pcre2_match_data_create_from_pattern(code.get(), nullptr),
                                         pcre2_match_data_free);
  auto output = std::make_shared<std::u16string>();
  Replace replace = [code, data, input = toUtf16(c.input), replacement = toUtf16(c.replacement), output] {
    output->resize(256);
    PCRE2_SIZE length = output->size();
    pcre2_substitute(code.get(), units(input), input.size(), 0, PCRE2_SUBSTITUTE_GLOBAL, data.get(),
                     nullptr, units(replacement), replacement.size(),
                     reinterpret_cast<PCRE2_UCHAR16*>(output->data()), &length);
    output->resize(length);
  };
  replace();
  if (*output != toUtf16(c.expected)) return why = "wrong output", nullptr;
  return replace;
}

// The engines of the replace half, by the name the tables and --repeat use.
Replace prepare(const RenameCase& c, std::string_view engine, std::string& why) {
  if (engine == "ours") return prepareOurs(c, why);
  if (engine == "std") return c.noStd ? (why = "not expressible", nullptr) : prepareStd(c, why);
  if (engine == "pcre2") return preparePcre(c, false, why);
  if (engine == "pcre2jit") return preparePcre(c, true, why);
  return why = "no such engine", nullptr;
}

void replaceBench(benchmark::State& state, const RenameCase& c, const std::string& engine) {
  std::string why;
  Replace replace = prepare(c, engine, why);
  if (!replace) return state.SkipWithError(why.c_str());
  for (auto _ : state) replace();
}

void registerCase(const RenameCase& c) {
  std::string name = c.name;
  benchmark::RegisterBenchmark(("compile/" + name + "/ours").c_str(), compileBenchOurs, c);
  if (!c.noStd) benchmark::RegisterBenchmark(("compile/" + name + "/std").c_str(), compileBenchStd, c);
  benchmark::RegisterBenchmark(("compile/" + name + "/pcre2").c_str(), compileBenchPcre, c);
  for (const char* engine : {"ours", "std", "pcre2", "pcre2jit"}) {
    if (c.noStd && std::string_view(engine) == "std") continue;
    benchmark::RegisterBenchmark(("replace/" + name + "/" + engine).c_str(), replaceBench, c,
                                 std::string(engine));
  }
}

// --repeat CASE ENGINE COUNT: only that replace, COUNT times, for instruction counts that the
// shared machine's load does not blur (valgrind --tool=callgrind; the total over COUNT).
int repeatReplace(std::string_view name, std::string_view engine, long count) {
  for (const RenameCase& c : kCases) {
    if (c.name != name) continue;
    std::string why;
    Replace replace = prepare(c, engine, why);
    if (!replace) return std::fprintf(stderr, "%s\n", why.c_str()), 1;
    for (long i = 0; i < count; ++i) replace();
    return 0;
  }
  return std::fprintf(stderr, "no case %s\n", std::string(name).c_str()), 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string_view(argv[1]) == "--repeat")
    return repeatReplace(argv[2], argv[3], std::atol(argv[4]));
  for (const RenameCase& c : kCases) registerCase(c);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
