"""A folder of the tree swapped for a link while the pass works on the folder before it: the run
renames nothing in the folder the link leads to and names the folder that changed."""
import os
import subprocess
import time

from under_wine import EXE, SLOW_NAME, SLOW_RENAME, TempFolderCase, windows_path


class ChangedTree(TempFolderCase):
    def test_a_folder_swapped_for_a_link_mid_run_leads_no_move_outside_the_tree(self):
        tree, outside = self.folder / "tree", self.folder / "outside"
        (tree / "sub").mkdir(parents=True)
        outside.mkdir()
        for i in range(300):
            (tree / f"{SLOW_NAME}{i}").write_bytes(b"")
        inner = [f"{SLOW_NAME}1", f"{SLOW_NAME}2"]
        for name in inner:
            (tree / "sub" / name).write_bytes(b"")
            (outside / name).write_bytes(b"")
        log = self.folder / "log.txt"
        with open(log, "wb") as out:
            process = subprocess.Popen(["wine", str(EXE), "-p", "-s", "-i" + windows_path(tree), *SLOW_RENAME],
                                       stdin=subprocess.DEVNULL, stdout=out, cwd=self.folder)
            deadline = time.monotonic() + 30
            while b" > RegEx 1 > " not in log.read_bytes() and time.monotonic() < deadline:
                time.sleep(0.02)
            # Wine shows a Linux link to a folder as that folder: what the run meets under the name is
            # another folder than the one it listed.
            os.rename(tree / "sub", self.folder / "sub.real")
            os.symlink(outside, tree / "sub")
            self.assertEqual(process.wait(timeout=60), 0)

        lines = log.read_bytes().decode("utf-8").split("\r\n")
        self.assertEqual(sorted(p.name for p in outside.iterdir()), inner)
        self.assertEqual(sorted(p.name for p in (self.folder / "sub.real").iterdir()), inner)
        self.assertIn("Skipped folder " + windows_path(tree / "sub") + ": it changed during the run", lines)
        self.assertEqual(sum(1 for p in tree.iterdir() if p.name.startswith("b_")), 300)


if __name__ == "__main__":
    import unittest

    unittest.main()
