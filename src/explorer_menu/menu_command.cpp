#include "menu_command.h"

namespace tolbrisk {

void rewriteForMenu(std::vector<std::u16string>& cmdArgs) {
  for (std::u16string& argument : cmdArgs) {
    // An empty argument and a lone hyphen have no option letter to test, and stay.
    if (argument.size() < 2 || argument[0] != u'-') continue;
    // Unlike option parsing, these tests heed letter case: -I and -E arguments stay as given.
    if (argument[1] == u'i') argument.clear();
    // Only an -e with its name attached gives way to the clicked folder; a bare -e (its name
    // in the next argument) stays, and the stored command registers again.
    if (argument.size() > 2 && argument[1] == u'e') argument = u"-i\"%1\"";
  }
}

std::u16string menuCommandLine(const std::u16string& executable,
                               const std::vector<std::u16string>& cmdArgs) {
  std::u16string line = u"\"" + executable + u"\" ";
  for (std::size_t i = 0; i < cmdArgs.size(); ++i) {
    if (i > 0) line += u' ';
    line += cmdArgs[i];
  }
  return line;
}

}  // namespace tolbrisk
