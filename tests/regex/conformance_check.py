#!/usr/bin/env python3
"""The engine's conformance to the .NET test suite's assertions.

usage: conformance_check.py --probe PROBE --cases CASES.jsonl --known KNOWN.tsv --work DIR [--update [--fresh]]

Runs every case through regex_probe, judges each answer with compare.py's rules (the file
beside the cases) and prints "agree N / TOTAL". The run passes when the cases that disagree are
exactly the ids listed in KNOWN: a new disagreement fails, and so does a listed case that now
agrees, so the list only ever shrinks honestly.

--update rewrites KNOWN from this run instead: one "id<TAB>category: reason" line per
disagreeing case, grouped under a comment per category. A listed id keeps its reason; a new one gets the
category compare.py gives it (--fresh: every id does).
"""
import collections
import json
import os
import sys

from conformance_probe import load_compare, probe_argument_parser, run_probe


def judge(compare, case, answer):
    """(agrees, reason) for one case under compare.py's rules."""
    if answer is None:
        return False, "no answer from the probe"
    if answer.get("error", "").startswith("probe crashed"):
        return False, "engine crashes"
    try:
        verdict, detail = compare.check(case, answer)
    except (KeyError, IndexError, TypeError) as e:
        return False, f"answer lacks {e}"
    if verdict == "agree":
        return True, None
    if verdict == "undecidable":
        return False, "undecidable: " + detail.get("reason", "")
    return False, compare.categorize(case, detail)


def read_known(path):
    known = {}
    if not os.path.exists(path):
        return known
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line.strip() or line.startswith("#"):
            continue
        case_id, _, reason = line.partition("\t")
        known[case_id.strip()] = reason.strip()
    return known


def write_known(path, reasons):
    """Groups the lines under their category, the part of the reason before its first ': '."""
    by_category = collections.defaultdict(list)
    for case_id, reason in reasons.items():
        by_category[reason.split(": ")[0]].append(case_id)
    with open(path, "w", encoding="utf-8") as f:
        f.write("# Conformance cases the engine does not pass yet: id<TAB>category: reason.\n")
        f.write("# Rewritten by tools/regex_probe/update-known-differences.sh; every line is a gap to close.\n")
        for category, ids in sorted(by_category.items(), key=lambda kv: (-len(kv[1]), kv[0])):
            f.write(f"\n# {category} ({len(ids)})\n")
            for case_id in sorted(ids, key=lambda i: (reasons[i], i)):
                f.write(f"{case_id}\t{reasons[case_id]}\n")


def show(cases, ids, why, limit=25):
    for case_id in sorted(ids)[:limit]:
        c = cases.get(case_id, {})
        print(f"  {case_id}  {json.dumps(c.get('pattern'))} on {json.dumps(c.get('input'))}"
              f" {c.get('options')}: {why.get(case_id)}")
    if len(ids) > limit:
        print(f"  ... and {len(ids) - limit} more")


def main():
    ap = probe_argument_parser(__doc__)
    ap.add_argument("--cases", required=True)
    ap.add_argument("--known", required=True)
    ap.add_argument("--work", required=True, help="folder for the answers and the report")
    ap.add_argument("--update", action="store_true")
    ap.add_argument("--fresh", action="store_true")
    args = ap.parse_args()

    os.makedirs(args.work, exist_ok=True)
    lines = [line for line in open(args.cases, encoding="ascii") if line.strip()]
    answer_list, crashed = run_probe(args.runner + [args.probe], lines)
    with open(os.path.join(args.work, "conformance-answers.jsonl"), "w", encoding="ascii") as f:
        for a in answer_list:
            f.write(json.dumps(a, ensure_ascii=True) + "\n")
    answers = {a.get("id"): a for a in answer_list}
    cases = {c["id"]: c for c in map(json.loads, lines)}
    compare = load_compare(os.path.dirname(os.path.abspath(args.cases)))

    disagree = {}
    for case_id, case in cases.items():
        agrees, reason = judge(compare, case, answers.get(case_id))
        if not agrees:
            disagree[case_id] = reason
    agree = len(cases) - len(disagree)
    print(f"agree {agree} / {len(cases)}")
    if crashed:
        print(f"the engine crashed on {len(crashed)} cases: {' '.join(map(str, crashed[:20]))}")
    for reason, n in collections.Counter(disagree.values()).most_common():
        print(f"{n:6d}  {reason}")
    with open(os.path.join(args.work, "conformance-disagreements.json"), "w", encoding="utf-8") as f:
        json.dump(disagree, f, indent=1, sort_keys=True)

    known = read_known(args.known)
    if args.update:
        reasons = {i: (r if args.fresh or i not in known else known[i]) for i, r in disagree.items()}
        write_known(args.known, reasons)
        print(f"wrote {len(reasons)} known differences to {args.known}")
        return 0

    new = set(disagree) - set(known)
    fixed = set(known) - set(disagree)
    if new:
        print(f"FAIL: {len(new)} cases disagree and are not known differences:")
        show(cases, new, disagree)
    if fixed:
        print(f"FAIL: {len(fixed)} known differences now agree (or are no cases); remove them"
              " with tools/regex_probe/update-known-differences.sh:")
        show(cases, fixed, known)
    return 1 if new or fixed else 0


if __name__ == "__main__":
    sys.exit(main())
