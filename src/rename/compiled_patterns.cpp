#include "compiled_patterns.h"

#include "tolbrisk/platform/console.h"
#include "tolbrisk/platform/decimal_text.h"

#include <utility>

namespace tolbrisk {

CompiledPatterns compilePatterns(const PatternTable& patterns, bool extendedOutput) {
  CompiledPatterns compiled;
  std::u16string notApplied;
  auto addNotApplied = [&notApplied](std::u16string_view label) {
    if (!notApplied.empty()) notApplied += u", ";
    notApplied += label;
  };
  const size_t count = patterns.inputPatterns.size();
  for (size_t k = 0; k < count; ++k) {
    const PatternEntry& input = patterns.inputPatterns[k];
    const PatternEntry* output = k < patterns.outputPatterns.size() ? &patterns.outputPatterns[k] : nullptr;
    std::u16string label = u"RegEx " + decimalText(k + 1);
    if (!input || output == nullptr || !output->has_value()) {
      addNotApplied(label);
      continue;
    }
    if (input->empty() && !(*output)->empty()) {
      // An empty pattern matches between every two characters: the output would be put
      // everywhere in every name (an -r#o given without its -r#i, a mistyped kind letter).
      writeLine(label +
                u" has an empty input pattern: its output pattern would go between every two characters");
      compiled.allValid = false;
      continue;
    }
    regex::CompileResult result = regex::compile(*input, regex::IgnoreCase);
    if (!result.ok) {
      // The engine's message shows the pattern and where in it the fault lies; the caret shows
      // it the way the eye finds it.
      writeLine(label + u" is not a valid regular expression: " + result.error.message);
      writeCaretUnder(*input, static_cast<size_t>(result.error.offset));
      compiled.allValid = false;
      continue;
    }
    regex::ReplacementResult replacement = regex::parseReplacement(result.regex, **output);
    if (!replacement.ok) {
      writeLine(label + u" is not a valid replacement pattern: " + replacement.error.message);
      writeCaretUnder(**output, static_cast<size_t>(replacement.error.offset));
      compiled.allValid = false;
      continue;
    }
    std::shared_ptr<const ExtendedOutput> extended;
    if (extendedOutput) {
      ExtendedOutputResult read = readExtendedOutput(result.regex, **output);
      if (!read.ok) {
        writeLine(label + u" is not a valid extended output pattern: " + read.error);
        compiled.allValid = false;
        continue;
      }
      if (read.output) {
        compiled.holdsCounter |= holdsCounter(*read.output);
        extended = std::make_shared<const ExtendedOutput>(std::move(*read.output));
      }
    }
    std::u16string lineMiddle = u" > " + label + u" > ";
    compiled.pairs.push_back({std::move(label), std::move(lineMiddle), result.regex,
                              std::move(replacement.replacement), std::move(extended)});
  }
  // An output pattern above the highest input pattern pairs with nothing: a mistyped number
  // (-r1o for -r0o) that would otherwise leave pair 0 deleting what it matches without a word.
  for (size_t k = count; k < patterns.outputPatterns.size(); ++k) {
    if (patterns.outputPatterns[k]) addNotApplied(u"RegEx " + decimalText(k + 1));
  }
  if (compiled.allValid && !notApplied.empty()) {
    writeLine(u"Not applied, as its input or output pattern is missing: " + notApplied);
  }
  return compiled;
}

bool noteTimeout(CompiledPair& pair) {
  if (pair.stepBudget == kSmallerStepBudget) return false;
  if (++pair.timeoutsInARow < kTimeoutsBeforeSmallerBudget) return false;
  pair.stepBudget = kSmallerStepBudget;
  return true;
}

void restoreStepBudgets(CompiledPatterns& patterns) {
  for (CompiledPair& pair : patterns.pairs) {
    pair.stepBudget = regex::kStepBudget;
    pair.timeoutsInARow = 0;
  }
}

std::u16string smallerBudgetLine(const CompiledPair& pair) {
  return pair.label + u" ran out of time on " + decimalText(pair.timeoutsInARow) +
         u" files in a row; from here on it is given a hundredth of that time on each file";
}

}  // namespace tolbrisk
