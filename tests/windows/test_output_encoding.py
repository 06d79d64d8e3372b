"""What the program writes, byte for byte: CRLF line ends and UTF-8 when standard output is
redirected, the console's own characters when it is a console."""
import unittest

from under_wine import Console, TempFolderCase, needs, run


class RedirectedOutput(TempFolderCase):
    @needs("spine")
    def test_every_line_ends_with_crlf_and_nothing_else(self):
        output = run("-h", "-p", "-s", cwd=self.folder).output
        self.assertTrue(output.endswith(b"\r\n"))
        self.assertEqual(output.count(b"\n"), output.count(b"\r\n"), output)
        self.assertEqual(output.count(b"\r"), output.count(b"\r\n"), output)

    @needs("spine")
    def test_text_beyond_any_code_page_arrives_as_utf8(self):
        # Cyrillic, Greek and a character outside the BMP, which UTF-16 holds as a surrogate pair.
        output = run("-r0iФото_📷", "-r0oΩ$1", "-p", cwd=self.folder).output
        self.assertIn("RegEx 1: Фото_📷 => Ω$1\r\n".encode("utf-8"), output)


class ConsoleOutput(TempFolderCase):
    @needs("spine")
    def test_text_beyond_any_code_page_is_shown_on_the_console(self):
        with Console("-r0iФото_📷", "-r0oΩ$1", "-p", cwd=self.folder) as console:
            self.assertEqual(console.exit_code(), 0)
            self.assertIn("RegEx 1: Фото_📷 => Ω$1", console.screen().splitlines())


if __name__ == "__main__":
    unittest.main()
