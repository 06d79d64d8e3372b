#include "tolbrisk/platform/arguments.h"

// windows.h first: shellapi.h builds on its definitions.
#include <windows.h>

#include <shellapi.h>

#include <stdexcept>

#include "tolbrisk/platform/text_encoding.h"
#include "win32_error.h"

namespace tolbrisk {

std::vector<std::u16string> commandArguments(int, char**) {
  std::vector<std::u16string> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Without its arguments the run would do something it was not asked to: it stops instead.
  if (wide == nullptr) {
    throw std::runtime_error(
        encodeUtf8Lossless(u"Failed to read the command line: " + win32ErrorText(GetLastError())));
  }
  for (int i = 1; i < count; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(wide[i]));
  LocalFree(wide);
  return args;
}

}  // namespace tolbrisk
