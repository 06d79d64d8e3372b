"""Every bash example of the README, run in a fresh folder with a copy of examples/ and tolbrisk
on the PATH, must end well and write what the README shows after it."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from readme_examples import EXAMPLES, LINUX_HOME, examples, mismatch  # noqa: E402

TOLBRISK = Path(os.environ["TOLBRISK_EXE"])


class ReadmeExamples(unittest.TestCase):
    def test_every_bash_example_writes_what_the_readme_shows(self):
        found = examples({"sh"})
        self.assertGreater(len(found), 5)
        for example in found:
            with self.subTest(line=example.line), tempfile.TemporaryDirectory(prefix="tolbrisk-readme-") as home:
                shutil.copytree(EXAMPLES, Path(home) / "examples")
                bin_folder = Path(home) / ".bin"
                bin_folder.mkdir()
                (bin_folder / "tolbrisk").symlink_to(TOLBRISK)
                environment = {key: value for key, value in os.environ.items() if key != "XDG_DATA_HOME"}
                environment.update(HOME=home, PATH=f"{bin_folder}:{os.environ['PATH']}")
                done = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", example.code], cwd=home,
                                      env=environment, stdin=subprocess.DEVNULL, capture_output=True,
                                      text=True, timeout=60)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertEqual(done.stderr, "")
                if example.expected is not None:
                    self.assertIsNone(mismatch(done.stdout.splitlines(), example.expected, LINUX_HOME, home))


if __name__ == "__main__":
    unittest.main()
