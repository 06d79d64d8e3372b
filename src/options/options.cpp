#include "options.h"

#include "console.h"

namespace tolbrisk {

RunSettings parseOptions(const std::vector<std::u16string>&) { return {}; }

void outputHelp() { writeLine(u"Command line program with options to rename files using"); }

}  // namespace tolbrisk
