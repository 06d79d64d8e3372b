#include "arguments.h"
#include "console.h"
#include "run.h"

int main(int argc, char** argv) {
  std::vector<std::u16string> cmdArgs = tolbrisk::commandArguments(argc, argv);
  const int exitCode = tolbrisk::run(cmdArgs);
  tolbrisk::flushConsole();
  return exitCode;
}
