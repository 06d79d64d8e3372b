#!/usr/bin/env python3
"""Prints one shape's table from run-bench.sh's results: median wall time per tool, its ratio
to the C baseline of the same mode, and tolbrisk's peak memory per listed file beyond the names
(which it keeps as UTF-16, two bytes a character) and beyond what it takes on an empty folder.

    summarize.py WORK SHAPE FILESYSTEM
"""
import json
import os
import sys

work, shape, filesystem = sys.argv[1], sys.argv[2], sys.argv[3]
files = 1_000_000 if shape.endswith("-1m") else 100_000
# make_tree.py's names: IMG_0000001.JPG, and with --taken Photo0000001.jpg beside each.
entries, name_units = files, files * len("IMG_0000001.JPG")
if shape.startswith("taken-"):
    entries, name_units = 2 * files, files * (len("IMG_0000001.JPG") + len("Photo0000001.jpg"))
if shape.startswith("chain-"):
    entries, name_units = files, files // 2 * (len("IMG_0000001.JPG") + len("Photo0000001.jpg"))
empty_kib = int(open(f"{work}/empty.rss").read())

print(f"\n{shape} on {filesystem}: {files:,} files ({entries:,} listed)")
print("| tool | median wall (s) | us/file | vs C | peak RSS | bytes/file beyond names |")
print("|---|---|---|---|---|---|")
for suffix, mode in [("", ""), (".preview", "-o")]:
    path = f"{work}/{shape}{suffix}.json"
    if not os.path.exists(path):
        continue
    results = {r["command"]: r for r in json.load(open(path))["results"]}
    base = results[f"C baseline{' -o' if mode else ''}"]
    for tool, r in results.items():
        memory = extra = ""
        rss = f"{work}/{shape}{mode}.rss"
        if tool.startswith("tolbrisk") and os.path.exists(rss):
            kib = int(open(rss).read())
            memory = f"{kib / 1024:.1f} MiB"
            extra = f"{((kib - empty_kib) * 1024 - 2 * name_units) / entries:.0f}"
        print(f"| {tool} | {r['median']:.3f} | {r['median'] / files * 1e6:.2f} | "
              f"{r['median'] / base['median']:.2f}x | {memory} | {extra} |")
