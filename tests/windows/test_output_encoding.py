"""What the program writes, byte for byte: CRLF line ends and UTF-8 when standard output is
redirected, the console's own characters when it is a console."""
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


if __name__ == "__main__":
    unittest.main()
