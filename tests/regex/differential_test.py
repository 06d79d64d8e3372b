#!/usr/bin/env python3
"""Random patterns of the .NET dialect against random file names, through regex_probe and
through the .NET oracle on Mono; every difference is reported.

usage: differential_test.py --probe PROBE [--runner WORD...] --work DIR [--cases N] [--seed S] [--show K]

Patterns come from a small grammar (literals, classes, groups, named groups, quantifiers,
alternation, anchors, lookarounds, backreferences, conditionals, balancing groups, inline
options), inputs and replacements from pieces of file names, all from a fixed seed, so a run
is repeatable. Both engines answer the same JSON lines; the answers are compared on error vs
no error, error kind, the Replace output, Match.Result, the group tables and the whole match
chain with every group and capture. Some cases search from a start position, inside a range
(Match(input, beginning, length)) or replace a limited count.

Mono follows the older .NET Framework in a few documented places; a difference that one of
the EXPLAINED rules covers is counted but does not fail.

One of those places is judged by modern .NET's rule instead of by Mono: a lazy loop whose body
can match empty. Mono keeps the old interpreter's fault there (an empty lazy iteration leaves a
mark on the grouping stack, which whatever encloses the loop then reads), which modern .NET
fixed, so Mono's answer is no reference. Where the two differ on such a pattern, our answer
must still be one modern .NET could give: no error Mono lacks, no timeout, every capture
inside the searched text and the matches moving forward (well_formed); the exact answers of
modern .NET for these shapes are pinned by RegexReplace.LoopsOverEmptyAsModernDotNet in
regex_replace_test.cpp and by the conformance cases. Cases where Mono timed out are not
compared; our engine exhausting its step budget on these short names is a difference.
Exits 77 (CTest's skip) when mono or mcs is missing.
"""
import collections
import json
import os
import random
import re
import shutil
import subprocess
import sys

from conformance_probe import load_compare, probe_argument_parser, run_probe

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ORACLE_DIR = os.path.join(ROOT, "tools", "oracle")
SKIP = 77


# ---------------------------------------------------------------- generation

# Each token with a text it matches, so inputs can be built that the pattern is likely to match.
LITERALS = [(c, c) for c in "abcxyzABXYZ019_-. "] + [
    ("\\.", "."), ("\\-", "-"), ("\\ ", " "), ("\\t", "\t"), ("\\x41", "A"), ("\\u0062", "b"),
    ("\\101", "A"), ("\\e", "\x1b")]
CLASSES = [("\\d", "7"), ("\\D", "x"), ("\\w", "b"), ("\\W", "-"), ("\\s", " "), ("\\S", "Y"), (".", "c"),
           ("[abc]", "b"), ("[a-z]", "y"), ("[^0-9]", "a"), ("[A-Z0-9_]", "Z"), ("[a-z-[aeiou]]", "x"),
           ("[^a-c-[b]]", "b"), ("\\p{Lu}", "A"), ("\\p{L}", "z"), ("\\P{Nd}", "."),
           ("\\p{IsBasicLatin}", "1"), ("[\\d.]", "."), ("[^\\s]", "_"), ("[.-]", "-"), ("[]a]", "]"),
           ("[x-]", "-")]
# Tokens .NET rejects, or accepts in a surprising way, so errors and their kinds are compared.
ODD_TOKENS = ["\\_", "\\x4", "\\u00", "\\c", "\\cA", "\\0", "\\10", "\\k<zz>", "\\k<1>", "(?<1a>x)",
              "(?<2>x)", "(?<-q>x)", "\\p{Foo}", "\\p{Lu", "[z-a]", "[a-\\d]", "[a-z-[b]c]", "x{2,1}",
              "(?(1", "(?(?#c)x)", "(?'", "(?#c", "(?<=x", "a)", "(", "*", "{1}", "x**", "x{1}{2}",
              "(?(x)a|b|c)", "(?<n>x)(?<n>y)", "\\P{IsGreek}", "[\\p{L}-z]", "\\8", "$\\"]
