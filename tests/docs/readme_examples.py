"""The README's examples: its fenced code blocks. ```sh blocks are bash on Linux; ```bat blocks
are cmd and ```powershell blocks PowerShell on Windows. A ```text block that follows such blocks
in the same section is what each of them writes, where /home/me (C:\\Users\\me on Windows) stands for the folder the
example runs in, which holds a copy of examples/, and a line "..." for any lines. After the
"Progressing " line the lines may come in any order, as the file system lists the files."""
import re
from dataclasses import dataclass
from pathlib import Path

README = Path(__file__).resolve().parents[2] / "README.md"
EXAMPLES = README.parent / "examples"
LINUX_HOME = "/home/me"
WINDOWS_HOME = "C:\\Users\\me"


@dataclass
class Example:
    language: str
    code: str
    line: int                  # in the README, for messages
    expected: list = None      # the lines of the text block after it, if any


def examples(languages, readme=README):
    """The README's command blocks in these languages, in order, each with its text block."""
    found, waiting = [], []
    fence = re.compile(r"^```(\w*)\n(.*?)^```\n", re.MULTILINE | re.DOTALL)
    text = readme.read_text(encoding="utf-8")
    previous_end = 0
    for block in fence.finditer(text):
        language, code = block.group(1), block.group(2)
        if re.search(r"^#", text[previous_end:block.start()], re.MULTILINE):
            waiting = []  # a text block answers only the blocks of its own section
        previous_end = block.end()
        line = text.count("\n", 0, block.start()) + 1
        if language == "text":
            for example in waiting:
                example.expected = code.splitlines()
            waiting = []
        elif language in languages:
            example = Example(language, code, line)
            found.append(example)
            waiting.append(example)
    return found


def _split_at_pass(lines):
    for i, line in enumerate(lines):
        if line.startswith("Progressing "):
            return lines[:i + 1], lines[i + 1:]
    return lines, []


def _matches_with_gaps(lines, pattern):
    """pattern's lines in order, where a "..." line stands for any run of lines."""
    text = "".join(line + "\n" for line in lines)
    regex = "".join(r"(?:.*\n)*?" if line == "..." else re.escape(line) + "\n" for line in pattern)
    return re.fullmatch(regex, text) is not None


def mismatch(actual, expected, home, folder):
    """None when the output lines are what the README shows, else what differs."""
    expected = [line.replace(home, folder) for line in expected]
    actual_head, actual_pass = _split_at_pass(actual)
    expected_head, expected_pass = _split_at_pass(expected)
    if not _matches_with_gaps(actual_head, expected_head):
        return f"before the pass\n  wrote:  {actual_head}\n  README: {expected_head}"
    if sorted(actual_pass) != sorted(expected_pass):
        return f"the pass\n  wrote:  {sorted(actual_pass)}\n  README: {sorted(expected_pass)}"
    return None
