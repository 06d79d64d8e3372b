#!/usr/bin/env python3
"""Attacks on the renaming pass where the file system has no atomic move that refuses to replace,
on real mounts made here (as root): bindfs (link + unlink) and exfat-fuse on a loop device (test and
rename, case-insensitive). Each attack counts what was lost: file contents and names.

    sudo python3 tools/move_attacks.py BINARY ATTACK [--trials N] [--files N]

save-race    bindfs: another program saves files (a new file renamed over the old name) during the pass
link-kill    bindfs: SIGKILL at a random moment (one new name in eight taken already), then a second full run
claim-kill   exFAT: SIGKILL during plain renames (claim + rename), then a second full run
target-race  exFAT: another program creates the new names during the pass
case-kill    exFAT: SIGKILL during case-only renames, then a second full run

Each kill attack counts, after the second run, the names that are not a file's new name
("leftovers": claims, hidden names of ours, second names) and the files not under their new name.
preview      exFAT: random names with letters whose case the volume maps in its own way; the lines of a
             preview (-o) against those of the real run
link-swap    any folder, no mount (no root needed): from a random moment of a -s run on, another program
             swaps the tree's folders (a leaf, or one with folders below it) for symbolic links to folders
             outside the tree that hold the same names; counts the files renamed outside
move-out     any folder, no mount: from a random moment of a -s run on, another program moves the tree's leaf
             folders out of the tree one by one; counts the files renamed in a folder that had none renamed
             when it left
log-kill     any folder (--bindfs: on bindfs): SIGKILL at a random moment of a run whose output goes to a file; counts
             the saved lines that name a move not made
"""

import argparse
import os
import random
import signal
import subprocess
import sys
import tempfile
import threading
import time


MOUNTED = []  # volumes of the current trial, unmounted at its end whatever happens


def run(*args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


class Bindfs:
    def __init__(self, root):
        self.source, self.path = os.path.join(root, "source"), os.path.join(root, "mnt")
        os.mkdir(self.source)
        os.mkdir(self.path)
        run("bindfs", self.source, self.path)
        MOUNTED.append(self)

    def close(self):
        if self in MOUNTED:
            MOUNTED.remove(self)
            run("umount", self.path)


class Exfat:
    def __init__(self, root):
        image, self.path = os.path.join(root, "volume.img"), os.path.join(root, "mnt")
        os.mkdir(self.path)
        run("truncate", "-s", "512M", image)
        run("mkfs.exfat", image)
        self.loop = subprocess.run(["losetup", "-f", "--show", image], check=True, capture_output=True,
                                   text=True).stdout.strip()
        run("mount.exfat-fuse", self.loop, self.path)
        MOUNTED.append(self)

    def close(self):
        if self in MOUNTED:
            MOUNTED.remove(self)
            run("umount", self.path)
            run("losetup", "-d", self.loop)


def tolbrisk(binary, folder, pattern, replacement, *extra):
    return [binary, "-i" + folder, "-r0i" + pattern, "-r0o" + replacement, *extra]


def contents(folder):
    found = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), "rb") as f:
            found.setdefault(f.read().decode(), []).append(name)
    return found


def make_files(folder, names):
    for i, name in enumerate(names):
        with open(os.path.join(folder, name), "w") as f:
            f.write("original-%d" % i)


def missing_originals(folder, count):
    found = contents(folder)
    return [i for i in range(count) if "original-%d" % i not in found], found


def save_race(args, root):
    """Each file is saved once at most, in random order, while the pass runs."""
    volume = Bindfs(root)
    names = ["f%05d.dat" % i for i in range(args.files)]
    make_files(volume.path, names)
    saved, stop = [], threading.Event()

    def saver():
        order = list(range(args.files))
        random.shuffle(order)
        for i in order:
            if stop.is_set():
                break
            temporary = os.path.join(volume.path, "save-%d.part" % i)
            with open(temporary, "w") as f:
                f.write("saved-%d" % i)
            os.rename(temporary, os.path.join(volume.path, names[i]))
            saved.append(i)

    thread = threading.Thread(target=saver)
    thread.start()
    out = subprocess.run(tolbrisk(args.binary, volume.path, "^f", "g"), stdin=subprocess.DEVNULL,
                         capture_output=True, text=True).stdout
    stop.set()
    thread.join()
    found = contents(volume.path)
    lost = [i for i in saved if "saved-%d" % i not in found]
    kept = out.count("another program")
    for i in lost if args.verbose else []:
        print("lost save %d; left:" % i, {n: c for c, ns in found.items() for n in ns if n[1:6] == "%05d" % i},
              [line for line in out.splitlines() if "%05d" % i in line])
    volume.close()
    return {"saves": len(saved), "lost saves": len(lost), "kept both lines": kept}


