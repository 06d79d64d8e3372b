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

// After "(": the node of the group that opens here, or -1 for an option switch (?imnsx).
int scanGroupOpen(Parser& p) {
  PatternScanner& s = p.s;
  if (atEnd(s) || at(s, s.pos) != u'?' || (s.pos + 1 < patternLength(s) && at(s, s.pos + 1) == u')')) {
    if (useOption(s, ExplicitCapture) || p.ignoreNextParen) {
      p.ignoreNextParen = false;
      return makeNode(p, NodeKind::Group, s.options);
    }
    int node = makeNode(p, NodeKind::Capture, s.options);
    nodeAt(p, node).group = p.autocap++;
    return node;
  }

  ++s.pos;
  if (atEnd(s)) failGrouping(p);

  NodeKind kind;
  char16_t close = u'>';
  char16_t c = at(s, s.pos++);
  switch (c) {
    case u':':
      kind = NodeKind::Group;
      break;
    case u'=':
      s.options &= ~kRightToLeft;
      kind = NodeKind::PositiveLookaround;
      break;
    case u'!':
      s.options &= ~kRightToLeft;
      kind = NodeKind::NegativeLookaround;
      break;
    case u'>':
      kind = NodeKind::Atomic;
      break;
    case u'\'':
    case u'<': {
      if (c == u'\'') close = u'\'';
      if (atEnd(s)) failGrouping(p);
      c = at(s, s.pos++);
      if (c == u'=' || c == u'!') {
        if (close == u'\'') failGrouping(p);
        s.options |= kRightToLeft;
        kind = c == u'=' ? NodeKind::PositiveLookaround : NodeKind::NegativeLookaround;
        break;
      }
      --s.pos;
      int capnum = -1;
      int uncapnum = -1;
      bool proceed = false;
      if (isDigit(c)) {
        capnum = scanDecimal(s);
        if (!isCaptureSlot(s, capnum)) capnum = -1;
        if (!atEnd(s) && !(at(s, s.pos) == close || at(s, s.pos) == u'-'))
          failAt(s, ParseErrorKind::CaptureGroupNameInvalid);
        if (capnum == 0) failAt(s, ParseErrorKind::CaptureGroupOfZero);
      } else if (isBoundaryWordChar(c)) {
        std::u16string name = scanCapname(s);
        if (isCaptureName(s, name)) capnum = captureNumberOfName(s, name);
        if (!atEnd(s) && !(at(s, s.pos) == close || at(s, s.pos) == u'-'))
          failAt(s, ParseErrorKind::CaptureGroupNameInvalid);
      } else if (c == u'-') {
        proceed = true;
      } else {
        failAt(s, ParseErrorKind::CaptureGroupNameInvalid);
      }

      if ((capnum != -1 || proceed) && s.pos + 1 < patternLength(s) && at(s, s.pos) == u'-') {
        ++s.pos;
        c = at(s, s.pos);
        if (isDigit(c)) {
          uncapnum = scanDecimal(s);
          if (!isCaptureSlot(s, uncapnum)) failAt(s, ParseErrorKind::UndefinedNumberedReference);
          if (!atEnd(s) && at(s, s.pos) != close) failAt(s, ParseErrorKind::CaptureGroupNameInvalid);
        } else if (isBoundaryWordChar(c)) {
          std::u16string name = scanCapname(s);
          if (!isCaptureName(s, name)) failAt(s, ParseErrorKind::UndefinedNamedReference);
          uncapnum = captureNumberOfName(s, name);
          if (!atEnd(s) && at(s, s.pos) != close) failAt(s, ParseErrorKind::CaptureGroupNameInvalid);
        } else {
          failAt(s, ParseErrorKind::CaptureGroupNameInvalid);
        }
      }

      if ((capnum != -1 || uncapnum != -1) && !atEnd(s) && at(s, s.pos++) == close) {
        int node = makeNode(p, NodeKind::Capture, s.options);
        nodeAt(p, node).group = capnum;
        nodeAt(p, node).balancedGroup = uncapnum;
        return node;
      }
      failGrouping(p);
    }
    case u'(': {
      // (?(1)..), (?(name)..) test a group; anything else in the parens is an expression.
      int parenPos = s.pos;
      if (!atEnd(s)) {
        c = at(s, s.pos);
        if (isDigit(c)) {
          int capnum = scanDecimal(s);
          if (!atEnd(s) && at(s, s.pos++) == u')') {
            if (isCaptureSlot(s, capnum)) {
              int node = makeNode(p, NodeKind::BackreferenceConditional, s.options);
              nodeAt(p, node).group = capnum;
              return node;
            }
            failAt(s, ParseErrorKind::AlternationHasUndefinedReference);
          }
          failAt(s, ParseErrorKind::AlternationHasMalformedReference);
        }
        if (isBoundaryWordChar(c)) {
          std::u16string name = scanCapname(s);
          if (isCaptureName(s, name) && !atEnd(s) && at(s, s.pos++) == u')') {
            int node = makeNode(p, NodeKind::BackreferenceConditional, s.options);
            nodeAt(p, node).group = captureNumberOfName(s, name);
            return node;
          }
        }
      }
      kind = NodeKind::ExpressionConditional;
      s.pos = parenPos - 1;
      p.ignoreNextParen = true;
      int right = patternLength(s) - s.pos;
      if (right >= 3 && at(s, s.pos + 1) == u'?') {
        char16_t c2 = at(s, s.pos + 2);
        if (c2 == u'#') failAt(s, ParseErrorKind::AlternationHasComment);
        if (c2 == u'\'' ||
            (right >= 4 && c2 == u'<' && at(s, s.pos + 3) != u'!' && at(s, s.pos + 3) != u'='))
          failAt(s, ParseErrorKind::AlternationHasNamedCapture);
      }
      break;
    }
    default:
      --s.pos;
      kind = NodeKind::Group;
      // Options cannot be switched inside the condition of (?(.
      if (kindOf(p, p.group) != NodeKind::ExpressionConditional) scanOptions(s);
      if (atEnd(s)) failGrouping(p);
      c = at(s, s.pos++);
      if (c == u')') return -1;
      if (c != u':') failGrouping(p);
      break;
  }
  return makeNode(p, kind, s.options);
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

void scanRegex(Parser& p) {
  PatternScanner& s = p.s;
  int root = makeNode(p, NodeKind::Capture, s.options & ~IgnoreCase);
  nodeAt(p, root).group = 0;
  startGroup(p, root);

  bool isQuantifier = false;
  while (!atEnd(s)) {
    bool wasPrevQuantifier = isQuantifier;
    isQuantifier = false;
    scanBlank(s);

    // A run of plain text up to the next unit that means something.
    int start = s.pos;
    bool x = useOption(s, IgnorePatternWhitespace);
    while (!atEnd(s)) {
      char16_t c = at(s, s.pos);
      bool stops = x ? isStopperX(c) : isSpecial(c);
      if (stops && !(c == u'{' && !isTrueQuantifier(s))) break;
      ++s.pos;
    }
    int end = s.pos;
    scanBlank(s);

    char16_t c;
    if (atEnd(s)) {
      c = u'!';  // the end
    } else if (isSpecial(c = at(s, s.pos))) {
      isQuantifier = isQuantifierChar(c);
      ++s.pos;
    } else {
      c = u' ';  // an ordinary unit: go round again
    }

    if (start < end) {
      int unquantified = end - start - (isQuantifier ? 1 : 0);
      wasPrevQuantifier = false;
      if (unquantified > 0) addLiterals(p, start, unquantified);
      if (isQuantifier) p.unit = makeOne(p, at(s, end - 1));
    }

    switch (c) {
      case u'!':
        goto done;
      case u' ':
        continue;
      case u'[':
        p.unit = makeSetNode(p, scanCharClass(s, useOption(s, IgnoreCase)), s.options);
        break;
      case u'(': {
        pushOptions(s);
        int opened = scanGroupOpen(p);
        if (opened >= 0) {
          pushGroup(p);
          startGroup(p, opened);
        } else {
          popKeepOptions(s);
        }
        continue;
      }
      case u'|':
        addAlternate(p);
        continue;
      case u')':
        if (p.stack.empty()) failAt(s, ParseErrorKind::InsufficientOpeningParentheses);
        addGroup(p);
        popGroup(p);
        popOptions(s);
        if (p.unit < 0) continue;
        break;
      case u'\\':
        if (atEnd(s)) failAt(s, ParseErrorKind::UnescapedEndingBackslash);
        p.unit = backslashUnit(p);
        break;
      case u'^':
        p.unit = makeNode(p, useOption(s, Multiline) ? NodeKind::Bol : NodeKind::Beginning, s.options);
        break;
      case u'$':
        p.unit = makeNode(p, useOption(s, Multiline) ? NodeKind::Eol : NodeKind::EndZ, s.options);
        break;
      case u'.':
        p.unit = dotUnit(p);
        break;
      default:  // a quantifier
        if (p.unit < 0)
          failAt(s, wasPrevQuantifier ? ParseErrorKind::NestedQuantifiersNotParenthesized
                                      : ParseErrorKind::QuantifierAfterNothing);
        --s.pos;
        break;
    }

    scanBlank(s);
    if (atEnd(s) || !(isQuantifier = isTrueQuantifier(s))) {
      addUnitToConcatenation(p);
      continue;
    }

    c = at(s, s.pos++);
    {
      int min = 0;
      int max = 0;
      switch (c) {
        case u'*':
          max = kInfinite;
          break;
        case u'?':
          max = 1;
          break;
        case u'+':
          min = 1;
          max = kInfinite;
          break;
        default: {  // {n}, {n,}, {n,m}
          int braceStart = s.pos;
          max = min = scanDecimal(s);
          if (braceStart < s.pos && !atEnd(s) && at(s, s.pos) == u',') {
            ++s.pos;
            max = atEnd(s) || at(s, s.pos) == u'}' ? kInfinite : scanDecimal(s);
          }
          if (braceStart == s.pos || atEnd(s) || at(s, s.pos++) != u'}') {
            addUnitToConcatenation(p);
            s.pos = braceStart - 1;
            continue;
          }
          break;
        }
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
  }
done:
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
