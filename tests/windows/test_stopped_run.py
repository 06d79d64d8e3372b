"""Ctrl-C on the console while the pass runs with its output redirected: the log, the only record
of what moved, names every move made and no other and ends with the line that says so."""
import unittest

from under_wine import SLOW_FILES, SLOW_NAME, TempFolderCase, stop_a_slow_run_with_ctrl_c, windows_path


class StoppedRun(TempFolderCase):
    def test_ctrl_c_mid_pass_leaves_a_complete_record(self):
        tree = self.folder / "tree"
        log = self.folder / "log.txt"
        stop_a_slow_run_with_ctrl_c(self, tree, log)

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
        self.assertLess(len(moved_by_log), SLOW_FILES, "the run was not stopped halfway")


if __name__ == "__main__":
    unittest.main()
