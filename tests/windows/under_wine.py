"""What the end-to-end cases share: tolbrisk.exe started under Wine as a user would start it,
in a temporary folder of its own, and what it left behind read back: its standard output as
bytes, the console screen through tmux, and the registry through `wine reg export`."""
import os
import re
import shlex
import subprocess
import sys
import tempfile
import termios
import time
import unittest
from dataclasses import dataclass
from pathlib import Path

EXE = Path(os.environ.get("TOLBRISK_EXE", "tolbrisk.exe"))


def windows_path(path):
    """The name Wine's drive Z: (the Linux root) gives a Linux path."""
    return "Z:" + str(Path(path).absolute()).replace("/", "\\")


@dataclass
class Run:
    exit_code: int
    output: bytes

    @property
    def lines(self):
        """Standard output as lines; a line end other than CRLF stays inside its line."""
        lines = self.output.decode("utf-8").split("\r\n")
        if lines[-1] == "":
            lines.pop()
        return lines


def run(*args, stdin=b"", cwd=None, timeout=30, exe=EXE):
    """Starts tolbrisk.exe (or a copy of it at exe) with these arguments, its standard input
    (bytes, or an open file) and output redirected. Wine builds the command line from them, quoting where needed."""
    return _start(["wine", str(exe), *args], stdin, cwd, timeout)


def run_command_line(command_line, folder, stdin=b"", timeout=30):
    """Starts tolbrisk.exe with a command line typed exactly as in a Windows console, so that
    the program's own splitting removes the quotes. The line must be ASCII: Wine's cmd reads
    batch files in code page 437."""
    script = Path(folder) / "start.cmd"
    script.write_bytes(f'@"{windows_path(EXE)}" {command_line}\r\n'.encode("ascii"))
    return _start(["wine", "cmd", "/c", windows_path(script)], stdin, folder, timeout)


def _start(command, stdin, cwd, timeout):
    """stdin: bytes to pipe in, or an open file to read from. Standard error goes to the test's
    own, so that the log of a failed case shows what Wine said of a run that crashed or never
    started, and the signal that ended one, where its output alone would be empty."""
    given = {"input": stdin} if isinstance(stdin, bytes) else {"stdin": stdin}
    done = subprocess.run(command, **given, stdout=subprocess.PIPE, cwd=cwd, timeout=timeout)
    if done.returncode < 0:
        sys.stderr.write(f"{shlex.join(command)}: ended by signal {-done.returncode}\n")
    return Run(done.returncode, done.stdout)


class TempFolderCase(unittest.TestCase):
    """A case with a fresh temporary folder, self.folder, removed afterwards."""

    def setUp(self):
        temp = tempfile.TemporaryDirectory(prefix="tolbrisk-e2e-")
        self.addCleanup(temp.cleanup)
        self.folder = Path(temp.name)