def after_rerun(folder, names, new_names, taken=frozenset()):
    """What a kill and a full rerun left: names that are no file's final name, and files away from theirs
    (a file whose new name was taken stays under its old one)."""
    found = contents(folder)
    final = [names[i] if i in taken else new_names[i] for i in range(len(names))]
    away = [i for i, name in enumerate(final) if found.get("original-%d" % i) != [name]]
    away += [i for i in taken if found.get("taken-%d" % i) != [new_names[i]]]
    expected = set(final) | {new_names[i] for i in taken}
    leftovers = sorted(n for n in os.listdir(folder) if n not in expected)
    return leftovers, away


def kill_attack(args, volume, names, new_names, pattern, replacement, taken=frozenset()):
    """taken: files whose new name another file holds already, so that their moves are refused and
    the file goes back where the move went through steps of its own."""
    make_files(volume.path, names)
    for i in taken:
        with open(os.path.join(volume.path, new_names[i]), "w") as f:
            f.write("taken-%d" % i)
    process = subprocess.Popen(tolbrisk(args.binary, volume.path, pattern, replacement),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    time.sleep(random.uniform(0.05, args.kill_within))
    process.send_signal(signal.SIGKILL)
    process.wait()
    expected = set(new_names) | set(names)
    left_by_kill = [n for n in os.listdir(volume.path) if n not in expected]
    # Where a move through a name of its own was stopped: before its link (the file under that
    # name alone) or after it (under that name and its new or old one).
    moving = [os.lstat(os.path.join(volume.path, n)).st_nlink for n in left_by_kill if n.endswith(".moving")]
    # What the kill left that no rerun of the old kind settled: a file away from both its names, an
    # empty claim beside its file, a second name.
    found = contents(volume.path)
    stuck = [n for n in left_by_kill if not n.endswith(".moves")]
    stuck += [new_names[i] for i in range(len(names))
              if os.path.exists(os.path.join(volume.path, names[i])) and new_names[i] in found.get("", [])]
    stuck += [new_names[i] for i in range(len(names)) if names[i] != new_names[i] and
              sorted(found.get("original-%d" % i, [])) == sorted([names[i], new_names[i]])]
    moved = sum(1 for i, n in enumerate(new_names) if i not in taken and os.path.exists(os.path.join(volume.path, n)))
    out = subprocess.run(tolbrisk(args.binary, volume.path, pattern, replacement), stdin=subprocess.DEVNULL,
                         capture_output=True, text=True).stdout
    leftovers, away = after_rerun(volume.path, names, new_names, taken)
    lost, _ = missing_originals(volume.path, len(names))
    lost += [i for i in taken if "taken-%d" % i not in contents(volume.path)]
    if args.verbose and (leftovers or away):
        print("left by the kill:", left_by_kill, "after the rerun:", leftovers, [new_names[i] for i in away][:5])
        print("\n".join(line for line in out.splitlines() if "stopped run" in line or "Skipped" in line))
    settled = sum(1 for line in out.splitlines() if "stopped run" in line)
    finished = sum(1 for line in out.splitlines() if line.startswith("Finished the rename a stopped run began"))
    volume.close()
    return {"moved before kill": moved, "left by kill": len(left_by_kill) + len(stuck), "of which stuck": len(stuck),
            "moving alone": moving.count(1), "moving with a second name": len(moving) - moving.count(1),
            "lines settling": settled, "moves finished": finished,
            "leftovers after rerun": len(leftovers), "away after rerun": len(away), "lost": len(lost)}


def claim_kill(args, root):
    names = ["f%05d.dat" % i for i in range(args.files)]
    return kill_attack(args, Exfat(root), names, ["g" + n[1:] for n in names], "^f", "g")


def case_kill(args, root):
    names = ["IMG_%05d.JPG" % i for i in range(args.files)]
    return kill_attack(args, Exfat(root), names, ["img_%05d.jpg" % i for i in range(args.files)],
                       r"IMG_(\d+)\.JPG", "img_$1.jpg")


def link_kill(args, root):
    names = ["f%05d.dat" % i for i in range(args.files)]
    # One new name in eight is taken: its move is refused, and a move through a name of our own
    # puts the file back, which a kill can stop midway too.
    taken = frozenset(i for i in range(args.files) if i % 8 == 5)
    return kill_attack(args, Bindfs(root), names, ["g" + n[1:] for n in names], "^f", "g", taken)


def target_race(args, root):
    """The other program follows the pass: once a file is done it creates the next file's new name
    or one a few files further (exclusively, as a careful program does), which lands now and then between the pass's test of that
    name and its move."""
    volume = Exfat(root)
    names = ["f%05d.dat" % i for i in range(args.files)]
    make_files(volume.path, names)
    created, stop = [], threading.Event()

    mine = set()

    def creator():
        order = os.listdir(volume.path)  # the order in which the pass meets them
        at = 0
        while not stop.is_set() and at < len(order):
            # The first file not yet moved (nor skipped for a name we took) is the one the pass is at.
            while at < len(order) and (int(order[at][1:6]) in mine or
                                       not os.path.exists(os.path.join(volume.path, order[at]))):
                at += 1
            ahead = int(order[min(len(order) - 1, at + random.randint(0, 2))][1:6])
            try:
                fd = os.open(os.path.join(volume.path, "g%05d.dat" % ahead), os.O_CREAT | os.O_EXCL | os.O_WRONLY)
            except FileExistsError:
                continue
            os.write(fd, b"created-%d" % ahead)
            os.close(fd)
            created.append(ahead)
            mine.add(ahead)

    thread = threading.Thread(target=creator)
    thread.start()
    subprocess.run(tolbrisk(args.binary, volume.path, "^f", "g"), stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL)
    stop.set()
    thread.join()
    lost_originals, found = missing_originals(volume.path, len(names))
    lost = [i for i in created if "created-%d" % i not in found]
    empty = len(found.get("", []))
    volume.close()
    return {"created": len(created), "lost created": len(lost), "lost originals": len(lost_originals),
            "empty files": empty}


def pass_lines(output):
    lines = output.splitlines()
    return [line for line in lines[next(i for i, line in enumerate(lines) if line.startswith("Progressing")):]
            if line != "Press Any Key To Continue"]


# Letters whose upper case the exFAT up-case table and Unicode disagree on, beside plain ones.
LETTERS = "sSſiIıǅǄǆµΜμაᲐkKK"


def preview(args, root):
    volume = Exfat(root)
    disagreements = 0
    for _ in range(args.files):
        for name in os.listdir(volume.path):
            os.unlink(os.path.join(volume.path, name))
        made = set()
        for _ in range(random.randint(1, 6)):
            name = "".join(random.choice(LETTERS) for _ in range(random.randint(1, 2))) + ".x"
            try:
                fd = os.open(os.path.join(volume.path, name), os.O_CREAT | os.O_EXCL | os.O_WRONLY)
                os.close(fd)
                made.add(name)
            except FileExistsError:
                pass
        pattern = random.choice(["[sſ]", "[iı]", "ǅ|ǆ", "µ|μ", "ა", "k|K"])
        replacement = random.choice(["S", "I", "Ǆ", "Μ", "Ა", "K", "s", "i"])
        command = tolbrisk(args.binary, volume.path, pattern, replacement)
        shown = subprocess.run(command + ["-o"], stdin=subprocess.DEVNULL, capture_output=True, text=True).stdout
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True).stdout
        if pass_lines(shown) != pass_lines(done):
            disagreements += 1
            if args.verbose:
                print(sorted(made), pattern, replacement, "\n-o:\n" + shown + "\nrun:\n" + done)
    volume.close()
    return {"trials": args.files, "disagreements": disagreements}


