#include "rename.h"

#include "console.h"

namespace tolbrisk {

RenameOutcome renameFiles(const RunSettings& settings) {
  writeLine(u"Progressing " + settings.inputFolder);
  return RenameOutcome::Completed;
}

}  // namespace tolbrisk
