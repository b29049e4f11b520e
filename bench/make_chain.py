"""Makes a chain of directories LEVELS deep: each level holds the next one
("d") and two empty side directories, so the tree has 3 x LEVELS directories.
Made relative to each level's descriptor, so no path grows too long.

usage: python3 bench/make_chain.py DIRECTORY LEVELS
"""
import os
import sys


def main():
    root, levels = sys.argv[1], int(sys.argv[2])
    os.makedirs(root)
    fd = os.open(root, os.O_RDONLY)
    for _ in range(levels):
        for side in ("a", "b"):
            os.mkdir(side, dir_fd=fd)
        os.mkdir("d", dir_fd=fd)
        child = os.open("d", os.O_RDONLY, dir_fd=fd)
        os.close(fd)
        fd = child
    os.close(fd)


if __name__ == "__main__":
    main()