ANCHORS = ["^", "$", "\\A", "\\z", "\\Z", "\\b", "\\B", "\\G"]
QUANTIFIERS = [("*", 2), ("+", 1), ("?", 1), ("{2}", 2), ("{1,}", 3), ("{0,2}", 1), ("{1,3}", 2), ("{,2}", 1),
               ("{", 1)]
INLINE = ["i", "-i", "m", "s", "n", "x", "im", "-s", "i-m"]
NAMES = ["n", "ext", "y"]


def gen_pattern(rnd):
    """A random pattern and a text it probably matches."""
    names_seen = []
    groups = [0]

    def atom(depth):
        r = rnd.random()
        if rnd.random() < 0.02:
            return rnd.choice(ODD_TOKENS), ""
        if depth > 1 or r < 0.4:
            return rnd.choice(LITERALS)
        if r < 0.55:
            return rnd.choice(CLASSES)
        if r < 0.62:
            return rnd.choice(ANCHORS), ""
        if r < 0.68:
            if groups[0] and rnd.random() < 0.6:
                return "\\" + str(rnd.randint(1, groups[0] + 1)), ""
            if names_seen:
                return rnd.choice(["\\k<%s>", "\\k'%s'"]) % rnd.choice(names_seen), ""
            return rnd.choice(LITERALS)
        inner, text = alternation(depth + 1)
        kind = rnd.random()
        if kind < 0.3:
            groups[0] += 1
            return "(" + inner + ")", text
        if kind < 0.45:
            name = rnd.choice(NAMES)
            names_seen.append(name)
            return rnd.choice(["(?<%s>%s)", "(?'%s'%s)"]) % (name, inner), text
        if kind < 0.52:
            return "(?:" + inner + ")", text
        if kind < 0.62:
            look = rnd.choice(["(?=", "(?!", "(?<=", "(?<!", "(?>"])
            return look + inner + ")", text if look == "(?>" else ""
        if kind < 0.70:
            return "(?" + rnd.choice(INLINE) + ":" + inner + ")", text
        if kind < 0.74:
            return "(?" + rnd.choice(INLINE) + ")" + inner, text
        if kind < 0.82:
            test = rnd.choice(["1", "n", "ext", "?=a", "?!\\d", "a", "x"])
            (yes, yes_text), (no, no_text) = sequence(depth + 1), sequence(depth + 1)
            if rnd.random() < 0.3:
                return "(?(" + test + ")" + yes + ")", yes_text
            return "(?(" + test + ")" + yes + "|" + no + ")", rnd.choice([yes_text, no_text])
        if kind < 0.88 and names_seen:
            other = rnd.choice(names_seen)
            name = rnd.choice(["", rnd.choice(NAMES)])
            return "(?<%s-%s>%s)" % (name, other, inner), text
        if kind < 0.92:
            return "(?#note)" + inner, text
        groups[0] += 1
        return "(" + inner + ")", text

    def piece(depth):
        pattern, text = atom(depth)
        if rnd.random() < 0.3:
            quantifier, times = rnd.choice(QUANTIFIERS)
            pattern += quantifier
            text *= times
            if rnd.random() < 0.25:
                pattern += "?"
        return pattern, text

    def sequence(depth):
        pieces = [piece(depth) for _ in range(rnd.randint(1, 3))]
        return "".join(p for p, _ in pieces), "".join(t for _, t in pieces)

    def alternation(depth):
        branches = [sequence(depth)]
        while rnd.random() < 0.2:
            branches.append(sequence(depth) if rnd.random() < 0.9 else ("", ""))
        return "|".join(p for p, _ in branches), rnd.choice(branches)[1]

    return alternation(0)


NAME_PIECES = ["IMG_", "img", "2023", "-", "07", "14", "photo", ".JPG", ".jpg", ".jpeg", " ", "  ",
               "copy", "ST", "A", "b", "_", "0042", "abc", "aab", "Ab", "xyz", "X", "9", "(1)",
               "\n", "\u00e9", "\u00c9", "\u212a", "k", "\u0130", "\u00df"]
INPUT_CHARS = "abcxyzABXYZ019_-. \t"
REPL_PIECES = ["$1", "$2", "$3", "$10", "${n}", "${ext}", "${y}", "${2}", "${missing}", "$&", "$0",
               "$`", "$'", "$+", "$_", "$$", "$", "$x", "-", "_", "x", ".jpg", "{", "}"]
