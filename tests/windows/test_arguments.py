"""The arguments as the platform splits the wide command line: quotes removed by its rules,
and every character kept, whatever the code page."""
import unittest

from under_wine import TempFolderCase, run, run_command_line, windows_path


class CommandLineSplitting(TempFolderCase):
    def test_quotes_around_and_inside_a_folder_argument_are_removed(self):
        (self.folder / "My Photos").mkdir()
        (self.folder / "My Photos" / "2024").mkdir()
        base = windows_path(self.folder)
        # The -i argument as typed, and the folder the program must see: backslashes stay as
        # they are except before a quote, where each pair of them becomes one.
        cases = [
            (f'-i"{base}\\My Photos"', f"{base}\\My Photos"),
            (f'"-i{base}\\My Photos"', f"{base}\\My Photos"),
            (f'-i{base}\\My" "Photos\\2024', f"{base}\\My Photos\\2024"),
            (f'-i{base}\\\\"My Photos"', f"{base}\\My Photos"),
            (f'-i{base}\\\\My" "Photos', f"{base}\\\\My Photos"),
        ]
        for typed, folder in cases:
            with self.subTest(typed=typed):
                lines = run_command_line(f"{typed} -p", self.folder).lines
                self.assertIn("Progressing " + folder, lines)

    def test_a_backslash_before_a_quote_keeps_the_quote(self):
        # The pattern text as typed after -r0i, and as the listing must show it.
        cases = [
            ('a\\"b', 'a"b'),
            ('a\\\\b', "a\\\\b"),
            ('a\\\\\\"b', 'a\\"b'),
            ('"a b"c', "a bc"),
        ]
        for typed, text in cases:
            with self.subTest(typed=typed):
                lines = run_command_line(f"-r0i{typed} -r0oout -p", self.folder).lines
                self.assertEqual(lines[1:], ["Not waiting for keypress when done",
                                             f"RegEx 1: {text} => out"])


class WideCommandLine(TempFolderCase):
    def test_characters_of_no_code_page_reach_the_program(self):
        album = self.folder / "Фото album Ωmega 写真 📷"
        album.mkdir()
        lines = run("-i" + windows_path(album), "-p", cwd=self.folder).lines
        self.assertIn("Progressing " + windows_path(album), lines)

    def test_pattern_texts_keep_every_character(self):
        lines = run("-r0iСъёмка_📷", "-r0oΩ写真", "-p", cwd=self.folder).lines
        self.assertIn("RegEx 1: Съёмка_📷 => Ω写真", lines)


if __name__ == "__main__":
    unittest.main()
