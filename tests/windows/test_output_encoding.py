"""What the program writes, byte for byte: CRLF line ends and UTF-8 when standard output is
redirected, the console's own characters when it is a console."""
import unicodedata
import unittest

from under_wine import Console, TempFolderCase, run, windows_path


class RedirectedOutput(TempFolderCase):
    def test_every_line_ends_with_crlf_and_nothing_else(self):
        output = run("-h", "-p", "-s", cwd=self.folder).output
        self.assertTrue(output.endswith(b"\r\n"))
        self.assertEqual(output.count(b"\n"), output.count(b"\r\n"), output)
        self.assertEqual(output.count(b"\r"), output.count(b"\r\n"), output)

    def test_text_beyond_any_code_page_arrives_as_utf8(self):
        # Cyrillic, Greek and a character beyond the BMP, which UTF-16 holds as a surrogate pair.
        album = self.folder / "Фото Ωmega 📷"
        album.mkdir()
        output = run("-i" + windows_path(album), "-p", cwd=self.folder).output
        self.assertIn(f"\r\nProgressing {windows_path(album)}\r\n".encode("utf-8"), output)


class ConsoleOutput(TempFolderCase):
    def test_text_beyond_any_code_page_is_shown_on_the_console(self):
        # Wine's console shows a character beyond the BMP as two replacement characters, so this
        # case keeps to the BMP.
        album = self.folder / "Фото Ωmega 写真"
        album.mkdir()
        with Console("-i" + windows_path(album), "-p", cwd=self.folder) as console:
            self.assertEqual(console.exit_code(), 0)
            self.assertIn("Progressing " + windows_path(album), console.screen().splitlines())

    def test_the_caret_under_a_pattern_error_stands_under_its_place_on_the_console(self):
        # Wide characters take two columns and a tab is spelled out there; redirected, the
        # caret counts UTF-16 units instead (the shared cases show that).
        with Console("-i" + windows_path(self.folder), "-p", "-r0i\u5199\u771f\t(\\d+", "-r0ox",
                     cwd=self.folder) as console:
            self.assertEqual(console.exit_code(), 1)
            lines = console.screen().splitlines()
        shown = lines.index("    \u5199\u771f\\x09(\\d+")
        columns = sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in lines[shown])
        self.assertEqual(lines[shown + 1], " " * columns + "^")


if __name__ == "__main__":
    unittest.main()
