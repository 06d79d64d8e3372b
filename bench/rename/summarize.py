#!/usr/bin/env python3
"""Prints one shape's table from run-bench.sh's results: wall time per tool, its ratio to the C
baseline of the same mode, and tolbrisk's peak memory per file beyond the names (which it
keeps as UTF-16, two bytes a character) and beyond what it takes on an empty folder.

    summarize.py WORK SHAPE FILES
"""
import json
import sys

work, shape, files = sys.argv[1], sys.argv[2], int(sys.argv[3])
results = {r["command"]: r for r in json.load(open(f"{work}/{shape}.json"))["results"]}
name_bytes = 2 * len("IMG_0000001.JPG")
empty_kib = int(open(f"{work}/empty.rss").read())

print(f"\n{shape}: {files:,} files")
print(f"| tool | wall (s) | us/file | vs C | peak RSS | bytes/file beyond names |")
print(f"|---|---|---|---|---|---|")
for tool, base, rss in [("tolbrisk", "C baseline", ""), ("C baseline", "C baseline", None),
                        ("perl rename", "C baseline", None), ("tolbrisk -o", "C baseline -o", "-o"),
                        ("C baseline -o", "C baseline -o", None), ("perl rename -n", "C baseline -o", None)]:
    r, b = results[tool], results[base]
    memory = extra = ""
    if rss is not None:
        kib = int(open(f"{work}/{shape}{rss}.rss").read())
        memory = f"{kib / 1024:.1f} MiB"
        extra = f"{((kib - empty_kib) * 1024 / files) - name_bytes:.0f}"
    print(f"| {tool} | {r['mean']:.3f} ± {r['stddev'] or 0:.3f} | {r['mean'] / files * 1e6:.2f} | "
          f"{r['mean'] / b['mean']:.2f}x | {memory} | {extra} |")
