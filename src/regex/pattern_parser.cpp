// The parser; see pattern_parser.h. It follows the shape of .NET's own parser so that it
// accepts and rejects the same patterns at the same offsets: a loop over the pattern that
// keeps the open group, its alternation and the current concatenation, and a unit (the last
// atom, which a quantifier may still apply to).
#include "pattern_parser.h"

#include <algorithm>
#include <utility>

#include "capture_scan.h"
#include "pattern_scanner.h"

namespace tolbrisk::regex {
namespace {

struct Parser {
  Tree& tree;
  PatternScanner s{};
  int group = -1;
  int alternation = -1;
  int concatenation = -1;
  int unit = -1;
  std::vector<int>& stack;  // the groups that enclose the open one: group, alternation, concatenation
  int autocap = 1;
  bool ignoreNextParen = false;
};

NodeKind kindOf(const Parser& p, int node) {
  return nodeOf(p.tree, node).kind;
}
Node& nodeAt(Parser& p, int node) {
  return nodeOf(p.tree, node);
}

int makeNode(Parser& p, NodeKind kind, unsigned options) {
  return addNode(p.tree, kind, options);
}

void addChild(Parser& p, int parent, int child) {
  nodeAt(p, parent).children.push_back(child);
}

int makeSetNode(Parser& p, ClassBuilder&& cls, unsigned options) {
  int node = makeNode(p, NodeKind::Set, options & ~IgnoreCase);
  nodeAt(p, node).set = poolFrozen(p.tree.sets, std::move(cls));
  return node;
}

// The set of a literal's case equivalents, shared by every literal of that unit.
int caseSetOf(Parser& p, char16_t c, const char16_t* equivalents, int count) {
  for (const auto& [unit, set] : p.tree.caseSets)
    if (unit == c) return set;
  int set = poolUnits(p.tree.sets, equivalents, count);
  p.tree.caseSets.emplace_back(c, set);
  return set;
}

// \d \w or \s, pooled once however often the pattern uses it.
int standardSetOf(Parser& p, const CharSet& standard) {
  for (const auto& [known, set] : p.tree.standardSets)
    if (known == &standard) return set;
  int set = poolSet(p.tree.sets, standard.ranges);
  p.tree.standardSets.emplace_back(&standard, set);
  return set;
}

// A literal unit; under IgnoreCase the set of its case equivalents when it has any.
int makeOne(Parser& p, char16_t c) {
  unsigned options = p.s.options & ~IgnoreCase;
  if (useOption(p.s, IgnoreCase)) {
    char16_t equivalents[4];
    int count = caseEquivalents(c, equivalents);
    if (count > 1) {
      int set = caseSetOf(p, c, equivalents, count);
      int node = makeNode(p, NodeKind::Set, options);
      nodeAt(p, node).set = set;
      return node;
    }
  }
  int node = makeNode(p, NodeKind::One, options);
  nodeAt(p, node).ch = c;
  return node;
}

void startGroup(Parser& p, int openGroup) {
  p.group = openGroup;
  p.alternation = makeNode(p, NodeKind::Alternate, p.s.options);
  p.concatenation = makeNode(p, NodeKind::Concatenate, p.s.options);
}

void pushGroup(Parser& p) {
  p.stack.insert(p.stack.end(), {p.group, p.alternation, p.concatenation});
}

bool isConditional(NodeKind kind) {
  return kind == NodeKind::ExpressionConditional || kind == NodeKind::BackreferenceConditional;
}

void popGroup(Parser& p) {
  p.concatenation = p.stack.back();
  p.stack.pop_back();
  p.alternation = p.stack.back();
  p.stack.pop_back();
  p.group = p.stack.back();
  p.stack.pop_back();
  // The first group inside (?( is the condition itself.
  if (kindOf(p, p.group) == NodeKind::ExpressionConditional && nodeAt(p, p.group).children.empty()) {
    if (p.unit < 0) failAt(p.s, ParseErrorKind::AlternationHasMalformedCondition);
    addChild(p, p.group, p.unit);
    p.unit = -1;
  }
}

// A right-to-left concatenation lists its children in matching order: last first.
int finishConcatenation(Parser& p) {
  Node& concat = nodeAt(p, p.concatenation);
  if ((concat.options & kRightToLeft) != 0) std::reverse(concat.children.begin(), concat.children.end());
  return p.concatenation;
}

void addAlternate(Parser& p) {
  int finished = finishConcatenation(p);
  addChild(p, isConditional(kindOf(p, p.group)) ? p.group : p.alternation, finished);
  p.concatenation = makeNode(p, NodeKind::Concatenate, p.s.options);
}

void addGroup(Parser& p) {
  int finished = finishConcatenation(p);
  NodeKind kind = kindOf(p, p.group);
  if (isConditional(kind)) {
    addChild(p, p.group, finished);
    std::size_t count = nodeAt(p, p.group).children.size();
    if ((kind == NodeKind::BackreferenceConditional && count > 2) || count > 3)
      failAt(p.s, ParseErrorKind::AlternationHasTooManyConditions);
  } else {
    addChild(p, p.alternation, finished);
    addChild(p, p.group, p.alternation);
  }
  p.unit = p.group;
}

void addLiterals(Parser& p, int start, int count) {
  for (int i = 0; i < count; ++i) addChild(p, p.concatenation, makeOne(p, at(p.s, start + i)));
}

void addUnitToConcatenation(Parser& p) {
  addChild(p, p.concatenation, p.unit);
  p.unit = -1;
}

void addQuantified(Parser& p, bool lazy, int min, int max) {
  int quantified;
  if (min == 0 && max == 0) {
    quantified = makeNode(p, NodeKind::Empty, p.s.options);
  } else if (min == 1 && max == 1) {
    quantified = p.unit;
  } else {
    quantified = makeNode(p, lazy ? NodeKind::Lazyloop : NodeKind::Loop, nodeAt(p, p.unit).options);
    nodeAt(p, quantified).min = min;
    nodeAt(p, quantified).max = max;
    addChild(p, quantified, p.unit);
  }
  addChild(p, p.concatenation, quantified);
  p.unit = -1;
}

[[noreturn]] void failGrouping(Parser& p) {
  failAt(p.s, ParseErrorKind::InvalidGroupingConstruct);
}

// Group openings, after the "(". Each gives the node of the group that opens there.

// ( alone, and (?) which .NET reads as one: a numbered capture, or a plain group under
// ExplicitCapture and for the condition of (?(.
int openPlainGroup(Parser& p) {
  if (useOption(p.s, ExplicitCapture) || p.ignoreNextParen) {
    p.ignoreNextParen = false;
    return makeNode(p, NodeKind::Group, p.s.options);
  }
  int node = makeNode(p, NodeKind::Capture, p.s.options);
  nodeAt(p, node).group = p.autocap++;
  return node;
}

bool endsName(const PatternScanner& s, char16_t close) {
  return atEnd(s) || at(s, s.pos) == close || at(s, s.pos) == u'-';
}

// The group (?<name> or (?<5> captures into, -1 when the pattern has no such group.
int scanCaptureTarget(Parser& p, char16_t close) {
  PatternScanner& s = p.s;
  int capnum = -1;
  if (isDigit(at(s, s.pos))) {
    capnum = scanDecimal(s);
    if (!isCaptureSlot(s, capnum)) capnum = -1;
    if (!endsName(s, close)) failAt(s, ParseErrorKind::CaptureGroupNameInvalid);
    if (capnum == 0) failAt(s, ParseErrorKind::CaptureGroupOfZero);
  } else {
    std::u16string name = scanCapname(s);
    if (isCaptureName(s, name)) capnum = captureNumberOfName(s, name);
    if (!endsName(s, close)) failAt(s, ParseErrorKind::CaptureGroupNameInvalid);
  }
  return capnum;
}

// After the - of (?<a-b> or (?<-b>: the group b whose last capture the group pops, which must
// exist.
int scanBalancedTarget(Parser& p, char16_t close) {
  PatternScanner& s = p.s;
  const char16_t c = at(s, s.pos);
  int uncapnum;
  if (isDigit(c)) {
    uncapnum = scanDecimal(s);
    if (!isCaptureSlot(s, uncapnum)) failAt(s, ParseErrorKind::UndefinedNumberedReference);
  } else if (isBoundaryWordChar(c)) {
    std::u16string name = scanCapname(s);
    if (!isCaptureName(s, name)) failAt(s, ParseErrorKind::UndefinedNamedReference);
    uncapnum = captureNumberOfName(s, name);
  } else {
    failAt(s, ParseErrorKind::CaptureGroupNameInvalid);
  }
  if (!atEnd(s) && at(s, s.pos) != close) failAt(s, ParseErrorKind::CaptureGroupNameInvalid);
  return uncapnum;
}

// After (?< or (?': a lookbehind (?<= (?<!, or a named, numbered or balancing capture.
int openNamedGroup(Parser& p, char16_t close) {
  PatternScanner& s = p.s;
  if (atEnd(s)) failGrouping(p);
  const char16_t c = at(s, s.pos);
  if (c == u'=' || c == u'!') {
    ++s.pos;
    if (close == u'\'') failGrouping(p);
    s.options |= kRightToLeft;
    return makeNode(p, c == u'=' ? NodeKind::PositiveLookaround : NodeKind::NegativeLookaround, s.options);
  }
  int capnum = -1;
  const bool balancingOnly = c == u'-';
  if (!balancingOnly && !isDigit(c) && !isBoundaryWordChar(c))
    failAt(s, ParseErrorKind::CaptureGroupNameInvalid);
  if (!balancingOnly) capnum = scanCaptureTarget(p, close);
  int uncapnum = -1;
  if ((capnum != -1 || balancingOnly) && s.pos + 1 < patternLength(s) && at(s, s.pos) == u'-') {
    ++s.pos;
    uncapnum = scanBalancedTarget(p, close);
  }
  if ((capnum != -1 || uncapnum != -1) && !atEnd(s) && at(s, s.pos++) == close) {
    int node = makeNode(p, NodeKind::Capture, s.options);
    nodeAt(p, node).group = capnum;
    nodeAt(p, node).balancedGroup = uncapnum;
    return node;
  }
  failGrouping(p);
}

int makeGroupConditional(Parser& p, int group) {
  int node = makeNode(p, NodeKind::BackreferenceConditional, p.s.options);
  nodeAt(p, node).group = group;
  return node;
}

// (?(1)...: the number must be a group's.
int openNumberedConditional(Parser& p) {
  PatternScanner& s = p.s;
  int capnum = scanDecimal(s);
  if (atEnd(s) || at(s, s.pos++) != u')') failAt(s, ParseErrorKind::AlternationHasMalformedReference);
  if (!isCaptureSlot(s, capnum)) failAt(s, ParseErrorKind::AlternationHasUndefinedReference);
  return makeGroupConditional(p, capnum);
}

// (?(expression)...: the condition is the group that follows, which must not capture or be a
// comment. The cursor goes back to its "(".
int openExpressionConditional(Parser& p, int parenPos) {
  PatternScanner& s = p.s;
  s.pos = parenPos - 1;
  p.ignoreNextParen = true;
  const int right = patternLength(s) - s.pos;
  if (right >= 3 && at(s, s.pos + 1) == u'?') {
    const char16_t c = at(s, s.pos + 2);
    if (c == u'#') failAt(s, ParseErrorKind::AlternationHasComment);
    if (c == u'\'' || (right >= 4 && c == u'<' && at(s, s.pos + 3) != u'!' && at(s, s.pos + 3) != u'='))
      failAt(s, ParseErrorKind::AlternationHasNamedCapture);
  }
  return makeNode(p, NodeKind::ExpressionConditional, s.options);
}

// After (?(: (?(1)...) and (?(name)...) test a group; anything else is an expression.
int openConditional(Parser& p) {
  PatternScanner& s = p.s;
  const int parenPos = s.pos;
  if (!atEnd(s) && isDigit(at(s, s.pos))) return openNumberedConditional(p);
  if (!atEnd(s) && isBoundaryWordChar(at(s, s.pos))) {
    std::u16string name = scanCapname(s);
    if (isCaptureName(s, name) && !atEnd(s) && at(s, s.pos++) == u')')
      return makeGroupConditional(p, captureNumberOfName(s, name));
  }
  return openExpressionConditional(p, parenPos);
}

// (?imnsx-imnsx) switches options for the rest of the group (-1: no group opens); with a ":"
// it opens a group with them. Options cannot be switched inside the condition of (?(.
int openOptionsGroup(Parser& p) {
  PatternScanner& s = p.s;
  if (kindOf(p, p.group) != NodeKind::ExpressionConditional) scanOptions(s);
  if (atEnd(s)) failGrouping(p);
  const char16_t c = at(s, s.pos++);
  if (c == u')') return -1;
  if (c != u':') failGrouping(p);
  return makeNode(p, NodeKind::Group, s.options);
}

// After "(": the node of the group that opens here, or -1 for an option switch (?imnsx).
int scanGroupOpen(Parser& p) {
  PatternScanner& s = p.s;
  if (atEnd(s) || at(s, s.pos) != u'?' || (s.pos + 1 < patternLength(s) && at(s, s.pos + 1) == u')'))
    return openPlainGroup(p);
  ++s.pos;
  if (atEnd(s)) failGrouping(p);
  const char16_t c = at(s, s.pos++);
  switch (c) {
    case u':':
      return makeNode(p, NodeKind::Group, s.options);
    case u'=':
    case u'!':
      s.options &= ~kRightToLeft;
      return makeNode(p, c == u'=' ? NodeKind::PositiveLookaround : NodeKind::NegativeLookaround,
                      s.options);
    case u'>':
      return makeNode(p, NodeKind::Atomic, s.options);
    case u'\'':
    case u'<':
      return openNamedGroup(p, c == u'\'' ? u'\'' : u'>');
    case u'(':
      return openConditional(p);
    default:
      --s.pos;
      return openOptionsGroup(p);
  }
}

int backslashUnit(Parser& p) {
  BackslashToken token = scanBackslash(p.s);
  unsigned options = p.s.options;
  switch (token.kind) {
    case BackslashToken::Anchor:
      return makeNode(p, token.anchor, options);
    case BackslashToken::Class:
      if (token.standard != nullptr) {
        int node = makeNode(p, NodeKind::Set, options & ~IgnoreCase);
        nodeAt(p, node).set = standardSetOf(p, *token.standard);
        return node;
      }
      return makeSetNode(p, std::move(token.cls), options);
    case BackslashToken::Backreference: {
      int node = makeNode(p, NodeKind::Backreference, options);
      nodeAt(p, node).group = token.group;
      return node;
    }
    case BackslashToken::Char:
    case BackslashToken::Nothing:
      break;
  }
  return makeOne(p, token.ch);
}

int dotUnit(Parser& p) {
  unsigned options = p.s.options & ~IgnoreCase;
  if (useOption(p.s, Singleline)) {
    ClassBuilder any;
    addRange(any, 0, 0xFFFF);
    return makeSetNode(p, std::move(any), options);
  }
  int node = makeNode(p, NodeKind::Notone, options);
  nodeAt(p, node).ch = u'\n';
  return node;
}

// A run of plain text up to the next unit that means something; a { stays text unless it
// begins a quantifier.
void skipLiteralText(PatternScanner& s) {
  const bool x = useOption(s, IgnorePatternWhitespace);
  while (!atEnd(s)) {
    const char16_t c = at(s, s.pos);
    const bool stops = x ? isStopperX(c) : isSpecial(c);
    if (stops && !(c == u'{' && !isTrueQuantifier(s))) break;
    ++s.pos;
  }
}

// The unit after a run of text: ! for the end of the pattern, a blank for an ordinary unit
// (the next run goes on from it), else the special unit, taken.
char16_t takeSpecial(PatternScanner& s, bool& isQuantifier) {
  isQuantifier = false;
  if (atEnd(s)) return u'!';
  const char16_t c = at(s, s.pos);
  if (!isSpecial(c)) return u' ';
  isQuantifier = isQuantifierChar(c);
  ++s.pos;
  return c;
}

// The text [start, end) as literals; before a quantifier its last unit is the unit it takes.
void addLiteralText(Parser& p, int start, int end, bool quantified) {
  const int unquantified = end - start - (quantified ? 1 : 0);
  if (unquantified > 0) addLiterals(p, start, unquantified);
  if (quantified) p.unit = makeOne(p, at(p.s, end - 1));
}

void openGroup(Parser& p) {
  pushOptions(p.s);
  const int opened = scanGroupOpen(p);
  if (opened >= 0) {
    pushGroup(p);
    startGroup(p, opened);
  } else {
    popKeepOptions(p.s);
  }
}

// ): whether the closed group is a unit that a quantifier may take (the condition of (?( is
// not: it went into its conditional).
bool closeGroup(Parser& p) {
  if (p.stack.empty()) failAt(p.s, ParseErrorKind::InsufficientOpeningParentheses);
  addGroup(p);
  popGroup(p);
  popOptions(p.s);
  return p.unit >= 0;
}

enum class Scanned { End, Next, Unit };

// The special unit c: the end, a construct that leaves nothing to quantify, or a unit.
Scanned scanSpecial(Parser& p, char16_t c, bool wasPrevQuantifier) {
  PatternScanner& s = p.s;
  switch (c) {
    case u'!':
      return Scanned::End;
    case u' ':
      return Scanned::Next;
    case u'[':
      p.unit = makeSetNode(p, scanCharClass(s, useOption(s, IgnoreCase)), s.options);
      return Scanned::Unit;
    case u'(':
      openGroup(p);
      return Scanned::Next;
    case u'|':
      addAlternate(p);
      return Scanned::Next;
    case u')':
      return closeGroup(p) ? Scanned::Unit : Scanned::Next;
    case u'\\':
      if (atEnd(s)) failAt(s, ParseErrorKind::UnescapedEndingBackslash);
      p.unit = backslashUnit(p);
      return Scanned::Unit;
    case u'^':
      p.unit = makeNode(p, useOption(s, Multiline) ? NodeKind::Bol : NodeKind::Beginning, s.options);
      return Scanned::Unit;
    case u'$':
      p.unit = makeNode(p, useOption(s, Multiline) ? NodeKind::Eol : NodeKind::EndZ, s.options);
      return Scanned::Unit;
    case u'.':
      p.unit = dotUnit(p);
      return Scanned::Unit;
    default:  // a quantifier, with the unit it takes before it
      if (p.unit < 0)
        failAt(s, wasPrevQuantifier ? ParseErrorKind::NestedQuantifiersNotParenthesized
                                    : ParseErrorKind::QuantifierAfterNothing);
      --s.pos;
      return Scanned::Unit;
  }
}

// After the {: {n}, {n,} or {n,m}. Not one of them, the { is text and the cursor goes back
// to it.
bool scanBraces(PatternScanner& s, int& min, int& max) {
  const int braceStart = s.pos;
  max = min = scanDecimal(s);
  if (braceStart < s.pos && !atEnd(s) && at(s, s.pos) == u',') {
    ++s.pos;
    max = atEnd(s) || at(s, s.pos) == u'}' ? kInfinite : scanDecimal(s);
  }
  if (braceStart == s.pos || atEnd(s) || at(s, s.pos++) != u'}') {
    s.pos = braceStart - 1;
    return false;
  }
  return true;
}

// The quantifier at the cursor, applied to the unit; a ? after it makes it lazy.
void scanQuantifier(Parser& p) {
  PatternScanner& s = p.s;
  int min = 0;
  int max = kInfinite;
  const char16_t c = at(s, s.pos++);
  if (c == u'?') {
    max = 1;
  } else if (c == u'+') {
    min = 1;
  } else if (c == u'{' && !scanBraces(s, min, max)) {
    addUnitToConcatenation(p);
    return;
  }
  scanBlank(s);
  bool lazy = false;
  if (!atEnd(s) && at(s, s.pos) == u'?') {
    ++s.pos;
    lazy = true;
  }
  if (min > max) failAt(s, ParseErrorKind::ReversedQuantifierRange);
  addQuantified(p, lazy, min, max);
}

void scanRegex(Parser& p) {
  PatternScanner& s = p.s;
  int root = makeNode(p, NodeKind::Capture, s.options & ~IgnoreCase);
  nodeAt(p, root).group = 0;
  startGroup(p, root);

  bool isQuantifier = false;
  while (!atEnd(s)) {
    bool wasPrevQuantifier = isQuantifier;
    scanBlank(s);
    const int start = s.pos;
    skipLiteralText(s);
    const int end = s.pos;
    scanBlank(s);
    const char16_t c = takeSpecial(s, isQuantifier);
    if (start < end) {
      addLiteralText(p, start, end, isQuantifier);
      wasPrevQuantifier = false;
    }
    const Scanned scanned = scanSpecial(p, c, wasPrevQuantifier);
    if (scanned == Scanned::End) break;
    if (scanned == Scanned::Next) continue;
    scanBlank(s);
    isQuantifier = !atEnd(s) && isTrueQuantifier(s);
    if (isQuantifier)
      scanQuantifier(p);
    else
      addUnitToConcatenation(p);
  }
  if (!p.stack.empty()) failAt(s, ParseErrorKind::InsufficientClosingParentheses);
  addGroup(p);
  p.tree.root = p.unit;
}

}  // namespace

void parsePattern(Tree& tree, std::u16string_view pattern, unsigned options) {
  resetTree(tree, options);
  scanCaptures(tree, pattern, options);
  tree.groupStack.clear();
  tree.optionsStack.clear();
  Parser p{.tree = tree, .stack = tree.groupStack};
  p.s.pattern = pattern;
  p.s.options = options;
  p.s.captures = &tree.captures;
  p.s.optionsStack = &tree.optionsStack;
  scanRegex(p);
}

}  // namespace tolbrisk::regex
