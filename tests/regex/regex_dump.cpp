// The stage dumps; see regex_dump.h.
#include "regex_dump.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace tolbrisk::regex {
namespace {

const char* const kNodeNames[] = {"One",
                                  "Notone",
                                  "Set",
                                  "Multi",
                                  "Oneloop",
                                  "Notoneloop",
                                  "Setloop",
                                  "Onelazy",
                                  "Notonelazy",
                                  "Setlazy",
                                  "Oneloopatomic",
                                  "Notoneloopatomic",
                                  "Setloopatomic",
                                  "Backreference",
                                  "Bol",
                                  "Eol",
                                  "Boundary",
                                  "NonBoundary",
                                  "Beginning",
                                  "Start",
                                  "EndZ",
                                  "End",
                                  "Empty",
                                  "Nothing",
                                  "Alternate",
                                  "Concatenate",
                                  "Loop",
                                  "Lazyloop",
                                  "Capture",
                                  "Group",
                                  "Atomic",
                                  "PositiveLookaround",
                                  "NegativeLookaround",
                                  "BackreferenceConditional",
                                  "ExpressionConditional"};

struct OpcodeText {
  const char* name;
  const char* operands;  // one letter an operand: c unit, s set, t text and length, n number
};

const OpcodeText kOpcodes[] = {{"One", "c"},
                               {"Notone", "c"},
                               {"Set", "s"},
                               {"Multi", "t"},
                               {"Ref", "n"},
                               {"Onerep", "cn"},
                               {"Notonerep", "cn"},
                               {"Setrep", "sn"},
                               {"Oneloop", "cn"},
                               {"Notoneloop", "cn"},
                               {"Setloop", "sn"},
                               {"Onelazy", "cn"},
                               {"Notonelazy", "cn"},
                               {"Setlazy", "sn"},
                               {"Oneloopatomic", "cn"},
                               {"Notoneloopatomic", "cn"},
                               {"Setloopatomic", "sn"},
                               {"Bol", ""},
                               {"Eol", ""},
                               {"Boundary", ""},
                               {"NonBoundary", ""},
                               {"Beginning", ""},
                               {"Start", ""},
                               {"EndZ", ""},
                               {"End", ""},
                               {"Nothing", ""},
                               {"Lazybranch", "n"},
                               {"Branchmark", "n"},
                               {"Lazybranchmark", "n"},
                               {"Nullcount", "n"},
                               {"Setcount", "n"},
                               {"Branchcount", "nn"},
                               {"Lazybranchcount", "nn"},
                               {"Nullmark", ""},
                               {"Setmark", ""},
                               {"Capturemark", "nn"},
                               {"Getmark", ""},
                               {"Setjump", ""},
                               {"Backjump", ""},
                               {"Forejump", ""},
                               {"Testref", "n"},
                               {"Goto", "n"},
                               {"Stop", ""},
                               {"Memo", "n"},
                               // The unit opcode it tests, its unit or set, whether negated.
                               {"Lookunit", "ouN"},
                               // A count, then that many units: a set, or -1 - ch.
                               {"Setrun", "r"}};

void appendUnit(std::string& out, char16_t c) {
  if (c >= 0x21 && c < 0x7F) {
    out.push_back(static_cast<char>(c));
    return;
  }
  char code[8];
  std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
  out += code;
}

void appendSet(std::string& out, const SetPool& sets, int set) {
  out.push_back('[');
  for (const CharRange& r : setRanges(sets, set)) {
    appendUnit(out, r.first);
    if (r.last != r.first) {
      out.push_back('-');
      appendUnit(out, r.last);
    }
  }
  out.push_back(']');
}

std::string count(int n) {
  return n == kInfinite ? "inf" : std::to_string(n);
}

// " min..max", appended piece by piece (GCC 12 warns wrongly on chains of + here).
void appendCounts(std::string& out, const Node& node) {
  out.push_back(' ');
  out.append(count(node.min)).append("..").append(count(node.max));
}

void appendNode(std::string& out, const Tree& tree, const Node& node) {
  out += kNodeNames[static_cast<int>(node.kind)];
  if (isUnitLoop(node.kind) || isOneUnitLeaf(node.kind)) {
    out.push_back(' ');
    if (node.set >= 0) {
      appendSet(out, tree.sets, node.set);
    } else {
      if (unitOfLoop(node.kind) == NodeKind::Notone || node.kind == NodeKind::Notone) out.push_back('^');
      appendUnit(out, node.ch);
    }
    if (isUnitLoop(node.kind)) appendCounts(out, node);
  }
  switch (node.kind) {
    case NodeKind::Multi:
      out += " \"";
      for (char16_t c : node.str) appendUnit(out, c);
      out.push_back('"');
      break;
    case NodeKind::Loop:
    case NodeKind::Lazyloop:
      appendCounts(out, node);
      break;
    case NodeKind::Capture:
      out.append(" ").append(std::to_string(node.group));
      if (node.balancedGroup != -1) out.append(" -").append(std::to_string(node.balancedGroup));
      break;
    case NodeKind::Backreference:
    case NodeKind::BackreferenceConditional:
      out.append(" ").append(std::to_string(node.group));
      break;
    default:
      break;
  }
  if ((node.options & kRightToLeft) != 0) out += " rtl";
}

}  // namespace