def link_swap(args, root):
    """Folders of the tree are swapped, one after the other in random order, for links to outside
    folders laid out like them: the leaves tree/upper/leafNN, or tree/upper itself."""
    tree, outside = os.path.join(root, "tree"), os.path.join(root, "outside")
    leaves = ["leaf%02d" % i for i in range(args.folders)]
    per_folder = max(1, args.files // args.folders)
    for top in (tree, outside):
        for leaf in leaves:
            os.makedirs(os.path.join(top, "upper", leaf))
            make_files(os.path.join(top, "upper", leaf), ["IMG_%05d.JPG" % i for i in range(per_folder)])
    whole_upper = random.random() < 0.5
    targets = ["upper"] if whole_upper else [os.path.join("upper", leaf) for leaf in leaves]
    random.shuffle(targets)
    delay = random.uniform(0, args.kill_within)
    swapped = []

    def swapper():
        time.sleep(delay)
        for target in targets:
            if process.poll() is not None:
                break
            real = os.path.join(tree, target)
            os.rename(real, real + ".real")
            os.symlink(os.path.join(outside, target), real)
            swapped.append(target)

    process = subprocess.Popen(tolbrisk(args.binary, tree, r"IMG_(\d+)\.JPG", "Photo$1.jpg", "-s"),
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
    thread = threading.Thread(target=swapper)
    thread.start()
    out = process.communicate()[0]
    thread.join()
    renamed_outside = sum(1 for _, _, files in os.walk(outside) for name in files if not name.startswith("IMG_"))
    changed_lines = sum(1 for line in out.splitlines() if line.startswith("Skipped folder "))
    return {"folders swapped": len(swapped), "renamed outside": renamed_outside, "changed lines": changed_lines,
            "renamed inside": sum(1 for _, _, files in os.walk(tree) for name in files if name.startswith("Photo"))}


def files_below(top):
    return [os.path.relpath(os.path.join(folder, name), top) for folder, _, files in os.walk(top) for name in files]


def move_out(args, root):
    """Leaf folders of the tree are moved out of it, one after the other in random order. One the
    pass had not entered yet when it left must keep its names: the pass held nothing of it then, and
    the folder is no longer where its listed name leads. (One the pass held already may see the
    rest of its files renamed: its moves go to the folder held, wherever it is by then.)"""
    tree, away = os.path.join(root, "tree"), os.path.join(root, "away")
    os.makedirs(away)
    leaves = ["leaf%02d" % i for i in range(args.folders)]
    for leaf in leaves:
        os.makedirs(os.path.join(tree, "upper", leaf))
        make_files(os.path.join(tree, "upper", leaf), ["IMG_%05d.JPG" % i for i in range(args.files // args.folders)])
    random.shuffle(leaves)
    delay = random.uniform(0, args.kill_within)
    untouched = []  # the folders moved out before any of their files was renamed

    def mover():
        time.sleep(delay)
        for leaf in leaves:
            if process.poll() is not None:
                break
            gone = os.path.join(away, leaf)
            os.rename(os.path.join(tree, "upper", leaf), gone)
            if all(name.startswith("IMG_") for name in files_below(gone)):
                untouched.append(gone)

    process = subprocess.Popen(tolbrisk(args.binary, tree, r"IMG_(\d+)\.JPG", "Photo$1.jpg", "-s"),
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
    thread = threading.Thread(target=mover)
    thread.start()
    process.communicate()
    thread.join()
    return {"untouched folders moved out": len(untouched),
            "renamed in them": sum(1 for gone in untouched for name in files_below(gone) if not name.startswith("IMG_"))}


def log_kill(args, root):
    log = os.path.join(root, "log.txt")
    if args.bindfs:  # moves through FUSE take longer: a line written out before its move shows more often
        folder = Bindfs(root).path
    else:
        folder = os.path.join(root, "tree")
        os.mkdir(folder)
    make_files(folder, ["IMG_%05d.JPG" % i for i in range(args.files)])
    with open(log, "w") as out:
        process = subprocess.Popen(tolbrisk(args.binary, folder, r"IMG_(\d+)\.JPG", "Photo$1.jpg"),
                                   stdin=subprocess.DEVNULL, stdout=out)
        time.sleep(random.uniform(0, args.kill_within))
        process.send_signal(signal.SIGKILL)
        process.wait()
    with open(log) as f:
        saved = f.read()
    lines = saved[:saved.rfind("\n") + 1].splitlines()  # the kill may cut the last write short
    moves = [line.split(" > RegEx 1 > ") for line in lines if " > RegEx 1 > " in line]
    not_made = sum(1 for old, new in moves if os.path.exists(old) or not os.path.exists(os.path.join(folder, new)))
    return {"renaming lines": len(moves), "lines for moves not made": not_made}


ATTACKS = {"link-swap": link_swap, "log-kill": log_kill, "save-race": save_race, "link-kill": link_kill,
           "claim-kill": claim_kill, "target-race": target_race, "case-kill": case_kill, "preview": preview, "move-out": move_out}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary")
    parser.add_argument("attack", choices=ATTACKS)
    parser.add_argument("--trials", type=int, default=1)
    parser.add_argument("--files", type=int, default=5000, help="files per trial (preview: trials per mount)")
    parser.add_argument("--folders", type=int, default=50, help="link-swap, move-out: folders the files are spread over")
    parser.add_argument("--bindfs", action="store_true", help="log-kill: on a bindfs mount")
    parser.add_argument("--kill-within", type=float, default=1.0, help="seconds before the SIGKILL, at most")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    args.binary = os.path.abspath(args.binary)
    totals = {}
    for trial in range(args.trials):
        with tempfile.TemporaryDirectory(prefix="tolbrisk-attack-") as root:
            try:
                result = ATTACKS[args.attack](args, root)
            finally:
                while MOUNTED:
                    MOUNTED[-1].close()
        print("trial %d: %s" % (trial + 1, result), flush=True)
        for key, value in result.items():
            totals[key] = totals.get(key, 0) + value
    print("total over %d trials: %s" % (args.trials, totals))


if __name__ == "__main__":
    sys.exit(main())
