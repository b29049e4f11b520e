#!/usr/bin/env python3
"""Makes a deterministic directory tree of exactly N entries for the benchmark.

Every directory holds 50 entries, as a source tree or a photo archive might:
the first ones filled (breadth first) hold 5 subdirectories and 45 files, the
rest, once there are N/50 directories, 50 files. So the tree is a few levels
deep (5 for 100k entries, 7 for 1M). Names have realistic lengths and a mix of
extensions, some of which the default masks leave out.

usage: make_tree.py DIRECTORY N
"""
import os
import sys

ENTRIES_PER_DIR = 50
SUBDIRS_PER_DIR = 5
EXTENSIONS = [".txt", ".cpp", ".h", ".jpg", ".pdf", ".docx", ".xml", ".BAK", ".log", ".~cpp"]
STEMS = ["report_quarterly", "main_window", "holiday_photo", "invoice", "readme_notes",
         "unit_test_data", "presentation_final", "backup_copy", "config_settings", "meeting_minutes"]
DIR_STEMS = ["project_alpha", "documents", "source_code", "archive_2019", "images_raw"]


def make(root, total):
    os.makedirs(root)
    target_dirs = max(1, total // ENTRIES_PER_DIR)
    made = 0
    queue = [root]
    head = 0
    while made < total:
        # The few entries beyond a whole number of full directories go to the root.
        directory = queue[head] if head < len(queue) else root
        head += 1
        subdirs = max(0, min(SUBDIRS_PER_DIR, target_dirs - len(queue)))
        for i in range(ENTRIES_PER_DIR):
            if made >= total:
                return
            if i < subdirs:
                sub = os.path.join(directory, "%s_%06d" % (DIR_STEMS[i], made))
                os.mkdir(sub)
                queue.append(sub)
            else:
                name = "%s_%06d%s" % (STEMS[i % len(STEMS)], made, EXTENSIONS[(i * 7 + made) % len(EXTENSIONS)])
                os.close(os.open(os.path.join(directory, name), os.O_CREAT | os.O_WRONLY, 0o644))
            made += 1


if __name__ == "__main__":
    make(sys.argv[1], int(sys.argv[2]))
