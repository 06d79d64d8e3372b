#include "arguments.h"

#include <windows.h>
#include <shellapi.h>

namespace tolbrisk {

std::vector<std::u16string> commandArguments(int, char**) {
  std::vector<std::u16string> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(wide[i]));
  LocalFree(wide);
  return args;
}

}  // namespace tolbrisk
