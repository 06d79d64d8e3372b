// The pattern listing: one line per number from 0, the help text wherever an output pattern
// has fewer than number + 1 characters, and the texts written back exactly as given.
#include <gtest/gtest.h>

#include "program_runner.h"

namespace tolbrisk::e2e {
namespace {

const std::string kHead =
    "Tolbrisk v1.5 Copyright (c) 2026 the Tolbrisk authors\nNot waiting for keypress when done\n";

// The listing of a run with -p first and then these arguments.
std::string listing(std::vector<std::string> arguments) {
  ProgramRun run;
  run.arguments = {"-p"};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  const ProgramResult result = runProgram(run);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.output.starts_with(kHead)) << result.output;
  return result.output.substr(kHead.size());
}

std::string helpText() {
  const std::string empty = listing({});
  return empty.substr(std::string("RegEx 1:  => ").size());
}

TEST(PatternListing, PatternsFromZeroShowBothTextsAndNoHelp) {
  EXPECT_EQ(listing({"-r0iIMG_([0-9]+).JPG", "-r0oPhoto$1.jpg"}),
            "RegEx 1: IMG_([0-9]+).JPG => Photo$1.jpg\n");
}

TEST(PatternListing, PatternsFromOneListTheEmptyPatternZeroWithHelpFirst) {
  const std::string help = helpText();
  ASSERT_TRUE(help.starts_with("Command line program")) << help;
  EXPECT_EQ(listing({"-r1iabc", "-r1oxy"}), "RegEx 1:  => " + help + "RegEx 2: abc => xy\n");
}

TEST(PatternListing, OutputShorterThanNumberPlusOneBringsTheHelp) {
  const std::string help = helpText();
  EXPECT_EQ(listing({"-r1iabc", "-r1ox"}), "RegEx 1:  => " + help + "RegEx 2: abc => " + help);
  EXPECT_EQ(listing({"-r0ia", "-r0ob", "-r2ic", "-r2oxyz"}),
            "RegEx 1: a => b\nRegEx 2:  => " + help + "RegEx 3: c => xyz\n");
  // An input pattern without an output pattern of its number.
  EXPECT_EQ(listing({"-r0ia", "-r0ob", "-r1iq"}), "RegEx 1: a => b\nRegEx 2: q => " + help);
}

TEST(PatternListing, ArgumentsJoinCutAndLoseOuterQuotesOnTheirWayToTheTexts) {
  EXPECT_EQ(listing({"-r0iIMG one", "two", "-r0o\"new -name\""}),
            "Passed over '-name\"': not an option, cut from RegEx 1's output pattern, as \" -\" ends a "
            "pattern (an "
            "output pattern cannot hold a space and a hyphen)\nRegEx 1: IMG one two => \"new\n");
  EXPECT_EQ(listing({"-rx", "r0obar", "-R0Ifoo"}), "RegEx 1: foo => bar\n");
}

TEST(PatternListing, BytesThatAreNotUtf8ComeBackUnchanged) {
  EXPECT_EQ(listing({"-r0i\xFF\xFE", "-r0o\xC3\x28\xE9t\xC3\xA9"}),
            "RegEx 1: \xFF\xFE => \xC3\x28\xE9t\xC3\xA9\n");
}

}  // namespace
}  // namespace tolbrisk::e2e
