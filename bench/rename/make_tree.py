#!/usr/bin/env python3
"""Makes a fresh benchmark tree of empty camera files named IMG_0000001.JPG and on.

    make_tree.py FOLDER FILES [FOLDERS]

With FOLDERS, the files are spread evenly over that many subfolders of FOLDER; without, they
all lie in FOLDER itself. Whatever FOLDER held before is removed first.
"""
import os
import shutil
import sys

folder, files = sys.argv[1], int(sys.argv[2])
subfolders = int(sys.argv[3]) if len(sys.argv) > 3 else 0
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
