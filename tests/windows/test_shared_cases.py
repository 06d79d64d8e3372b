"""The runs whose lines and results are the same on every system, from the table in
tests/cases/run_cases.json that the Linux suite reads too, through tolbrisk.exe under Wine."""
import functools
import json
import unittest
from pathlib import Path

from under_wine import TempFolderCase, run, windows_path

TABLE = json.loads((Path(__file__).parent.parent / "cases" / "run_cases.json").read_text("utf-8"))
PAUSE = "Press Any Key To Continue"
FOLLOWS_ITS_FILE = ("Skipped file: ", "Not renamed: ", "Could not rename ")


@functools.cache
def help_text():
    """The help text as the program writes it for -h, without its last line end."""
    lines = run("-h", "-p").lines
    return "\n".join(lines[1:lines.index("Not waiting for keypress when done")])


def with_file_reports_sorted(lines):
    """The file reports of a pass (a renaming line with the lines about its move) in a fixed
    order, since folders list their files in an order of their own."""
    result, reports, in_pass = [], [], False

    def flush():
        for report in sorted(reports):
            result.extend(report)
        reports.clear()

    for line in lines:
        if line == PAUSE:
            in_pass = False
            flush()
        if not in_pass:
            result.append(line)
            # An undo's lines, after its acknowledgement, come in the reverse of the listing's order.
            in_pass = line.startswith(("Progressing ", "Undo from "))
        elif reports and line.startswith(FOLLOWS_ITS_FILE):
            reports[-1].append(line)
        else:
            reports.append([line])
    flush()
    return result


class SharedRunCases(TempFolderCase):
    def check(self, case):
        scratch = windows_path(self.folder)

        def expand(text):
            return text.replace("{scratch}", scratch).replace("{/}", "\\").replace("{help}", help_text())

        for name in case.get("files", []):
            (self.folder / name).parent.mkdir(parents=True, exist_ok=True)
            (self.folder / name).write_text(name, "utf-8")
        result = self.check_step(case, expand)
        # A run whose output is kept, as cmd's > keeps it, and the runs that read it then.
        if "saveOutputAs" in case:
            (self.folder / case["saveOutputAs"]).write_bytes(result.output)
        for step in case.get("then", []):
            with self.subTest(args=step["args"]):
                step_result = self.check_step(step, expand)
                if "saveOutputAs" in step:
                    (self.folder / step["saveOutputAs"]).write_bytes(step_result.output)

    def check_step(self, case, expand):
        result = run(*[expand(a) for a in case["args"]], stdin=case.get("input", "").encode("utf-8"),
                     cwd=self.folder)
        expected = [TABLE["banner"]]
        for line in case["output"]:
            expected.extend(expand(line).split("\n"))
        self.assertEqual(with_file_reports_sorted(result.lines), with_file_reports_sorted(expected))
        if "namesAfter" in case:
            names = sorted(p.relative_to(self.folder).as_posix() for p in self.folder.rglob("*"))
            self.assertEqual(names, case["namesAfter"])
        self.assertEqual(result.exit_code, case["exitCode"])
        return result


for _case in TABLE["cases"]:
    setattr(SharedRunCases, "test_" + _case["name"],
            lambda self, case=_case: self.check(case))

if __name__ == "__main__":
    unittest.main()
