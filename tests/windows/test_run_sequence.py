"""A run from banner to exit code under Wine: the listing, the help text, the acknowledgements
and the pause, read from redirected standard output."""
import unittest

from under_wine import TempFolderCase, run, windows_path

PAUSE = "Press Any Key To Continue"

# The help text up to the two lines about the authors, which the suite checks only for their
# indent.
HELP = [
    "Command line program with options to rename files using",
    "regular expressions.",
    "",
    "Example use: Renaming files from digital camera by prefixing",
    "number and move the sequence letter for panorama photos to the end.",
    "     From IMG_####.JPG to 2####.jpg",
    "          ST@_####.JPG to 2####@.jpg",
    "",
    '  Usage:  -i"<image folder>" -p[prefix]',
    "",
    "  Parameters:",
    '     -i"<image folder>"',
    "          Image folder to use as input folder.",
    "     -s   Processes directories and subdirectories.",
    "     -o   Output matches only, don't rename.",
    "     -r#i<regular expression>",
    "          Regular Expression with # sequence number Input pattern.",
    "     -r#o<regular expression>",
    "          Regular Expression with # sequence number Output pattern.",
    "          Note that .NET regular epxressions use $number style substitutions.",
    "",
    '     -e"<name>"',
    "          Create right-click folder entry for Windows Explorer.",
    "          This will ignore the -i option.",
    "     -p\t Do not pause for key press when finished.",
    "",
    "  With the -h or -? options, you can get this help.",
    "",
]
HELP_LINES = len(HELP) + 2
EMPTY_PAIR = "RegEx 1:  => " + HELP[0]


class RunSequence(TempFolderCase):
    def assertHelpAt(self, lines, start):
        """The help text at lines[start:], its first line appended to whatever precedes it."""
        self.assertTrue(lines[start].endswith(HELP[0]), lines[start])
        self.assertEqual(lines[start + 1:start + len(HELP)], HELP[1:])
        for line in lines[start + len(HELP):start + HELP_LINES]:
            self.assertRegex(line, r"^  \S")

    def test_banner_comes_first(self):
        lines = run("-p", cwd=self.folder).lines
        self.assertRegex(lines[0], r"^Tolbrisk v1\.5 \S")

    def test_no_arguments_list_the_empty_pair_with_the_help_and_pause(self):
        result = run(cwd=self.folder)
        lines = result.lines
        self.assertEqual(lines[1], EMPTY_PAIR)
        self.assertHelpAt(lines, 1)
        self.assertEqual(lines[1 + HELP_LINES:], [PAUSE])
        self.assertEqual(result.exit_code, 0)

    def test_h_writes_the_help_where_it_stands_and_the_listing_writes_it_again(self):
        lines = run("-s", "-h", "-p", cwd=self.folder).lines
        self.assertEqual(lines[1], "Processing sub directories")
        self.assertEqual(lines[2:2 + len(HELP)], HELP)
        self.assertEqual(lines[2 + HELP_LINES], "Not waiting for keypress when done")
        self.assertEqual(lines[3 + HELP_LINES], EMPTY_PAIR)
        self.assertHelpAt(lines, 3 + HELP_LINES)
        self.assertEqual(len(lines), 3 + 2 * HELP_LINES)

    def test_acknowledgements_follow_the_order_of_the_options_and_p_skips_the_pause(self):
        result = run("-o", "-P", "-s", "-o", cwd=self.folder)
        lines = result.lines
        self.assertEqual(lines[1:5], ["Output only", "Not waiting for keypress when done",
                                      "Processing sub directories", "Output only"])
        self.assertEqual(lines[5], EMPTY_PAIR)
        self.assertEqual(len(lines), 5 + HELP_LINES)
        self.assertNotIn(PAUSE, lines)
        self.assertEqual(result.exit_code, 0)

    def test_listing_brings_the_help_where_an_output_text_is_shorter_than_its_number(self):
        lines = run("-r1iIMG", "-r1oab", "-r2ix", "-r2oab", "-p", cwd=self.folder).lines
        self.assertEqual(lines[2], EMPTY_PAIR)
        self.assertEqual(lines[2 + HELP_LINES], "RegEx 2: IMG => ab")
        self.assertEqual(lines[3 + HELP_LINES], "RegEx 3: x => " + HELP[0])
        self.assertEqual(len(lines), 3 + 2 * HELP_LINES)

    def test_the_pause_reads_nothing_from_redirected_input(self):
        # The input belongs to whoever started the run: after it, the file is where it was.
        keys = self.folder / "keys"
        keys.write_bytes(b"x\r\n")
        with open(keys, "rb") as stdin:
            result = run(cwd=self.folder, stdin=stdin, timeout=20)
            self.assertEqual(stdin.tell(), 0)
        self.assertTrue(result.output.endswith((PAUSE + "\r\n").encode()), result.output)
        self.assertEqual(result.exit_code, 0)

    def test_a_folder_that_cannot_be_used_is_named_and_the_run_ends_with_1_after_the_pause(self):
        (self.folder / "photos").mkdir()
        (self.folder / "IMG_1.JPG").write_text("")
        base = windows_path(self.folder)
        cases = [([f"-i{base}\\photos"], None),
                 (["-i", "photos"], "Could not use the folder ' photos': not found"),
                 ([f"-i{base}\\missing"], f"Could not use the folder '{base}\\missing': not found"),
                 (["-iIMG_1.JPG"], "Could not use the folder 'IMG_1.JPG': not a folder")]
        for args, line in cases:
            with self.subTest(args=args):
                result = run(*args, "-r0iIMG", "-r0oPhoto", cwd=self.folder)
                if line is None:
                    self.assertIn("Progressing " + args[0][2:], result.lines)
                    self.assertEqual(result.exit_code, 0)
                else:
                    self.assertEqual(result.lines[-2:], [line, PAUSE])
                    self.assertEqual(result.exit_code, 1)
                self.assertTrue((self.folder / "IMG_1.JPG").exists())

    def test_every_spelling_windows_accepts_for_a_folder_names_it(self):
        (self.folder / "photos").mkdir()
        base = windows_path(self.folder)
        spellings = [f"{base}\\photos", f"{base}\\.\\photos", f"{base}\\photos\\..\\photos",
                     f"{base}\\\\photos", f"{base}\\photos\\", base.replace("\\", "/") + "/photos",
                     "photos", ".\\photos"]
        for folder in spellings:
            with self.subTest(folder=folder):
                lines = run("-i" + folder, "-p", cwd=self.folder).lines
                self.assertIn("Progressing " + folder, lines)

if __name__ == "__main__":
    unittest.main()
