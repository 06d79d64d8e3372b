// A program that breaks the interpreter's invariants (no pattern compiles to one) must come
// back as a fault, never as a match: a capture outside the text, a read below the group stack.
// A debug build stops at the assertion instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter.h"
#include "program.h"

namespace rx = tolbrisk::regex;

namespace {

struct BrokenProgram {
  const char* what;
  std::vector<int> code;
};

TEST(EngineFault, BrokenStateIsAFaultNotAMatch) {
  const BrokenProgram programs[] = {
      // Capturemark takes Setcount's 1000 for a mark: group 0 would end far past the text.
      {"capture outside the text",
       {rx::OpLazybranch, 9, rx::OpSetcount, 1000, rx::OpCapturemark, 0, -1, rx::OpStop, 0}},
      // Getmark with nothing on the group stack.
      {"read below the group stack", {rx::OpLazybranch, 5, rx::OpGetmark, rx::OpStop, 0, rx::OpStop}},
  };
  const std::u16string text = u"ab";
  for (const BrokenProgram& broken : programs) {
    rx::Program program;
    program.code = broken.code;
    program.slotCount = 1;
    rx::Runner runner;
    rx::SearchResult found = rx::SearchResult::Fault;  // stays so where a debug build's child stops
    EXPECT_DEBUG_DEATH(found = rx::search(runner, program, text.data(), 0, 2, 0, 0), "") << broken.what;
    EXPECT_EQ(found, rx::SearchResult::Fault) << broken.what;
  }
}

}  // namespace
