"""The runs whose lines and results are the same on every system, from the table in
tests/cases/run_cases.json that the Linux suite reads too, through tolbrisk.exe under Wine."""
import calendar
import functools
import json
import os
import re
import subprocess
import unittest
from pathlib import Path

from under_wine import EXE, Console, TempFolderCase, Run, exported_keys, reg, run, windows_path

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


def expand_ranges(names):
    """The names of a files or namesAfter list, where "{0..N}" in a name stands for N + 1
    names, numbered from 0."""
    expanded = []
    for name in names:
        found = re.search(r"\{0\.\.(\d+)\}", name)
        if not found:
            expanded.append(name)
            continue
        expanded += [name[:found.start()] + str(n) + name[found.end():]
                     for n in range(int(found.group(1)) + 1)]
    return sorted(expanded)


def start_registry_afresh(shell_key):
    """HKEY_CLASSES_ROOT\\Directory\\shell there and empty, or no Directory key at all."""
    reg("delete", "HKCR\\Directory", "/f")
    if shell_key:
        assert reg("add", "HKCR\\Directory\\shell", "/f") == 0


def shell_keys():
    """The keys below HKEY_CLASSES_ROOT\\Directory\\shell, each with its default value."""
    return {name[len("HKEY_CLASSES_ROOT\\"):]: value
            for name, value in exported_keys("Directory\\shell").items()
            if name.startswith("HKEY_CLASSES_ROOT\\Directory\\shell\\")}


def run_on_console(args, keys, cwd):
    """The run on a console of its own, each key (a tmux key name, or {Escape}) pressed once the
    screen shows the text before it once more than the steps before it waited for; its lines
    are the screen's, without the end marker."""
    with Console(*args, cwd=cwd) as console:
        for step, (after, key) in enumerate(keys):
            times = 1 + sum(1 for before, _ in keys[:step] if before == after)
            console.wait_for_text(after, times)
            console.press("Escape" if key == "{Escape}" else key)
        code = console.exit_code()
        screen = re.sub(r"\[exit \d+\]$", "", console.screen()).rstrip("\n")
    return Run(code, (screen.replace("\n", "\r\n") + "\r\n").encode("utf-8"))


def run_with_output(args, case, cwd):
    """The run with its standard output as the case takes it: redirected to the test, on a
    console, to a pipe whose reader quits after its first bytes, or to a full disk."""
    output_to = case.get("stdout")
    if "keys" in case:
        return run_on_console(args, case["keys"], cwd)
    if output_to is None:
        return run(*args, stdin=case.get("input", "").encode("utf-8"), cwd=cwd)
    command = ["wine", str(EXE), *args]
    if output_to == "closed pipe":
        reader = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, cwd=cwd)
        reader.stdout.read(100)
        reader.stdout.close()
        return Run(reader.wait(timeout=60), b"")
    with open("/dev/full", "wb") as full:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=full, cwd=cwd, timeout=60)
    return Run(done.returncode, b"")


class SharedRunCases(TempFolderCase):
    def check(self, case):
        scratch = windows_path(self.folder)

        def expand(text):
            return (text.replace("{scratch}", scratch).replace("{/}", "\\").replace("{help}", help_text())
                    .replace("{exe}", windows_path(EXE)))

        for name in expand_ranges(case.get("files", [])):
            (self.folder / name).parent.mkdir(parents=True, exist_ok=True)
            (self.folder / name).write_text(name, "utf-8")
        for name, date in case.get("modified", {}).items():
            # Noon UTC: the same date in every time zone a test machine keeps.
            year, month, day = (int(part) for part in date.split("-"))
            noon = calendar.timegm((year, month, day, 12, 0, 0))
            os.utime(self.folder / name, (noon, noon))
        if "registry" in case:
            start_registry_afresh(case.get("shellKey", True))
            self.addCleanup(start_registry_afresh, True)
        self.keep_output(case, self.check_step(case, expand))
        for step in case.get("then", []):
            with self.subTest(args=step["args"]):
                self.keep_output(step, self.check_step(step, expand))

    def keep_output(self, step, result):
        """A run whose output is kept, as cmd's > keeps it (or >> adds it), for the runs that
        read it then."""
        if "saveOutputAs" in step:
            (self.folder / step["saveOutputAs"]).write_bytes(result.output)
        if "appendOutputTo" in step:
            with open(self.folder / step["appendOutputTo"], "ab") as log:
                log.write(result.output)

    def check_step(self, case, expand):
        result = run_with_output([expand(a) for a in case["args"]], case, self.folder)
        if "output" in case:
            expected = [TABLE["banner"]]
            for line in case["output"]:
                expected.extend(expand(line).split("\n"))
            if case.get("inOrder", False):
                self.assertEqual(result.lines, expected)
            else:
                self.assertEqual(with_file_reports_sorted(result.lines), with_file_reports_sorted(expected))
        if "namesAfter" in case:
            names = sorted(p.relative_to(self.folder).as_posix() for p in self.folder.rglob("*"))
            self.assertEqual(names, expand_ranges(case["namesAfter"]))
        if "registry" in case:
            self.assertEqual(shell_keys(), {key: None if value is None else expand(value)
                                            for key, value in case["registry"].items()})
        self.assertEqual(result.exit_code, case["exitCode"])
        return result


for _case in TABLE["cases"]:
    setattr(SharedRunCases, "test_" + _case["name"],
            lambda self, case=_case: self.check(case))

if __name__ == "__main__":
    unittest.main()
