#include <exception>

#include "tolbrisk/app/run.h"
#include "tolbrisk/platform/arguments.h"
#include "tolbrisk/platform/console.h"
#include "tolbrisk/platform/text_encoding.h"

int main(int argc, char** argv) {
  int exitCode = 1;
  try {
    std::vector<std::u16string> cmdArgs = tolbrisk::commandArguments(argc, argv);
    exitCode = tolbrisk::run(cmdArgs);
  } catch (const std::exception& failure) {
    // Nothing below handles it (memory ran out, for one): say so on the console and stop.
    tolbrisk::writeLine(u"Tolbrisk stopped: " + tolbrisk::decodeUtf8Lossless(failure.what()));
  }
  tolbrisk::flushConsole();
  // Some lines never reached their reader: the run's record is incomplete, so it is no success.
  if (exitCode == 0 && tolbrisk::outputFailed()) exitCode = 1;
  return exitCode;
}
