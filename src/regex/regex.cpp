// Placeholder until the engine lands: every pattern fails to compile.
#include "dotnet_regex.h"

namespace tolbrisk::regex {

struct Program {};
struct Replacement {};

const char* parseErrorKindName(ParseErrorKind) { return "Unknown"; }

CompileResult compile(std::u16string_view, unsigned) {
  CompileResult result;
  result.error.message = u"the regular-expression engine is not built yet";
  return result;
}

Match match(const Regex&, std::u16string_view, int) { return {}; }
Match nextMatch(const Regex&, std::u16string_view, const Match&) { return {}; }

std::shared_ptr<const Replacement> parseReplacement(const Regex&, std::u16string_view) {
  return std::make_shared<Replacement>();
}

ReplaceStatus replaceAll(const Regex&, const Replacement&, std::u16string_view input,
                         std::u16string& output) {
  output.assign(input);
  return ReplaceStatus::Done;
}

}  // namespace tolbrisk::regex
