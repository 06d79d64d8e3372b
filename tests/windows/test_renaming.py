"""The renaming pass on real folders through Win32 calls: moves that never replace, the
preview, '\\' in the lines, hidden and system files, paths beyond 260 characters, case-only
renames and names in any script."""
import json
import subprocess
import unittest
from pathlib import Path

from under_wine import Console, TempFolderCase, run, windows_path

TARGET_EXISTS = "Skipped file: target already exists"
CAMERA = ["-r0iIMG_([0-9]+).JPG", "-r0oPhoto$1.jpg"]


def blocks_of(lines):
    """The lines grouped by file: each renaming line with the "Not renamed" line after it."""
    blocks = []
    for line in lines:
        if line.startswith("Not renamed: ") and blocks:
            blocks[-1] += (line,)
        else:
            blocks.append((line,))
    return blocks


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

    def test_a_name_longer_than_255_units_is_refused_alike_in_the_preview_and_the_run(self):
        # Built only up to 255 units and shown cut there, never inside a character; 255 fit.
        # The reason is the system's text for ERROR_FILENAME_EXCED_RANGE, which Wine words
        # its own way.
        self.make_files("a_1", "b_2")
        patterns = ["-r0ia_", "-r0o" + "\U0001F4F7" * 200, "-r1ib_", "-r1o" + "y" * 254]
        shown = "\U0001F4F7" * 127 + "..."
        preview = self.rename("-o", *patterns)
        self.assertCountEqual(self.rename(*patterns), preview)
        refusal = f"Could not rename {windows_path(self.folder / 'a_1')} to {shown}: "
        self.assertCountEqual([line if not line.startswith(refusal) else refusal for line in preview],
                              [self.line(self.folder / "a_1", 1, shown), refusal,
                               self.line(self.folder / "b_2", 2, "y" * 254 + "2")])
        self.assertIn("too long", next(line for line in preview if line.startswith(refusal)))
        self.assertEqual(self.names(), ["a_1", "y" * 254 + "2"])


    def test_names_windows_programs_cannot_open_are_not_made(self):
        # Each name of the table the unit tests read: a refused one is not made and the file
        # keeps its name, with the reason; a fine one is renamed to.
        table = json.loads((Path(__file__).parent.parent / "cases" / "windows_names.json")
                           .read_text("utf-8"))
        patterns = []
        expected = []
        names_after = []
        for k, (new_name, why) in enumerate(table["names"]):
            self.make_files(f"file{k}")
            # $ starts a substitution in an output pattern; $$ is the $ itself.
            patterns += [f"-r{k}i^file{k}$", f"-r{k}o" + new_name.replace("$", "$$")]
            path = self.folder / f"file{k}"
            expected.append(self.line(path, k + 1, new_name))
            if why:
                expected.append(f"Not renamed: {windows_path(path)}: the new name "
                                + table["reasons"][why])
                names_after.append(f"file{k}")
            else:
                names_after.append(new_name)
        lines = self.rename(*patterns)
        # One block per file, in the order the folder lists them.
        self.assertCountEqual(blocks_of(lines), blocks_of(expected))
        self.assertEqual(self.names(), sorted(names_after))

    def test_with_d_a_folder_is_refused_the_names_a_file_is_refused_and_given_a_case_change(self):
        # Folders deepest first, each renamed from its parent's handle: the inner one's line names
        # the outer one by the name it still has. A device name is refused as for a file, and a
        # change of letter case alone is made on a volume that ignores case.
        self.make_files("Outer/Inner/f", "con_/f", "nul.txt_/f")
        lines = self.rename("-s", "-d", "-r0i_$", "-r0o", "-r1i^Outer$", "-r1oouter", "-r2iInner",
                            "-r2oINNER")
        refused = "Not renamed: {}: the new name is a device name on Windows"
        self.assertEqual(lines.index(self.line(self.folder / "Outer" / "Inner", 3, "INNER")), 0, lines)
        self.assertCountEqual(blocks_of(lines[1:]), [
            (self.line(self.folder / "con_", 1, "con"), refused.format(windows_path(self.folder / "con_"))
             + " (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9, also with an extension)"),
            (self.line(self.folder / "nul.txt_", 1, "nul.txt"),
             refused.format(windows_path(self.folder / "nul.txt_"))
             + " (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9, also with an extension)"),
            (self.line(self.folder / "Outer", 2, "outer"),)])
        self.assertEqual(self.names(), ["con_", "nul.txt_", "outer"])
        self.assertEqual(self.names(self.folder / "outer"), ["INNER"])

    def test_control_characters_of_names_are_spelled_out_on_the_console_and_kept_redirected(self):
        # Windows names may hold DEL and the C1 controls, among them U+009B, a terminal's CSI.
        self.make_files("x\x7f\x9b31mred_1")
        with Console("-p", "-o", "-i" + windows_path(self.folder), "-r0i_", "-r0o-",
                     cwd=self.folder) as console:
            self.assertEqual(console.exit_code(), 0)
            self.assertIn(self.line(self.folder / "x\\x7F\\x9B31mred_1", 1, "x\\x7F\\x9B31mred-1"),
                          console.screen().splitlines())
        lines = self.rename("-r0i_", "-r0o-")
        self.assertEqual(lines, [self.line(self.folder / "x\x7f\x9b31mred_1", 1, "x\x7f\x9b31mred-1")])
        self.assertEqual(self.names(), ["x\x7f\x9b31mred-1"])

if __name__ == "__main__":
    unittest.main()
