#!/usr/bin/env python3
"""Writes a hive file of menu entries, each key with its command key below it.

    make_hive.py FILE KEYS [DEPTH]

FILE gets Directory, Directory\\shell and (KEYS - 2) / 2 entries named e000001 and on, each
with its default value and a command key: KEYS keys in all, about 72 bytes a key. With DEPTH,
FILE gets Directory\\shell and KEYS keys DEPTH levels deep instead, each with a value, each
below keys of its own that the file does not list (they are implied, as in a registry export
of part of a tree): 2200 50 makes a file of 306 KiB.
"""
import sys

path, keys = sys.argv[1], int(sys.argv[2])
depth = int(sys.argv[3]) if len(sys.argv) > 3 else 0
root = "HKEY_CLASSES_ROOT\\Directory"
lines = ["Windows Registry Editor Version 5.00", "", f"[{root}]", "", f"[{root}\\shell]", ""]
if depth:
    lines = lines[:1] + lines[3:]
    for n in range(keys):
        below = "\\".join(str(level % 10) for level in range(1, depth))
        lines += [f"[HKEY_CLASSES_ROOT\\Deep{n}\\{below}\\k{n}]", f'@="v{n}"', ""]
else:
    for n in range(1, (keys - 2) // 2 + 1):
        entry = f"{root}\\shell\\e{n:06d}"
        lines += [f"[{entry}]", f'@="e{n:06d}"', "", f"[{entry}\\command]",
                  '@="\\"/usr/bin/tolbrisk\\" -i\\"%1\\""', ""]
with open(path, "w", encoding="utf-8") as out:
    out.write("\n".join(lines))