std::string dumpText(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) appendUnit(out, c);
  return out;
}

std::string dumpTree(const Tree& tree) {
  std::string out;
  std::vector<std::pair<int, int>> stack{{tree.root, 0}};  // node, depth
  while (!stack.empty()) {
    auto [index, depth] = stack.back();
    stack.pop_back();
    const Node& node = tree.nodes[static_cast<std::size_t>(index)];
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    appendNode(out, tree, node);
    out.push_back('\n');
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
      stack.emplace_back(*child, depth + 1);
  }
  return out;
}

std::string dumpShortcuts(const FindShortcuts& find, const SetPool& sets) {
  std::string out;
  if (find.leadingAnchor != NodeKind::Empty)
    out += std::string("anchor ") + kNodeNames[static_cast<int>(find.leadingAnchor)];
  auto addSet = [&](const char* what, int set) {
    if (set < 0) return;
    if (!out.empty()) out.push_back(' ');
    out += what;
    appendSet(out, sets, set);
  };
  addSet("first ", find.firstSet);
  for (std::size_t i = 1; i < find.prefixSets.size(); ++i) addSet("then ", find.prefixSets[i]);
  addSet("loop ", find.loopSet);
  addSet("follow ", find.followSet);
  return out.empty() ? "none" : out;
}

std::string dumpProgram(const Program& program) {
  std::string out;
  for (std::size_t ip = 0; ip < program.code.size();) {
    const int op = program.code[ip];
    const OpcodeText& text = kOpcodes[op & OpCodeMask];
    out.append(std::to_string(ip)).append(" ").append(text.name);
    if ((op & OpRightToLeft) != 0) out += " rtl";
    if ((op & OpCaseInsensitive) != 0) out += " ci";
    std::size_t next = ip + 1;
    int tested = OpOne;  // the unit opcode a Lookunit tests
    for (const char* kind = text.operands; *kind != '\0'; ++kind) {
      const int value = program.code[next++];
      out.push_back(' ');
      switch (*kind) {
        case 'c':
          appendUnit(out, static_cast<char16_t>(value));
          break;
        case 's':
          appendSet(out, program.sets, value);
          break;
        case 'o':
          tested = value;
          out += kOpcodes[value].name;
          break;
        case 'u':
          if (tested == OpSet)
            appendSet(out, program.sets, value);
          else
            appendUnit(out, static_cast<char16_t>(value));
          break;
        case 'N':
          out += value != 0 ? "negated" : "not-negated";
          break;
        case 'r':
          for (int i = 0; i < value; ++i) {
            const int unit = program.code[next++];
            if (unit < 0)
              appendUnit(out, static_cast<char16_t>(-1 - unit));
            else
              appendSet(out, program.sets, unit);
          }
          break;
        case 't': {
          const int length = program.code[next++];
          out.push_back('"');
          for (int i = 0; i < length; ++i)
            appendUnit(out, program.text[static_cast<std::size_t>(value + i)]);
          out.push_back('"');
          break;
        }
        default:
          out += count(value);
          break;
      }
    }
    out.push_back('\n');
    ip = next;
  }
  return out;
}

}  // namespace tolbrisk::regex
