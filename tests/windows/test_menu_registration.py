"""The Explorer menu entry in the real registry of the Wine prefix, where Windows differs: names
of no code page, the program's long path, the registry's refusal, the keys of the console, the
entry's road from Explorer. The runs that are alike on every system (the prompt, the echo, the
stored command, the missing shell key) are in tests/cases/run_cases.json. A fresh prefix has no
HKEY_CLASSES_ROOT\\Directory: each case makes it."""
import os
import re
import shutil
import subprocess
import unittest
from pathlib import Path

from under_wine import (EXE, Console, TempFolderCase, exported_keys, reg, run,
                        run_command_line, windows_path)

SHELL = "HKEY_CLASSES_ROOT\\Directory\\shell"
PROMPT = ["Create registry entry: 'Menu test'?", "[Y]es / [N]o"]
PAUSE = "Press Any Key To Continue"
UNICODE_ENTRY = "Фото Ωmega 写真"


def command(argument_line, exe=EXE):
    return f'"{windows_path(exe)}" {argument_line}'


class MenuEntryCase(TempFolderCase):
    def setUp(self):
        super().setUp()
        self.start_afresh()
        self.addCleanup(self.start_afresh)

    def start_afresh(self):
        """The shell key there, and none of the entries the cases write."""
        self.assertEqual(reg("add", "HKCR\\Directory\\shell", "/f"), 0)
        for entry in ("Menu test", "Rename photos", UNICODE_ENTRY):
            reg("delete", "HKCR\\Directory\\shell\\" + entry, "/f")

    def assertStored(self, entry, argument_line, exe=EXE):
        self.assertEqual(exported_keys("Directory\\shell\\" + entry), {
            f"{SHELL}\\{entry}": entry,
            f"{SHELL}\\{entry}\\command": command(argument_line, exe),
        })


class RedirectedConfirmation(MenuEntryCase):
    def test_an_entry_name_of_no_code_page_is_stored_as_typed(self):
        result = run("-e" + UNICODE_ENTRY, "-p", stdin=b"y", cwd=self.folder)
        self.assertIn(f"[{SHELL}\\{UNICODE_ENTRY}]", result.lines)
        self.assertStored(UNICODE_ENTRY, '-i"%1" -p')

    def test_the_program_is_named_by_its_full_path_beyond_260_characters_and_any_code_page(self):
        exe = self.folder / "Программы 写真" / ("a" * 120) / ("b" * 120) / "tolbrisk.exe"
        exe.parent.mkdir(parents=True)
        shutil.copy(EXE, exe)
        self.assertGreater(len(windows_path(exe)), 260)
        run("-eMenu test", "-p", stdin=b"y", cwd=self.folder, exe=exe)
        self.assertStored("Menu test", '-i"%1" -p', exe)

    def test_a_key_the_registry_refuses_ends_the_run_at_once_with_minus_one(self):
        # A key name may hold at most 255 characters.
        name = "L" * 300
        result = run("-e" + name, stdin=b"y", cwd=self.folder)
        self.assertEqual(result.lines[-3:-1],
                         ["yCreating key", f"Failed to create '{SHELL}\\{name}'"])
        self.assertEqual(result.exit_code, 255)
        self.assertNotIn(PAUSE, result.lines)

class EntryForThisUser(MenuEntryCase):
    """A user who may not write the shell key, as a standard user meets the machine's keys on
    Windows. Wine keeps the user's classes apart from HKEY_CLASSES_ROOT, so the entry is looked
    for where it was written."""
    USER_SHELL = "HKEY_CURRENT_USER\\Software\\Classes\\Directory\\shell"

    def setUp(self):
        super().setUp()
        self.addCleanup(reg, "delete", self.USER_SHELL + "\\Menu test", "/f")
        self.assertEqual(self.key_access("deny"), 0)
        self.addCleanup(self.key_access, "allow")

    @staticmethod
    def key_access(what):
        tool = os.environ.get("KEY_ACCESS_EXE", "key_access.exe")
        return subprocess.run(["wine", tool, what, "Directory\\shell"], stdin=subprocess.DEVNULL,
                              capture_output=True).returncode

    def test_a_denied_shell_key_gives_the_same_keys_in_the_users_own_classes(self):
        result = run("-eMenu test", "-s", stdin=b"y", cwd=self.folder)
        entry = self.USER_SHELL + "\\Menu test"
        lines = result.lines
        self.assertEqual(lines[lines.index("yCreating key") + 1:], [
            f"[{entry}]",
            "@=Menu test",
            "",
            f"[{entry}\\command]",
            "@=" + command('-i"%1" -s'),
            "",
            "This entry is for this user only: writing HKEY_CLASSES_ROOT\\Directory\\shell "
            "needs administrator rights",
            PAUSE,
        ])
        self.assertEqual(result.exit_code, 0)
        self.assertEqual(exported_keys("Software\\Classes\\Directory\\shell\\Menu test",
                                       root="HKEY_CURRENT_USER"),
                         {entry: "Menu test", entry + "\\command": command('-i"%1" -s')})
        self.assertEqual(exported_keys("Directory\\shell\\Menu test"), {})


