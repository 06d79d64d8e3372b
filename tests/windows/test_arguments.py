"""The arguments as the platform splits the wide command line: quotes removed by its rules,
and every character kept, whatever the code page."""
import unittest

from under_wine import TempFolderCase, needs, run, run_command_line, windows_path


class CommandLineSplitting(TempFolderCase):
    @needs("spine")
    def test_quotes_are_removed_by_the_platform_rules(self):
        # The pattern text as typed after -r0i, and as the listing must show it.
        cases = [
            ('"IMG 1"x', "IMG 1x"),
            ('a"b c"d', "ab cd"),
            ('a\\"b', 'a"b'),
            ('a\\\\b', "a\\\\b"),
            ('a\\\\\\"b', 'a\\"b'),
        ]
        for typed, text in cases:
            with self.subTest(typed=typed):
                lines = run_command_line(f"-r0i{typed} -r0oout -p", self.folder).lines
                self.assertEqual(lines[1:], [f"RegEx 1: {text} => out"])

    @needs("spine")
    def test_a_quoted_folder_with_spaces_is_one_argument(self):
        photos = self.folder / "My Photos"
        photos.mkdir()
        lines = run_command_line(f'-i"{windows_path(photos)}" -p', self.folder).lines
        self.assertIn("Progressing " + windows_path(photos), lines)


class WideCommandLine(TempFolderCase):
    @needs("spine")
    def test_characters_of_no_code_page_reach_the_program(self):
        album = self.folder / "Фото album Ωmega 📷"
        album.mkdir()
        lines = run("-i" + windows_path(album), "-r0iСъёмка_📷", "-r0oΩ", "-p",
                    cwd=self.folder).lines
        self.assertIn("RegEx 1: Съёмка_📷 => Ω", lines)
        self.assertIn("Progressing " + windows_path(album), lines)


if __name__ == "__main__":
    unittest.main()
