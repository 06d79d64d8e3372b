#!/usr/bin/env python3
"""Writes a hive file of menu entries, each key with its command key below it.

    make_hive.py FILE KEYS

FILE gets Directory, Directory\\shell and (KEYS - 2) / 2 entries named e000001 and on, each
with its default value and a command key: KEYS keys in all, about 72 bytes a key.
"""
import sys

path, keys = sys.argv[1], int(sys.argv[2])
root = "HKEY_CLASSES_ROOT\\Directory"
lines = ["Windows Registry Editor Version 5.00", "", f"[{root}]", "", f"[{root}\\shell]", ""]
for n in range(1, (keys - 2) // 2 + 1):
    entry = f"{root}\\shell\\e{n:06d}"
    lines += [f"[{entry}]", f'@="e{n:06d}"', "", f"[{entry}\\command]", '@="\\"/usr/bin/tolbrisk\\" -i\\"%1\\""', ""]
with open(path, "w", encoding="utf-8") as out:
    out.write("\n".join(lines))