class ConfirmationOnTheConsole(MenuEntryCase):
    def test_keys_are_told_apart_by_the_key_not_the_character(self):
        # The key as tmux sends it, the echo before "Creating key", and whether the entry is
        # written. Wine sends a key press of the modifier alone first: Shift before a capital
        # letter, Ctrl before C-y (whose character, a control character, shows nothing), Alt
        # before M-y.
        cases = [("y", "y", True), ("Y", "Y", True), ("C-y", "", True), ("M-y", "y", True),
                 ("n", "n", False), ("N", "N", False), ("Escape", "", False)]
        for key, echo, written in cases:
            self.start_afresh()
            with self.subTest(key=key), Console("-eMenu test", "-p", cwd=self.folder) as console:
                console.wait_for("^" + re.escape(PROMPT[1]) + "$")
                console.press(key)
                self.assertEqual(console.exit_code(), 0)
                lines = console.screen().splitlines()
                after = lines[lines.index(PROMPT[1]) + 1]
                if written:
                    self.assertEqual(after, echo + "Creating key")
                    self.assertStored("Menu test", '-i"%1" -p')
                else:
                    self.assertEqual(after, echo + "[exit 0]")
                    self.assertEqual(exported_keys("Directory\\shell\\Menu test"), {})

    def test_another_key_asks_again_and_waits(self):
        # The key, and its echo before the prompt comes again: an arrow key has no character.
        for key, echo in [("x", "x"), ("Up", "")]:
            with self.subTest(key=key), Console("-eMenu test", "-p", cwd=self.folder) as console:
                console.wait_for("^" + re.escape(PROMPT[1]) + "$")
                console.press(key)
                asked_again = f"{PROMPT[1]}\n{echo}{PROMPT[0]}\n{PROMPT[1]}"
                console.wait_for("^" + re.escape(asked_again) + "$")
                self.assertTrue(console.is_running())
                console.press("n")
                self.assertEqual(console.exit_code(), 0)


class ExplorerRoad(TempFolderCase):
    """The command stored in the registry, run as Explorer runs it: %1 replaced by the clicked
    folder, the line split by Windows' own rules. The files of that folder, and only those, are
    renamed, whatever spaces and hyphens its name holds."""

    def test_the_clicked_folder_is_the_one_renamed(self):
        self.assertEqual(reg("add", "HKCR\\Directory\\shell", "/f"), 0)
        self.addCleanup(reg, "delete", "HKCR\\Directory\\shell\\Explorer road", "/f")
        run("-eExplorer road", "-s", "-r0iIMG_([0-9]+).JPG", "-r0oPhoto$1.jpg", "-p", stdin=b"y",
            cwd=self.folder)
        command = exported_keys("Directory\\shell\\Explorer road")[
            f"{SHELL}\\Explorer road\\command"]
        program = f'"{windows_path(EXE)}" '
        self.assertTrue(command.startswith(program), command)
        argument_line = command[len(program):]

        # A drive's root comes as T:\, whose \" Windows' splitting reads as a quote: the rest of
        # the line becomes one argument, which the program cuts again at its " -".
        drive = Path(os.environ.get("WINEPREFIX", Path.home() / ".wine")) / "dosdevices" / "t:"
        drive.symlink_to(self.folder / "T")
        self.addCleanup(drive.unlink)
        # Each clicked folder (below the temporary one, or the drive), and a folder beside it that
        # a cut at its " -", or its spaces joined again, would name.
        cases = [("Photos - Copy", "Photos"), ("Trip -Paris", "Trip"), ("A  B", "A B"),
                 ("T", "U")]
        for clicked, neighbour in cases:
            with self.subTest(clicked=clicked):
                for name in (clicked, neighbour):
                    (self.folder / name / "sub").mkdir(parents=True)
                    (self.folder / name / "sub" / "IMG_1.JPG").write_text("")
                folder = "T:\\" if clicked == "T" else windows_path(self.folder / clicked)
                result = run_command_line(argument_line.replace("%1", folder), self.folder)
                self.assertEqual(result.exit_code, 0, result.lines)
                self.assertTrue((self.folder / clicked / "sub" / "Photo1.jpg").exists(), result.lines)
                self.assertTrue((self.folder / neighbour / "sub" / "IMG_1.JPG").exists())

if __name__ == "__main__":
    unittest.main()
