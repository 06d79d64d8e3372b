#include "tolbrisk/options/options.h"

#include "tolbrisk/platform/console.h"

namespace tolbrisk {

void outputHelp() {
  writeLine(u"Command line program with options to rename files using");
  writeLine(u"regular expressions.");
  writeLine(u"");
  writeLine(u"Example use: Renaming files from digital camera by prefixing");
  writeLine(u"number and move the sequence letter for panorama photos to the end.");
  writeLine(u"     From IMG_####.JPG to 2####.jpg");
  writeLine(u"          ST@_####.JPG to 2####@.jpg");
  writeLine(u"");
  // Two pieces joined, each bringing its own space: hence two after the colon.
  writeLine(
      u"  Usage: "
      u" -i\"<image folder>\" -p[prefix]");
  writeLine(u"");
  writeLine(u"  Parameters:");
  writeLine(u"     -i\"<image folder>\"");
  writeLine(u"          Image folder to use as input folder.");
  writeLine(u"     -s   Processes directories and subdirectories.");
  writeLine(u"     -o   Output matches only, don't rename.");
  writeLine(u"     -r#i<regular expression>");
  writeLine(u"          Regular Expression with # sequence number Input pattern.");
  writeLine(u"     -r#o<regular expression>");
  writeLine(u"          Regular Expression with # sequence number Output pattern.");
  writeLine(u"          Note that .NET regular epxressions use $number style substitutions.");
  writeLine(u"");
  writeLine(u"     -e\"<name>\"");
  writeLine(u"          Create right-click folder entry for Windows Explorer.");
  writeLine(u"          This will ignore the -i option.");
  writeLine(u"     -p\t Do not pause for key press when finished.");
  writeLine(u"");
  writeLine(u"  With the -h or -? options, you can get this help.");
  writeLine(u"");
  writeLine(u"  See README.md in the Tolbrisk project for the full guide.");
  writeLine(u"  Copyright (c) 2026 the Tolbrisk authors");
}

}  // namespace tolbrisk