OPTION_SETS = [["IgnoreCase"]] * 5 + [["None"]] * 4 + [
    ["Multiline"], ["Singleline"], ["ExplicitCapture"], ["IgnorePatternWhitespace"],
    ["IgnoreCase", "Multiline"], ["IgnoreCase", "ExplicitCapture"], ["Singleline", "Multiline"]]


def gen_name_part(rnd):
    # Non-ASCII letters are rare: Mono's case-insensitivity outside ASCII is the old one.
    pieces = [p for p in NAME_PIECES if ord(max(p)) < 128 or rnd.random() < 0.15] + list(INPUT_CHARS)
    return "".join(rnd.choice(pieces) for _ in range(rnd.randint(0, 5)))


def gen_input(rnd, sample):
    """A file-name-like text, around the pattern's sample text most of the time."""
    middle = sample if rnd.random() < 0.7 else gen_name_part(rnd)
    return gen_name_part(rnd) + middle + gen_name_part(rnd)


def gen_cases(seed, count):
    rnd = random.Random(seed)
    cases = []
    for i in range(count):
        pattern, sample = gen_pattern(rnd)
        case = {"id": f"D{i:05d}", "pattern": pattern, "input": gen_input(rnd, sample),
                "options": rnd.choice(OPTION_SETS), "timeout_ms": 1000}
        if rnd.random() < 0.7:
            case["replacement"] = "".join(rnd.choice(REPL_PIECES) for _ in range(rnd.randint(1, 3)))
            if rnd.random() < 0.15:
                case["count"] = rnd.randint(0, 3)
        size = len(case["input"])
        call = rnd.random()
        if call < 0.1:
            case["startat"] = rnd.randint(0, size)
        elif call < 0.2 and "replacement" not in case:
            case["beginning"] = rnd.randint(0, size)
            case["length"] = rnd.randint(0, size - case["beginning"])
        cases.append(case)
    return cases


# ---------------------------------------------------------------- running

def dumps(obj):
    return json.dumps(obj, ensure_ascii=True, separators=(",", ":"))


def build_oracle(work):
    exe = os.path.join(work, "NetOracle.exe")
    source = os.path.join(ORACLE_DIR, "NetOracle.cs")
    if not os.path.exists(exe) or os.path.getmtime(exe) < os.path.getmtime(source):
        subprocess.check_call(["mcs", "-nologo", "-optimize+", "-warn:4", "-out:" + exe, source])
    return exe


def run_oracle(work, cases_path, out_path):
    exe = build_oracle(work)
    subprocess.check_call([sys.executable, os.path.join(ORACLE_DIR, "run_oracle.py"), cases_path, out_path,
                           "--oracle", exe, "--jobs", "4", "--case-timeout", "30"])


def read_lines(path):
    return [json.loads(line) for line in open(path, encoding="utf-8") if line.strip()]


# ---------------------------------------------------------------- comparing

def differences(compare, ours, mono):
    """The aspects in which the two answers differ, as (aspect, ours, mono) triples."""
    ours_error = not ours.get("ok")
    mono_error = not mono.get("ok")
    if ours_error or mono_error:
        if ours_error and mono_error:
            kind = ours.get("error_kind")
            mono_kind = compare.mono_error_name(mono.get("error", ""))
            if kind is None or mono_kind is None:
                return [("error", ours.get("error"), mono.get("error"))]
            if kind != mono_kind and kind not in compare.ERROR_ALIASES.get(mono_kind, ()):
                return [("error kind", kind, mono_kind)]
            return []
        return [("error vs no error", ours.get("error_kind") or ours.get("error"), mono.get("error"))]
    found = []
    for key in ("output", "result", "group_numbers", "group_names"):
        if ours.get(key) != mono.get(key):
            found.append((key, ours.get(key), mono.get(key)))
    ours_matches, mono_matches = ours.get("matches", []), mono.get("matches", [])
    if [(m["index"], m["length"]) for m in ours_matches] != [(m["index"], m["length"]) for m in mono_matches]:
        found.append(("matches", [(m["index"], m["length"]) for m in ours_matches],
                      [(m["index"], m["length"]) for m in mono_matches]))
    else:
        for k, (a, b) in enumerate(zip(ours_matches, mono_matches)):
            if a["groups"] != b["groups"]:
                found.append((f"groups of match {k}", a["groups"], b["groups"]))
                break
    return found


