#!/usr/bin/python3
"""Makes the trees the hashing benchmark reads: real bytes on the disk, not
sparse (a sparse file reads from no disk at all), made from one pseudo-random
block so each file's content differs and the trees are the same every time.

usage: make_hash_trees.py large DIR   2,000 files of 2 MiB (4 GiB) in 20 folders
       make_hash_trees.py small DIR   200,000 files of 1-64 KiB in 200 folders
"""
import os
import random
import sys

BLOCK = random.Random(25).randbytes(64 << 20)


def write(path, size, seed):
    offset = (seed * 7919 * 4096) % (len(BLOCK) - size)
    with open(path, "wb") as f:
        f.write(BLOCK[offset:offset + size])


def main():
    kind, root = sys.argv[1], sys.argv[2]
    os.makedirs(root)
    if kind == "large":
        files, folders, sizes = 2000, 20, lambda r: 2 << 20
    else:
        files, folders, sizes = 200000, 200, lambda r: r.randint(1, 64) << 10
    r = random.Random(26)
    for folder in range(folders):
        os.makedirs(os.path.join(root, "d%03d" % folder))
    for i in range(files):
        write(os.path.join(root, "d%03d" % (i % folders), "f%06d.bin" % i), sizes(r), i)


if __name__ == "__main__":
    main()
