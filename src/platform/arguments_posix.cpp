#include "tolbrisk/platform/arguments.h"

#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {

std::vector<std::u16string> commandArguments(int argc, char** argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(decodeUtf8Lossless(argv[i]));
  return args;
}

}  // namespace tolbrisk
