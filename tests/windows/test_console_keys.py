"""The pause on a real console: key presses read as console input records, the key's character
echoed, a modifier key alone ignored."""
import time
import unittest

from under_wine import Console, TempFolderCase

PAUSE = "Press Any Key To Continue"


class PauseOnTheConsole(TempFolderCase):
    def line_after_the_pause(self, console):
        lines = console.screen().splitlines()
        return lines[lines.index(PAUSE) + 1]

    def test_waits_for_a_key_and_echoes_it(self):
        with Console(cwd=self.folder) as console:
            console.wait_for("^" + PAUSE + "$")
            time.sleep(1)
            self.assertTrue(console.is_running(), "the pause ended without a key")
            console.press("x")
            self.assertEqual(console.exit_code(), 0)
            self.assertEqual(self.line_after_the_pause(console), "x[exit 0]")

    def test_a_shift_alone_does_not_end_the_wait(self):
        # Wine sends a key press of Shift alone before the capital letter.
        with Console(cwd=self.folder) as console:
            console.wait_for("^" + PAUSE + "$")
            console.press("Y")
            self.assertEqual(console.exit_code(), 0)
            self.assertEqual(self.line_after_the_pause(console), "Y[exit 0]")

    def test_escape_ends_the_wait_and_echoes_nothing(self):
        with Console(cwd=self.folder) as console:
            console.wait_for("^" + PAUSE + "$")
            console.press("Escape")
            self.assertEqual(console.exit_code(), 0)
            self.assertEqual(self.line_after_the_pause(console), "[exit 0]")


if __name__ == "__main__":
    unittest.main()
