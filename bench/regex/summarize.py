#!/usr/bin/env python3
"""Tables of regex_bench figures: ns per operation for each engine and our ratios to them.

usage: regex_bench --benchmark_format=json | summarize.py
       summarize.py RESULTS.json

With --benchmark_repetitions, the medians are used.

A replace row is marked when our engine misses a goal: slower than std::regex or than
PCRE2's interpreter. Below each table, the geometric means of our ratios; the goal for the
replace mean against PCRE2's JIT is 1.2 or less. Compiling has no goal: the program compiles
each pattern once per run.
"""
import collections
import json
import math
import sys

ENGINES = (("std", "std::regex"), ("pcre2", "PCRE2"), ("pcre2jit", "PCRE2 JIT"))
SLOWER_THAN = {"std": "slower than std", "pcre2": "slower than PCRE2"}


def main():
    data = json.load(open(sys.argv[1]) if len(sys.argv) > 1 else sys.stdin)
    table = collections.defaultdict(dict)  # (operation, case) -> engine -> ns
    for b in data["benchmarks"]:
        # With --benchmark_repetitions only the median of each run counts.
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        operation, case, engine = b.get("run_name", b["name"]).split("/")[:3]
        if "error_occurred" in b and b["error_occurred"]:
            table[(operation, case)][engine] = b.get("error_message", "error")
            continue
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        table[(operation, case)][engine] = b["real_time"] * scale
    for operation in ("compile", "replace"):
        rows = [(case, row) for (op, case), row in table.items() if op == operation]
        if not rows:
            continue
        engines = [(e, title) for e, title in ENGINES if any(e in row for _, row in rows)]
        print(f"\n{operation} (ns per operation)\n")
        print("| case | ours | " + " | ".join(t for _, t in engines) + " | "
              + " | ".join(f"ours/{t}" for _, t in engines) + " | goal |")
        print("|---|" + "---:|" * (1 + 2 * len(engines)) + "---|")
        logs = collections.defaultdict(list)
        for case, row in rows:
            ours = row.get("ours")
            cells = [f"{ours:.0f}" if isinstance(ours, float) else (ours or "-")]
            misses = []
            for engine, _ in engines:
                v = row.get(engine)
                cells.append(f"{v:.0f}" if isinstance(v, float) else (v or "-"))
            for engine, _ in engines:
                v = row.get(engine)
                if isinstance(ours, float) and isinstance(v, float):
                    cells.append(f"{ours / v:.2f}")
                    logs[engine].append(math.log(ours / v))
                    if operation == "replace" and engine in SLOWER_THAN and ours > v:
                        misses.append(SLOWER_THAN[engine])
                else:
                    cells.append("-")
            if not isinstance(ours, float):
                misses.append("not measured")
            goal = "; ".join(misses) or ("met" if operation == "replace" else "-")
            print(f"| {case} | " + " | ".join(cells) + f" | {goal} |")
        means = [f"ours/{t} {math.exp(sum(logs[e]) / len(logs[e])):.2f}" for e, t in engines if logs[e]]
        print("\ngeometric mean: " + ", ".join(means))


if __name__ == "__main__":
    main()
