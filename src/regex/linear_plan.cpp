// The items of a plain row; see linear_plan.h.
#include "linear_plan.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "unit_match.h"

namespace tolbrisk::regex {
namespace {

// The item for the opcode at pc, with the number of code entries it takes; none for an
// opcode a row may not hold. Marks and captures are paired by the caller.
struct Read {
  std::optional<LinearItem> item;  // none for a memo point, which a row runs past
  int width = 0;                   // 0: not an opcode of a row
};

LinearItem unitItem(LinearItem::Kind kind, int base, const int* pc, int count) {
  LinearItem item;
  item.kind = kind;
  item.test = static_cast<std::uint8_t>(unitKind(base));
  item.operand = pc[1];
  item.count = count;
  return item;
}

Read readOpcode(const int* pc) {
  if ((*pc & OpRightToLeft) != 0) return {};
  const int base = *pc & OpCodeMask;
  LinearItem item;
  switch (base) {
    case OpOne:
    case OpNotone:
    case OpSet:
      // As its rep of one, whose kind lines up with the single units' order.
      return {unitItem(LinearItem::Units, OpOnerep + (base - OpOne), pc, 1), 2};
    case OpOnerep:
    case OpNotonerep:
    case OpSetrep:
      return {unitItem(LinearItem::Units, base, pc, pc[2]), 3};
    case OpOneloop:
    case OpNotoneloop:
    case OpSetloop:
      return {unitItem(LinearItem::Greedy, base, pc, pc[2]), 3};
    case OpOnelazy:
    case OpNotonelazy:
    case OpSetlazy:
      return {unitItem(LinearItem::Lazy, base, pc, pc[2]), 3};
    case OpOneloopatomic:
    case OpNotoneloopatomic:
    case OpSetloopatomic:
      return {unitItem(LinearItem::Atomic, base, pc, pc[2]), 3};
    case OpSetrun:
      item.kind = LinearItem::Row;
      item.count = pc[1];
      return {item, 2 + pc[1]};
    case OpMulti:
      item.kind = LinearItem::Text;
      item.operand = pc[1];
      item.count = pc[2];
      return {item, 3};
    case OpBol:
    case OpEol:
    case OpBoundary:
    case OpNonBoundary:
    case OpBeginning:
    case OpStart:
    case OpEndZ:
    case OpEnd:
      item.kind = LinearItem::Anchor;
      item.operand = base;
      return {item, 1};
    case OpSetmark:
      item.kind = LinearItem::Mark;
      return {item, 1};
    case OpCapturemark:
      if (pc[2] != -1) return {};  // a balancing group
      item.kind = LinearItem::Capture;
      item.operand = pc[1];
      return {item, 3};
    case OpMemo:
      return {std::nullopt, 2};
    default:
      return {};
  }
}

}  // namespace

void planLinear(Program& program) {
  program.linear.clear();
  const std::vector<int>& code = program.code;
  const int stop = static_cast<int>(code.size()) - 1;
  // The opening branch to the Stop at the end, which every program has.
  if (code.size() < 3 || code[0] != OpLazybranch || code[1] != stop || code.back() != OpStop ||
      program.start.entry != 2)
    return;
  std::vector<LinearItem> items;
  std::vector<int> openMarks;  // item indexes of the Marks not yet closed
  int afterPrefix = 0;
  for (int at = 2; at < stop;) {
    const Read read = readOpcode(code.data() + at);
    if (read.width == 0) return;
    if (at == program.start.afterPrefix) afterPrefix = static_cast<int>(items.size());
    if (read.item) {
      LinearItem item = *read.item;
      item.code = at;
      if (item.kind == LinearItem::Mark) openMarks.push_back(static_cast<int>(items.size()));
      if (item.kind == LinearItem::Capture) {
        if (openMarks.empty()) return;
        item.count = openMarks.back();
        openMarks.pop_back();
      }
      if ((item.kind == LinearItem::Greedy || item.kind == LinearItem::Lazy) && !program.loopFollow.empty())
        item.follow = program.loopFollow[static_cast<std::size_t>(at)];
      items.push_back(item);
    }
    at += read.width;
  }
  if (!openMarks.empty() || items.empty()) return;
  if (program.start.prefixUnits > 0 && afterPrefix == 0) return;
  program.linear = std::move(items);
  program.linearAfterPrefix = afterPrefix;
}

}  // namespace tolbrisk::regex