def ignores_case(case):
    return "IgnoreCase" in case["options"] or any(
        "i" in flags.split("-")[0] for flags in _inline_flags(case["pattern"]))


def _inline_flags(pattern):
    out, i = [], 0
    while True:
        i = pattern.find("(?", i)
        if i < 0:
            return out
        j = i + 2
        while j < len(pattern) and pattern[j] in "imnsx-":
            j += 1
        if j > i + 2 and j < len(pattern) and pattern[j] in ":)":
            out.append(pattern[i + 2:j])
        i += 2


ERROR_ASPECTS = ("error", "error kind", "error vs no error")


def about_matching(diffs):
    """Both engines answered, and the answers differ in what was matched or replaced."""
    return all(aspect not in ERROR_ASPECTS + ("step budget exhausted",) for aspect, _, _ in diffs)


def about_errors(diffs):
    return all(aspect in ERROR_ASPECTS for aspect, _, _ in diffs)


def well_formed(case, ours):
    """Our answer could be modern .NET's: captures inside the searched text, matches in order."""
    beginning = case.get("beginning", 0)
    end = beginning + case["length"] if "length" in case else len(case["input"])
    previous_end = -1
    for m in ours.get("matches", []):
        if m["index"] < previous_end:
            return False
        previous_end = m["index"] + m["length"]
        for group in m["groups"]:
            if any(index < beginning or length < 0 or index + length > end for index, length in group["captures"]):
                return False
    return True


def skip_to_close(pattern, i):
    """Index of the ')' closing the group whose body starts at i, and the top-level '|' seen."""
    depth, bars, in_class = 0, 0, False
    while i < len(pattern):
        ch = pattern[i]
        if ch == "\\":
            i += 2
            continue
        if in_class:
            in_class = ch != "]"
        elif ch == "[":
            in_class = True
            if pattern[i + 1:i + 2] == "]":
                i += 1
        elif ch == "(":
            depth += 1
        elif ch == ")":
            if depth == 0:
                return i, bars
            depth -= 1
        elif ch == "|" and depth == 0:
            bars += 1
        i += 1
    return len(pattern), bars


def conditional_without_no(pattern):
    """Whether a conditional (?(test)yes) lacks its no branch."""
    for m in re.finditer(r"(?<!\\)\(\?\(", pattern):
        start = m.end()
        if pattern[start:start + 1] == "?":
            condition_end, _ = skip_to_close(pattern, start)
        else:
            condition_end = pattern.find(")", start)
        _, bars = skip_to_close(pattern, condition_end + 1)
        if bars == 0:
            return True
    return False


QUANTIFIER_RX = re.compile(r"[*+?]|\{(\d+)(,\d*)?\}")