class Console:
    """tolbrisk.exe on a console of its own: a tmux session on a private socket, so that the
    program writes to a console and reads key presses as console input records."""

    def __init__(self, *args, cwd, output=None):
        """With output, a file, standard output goes there and only the keys come from the
        console."""
        self._socket_folder = tempfile.TemporaryDirectory(prefix="tolbrisk-e2e-tmux-")
        self.socket = str(Path(self._socket_folder.name) / "socket")
        program = shlex.join(["wine", str(EXE), *args])
        if output is not None:
            program += " >" + shlex.quote(str(output))
        # The marker line shows that the program has ended, and with which exit code.
        self._tmux("new-session", "-d", "-x", "160", "-y", "50", "-c", str(cwd),
                   f'{program}; echo "[exit $?]"; sleep 600')
        self._terminal = self._tmux("display-message", "-p", "#{pane_tty}").stdout.strip()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self._tmux("kill-server", check=False)
        self._socket_folder.cleanup()

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.socket, *args], check=check,
                              capture_output=True, text=True,
                              env={**os.environ, "LC_ALL": "C.UTF-8"})

    def screen(self):
        """The console's lines as shown, trailing blanks and empty lines at the end dropped."""
        return self._tmux("capture-pane", "-p", "-J").stdout.rstrip("\n")

    def _terminal_echoes(self):
        descriptor = os.open(self._terminal, os.O_RDONLY | os.O_NOCTTY)
        try:
            return bool(termios.tcgetattr(descriptor)[3] & termios.ECHO)
        finally:
            os.close(descriptor)

    @staticmethod
    def _poll(look, timeout):
        """Calls look until it returns something true, and returns that; None when time is up."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = look()
            if found:
                return found
            time.sleep(0.05)
        return None

    def wait_for(self, pattern, timeout=20):
        """Waits until the screen matches the regular expression; returns the screen."""
        found = self._poll(lambda: re.search(pattern, self.screen(), re.MULTILINE), timeout)
        if not found:
            raise AssertionError(f"no {pattern!r} on the console after {timeout} s:\n{self.screen()}")
        return found.string

    def wait_for_text(self, text, times=1, timeout=20):
        """Waits until the screen shows text at least times times."""
        if not self._poll(lambda: self.screen().count(text) >= times, timeout):
            raise AssertionError(f"no {text!r} {times} times on the console after {timeout} s:\n"
                                 f"{self.screen()}")

    def press(self, *keys, timeout=20):
        """Sends keys by tmux's names (y, Y, Escape, Enter) once the console reads them. Wine
        takes the terminal out of its echoing line mode only when the program starts to read,
        which can come after its prompt shows; a key sent before then is echoed twice, by the
        terminal and by the program, and an escape sequence such as Up's shows as ^[[A."""
        if not self._poll(lambda: not self._terminal_echoes(), timeout):
            raise AssertionError(f"the console read no keys in {timeout} s:\n{self.screen()}")
        self.send(*keys)

    def send(self, *keys):
        """Sends keys at once, for keys the program does not read, such as C-c, which the
        terminal turns into a signal."""
        self._tmux("send-keys", *keys)

    def is_running(self):
        return "[exit " not in self.screen()

    def exit_code(self, timeout=20):
        return int(re.search(r"\[exit (\d+)\]", self.wait_for(r"\[exit \d+\]", timeout)).group(1))


# Each name costs the pattern about a million steps of backtracking, some milliseconds, before
# it is renamed (the backreference keeps an engine from cutting that short), so 3,000 of them
# take far longer than a test waits.
SLOW_NAME = "a" * 16 + "_"
SLOW_RENAME = ["-r0i^(?:(a+)+\\1!|a+_(\\d+))$", "-r0ob_$2"]
SLOW_FILES = 3000


def stop_a_slow_run_with_ctrl_c(case, tree, log):
    """Makes SLOW_FILES slow names in tree, renames them on a console with the output in log, and
    presses Ctrl-C once the log holds a renaming line; the run must end with 130."""
    tree.mkdir()
    for i in range(SLOW_FILES):
        (tree / f"{SLOW_NAME}{i}").write_bytes(b"")
    log.write_bytes(b"")  # there before the console's shell opens it
    with Console("-p", "-i" + windows_path(tree), *SLOW_RENAME, cwd=case.folder, output=log) as console:
        deadline = time.monotonic() + 20
        while b" > RegEx 1 > " not in log.read_bytes() and time.monotonic() < deadline:
            time.sleep(0.05)
        console.send("C-c")
        case.assertEqual(console.exit_code(), 130)


def reg(*args):
    """Runs Wine's reg tool on the prefix's registry; returns its exit code. What reg said, or
    the signal that ended it, goes to standard error when it fails, for the test's log."""
    done = subprocess.run(["wine", "reg", *args], stdin=subprocess.DEVNULL, capture_output=True)
    if done.returncode != 0:
        said = (done.stdout + done.stderr).decode("utf-8", "replace")
        sys.stderr.write(f"wine reg {shlex.join(args)}: exit code {done.returncode}\n{said}")
    return done.returncode


def exported_keys(key, root="HKEY_CLASSES_ROOT"):
    """The key <root>\\<key> and every key below it as a registry export shows them: each full
    name with its default value, or None where it has none; empty when the key is not there. The
    export is UTF-16, hence iconv."""
    with tempfile.TemporaryDirectory(prefix="tolbrisk-e2e-reg-") as folder:
        file = Path(folder) / "export.reg"
        if reg("export", root + "\\" + key, windows_path(file), "/y") != 0:
            return {}
        text = subprocess.run(["iconv", "-f", "UTF-16", "-t", "UTF-8", str(file)],
                              capture_output=True, check=True).stdout.decode("utf-8")
    keys = {}
    name = None
    for line in text.split("\r\n"):
        if line.startswith("[") and line.endswith("]"):
            name = line[1:-1]
            keys[name] = None
        elif line.startswith('@="') and line.endswith('"'):
            keys[name] = re.sub(r'\\(.)', r"\1", line[3:-1])
    return keys
