"""Every cmd and PowerShell example of the README, run under Wine in a fresh folder with a copy of
examples/ and tolbrisk.exe on the PATH, must end well and write what the README shows after it.
cmd examples run as a batch file. PowerShell is not there: a PowerShell line runs tolbrisk.exe
with its single-quoted words as they are, which is what PowerShell passes for these."""
import shlex
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

from under_wine import EXE, Run, TempFolderCase, reg, run, windows_path

sys.path.insert(0, str(Path(__file__).parents[1] / "docs"))
from readme_examples import EXAMPLES, WINDOWS_HOME, examples, mismatch  # noqa: E402


class ReadmeExamples(TempFolderCase):
    def run_cmd(self, code, home):
        """Each line of the block in one batch file that stops at the first line that fails."""
        lines = [f'@set "PATH={windows_path(EXE.parent)};%PATH%"']
        for line in code.splitlines():
            lines += ["@" + line, "@if errorlevel 1 exit /b 1"]  # Wine's cmd gets || wrong
        script = home / "example.cmd"
        script.write_bytes(("\r\n".join(lines) + "\r\n").encode("ascii"))
        done = subprocess.run(["wine", "cmd", "/c", windows_path(script)], cwd=home,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        return Run(done.returncode, done.stdout)

    def run_powershell(self, code, home):
        split = shlex.shlex(code, posix=True)
        split.whitespace_split = True
        split.escape = ""  # a backslash is a plain character, as in PowerShell
        words = list(split)
        self.assertEqual(words[0], "tolbrisk", "only tolbrisk lines can run without PowerShell")
        return run(*words[1:], cwd=home)

    def setUp(self):
        super().setUp()
        # Every Windows has it; a fresh Wine prefix does not.
        self.assertEqual(reg("add", "HKCR\\Directory\\shell", "/f"), 0)

    def test_every_cmd_and_powershell_example_writes_what_the_readme_shows(self):
        found = examples({"bat", "powershell"})
        self.assertGreaterEqual(len(found), 3)
        for example in found:
            with self.subTest(line=example.line):
                home = self.folder / f"line{example.line}"
                shutil.copytree(EXAMPLES, home / "examples")
                runner = self.run_cmd if example.language == "bat" else self.run_powershell
                result = runner(example.code, home)
                self.assertEqual(result.exit_code, 0, result.output)
                if example.expected is not None:
                    self.assertIsNone(mismatch(result.lines, example.expected, WINDOWS_HOME,
                                               windows_path(home)))


if __name__ == "__main__":
    unittest.main()
