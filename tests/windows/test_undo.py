"""Runs made under Wine and then undone from their saved output: kept by cmd's >, by PowerShell
5.1's > (UTF-16 LE with a byte-order mark), and by a run stopped with Ctrl-C on its console.
Names holding " > RegEx 1 > " cannot be made on Windows (> is refused); the Linux suite has them."""
import unittest

from under_wine import (SLOW_FILES, SLOW_NAME, TempFolderCase, run, run_command_line,
                        stop_a_slow_run_with_ctrl_c, windows_path)


def names_below(folder):
    return sorted(p.relative_to(folder).as_posix() for p in folder.rglob("*"))


def as_powershell_saves_it(output):
    """cmd's bytes (UTF-8, CR LF) as PowerShell 5.1 writes what it reads when the console's
    output encoding is UTF-8: UTF-16 LE after a BOM."""
    return b"\xff\xfe" + output.decode("utf-8").encode("utf-16-le")


def as_powershell_saves_it_by_default(output):
    """The same, read as PowerShell 5.1 reads a program's output by default: in the console's
    OEM code page (437 here), each byte of a character beyond ASCII a character of its own."""
    return b"\xff\xfe" + output.decode("cp437").encode("utf-16-le")


class Undo(TempFolderCase):
    def make(self, *names):
        photos = self.folder / "photos"
        photos.mkdir()
        for name in names:
            (photos / name).write_bytes(b"")
        return photos

    def test_a_run_saved_by_cmd_or_powershell_is_put_back_and_an_undo_of_the_undo_redoes_it(self):
        savers = {"cmd": lambda output: output, "PowerShell": as_powershell_saves_it,
                  "PowerShell by default": as_powershell_saves_it_by_default}
        for saver, save in savers.items():
            with self.subTest(saver=saver):
                photos = self.make("IMG_1.JPG", "Фото_2.JPG", "taken.JPG", "taken.jpg.txt")
                renamed = run("-p", "-i" + windows_path(photos), "-r0i\\.JPG$", "-r0o.jpeg", cwd=self.folder)
                self.assertEqual(renamed.exit_code, 0)
                (self.folder / "rename.log").write_bytes(save(renamed.output))

                undone = run("-p", "-t", "-urename.log", cwd=self.folder)
                self.assertEqual(names_below(photos), ["IMG_1.JPG", "taken.JPG", "taken.jpg.txt", "Фото_2.JPG"],
                              undone.lines)
                self.assertIn("Tally: moved back 3, skipped (target exists) 0, lines left alone 0, failed 0",
                              undone.lines)
                (self.folder / "undo.log").write_bytes(save(undone.output))
                run("-p", "-uundo.log", cwd=self.folder)
                self.assertEqual(names_below(photos), ["IMG_1.jpeg", "taken.jpeg", "taken.jpg.txt", "Фото_2.jpeg"])
                for path in sorted(self.folder.rglob("*"), reverse=True):
                    path.rmdir() if path.is_dir() else path.unlink()

    def test_a_change_of_letter_case_alone_goes_back_where_case_is_ignored(self):
        photos = self.make("IMG_1.JPG")
        renamed = run_command_line(f'-p "-i{windows_path(photos)}" -r0iIMG -r0oimg', self.folder)
        self.assertEqual(names_below(photos), ["img_1.JPG"])
        (self.folder / "rename.log").write_bytes(renamed.output)
        undone = run_command_line("-p -urename.log", self.folder)
        self.assertEqual(names_below(photos), ["IMG_1.JPG"], undone.lines)
        self.assertIn(windows_path(photos) + "\\img_1.JPG > Undo > IMG_1.JPG", undone.lines)

    def test_a_run_stopped_with_ctrl_c_is_put_back_exactly(self):
        tree = self.folder / "tree"
        stop_a_slow_run_with_ctrl_c(self, tree, self.folder / "rename.log")
        self.assertLess(len([p for p in tree.iterdir() if not p.name.startswith(SLOW_NAME)]), SLOW_FILES)
        undone = run("-p", "-urename.log", cwd=self.folder)
        self.assertEqual(sorted(p.name for p in tree.iterdir()), sorted(f"{SLOW_NAME}{i}" for i in range(SLOW_FILES)),
                         undone.lines[-5:])

    def test_options_that_choose_files_are_refused_beside_an_undo(self):
        (self.folder / "rename.log").write_bytes(b"")
        refused = run("-p", "-s", "-eName", "-urename.log", cwd=self.folder)
        self.assertIn("Not undone: -u reads only its saved output and takes no -s or -e; nothing was moved",
                      refused.lines)
        self.assertEqual(refused.exit_code, 1)


if __name__ == "__main__":
    unittest.main()
