"""Runs that take several folders at once (-j) on Windows: the same bytes as the run on one
thread, for chains of moves, skips and names taken before the run, real runs and previews."""
import shutil
import unittest

from under_wine import TempFolderCase, run, windows_path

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


if __name__ == "__main__":
    unittest.main()
