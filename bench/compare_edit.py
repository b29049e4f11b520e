#!/usr/bin/python3
"""Makes the changed side of a --compare benchmark from a JSON listing of
bench/make_tree.py's tree (one entry a line, as the JSON form writes it):
the size of one entry in a hundred changed, and MOVED files renamed (a
suffix after the name, which keeps a listing sorted by name sorted). The
moved files get a size and an xxh128 of their own in CHANGED, and with
--old OLD_COPY the same in a copy of LISTING written there, so that they
are found moved (a listing of sizes and times alone has too many files
alike to tell, and an empty file is never taken as moved). With
--paths, also writes each listing as "path size" lines, for the
`diff <(sort a) <(sort b)` baseline.

usage: compare_edit.py LISTING CHANGED [MOVED] [--old OLD_COPY] [--paths OLD_TXT NEW_TXT]
"""
import re
import sys

ENTRY = re.compile(r'"name": "((?:[^"\\]|\\.)*)"')
SIZE = re.compile(r'"size": (\d+)')


def paths(listing, out):
    stack = []
    with open(listing, encoding="utf-8") as f, open(out, "w", encoding="utf-8") as o:
        for line in f:
            if line.startswith("]"):
                del stack[len(stack) - line.count("]}"):]
                continue
            m = ENTRY.search(line)
            if not m:
                continue
            path = "/".join(stack + [m.group(1)])
            s = SIZE.search(line)
            o.write(path + " " + (s.group(1) if s else "-") + "\n")
            if line.rstrip().endswith("["):
                stack.append(m.group(1))


def main():
    args = sys.argv[1:]
    txt = None
    old_copy = None
    if "--old" in args:
        at = args.index("--old")
        old_copy = args[at + 1]
        del args[at:at + 2]
    if "--paths" in args:
        at = args.index("--paths")
        txt = args[at + 1:at + 3]
        args = args[:at]
    listing, changed = args[0], args[1]
    moved = int(args[2]) if len(args) > 2 else 1000
    with open(listing, encoding="utf-8") as f:
        lines = f.readlines()
    entries = [i for i, line in enumerate(lines) if ENTRY.search(line)]
    files = [i for i in entries if '"type": "file"' in lines[i] and SIZE.search(lines[i])]
    old_lines = list(lines) if old_copy else None
    # Every hundredth entry that is a file gets one byte more.
    for n, i in enumerate(files):
        if n % 100 == 0:
            lines[i] = SIZE.sub(lambda m: '"size": %d' % (int(m.group(1)) + 1), lines[i], count=1)
    step = max(1, len(files) // max(1, moved))
    for n, i in enumerate(files[50::step][:moved]):
        digest = '"xxh128": "%032x"' % (n + 1)
        size = '"size": %d' % (4096 + n)
        if old_copy:
            old_lines[i] = SIZE.sub(size, old_lines[i], count=1).replace("}", ", %s}" % digest, 1)
            lines[i] = SIZE.sub(size, lines[i], count=1).replace("}", ", %s}" % digest, 1)
        lines[i] = ENTRY.sub(lambda m: '"name": "%s.moved"' % m.group(1), lines[i], count=1)
    if old_copy:
        with open(old_copy, "w", encoding="utf-8") as f:
            f.writelines(old_lines)
    with open(changed, "w", encoding="utf-8") as f:
        f.writelines(lines)
    if txt:
        paths(listing, txt[0])
        paths(changed, txt[1])


if __name__ == "__main__":
    main()
