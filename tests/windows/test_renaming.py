"""The renaming pass on real folders through Win32 calls: moves that never replace, the
preview, '\\' in the lines, hidden and system files, paths beyond 260 characters, case-only
renames and names in any script."""
import subprocess
import unittest

from under_wine import TempFolderCase, run, windows_path

TARGET_EXISTS = "Skipped file: target already exists"
CAMERA = ["-r0iIMG_([0-9]+).JPG", "-r0oPhoto$1.jpg"]


class RenamingPass(TempFolderCase):
    def make_files(self, *names, folder=None):
        folder = folder or self.folder
        for name in names:
            (folder / name).parent.mkdir(parents=True, exist_ok=True)
            (folder / name).write_text(name)

    def names(self, folder=None):
        return sorted(p.name for p in (folder or self.folder).iterdir())

    def rename(self, *args, cwd=None, folder=None):
        """Runs the pass over folder (the temporary folder unless told), without the pause;
        returns its lines after the "Progressing " line, which must come."""
        folder = windows_path(folder or self.folder)
        result = run("-i" + folder, "-p", *args, cwd=cwd or self.folder)
        self.assertEqual(result.exit_code, 0, result.lines)
        start = result.lines.index("Progressing " + folder)
        return result.lines[start + 1:]

    def line(self, path, k, new_name):
        return f"{windows_path(path)} > RegEx {k} > {new_name}"

    def test_hidden_and_system_files_are_renamed_too(self):
        # Wine shows a name that starts with a dot as hidden; attrib adds the system attribute.
        self.make_files(".IMG_0001.JPG", "IMG_0002.JPG")
        attrib = subprocess.run(
            ["wine", "attrib", "+h", "+s", windows_path(self.folder / "IMG_0002.JPG")],
            stdin=subprocess.DEVNULL, capture_output=True)
        self.assertEqual(attrib.returncode, 0)
        lines = self.rename("-r0iIMG_", "-r0oPhoto_")
        self.assertCountEqual(lines, [
            self.line(self.folder / ".IMG_0001.JPG", 1, ".Photo_0001.JPG"),
            self.line(self.folder / "IMG_0002.JPG", 1, "Photo_0002.JPG"),
        ])
        self.assertEqual(self.names(), [".Photo_0001.JPG", "Photo_0002.JPG"])

    def test_paths_longer_than_260_characters_are_renamed(self):
        deep = self.folder / ("a" * 100) / ("b" * 100) / ("c" * 100)
        self.make_files("IMG_0042.JPG", folder=deep)
        self.assertGreater(len(windows_path(deep / "IMG_0042.JPG")), 300)
        lines = self.rename("-s", *CAMERA)
        self.assertEqual(lines, [self.line(deep / "IMG_0042.JPG", 1, "Photo0042.jpg")])
        self.assertEqual(self.names(deep), ["Photo0042.jpg"])

    def test_a_long_folder_given_with_i_is_renamed_in(self):
        deep = self.folder / ("a" * 120) / ("b" * 120) / ("c" * 40)
        self.make_files("IMG_0042.JPG", folder=deep)
        lines = self.rename(*CAMERA, folder=deep)
        self.assertEqual(lines, [self.line(deep / "IMG_0042.JPG", 1, "Photo0042.jpg")])
        self.assertEqual(self.names(deep), ["Photo0042.jpg"])

    def test_a_target_that_differs_only_in_letter_case_from_another_file_is_skipped(self):
        self.make_files("IMG_0042.JPG", "photo0042.JPG")
        lines = self.rename(*CAMERA)
        self.assertEqual(lines, [self.line(self.folder / "IMG_0042.JPG", 1, "Photo0042.jpg"),
                                 TARGET_EXISTS])
        self.assertEqual(self.names(), ["IMG_0042.JPG", "photo0042.JPG"])


if __name__ == "__main__":
    unittest.main()
