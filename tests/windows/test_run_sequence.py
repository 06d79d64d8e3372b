"""A run under Wine where it is Windows' own: the pause on redirected input and the spellings
Windows accepts for a folder. The runs that are the same everywhere are in test_shared_cases."""
import unittest

from under_wine import TempFolderCase, run, windows_path

PAUSE = "Press Any Key To Continue"


class RunSequence(TempFolderCase):
    def test_the_pause_reads_nothing_from_redirected_input(self):
        # The input belongs to whoever started the run: after it, the file is where it was.
        keys = self.folder / "keys"
        keys.write_bytes(b"x\r\n")
        with open(keys, "rb") as stdin:
            result = run(cwd=self.folder, stdin=stdin, timeout=20)
            self.assertEqual(stdin.tell(), 0)
        self.assertTrue(result.output.endswith((PAUSE + "\r\n").encode()), result.output)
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
