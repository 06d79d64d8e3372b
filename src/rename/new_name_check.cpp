#include "new_name_check.h"

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {

const char16_t* newNameProblem(std::u16string_view name) {
  if (name.empty()) return u"is empty";
  if (name == u"." || name == u"..") return u"names a folder, not a file";
  if (name.find_first_of(pathSeparators()) != std::u16string_view::npos) return u"holds a path separator";
  if (name.find(u'\0') != std::u16string_view::npos) return u"holds a NUL character";
  return systemNameProblem(name);
}

bool fitNewName(std::u16string& newName, bool cut) {
  if (!cut) return nameFitsOnDisk(newName);
  if (!newName.empty() && newName.back() >= 0xD800 && newName.back() <= 0xDBFF) newName.pop_back();
  newName.append(u"...");
  return false;
}

}  // namespace tolbrisk
