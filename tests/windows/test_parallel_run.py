"""Runs that take several folders at once (-j) on Windows: the same bytes as the run on one
thread, for chains of moves, skips and names taken before the run, real runs and previews."""
import os
import shutil
import subprocess
import unittest

from under_wine import EXE, TempFolderCase, run, windows_path

PAIRS = ["-r0i^b$", "-r0oa", "-r1i^c$", "-r1ob", "-r2i^d$", "-r2oc", "-r3i^x(\\d+)$", "-r3oy$1"]
ACKNOWLEDGEMENT = b"Working on up to 8 folders at once\r\n"


class ParallelRun(TempFolderCase):
    def make_tree(self):
        """Fifty folders, some nested: in each a chain (b to a, c to b, d to c), names whose
        target is taken, and files no pair changes. Made afresh at the same path each time."""
        tree = self.folder / "tree"
        shutil.rmtree(tree, ignore_errors=True)
        for folder in range(50):
            where = tree / f"f{folder}" / ("deep/er" if folder % 5 == 0 else "")
            where.mkdir(parents=True)
            names = ["b", "c", "d", "x1", "x2", "y2", "keep.txt"] + [f"x{100 + n}" for n in range(20)]
            for name in names:
                (where / name).write_text(name)
        return tree

    def run_tree(self, *args):
        tree = self.make_tree()
        result = run("-p", "-s", "-t", "-i" + windows_path(tree), *args, *PAIRS, timeout=60)
        names = sorted(str(p.relative_to(tree)) for p in tree.rglob("*"))
        return result, names

    def test_the_lines_and_names_are_those_of_a_run_on_one_thread(self):
        for args in ([], ["-o"]):
            with self.subTest(args=args):
                one, one_names = self.run_tree(*args)
                parallel, parallel_names = self.run_tree(*args, "-j8")
                at = one.output.index(b"RegEx 1: ")
                self.assertEqual(parallel.output, one.output[:at] + ACKNOWLEDGEMENT + one.output[at:])
                self.assertEqual(parallel.exit_code, one.exit_code)
                self.assertEqual(parallel_names, one_names)
                self.assertIn(b"Skipped file: target already exists", one.output)

    def test_the_workers_free_only_what_they_hold(self):
        """With Wine's heap checks on, a freed block is filled with a pattern and freeing anything
        but a block held is reported, so a worker that ends and frees its state a second time, or
        through pointers read from freed memory, shows on every run, not only when it crashes."""
        tree = self.make_tree()
        done = subprocess.run(["wine", str(EXE), "-p", "-s", "-o", "-i" + windows_path(tree), "-j8", *PAIRS],
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                              env={**os.environ, "WINEDEBUG": "-all,warn+heap"})
        self.assertIn(b"Skipped file: target already exists", done.stdout)
        self.assertNotIn(b":heap:", done.stderr, done.stderr[:2000].decode("utf-8", "replace"))


if __name__ == "__main__":
    unittest.main()