def lazy_loop_over_empty(pattern):
    """Whether a lazy quantifier applies to something that can match empty (an anchor, a
    lookaround, a group with an empty way through), by a small parse of the pattern."""
    found = [False]
    i = [0]

    def peek(k=0):
        return pattern[i[0] + k:i[0] + k + 1]

    def skip_class():
        i[0] += 1
        if peek() == "^":
            i[0] += 1
        if peek() == "]":
            i[0] += 1
        while i[0] < len(pattern) and peek() != "]":
            if peek() == "\\":
                i[0] += 1
            elif peek() == "[":
                skip_class()
                continue
            i[0] += 1
        i[0] += 1

    def atom():
        """Consumes one atom; whether it can match empty."""
        ch = peek()
        if ch == "\\":
            nxt = peek(1)
            i[0] += 2
            if nxt in ("p", "P"):
                i[0] = pattern.find("}", i[0]) + 1 or len(pattern)
            elif nxt == "k":
                i[0] = max(pattern.find(">", i[0]), pattern.find("'", i[0] + 1)) + 1
                return True
            elif nxt.isdigit():
                while peek().isdigit():
                    i[0] += 1
                return True
            elif nxt == "x":
                i[0] += 2
            elif nxt == "u":
                i[0] += 4
            elif nxt == "c":
                i[0] += 1
            return nxt in "bBAzZG"
        if ch == "[":
            skip_class()
            return False
        if ch in "^$":
            i[0] += 1
            return True
        if ch == "(":
            return group()
        i[0] += 1
        return False

    def group():
        i[0] += 1
        rest = pattern[i[0]:]
        if not rest.startswith("?"):
            return alternation_then_close()
        if rest.startswith("?#"):
            i[0] = pattern.find(")", i[0]) + 1 or len(pattern)
            return True
        if rest.startswith(("?=", "?!", "?<=", "?<!")):
            i[0] += 3 if rest[1] == "<" else 2
            alternation_then_close()
            return True
        if rest.startswith("?("):
            i[0] += 1
            if rest.startswith("?(?"):
                group()
            else:
                i[0] = pattern.find(")", i[0]) + 1 or len(pattern)
            return alternation_then_close(conditional=True)
        options = re.match(r"\?[imnsx-]*\)", rest)
        if options:
            i[0] += options.end()
            return True
        head = re.match(r"\?(?:[imnsx-]*:|>|<[^>]*>|'[^']*')", rest)
        i[0] += head.end() if head else 1
        return alternation_then_close()

    def alternation_then_close(conditional=False):
        branches = [sequence()]
        while peek() == "|":
            i[0] += 1
            branches.append(sequence())
        if peek() == ")":
            i[0] += 1
        return any(branches) or (conditional and len(branches) == 1)

    def sequence():
        empty = True
        while i[0] < len(pattern) and peek() not in "|)":
            may_be_empty = atom()
            m = QUANTIFIER_RX.match(pattern, i[0])
            if m:
                i[0] = m.end()
                lazy = peek() == "?"
                if lazy:
                    i[0] += 1
                    found[0] = found[0] or may_be_empty
                if m.group(0) in ("*", "?") or m.group(1) == "0":
                    may_be_empty = True
            empty = empty and may_be_empty
        return empty

    while i[0] < len(pattern):
        alternation_then_close()
    return found[0]


# Mono's known departures from modern .NET, each a rule over (case, diffs, ours, mono); the
# first that applies names the reason, so the broad non-ASCII rule comes last.
EXPLAINED = [
    ("Mono: a conditional (?(test)yes) whose test fails does not match empty as .NET does"
     " ((?(\\w+)\\w+) on abcd)",
     lambda c, d, o, m: about_matching(d) and conditional_without_no(c["pattern"])),
    ("Mono: a lazy loop over something that can match empty keeps the old grouping-stack fault"
     " (@(a*)+? on @); judged by modern .NET's rule: our answer is well formed",
     lambda c, d, o, m: about_matching(d) and lazy_loop_over_empty(c["pattern"]) and well_formed(c, o)),
    ("Mono: internal exception (an old .NET Framework bug)",
     lambda c, d, o, m: not m.get("ok") and not m.get("error", "").startswith("System.ArgumentException")),
    ("Mono: '-\\-' class ranges (modern .NET rejects the reversed range)",
     lambda c, d, o, m: about_errors(d) and re.search(r"\[[^\]]*-\\-", c["pattern"])),
    ("Mono: \\p{Lu}, \\p{Ll}, \\p{Lt} under case-insensitivity (it lower-cases the text first, and the"
     " IgnoreCase of a (?i:...) group reaches past it)",
     lambda c, d, o, m: about_matching(d) and ignores_case(c) and re.search(r"\\[pP]\{L[ult]\}", c["pattern"])),
    ("Mono: case-insensitivity outside ASCII (culture lower-casing, not .NET's equivalence table)",
     lambda c, d, o, m: about_matching(d) and ignores_case(c)
     and any(ord(ch) > 127 for ch in c["pattern"] + c["input"])),
]


def explain(case, diffs, ours, mono):
    for reason, rule in EXPLAINED:
        if rule(case, diffs, ours, mono):
            return reason
    return None


