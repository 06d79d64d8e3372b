#include <exception>

#include "arguments.h"
#include "console.h"
#include "run.h"
#include "text_encoding.h"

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
  return exitCode;
}
