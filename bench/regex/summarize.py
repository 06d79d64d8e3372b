#!/usr/bin/env python3
"""Tables of regex_bench figures: ns per operation for each engine and our ratios to them.

usage: regex_bench --benchmark_format=json | summarize.py
       summarize.py RESULTS.json

With --benchmark_repetitions, the medians are used.

A row is marked when our engine misses a goal: slower than std::regex, or more than twice
PCRE2's time.
"""
import collections
import json
import sys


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
        print(f"\n{operation} (ns per operation)\n")
        print("| case | ours | std::regex | PCRE2 | ours/std | ours/PCRE2 | goal |")
        print("|---|---:|---:|---:|---:|---:|---|")
        for (op, case), row in table.items():
            if op != operation:
                continue
            cells, misses = [], []
            for engine in ("ours", "std", "pcre2"):
                v = row.get(engine)
                cells.append(f"{v:.0f}" if isinstance(v, float) else (v or "-"))
            ours = row.get("ours")
            for engine, limit, what in (("std", 1.0, "slower than std"), ("pcre2", 2.0, "over 2x PCRE2")):
                v = row.get(engine)
                if isinstance(ours, float) and isinstance(v, float):
                    cells.append(f"{ours / v:.2f}")
                    if ours > limit * v:
                        misses.append(what)
                else:
                    cells.append("-")
            if not isinstance(ours, float):
                misses.append("not measured")
            print(f"| {case} | " + " | ".join(cells) + f" | {'; '.join(misses) or 'met'} |")


if __name__ == "__main__":
    main()