def brief(value, limit=160):
    text = json.dumps(value, ensure_ascii=True)
    return text if len(text) <= limit else text[:limit] + "..."


def main():
    ap = probe_argument_parser(__doc__)
    ap.add_argument("--work", required=True)
    ap.add_argument("--cases", type=int, default=400)
    ap.add_argument("--seed", type=int, default=20230714)
    ap.add_argument("--show", type=int, default=5, help="examples shown per kind of difference")
    args = ap.parse_args()

    missing = [tool for tool in ("mono", "mcs") if shutil.which(tool) is None]
    if missing:
        print(f"SKIP: {' and '.join(missing)} not found; install mono-mcs to run the differential test")
        return SKIP

    os.makedirs(args.work, exist_ok=True)
    cases = gen_cases(args.seed, args.cases)
    cases_path = os.path.join(args.work, "differential-cases.jsonl")
    with open(cases_path, "w", encoding="ascii") as f:
        for c in cases:
            f.write(dumps(c) + "\n")
    ours_path = os.path.join(args.work, "differential-ours.jsonl")
    mono_path = os.path.join(args.work, "differential-mono.jsonl")
    with open(cases_path, encoding="ascii") as f:
        ours_answers, _ = run_probe(args.runner + [args.probe], f.readlines(), timeout=600)
    with open(ours_path, "w", encoding="ascii") as f:
        for a in ours_answers:
            f.write(dumps(a) + "\n")
    run_oracle(args.work, cases_path, mono_path)
    ours_by_id = {a.get("id"): a for a in read_lines(ours_path)}
    mono_by_id = {a.get("id"): a for a in read_lines(mono_path)}

    compare = load_compare(os.path.join(HERE, "data"))
    tally = collections.Counter()
    unexplained = collections.defaultdict(list)
    explained = collections.defaultdict(list)
    for c in cases:
        ours, mono = ours_by_id.get(c["id"], {}), mono_by_id.get(c["id"], {})
        if mono.get("timeout") or mono.get("error") in ("oracle hung", "oracle crashed"):
            tally["mono timed out"] += 1
            continue
        # Names this short never need the step budget: running out of it is a difference.
        if ours.get("timeout"):
            diffs = [("step budget exhausted", "timeout", mono.get("error") or
                      [(m["index"], m["length"]) for m in mono.get("matches", [])])]
        else:
            diffs = differences(compare, ours, mono)
        if not diffs:
            tally["same"] += 1
            continue
        entry = {"case": c, "diffs": diffs}
        reason = explain(c, diffs, ours, mono)
        if reason:
            tally["explained"] += 1
            explained[reason].append(entry)
        else:
            tally["different"] += 1
            unexplained[diffs[0][0]].append(entry)

    report = {"seed": args.seed, "cases": len(cases), "tally": dict(tally),
              "explained": explained, "different": unexplained}
    with open(os.path.join(args.work, "differential-report.json"), "w", encoding="ascii") as f:
        json.dump(report, f, indent=1, ensure_ascii=True)

    print(f"differential, seed {args.seed}: {len(cases)} cases, {tally['same']} same, "
          f"{tally['explained']} explained, {tally['different']} different, "
          f"{tally['mono timed out']} not compared (Mono timed out)")
    for reason, entries in explained.items():
        print(f"  explained {len(entries):4d}  {reason}")
    for aspect, entries in sorted(unexplained.items(), key=lambda kv: -len(kv[1])):
        print(f"\nDIFFERENT in {aspect}: {len(entries)} cases")
        for e in entries[:args.show]:
            c = e["case"]
            print(f"  {c['id']} pattern {brief(c['pattern'])} input {brief(c['input'])} options {c['options']}"
                  + (f" replacement {brief(c['replacement'])}" if "replacement" in c else ""))
            for aspect_name, ours_value, mono_value in e["diffs"][:2]:
                print(f"      {aspect_name}: ours {brief(ours_value)}")
                print(f"      {' ' * len(aspect_name)}  mono {brief(mono_value)}")
    return 1 if unexplained else 0


if __name__ == "__main__":
    sys.exit(main())
