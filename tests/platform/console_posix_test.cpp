// The console's output to a file: when lines leave the buffer.
#include "tolbrisk/platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "scratch_folder.h"

namespace tolbrisk {
namespace {

using testing::readFile;
using testing::ScratchFolder;

// A line may name a move not yet made: however much is buffered, lines go out only where the
// pass says all of them are done, never from inside the write of a line.
TEST(ConsoleToFile, WritesLinesOutOnlyWhereItIsToldAndAtTheBufferLimit) {
  ScratchFolder scratch;
  const auto log = scratch.path / "log.txt";
  fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int file = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(file, 0);
  dup2(file, STDOUT_FILENO);
  close(file);
  const std::u16string line(99, u'x');
  for (int i = 0; i < 2000; ++i) writeLine(line);  // 200 KB, three times the buffer's limit
  writeLine({{u"a name: "}, {.text = u"x", .isName = true}});
  const size_t beforeFlush = readFile(log).size();
  flushConsoleWhenDue();  // past the limit, whatever the time
  const size_t afterFlush = readFile(log).size();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_EQ(beforeFlush, 0u);
  EXPECT_EQ(afterFlush, 2000u * 100 + 10);
}

}  // namespace
}  // namespace tolbrisk
