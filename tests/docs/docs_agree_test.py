"""The README and the manual page say the same things: the same options, the same messages
and the same examples. Each test reads both documents, so a letter or a recipe added to one and
not to the other fails here, whatever else is added."""
import re
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
README = (ROOT / "README.md").read_text(encoding="utf-8")
MAN = (ROOT / "doc" / "tolbrisk.1.in").read_text(encoding="utf-8")

# The README's sections whose examples the manual page shows too.
SHARED_EXAMPLE_SECTIONS = ("The camera example", "How the command line is read", "Recipes",
                           "The Explorer menu entry")


def unescape(roff):
    """roff text as it reads: escapes turned into their characters, font changes dropped."""
    for escape, character in (("\\(aq", "'"), ("\\(dq", '"'), ("\\(bu", ""), ("\\-", "-"), ("\\&", ""),
                              ("\\e", "\\"), ("\\fR", ""), ("\\fB", ""), ("\\fI", "")):
        roff = roff.replace(escape, character)
    return roff


def man_section(name):
    found = re.search(r"^\.SH " + re.escape(name) + r"\n(.*?)(?=^\.SH |\Z)", MAN, re.M | re.S)
    assert found, name
    return found.group(1)


def man_words(line):
    """The words of a macro line (.B, .BI, .BR ...), quotes grouping, joined as roff joins them."""
    words = re.findall(r'"([^"]*)"|(\S+)', line.split(" ", 1)[1] if " " in line else "")
    return unescape("".join(quoted or plain for quoted, plain in words))


def option_of(text):
    """The option a synopsis or table entry names: -i, -r#i, -h ..."""
    found = re.match(r"-(r(?:#|n)([io])|[^\s<\[|,]?)", text)
    if not found:
        return None
    return "-r#" + found.group(2) if found.group(2) else found.group(0)


def man_options(section):
    options = set()
    lines = man_section(section).splitlines()
    for i, line in enumerate(lines):
        if section == "OPTIONS" and not (i > 0 and lines[i - 1] == ".TP"):
            continue
        if not re.match(r"\.(B|BI|BR|RB|IR)\b", line):
            continue
        for part in re.split(r"[|,]", man_words(line)):
            part = part.strip(" []")
            if part.startswith("-") and option_of(part):
                options.add(option_of(part))
    return options


def readme_section(name):
    heading = re.search(r"^(#+) " + re.escape(name) + r"[^\n]*\n", README, re.M)
    assert heading, name
    end = re.compile(r"^#{1,%d} " % len(heading.group(1)), re.M).search(README, heading.end())
    return README[heading.start():end.start() if end else len(README)]


def readme_options():
    options = set()
    for row in re.findall(r"^\| (`-[^|]*) \|", readme_section("Options"), re.M):
        for code in re.findall(r"`([^`]+)`", row):
            options.add(option_of(code))
    return options


def outside_code(text):
    return re.sub(r"^```.*?^```\n", "", text, flags=re.M | re.S)


def messages(text):
    """Lines the program writes, as a document quotes them: a capital letter, then words."""
    return {m for m in text
            if re.match(r"[A-Z][A-Za-z]+ [^\n]+$", m) and not m.isupper() and not m.startswith("Tolbrisk ")}


def readme_messages():
    prose = outside_code(README)
    spans = re.findall(r"`([^`\n]+)`", prose)
    quoted = re.findall(r'"([^"]+)"', re.sub(r"`[^`\n]+`", "", prose))
    return messages([normalised(q) for q in quoted if q.count("\n") < 2] + spans)


def man_messages():
    quoted = []
    for line in MAN.splitlines():
        if re.match(r"\.(B|BR) \"", line):
            quoted.append(unescape(re.match(r'\.BR? "([^"]*)"', line).group(1)))
    return messages(quoted)


def normalised(text):
    return " ".join(text.replace("\n", " ").split())


def readme_commands(sections):
    commands = []
    for section in sections:
        for block in re.findall(r"^```sh\n(.*?)^```", readme_section(section), re.M | re.S):
            commands += [line for line in block.splitlines() if line.startswith("tolbrisk ")]
    return commands


def man_commands():
    commands = []
    for block in re.findall(r"^\.EX\n(.*?)^\.EE", MAN, re.M | re.S):
        text = unescape(block).replace("\\\n", " ")
        commands += [normalised(line) for line in text.splitlines() if line.startswith("tolbrisk ")]
    return commands


class DocumentsAgree(unittest.TestCase):
    def test_the_manual_page_lists_the_options_the_readme_lists(self):
        readme = readme_options()
        self.assertGreater(len(readme), 7)
        self.assertEqual(man_options("OPTIONS"), readme)
        self.assertLessEqual(man_options("SYNOPSIS"), readme)

    def test_every_message_one_document_quotes_the_other_quotes_too(self):
        readme_text, man_text = normalised(README), normalised(unescape(MAN))
        readme, man = readme_messages(), man_messages()
        self.assertGreater(len(man), 5)
        self.assertEqual(sorted(m for m in man if normalised(m) not in readme_text), [])
        self.assertEqual(sorted(m for m in readme if normalised(m) not in man_text), [])

    def test_every_example_of_the_shared_sections_is_in_both(self):
        readme_all = [normalised(c) for c in readme_commands(
            [s for s in re.findall(r"^#+ (.+)$", README, re.M) if s != "Tolbrisk"])]
        man = man_commands()
        self.assertGreater(len(man), 3)
        self.assertEqual([c for c in man if c not in readme_all], [])
        shared = [normalised(c) for c in readme_commands(SHARED_EXAMPLE_SECTIONS)]
        self.assertEqual([c for c in shared if c not in man], [])


if __name__ == "__main__":
    unittest.main()
