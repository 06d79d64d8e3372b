"""A run under Wine where it is Windows' own: the pause on redirected input and the spellings
Windows accepts for a folder. The runs that are the same everywhere are in test_shared_cases."""
import unittest

from under_wine import TempFolderCase, run, windows_path

PAUSE = "Press Any Key To Continue"


class RunSequence(TempFolderCase):
    def test_the_pause_returns_at_the_end_of_redirected_input(self):
        result = run(cwd=self.folder, stdin=b"", timeout=20)
        self.assertIn(PAUSE, result.output.decode("utf-8"))
        self.assertEqual(result.exit_code, 0)

    def test_the_pause_takes_its_key_from_redirected_input(self):
        result = run(cwd=self.folder, stdin=b"x\r\n", timeout=20)
        self.assertIn(PAUSE, result.output.decode("utf-8"))
        self.assertEqual(result.exit_code, 0)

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
