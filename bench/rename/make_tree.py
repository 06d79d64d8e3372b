#!/usr/bin/env python3
"""Makes a fresh benchmark tree of empty camera files named IMG_0000001.JPG and on.

    make_tree.py FOLDER FILES [FOLDERS] [--taken]

With FOLDERS, the files are spread evenly over that many subfolders of FOLDER; without, they
all lie in FOLDER itself. With --taken, every file's new name (Photo0000001.jpg beside
IMG_0000001.JPG) is there already, so that a run skips every file. Whatever FOLDER held before
is removed first.
"""
import os
import shutil
import sys

args = [a for a in sys.argv[1:] if a != "--taken"]
taken = "--taken" in sys.argv[1:]
folder, files = args[0], int(args[1])
subfolders = int(args[2]) if len(args) > 2 else 0
shutil.rmtree(folder, ignore_errors=True)
os.makedirs(folder)
flags = os.O_CREAT | os.O_WRONLY | os.O_EXCL
for n in range(1, files + 1):
    where = folder
    if subfolders:
        where = os.path.join(folder, "d%04d" % ((n - 1) * subfolders // files))
        if (n - 1) % (files // subfolders) == 0:
            os.mkdir(where)
    os.close(os.open(os.path.join(where, "IMG_%07d.JPG" % n), flags, 0o644))
    if taken:
        os.close(os.open(os.path.join(where, "Photo%07d.jpg" % n), flags, 0o644))
