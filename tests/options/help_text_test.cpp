#include <gtest/gtest.h>

#include "recording_console.h"
#include "tolbrisk/options/options.h"

namespace tolbrisk {
namespace {

TEST(HelpText, IsTheThirtyLinesByteForByte) {
  testing::resetConsole();
  outputHelp();
  const std::u16string expected =
      u"Command line program with options to rename files using\n"
      u"regular expressions.\n"
      u"\n"
      u"Example use: Renaming files from digital camera by prefixing\n"
      u"number and move the sequence letter for panorama photos to the end.\n"
      u"     From IMG_####.JPG to 2####.jpg\n"
      u"          ST@_####.JPG to 2####@.jpg\n"
      u"\n"
      u"  Usage:  -i\"<image folder>\" -p[prefix]\n"
      u"\n"
      u"  Parameters:\n"
      u"     -i\"<image folder>\"\n"
      u"          Image folder to use as input folder.\n"
      u"     -s   Processes directories and subdirectories.\n"
      u"     -o   Output matches only, don't rename.\n"
      u"     -r#i<regular expression>\n"
      u"          Regular Expression with # sequence number Input pattern.\n"
      u"     -r#o<regular expression>\n"
      u"          Regular Expression with # sequence number Output pattern.\n"
      u"          Note that .NET regular epxressions use $number style substitutions.\n"
      u"\n"
      u"     -e\"<name>\"\n"
      u"          Create right-click folder entry for Windows Explorer.\n"
      u"          This will ignore the -i option.\n"
      u"     -p\t Do not pause for key press when finished.\n"
      u"\n"
      u"  With the -h or -? options, you can get this help.\n"
      u"\n"
      u"  See README.md in the Tolbrisk project for the full guide.\n"
      u"  Copyright (c) 2026 the Tolbrisk authors\n";
  EXPECT_EQ(testing::recordedOutput(), expected);
}

}  // namespace
}  // namespace tolbrisk
