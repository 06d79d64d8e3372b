"""Ctrl-C on the console while the pass runs with its output redirected: the log, the only record
of what moved, names every move made and no other and ends with the line that says so."""
import time
import unittest

from under_wine import Console, TempFolderCase, windows_path

# Each name costs the pattern about a million steps of backtracking, some milliseconds, before
# it is renamed (the backreference keeps an engine from cutting that short), so 3,000 of them
# take far longer than the test waits.
SLOW_NAME = "a" * 16 + "_"
SLOW_RENAME = ["-r0i^(?:(a+)+\\1!|a+_(\\d+))$", "-r0ob_$2"]
FILES = 3000


class StoppedRun(TempFolderCase):
    def test_ctrl_c_mid_pass_leaves_a_complete_record(self):
        tree = self.folder / "tree"
        tree.mkdir()
        for i in range(FILES):
            (tree / f"{SLOW_NAME}{i}").write_bytes(b"")
        log = self.folder / "log.txt"
        log.write_bytes(b"")  # there before the console's shell opens it
        with Console("-p", "-i" + windows_path(tree), *SLOW_RENAME, cwd=self.folder, output=log) as console:
            deadline = time.monotonic() + 20
            while b" > RegEx 1 > " not in log.read_bytes() and time.monotonic() < deadline:
                time.sleep(0.05)
            console.press("C-c")
            self.assertEqual(console.exit_code(), 130)

        lines = log.read_bytes().decode("utf-8").split("\r\n")
        self.assertEqual(lines.pop(), "")
        self.assertEqual(lines.pop(), "Stopped by Ctrl-C before the rest of the files")
        pass_lines = lines[lines.index("Progressing " + windows_path(tree)) + 1:]
        moved_by_log = set()
        for line in pass_lines:
            old, new = line.split(" > RegEx 1 > ")
            self.assertFalse((tree / old.rsplit("\\", 1)[1]).exists(), line)
            moved_by_log.add(new)
        moved_on_disk = {p.name for p in tree.iterdir() if not p.name.startswith(SLOW_NAME)}
        self.assertEqual(moved_on_disk, moved_by_log)
        self.assertLess(len(moved_by_log), FILES, "the run was not stopped halfway")


if __name__ == "__main__":
    unittest.main()
