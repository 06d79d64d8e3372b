// regex_probe: answers conformance cases, one JSON object per line on stdin, one answer per
// line on stdout, in the .NET oracle's protocol, so the same comparison measures both.
#include "probe_case.h"

#include <iostream>
#include <string>

int main() {
  using namespace tolbrisk::probe;
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    Json answer;
    try {
      answer = answerCase(parseJsonLine(line));
    } catch (const std::exception& e) {
      answer = {{"id", nullptr}, {"ok", false}, {"error", std::string("BadRequest: ") + e.what()}};
    }
    // Flushed per line, so a driver can pair each request with its answer as it goes.
    std::cout << dumpJsonLine(answer) << '\n' << std::flush;
  }
}
