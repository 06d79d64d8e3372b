"""Lists the end-to-end cases for CTest (--list), or runs one case by its id and tells CTest how
it went by the exit code: 0 passed, 77 skipped, 1 failed."""
import sys
import unittest
from pathlib import Path

SKIPPED = 77


def all_cases(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from all_cases(item)
        else:
            yield item


def main(argument):
    loader = unittest.TestLoader()
    if argument == "--list":
        here = Path(__file__).parent
        suite = loader.discover(str(here), pattern="test_*.py", top_level_dir=str(here))
        for case in all_cases(suite):
            print(case.id())
        return 0
    result = unittest.TextTestRunner(verbosity=2).run(loader.loadTestsFromName(argument))
    if not result.wasSuccessful():
        return 1
    return SKIPPED if result.skipped else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
