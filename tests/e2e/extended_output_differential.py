#!/usr/bin/env python3
"""Random pairs of patterns whose output patterns hold none of the forms of -x, previewed by the
real program with and without -x on a folder of random names: every renaming line must be the
same, byte for byte.

usage: extended_output_differential.py --program TOLBRISK [--runs N] [--seed S]

Input patterns come from a small grammar (literals, classes, groups, named groups, quantifiers,
alternation, anchors); output patterns from pieces of .NET's replacement language and from
texts that come near a form of -x without being one (a backslash before other letters, a pair
of backslashes before U, "$$" before "{:n}", braces and colons), all from a fixed seed, so a run
is repeatable. Twenty pairs go into each run, so that the first pair that changes a name is
chosen the same way too.
"""
import argparse
import random
import subprocess
import sys
import tempfile
from pathlib import Path

LITERALS = list("abxyzAB019_-. ") + ["\\.", "\\d", "\\w", "\\s", ".", "[a-c]", "[^0-9]", "\\p{Lu}"]
QUANTIFIERS = ["", "", "", "*", "+", "?", "{2}", "*?"]
ANCHORS = ["^", "$", "\\b"]
# No piece ends in a lone backslash, a lone "$" or "${", so that no two pieces side by side make a
# form; "\\\\U" and "$${:n}" are pairs before text that only looks like one.
OUTPUT_PIECES = (list("abXY09_-. {}:nfULEul") +
                 ["$0", "$1", "$2", "$&", "$$", "${1}", "${n}", "$+", "$_", "$`", "$'", "$9", "${nope}",
                  "\\\\", "\\\\U", "\\\\l", "\\x", "\\1", "\\.", "\\{", "\\ ", "$${:n}", "$${:m:yyyy}",
                  "{:f}", "{:n:001}", "$:n}", "${n", "$\\\\"])
NAME_PIECES = list("abcxyzABXYZ019_-. ") + ["IMG_", ".JPG", ".jpg", "Ab", "été", "ß", "0042"]


def gen_input(rnd):
    parts = []
    if rnd.random() < 0.3:
        parts.append(rnd.choice(ANCHORS))
    for _ in range(rnd.randint(1, 4)):
        atom = rnd.choice(LITERALS)
        roll = rnd.random()
        if roll < 0.25:
            atom = "(" + atom + ")"
        elif roll < 0.35:
            atom = "(?<n>" + atom + ")"
        elif roll < 0.4:
            atom = "(" + atom + "|" + rnd.choice(LITERALS) + ")"
        parts.append(atom + rnd.choice(QUANTIFIERS))
    if rnd.random() < 0.3:
        parts.append(rnd.choice(ANCHORS))
    return "".join(parts)


def gen_output(rnd):
    return "".join(rnd.choice(OUTPUT_PIECES) for _ in range(rnd.randint(1, 5)))


def gen_name(rnd):
    return "".join(rnd.choice(NAME_PIECES) for _ in range(rnd.randint(1, 6)))


def pass_lines(program, folder, extra, pairs):
    arguments = [program, "-p", "-o", "-i" + str(folder)] + extra
    for number, (pattern, output) in enumerate(pairs):
        arguments += [f"-r{number}i{pattern}", f"-r{number}o{output}"]
    result = subprocess.run(arguments, capture_output=True, timeout=60)
    lines = result.stdout.split(b"\n")
    start = next(i for i, line in enumerate(lines) if line.startswith(b"Progressing "))
    return result.returncode, lines[start:]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--runs", type=int, default=300)
    parser.add_argument("--seed", type=int, default=21)
    args = parser.parse_args()
    rnd = random.Random(args.seed)
    differences = 0
    renamed = 0
    for run in range(args.runs):
        with tempfile.TemporaryDirectory() as scratch:
            folder = Path(scratch)
            for _ in range(12):
                name = gen_name(rnd)
                if name not in (".", ".."):
                    (folder / name).touch()
            pairs = []
            for _ in range(20):
                # An output that starts with a hyphen would be cut off as an option of its own.
                output = gen_output(rnd).lstrip("-") or "x"
                pairs.append((gen_input(rnd), output))
            plain = pass_lines(args.program, folder, [], pairs)
            extended = pass_lines(args.program, folder, ["-x"], pairs)
            renamed += sum(b" > RegEx " in line for line in plain[1])
            if plain != extended:
                differences += 1
                print(f"run {run}: pairs {pairs}")
                for a, b in zip(plain[1], extended[1]):
                    if a != b:
                        print(f"  without -x: {a!r}\n  with -x:    {b!r}")
                        break
    print(f"{args.runs} runs, {renamed} renaming lines, {differences} runs that differ")
    if renamed == 0:
        print("no name was changed: the generator tests nothing")
        return 1
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
