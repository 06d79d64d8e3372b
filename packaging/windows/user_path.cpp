#include "user_path.h"

namespace tolbrisk::setup {
namespace {

std::u16string_view withoutTrailingBackslash(std::u16string_view folder) {
  if (!folder.empty() && folder.back() == u'\\') folder.remove_suffix(1);
  return folder;
}

// Windows compares folder names without regard to case; the ASCII letters are what tell
// apart the spellings of one folder that people and installers write.
bool sameFolder(std::u16string_view a, std::u16string_view b) {
  a = withoutTrailingBackslash(a);
  b = withoutTrailingBackslash(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Calls visit with the start and end of each element, first to last, until it returns true.
template <typename Visit>
void forEachElement(std::u16string_view path, Visit visit) {
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = std::min(path.find(u';', begin), path.size());
    if (visit(begin, end)) return;
    if (end == path.size()) return;
    begin = end + 1;
  }
}

}  // namespace

bool pathHolds(std::u16string_view path, std::u16string_view folder) {
  bool held = false;
  forEachElement(path, [&](std::size_t begin, std::size_t end) {
    held = sameFolder(path.substr(begin, end - begin), folder);
    return held;
  });
  return held;
}

std::u16string additionFor(std::u16string_view path, std::u16string_view folder) {
  if (path.empty() || path.back() == u';') return std::u16string(folder);
  return u";" + std::u16string(folder);
}

std::optional<std::u16string> withoutAddition(std::u16string_view path, std::u16string_view added) {
  const bool separatorAdded = !added.empty() && added.front() == u';';
  const std::u16string_view folder = separatorAdded ? added.substr(1) : added;
  std::optional<std::size_t> last;
  forEachElement(path, [&](std::size_t begin, std::size_t end) {
    if (path.substr(begin, end - begin) == folder) last = begin;
    return false;
  });
  if (!last || folder.empty()) return std::nullopt;
  std::size_t begin = *last;
  std::size_t end = begin + folder.size();
  // The semicolon the installer put before the folder; else the one after it, where the user
  // has since added elements behind it.
  if (separatorAdded && begin > 0)
    --begin;
  else if (end < path.size())
    ++end;
  std::u16string rest(path);
  rest.erase(begin, end - begin);
  return rest;
}

}  // namespace tolbrisk::setup
