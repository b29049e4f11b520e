#!/usr/bin/python3
"""tembrel-list --compare on real trees: each case makes a tree, lists it
with the real program, changes it, lists it again, compares the two
listings with the real program and holds the whole report (text and JSON)
and the exit status against what oracle.py works out, and against lines the
case itself says must be there.

usage: compare_test.py TEMBREL_LIST SCRATCH_DIR CASE
"""
import base64
import fnmatch
import json
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle  # noqa: E402

PROGRAM, SCRATCH, CASE = sys.argv[1], sys.argv[2], sys.argv[3]
T0 = 1767225600  # 2026-01-01T00:00:00Z
T1 = 1769904000  # 2026-02-01T00:00:00Z
FULL = ["--format", "json", "--sizes", "--times", "--hash", "sha256"]


def fail(message):
    print("FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def b(path):
    return path if isinstance(path, bytes) else path.encode("utf-8")


def make(root, layout):
    """layout: {path: content bytes, or None for a directory}; every entry's
    time is T0, so only what a case changes differs."""
    root = b(root)
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    for path, content in layout.items():
        full = os.path.join(root, b(path))
        if content is None:
            os.makedirs(full, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(content)
    settle(root)


def settle(root):
    for top, dirs, files in os.walk(b(root)):
        for name in dirs + files:
            os.utime(os.path.join(top, name), (T0, T0), follow_symlinks=False)


def write(root, path, content):
    full = os.path.join(b(root), b(path))
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(content)
    os.utime(full, (T0, T0))


def rename(root, old, new):
    target = os.path.join(b(root), b(new))
    os.makedirs(os.path.dirname(target), exist_ok=True)
    os.rename(os.path.join(b(root), b(old)), target)


def remove(root, path):
    full = os.path.join(b(root), b(path))
    if os.path.isdir(full) and not os.path.islink(full):
        shutil.rmtree(full)
    else:
        os.remove(full)


def list_tree(root, listing, options=FULL, allowed=(0,)):
    run = subprocess.run([PROGRAM, "--sort", "name"] + options + [root, listing], capture_output=True)
    check(run.returncode in allowed, "listing %s: exit %d: %s" % (root, run.returncode, run.stderr))


class Case:
    def __init__(self):
        self.work = os.path.join(SCRATCH, CASE)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.tree = os.path.join(self.work, "tree")
        self.old = os.path.join(self.work, "old.json")
        self.new = os.path.join(self.work, "new.json")

    def compare(self, expect_lines=(), absent=(), guess=False, expect_exit=None, new_operand=None, options=(),
                stderr_has=None, leaves_out=None, max_depth=None):
        """Runs --compare in both forms and checks them; returns the text.
        new_operand: what NEW is on the command line (a tree, walked by the
        comparison itself) where it is not the listing self.new, which the
        oracle reads either way."""
        extra = (["--guess-moves"] if guess else []) + list(options)
        new_operand = new_operand or self.new
        text_run = subprocess.run([PROGRAM, "--compare", self.old] + extra + [new_operand, "-"], capture_output=True)
        report_file = os.path.join(self.work, "report.json")
        json_run = subprocess.run([PROGRAM, "--compare", self.old, "--format", "json"] + extra + [new_operand, report_file],
                                  capture_output=True)
        old, old_state = oracle.load(self.old)
        new, new_state = oracle.load(self.new)
        if leaves_out:
            old, new = left(old, leaves_out), left(new, leaves_out)
        if max_depth:
            old, new = limited(old, max_depth), limited(new, max_depth)
        changes, not_entered = oracle.expected_changes(old, new, guess)
        expected = oracle.text_report(changes, not_entered, old_state, new_state).encode("utf-8", "surrogateescape")
        got = text_run.stdout
        check(got == expected, "the report differs from the oracle's:\n--- got\n%s\n--- expected\n%s"
              % (got.decode("utf-8", "replace"), expected.decode("utf-8", "replace")))
        if stderr_has is None:
            check(text_run.stderr == b"", "stderr: %r" % text_run.stderr)
        else:
            check(stderr_has in text_run.stderr, "stderr: %r" % text_run.stderr)
        if old_state == new_state == "complete":
            status = 1 if changes else 0
        else:
            status = 3
        check(text_run.returncode == status, "exit %d, expected %d" % (text_run.returncode, status))
        if expect_exit is not None:
            check(status == expect_exit, "the case expects exit %d, the oracle says %d" % (expect_exit, status))
        text = got.decode("utf-8", "surrogateescape")
        lines = text.splitlines()
        for line in expect_lines:
            check(line in lines, "no line %r in:\n%s" % (line, text))
        for pattern in absent:
            check(not any(re.search(pattern, line) for line in lines), "a line matches %r in:\n%s" % (pattern, text))

        # The JSON form: the same changes, names byte for byte.
        check(json_run.returncode == status, "json: exit %d, expected %d" % (json_run.returncode, status))
        with open(report_file, "rb") as f:
            json_lines = f.read().decode("utf-8").splitlines()
        check(len(json_lines) == len(changes) + 1, "json: %d lines for %d changes" % (len(json_lines), len(changes)))

        def named(obj, key):
            return base64.b64decode(obj[key + "_bytes"]) if key + "_bytes" in obj else obj[key].encode("utf-8")

        for line, (kind, path, to, guessed, a, bb) in zip(json_lines, changes):
            obj = json.loads(line)
            check(obj["change"] == kind, "json: %r is not %s" % (line, kind))
            check(named(obj, "path") == path, "json: path of %r is not %r" % (line, path))
            if kind == "moved":
                check(named(obj, "to") == to, "json: to of %r is not %r" % (line, to))
                check(obj.get("guessed", False) == guessed, "json: guessed in %r" % line)
            if a is not None:
                check(obj["old"]["type"] == a["kind"] and obj["old"].get("size") == a["size"]
                      and obj["old"].get("sha256") == a["sha256"], "json: old of %r" % line)
            if bb is not None:
                check(obj["new"]["type"] == bb["kind"] and obj["new"].get("modified") == bb["modified"],
                      "json: new of %r" % line)
            if kind == "changed":
                check(obj["details"] == oracle.details(a, bb), "json: details of %r" % line)
        report = json.loads(json_lines[-1])["report"]
        counts = {k: sum(1 for c in changes if c[0] == k) for k in ("added", "removed", "changed", "moved")}
        for key, value in counts.items():
            check(report[key] == value, "json: report %s %d, expected %d" % (key, report[key], value))
        check(report["old_complete"] == (old_state == "complete") and report["new_complete"] == (new_state == "complete"),
              "json: completeness in %r" % report)
        check(report["not_entered"] == not_entered, "json: not_entered in %r" % report)
        if new_operand == self.new:
            self.same_report_out_of_order(extra, got, text_run.returncode)
        return text

    def same_report_out_of_order(self, extra, report, status):
        """The listings are sorted by name, so they were read side by side;
        with each directory's entries turned round they are read the other
        way (OLD into its index), and the report must be the same bytes."""
        copies = []
        for listing in (self.old, self.new):
            try:
                with open(listing, "rb") as f:
                    top = json.loads(f.read().decode("utf-8", "surrogatepass"))
            except ValueError:
                return  # a listing cut short: nothing to turn round
            turn_round(top)
            copy = listing + ".reversed"
            with open(copy, "w", encoding="utf-8", errors="surrogatepass") as f:
                json.dump(top, f)
            copies.append(copy)
        run = subprocess.run([PROGRAM, "--compare"] + copies[:1] + extra + copies[1:] + ["-"], capture_output=True)
        check(run.stdout == report, "out of order, the report differs:\n--- got\n%s\n--- sorted\n%s"
              % (run.stdout.decode("utf-8", "replace"), report.decode("utf-8", "replace")))
        check(run.returncode == status, "out of order: exit %d, sorted %d" % (run.returncode, status))


def left(entries, leaves_out):
    """The entries leaves_out keeps, none below a directory it leaves out."""
    out = [p for p, facts in entries.items() if leaves_out(p.rsplit(b"/", 1)[-1], facts)]
    return {p: f for p, f in entries.items() if not any(p == o or p.startswith(o + b"/") for o in out)}


def limited(entries, max_depth):
    """The entries a walk with --max-depth lists: down to max_depth levels
    (1: the listed directory's own), a directory at that level not entered."""
    out = {}
    for path, facts in entries.items():
        depth = path.count(b"/") + 1
        if depth > max_depth:
            continue
        if depth == max_depth and facts["kind"] == "directory":
            facts = dict(facts, entered=False)
        out[path] = facts
    return out


def masked(name, facts, masks=(), patterns=(), dirs_only=False):
    """What the walk leaves out: a file by its extension (a mask of "*" or
    plain text here) or dirs-only, any entry by a whole-name pattern."""
    if any(fnmatch.fnmatchcase(name, p) for p in patterns):
        return True
    if facts["kind"] == "directory":
        return False
    ext = name.rsplit(b".", 1)[1] if b"." in name else b""
    return dirs_only or (ext != b"" and any(fnmatch.fnmatchcase(ext, m) for m in masks))


DEFAULT_MASKS = (b"BAK", b"TMP", b"TDS", b"~*")
FILTERED_TREE = {"a.txt": b"a", "b.o": b"obj", "sub/c.o": b"c", "sub/d.txt": b"d", "build/x.txt": b"x",
                 "sub/build/y.txt": b"y", "x.BAK": b"bak"}


def change_filtered_tree(root):
    # Every change but a.txt's and new/ is in what the options leave out.
    write(root, "a.txt", b"changed")
    write(root, "b.o", b"changed obj")
    remove(root, "sub/c.o")
    write(root, "sub/e.o", b"new obj")
    remove(root, "build")
    write(root, "sub/build/z.txt", b"z")
    write(root, "x.BAK", b"changed bak")
    os.makedirs(os.path.join(root, "new"))
    settle(root)


def case_filter_two_listings():
    # Both listings whole; the masks and patterns given leave the same out
    # of both, and only those given (not the default masks: no walk here).
    c = Case()
    whole = FULL + ["--no-default-excludes"]
    make(c.tree, FILTERED_TREE)
    list_tree(c.tree, c.old, whole)
    change_filtered_tree(c.tree)
    list_tree(c.tree, c.new, whole)
    options = ["--exclude", "o", "--ignore", "build"]
    c.compare(["+ new"], absent=[r"\.o$", r"build"], expect_exit=1, options=options,
              leaves_out=lambda n, f: masked(n, f, masks=[b"o"], patterns=[b"build"]))
    text = c.compare(["+ new", "- sub/c.o", "+ sub/build/z.txt"], expect_exit=1)  # unfiltered: everything
    check(re.search(r"^~ x\.BAK", text, re.M), text)
    c.compare(["+ new"], absent=[r"\.txt", r"\.o", r"BAK"], expect_exit=1, options=["--dirs-only"],
              leaves_out=lambda n, f: masked(n, f, dirs_only=True))


def case_filter_listing_and_walk():
    # OLD listed whole, NEW walked with the options: OLD is read under the
    # walk's own rules, its default masks included.
    c = Case()
    make(c.tree, FILTERED_TREE)
    list_tree(c.tree, c.old, FULL + ["--no-default-excludes"])
    change_filtered_tree(c.tree)
    options = ["--exclude", "o", "--ignore", "build"]
    list_tree(c.tree, c.new, FULL + options)
    c.compare(["+ new"], absent=[r"\.o$", r"build", r"BAK"], expect_exit=1, options=options, new_operand=c.tree,
              leaves_out=lambda n, f: masked(n, f, masks=(b"o",) + DEFAULT_MASKS, patterns=[b"build"]))
    list_tree(c.tree, c.new, FULL + ["--dirs-only"])
    c.compare(["+ new"], absent=[r"\.txt", r"\.o", r"BAK"], expect_exit=1, options=["--dirs-only"],
              new_operand=c.tree, leaves_out=lambda n, f: masked(n, f, dirs_only=True))


DEEP_TREE = {"top.txt": b"top", "a/a1.txt": b"a1", "a/b/deep.txt": b"deep", "a/b/c/deeper.txt": b"deeper",
             "a/gone/inside.txt": b"inside", "keep/k/moved.txt": b"moved content", "keep/k2/": None}


def change_deep_tree(root):
    # A change at every level, and a directory removed and one added at
    # the second level with their contents.
    write(root, "top.txt", b"top changed")
    write(root, "a/a1.txt", b"a1 changed")
    write(root, "a/b/deep.txt", b"deep changed")
    write(root, "a/b/c/new.txt", b"new deep")
    remove(root, "a/gone")
    write(root, "a/fresh/x.txt", b"fresh")
    rename(root, "keep/k/moved.txt", "moved.txt")
    settle(root)


def case_max_depth():
    # Both listings whole; --max-depth N reads each as a walk with it lists
    # the tree, so two listings, and a listing and the tree walked, give
    # the same report (the oracle's, of both listings cut at N).
    c = Case()
    make(c.tree, DEEP_TREE)
    list_tree(c.tree, c.old)
    change_deep_tree(c.tree)
    list_tree(c.tree, c.new)
    # Lines each depth's report must hold besides the oracle's whole report:
    # below the limit nothing is compared, a directory at it is one line.
    cases = [
        (1, ["+ moved.txt", "# 2 directories not entered in one listing or both: nothing below is compared",
             "# 1 added, 0 removed, 1 changed, 0 moved"], [r"^\S+ (a|keep)/"]),
        (2, ["+ a/fresh", "- a/gone", "+ moved.txt",
             "# 3 directories not entered in one listing or both: nothing below is compared",
             "# 2 added, 1 removed, 2 changed, 0 moved"], [r"^\S+ (a/b|a/gone|a/fresh|keep/k)/"]),
        (3, ["- a/gone", "- a/gone/inside.txt", "+ a/fresh", "+ a/fresh/x.txt", "> keep/k/moved.txt -> moved.txt",
             "# 1 directory not entered in one listing or both: nothing below is compared"], [r"^\S+ a/b/c/"]),
    ]
    for depth, lines, absent in cases:
        options = ["--max-depth", str(depth)]
        two = c.compare(lines, absent=absent, expect_exit=1, options=options, max_depth=depth)
        walked = c.compare(lines, absent=absent, expect_exit=1, options=options, new_operand=c.tree, max_depth=depth)
        check(walked == two, "--max-depth %d: the tree walked and its listing differ:\n%s\n---\n%s"
              % (depth, walked, two))


def turn_round(directory):
    contents = directory.get("contents")
    if not isinstance(contents, list):
        return
    contents.reverse()
    for entry in contents:
        turn_round(entry)


def case_added():
    c = Case()
    make(c.tree, {"a.txt": b"a"})
    list_tree(c.tree, c.old)
    write(c.tree, "b.txt", b"b")
    write(c.tree, "d/c.txt", b"c")
    os.utime(os.path.join(c.tree, "d"), (T0, T0))
    list_tree(c.tree, c.new)
    c.compare(["+ b.txt", "+ d", "+ d/c.txt", "# 3 added, 0 removed, 0 changed, 0 moved"], expect_exit=1)


def case_removed():
    c = Case()
    make(c.tree, {"a.txt": b"a", "b.txt": b"bb", "d/c.txt": b"ccc"})
    list_tree(c.tree, c.old)
    remove(c.tree, "b.txt")
    remove(c.tree, "d")
    list_tree(c.tree, c.new)
    c.compare(["- b.txt", "- d", "- d/c.txt", "# 0 added, 3 removed, 0 changed, 0 moved"], expect_exit=1)


def case_unchanged():
    c = Case()
    make(c.tree, {"a.txt": b"a", "d/c.txt": b"c", "e/": None})
    list_tree(c.tree, c.old)
    list_tree(c.tree, c.new)
    c.compare(["# 0 added, 0 removed, 0 changed, 0 moved"], expect_exit=0)


def case_changed_size():
    c = Case()
    make(c.tree, {"a.txt": b"12345"})
    list_tree(c.tree, c.old)
    write(c.tree, "a.txt", b"1234567")
    list_tree(c.tree, c.new)
    text = c.compare(expect_exit=1)
    check(text.startswith("~ a.txt: size 5 -> 7, sha256 5994471abb01\u2026 -> "), text)


def case_changed_time():
    c = Case()
    make(c.tree, {"a.txt": b"same"})
    list_tree(c.tree, c.old)
    os.utime(os.path.join(c.tree, "a.txt"), (T1, T1))
    list_tree(c.tree, c.new)
    c.compare(["~ a.txt: modified 2026-01-01T00:00:00Z -> 2026-02-01T00:00:00Z"], expect_exit=1)


def case_changed_content():
    c = Case()
    make(c.tree, {"a.txt": b"abcd", "b.txt": b"keep"})
    list_tree(c.tree, c.old)
    write(c.tree, "a.txt", b"wxyz")
    list_tree(c.tree, c.new)
    c.compare(["~ a.txt: sha256 88d4266fd4e6\u2026 -> 17f488f768db\u2026"], absent=[r"b\.txt"], expect_exit=1)


def case_type_change():
    c = Case()
    make(c.tree, {"x": b"file", "y/f.txt": b"in y"})
    list_tree(c.tree, c.old)
    remove(c.tree, "x")
    write(c.tree, "x/in.txt", b"in x")
    remove(c.tree, "y")
    write(c.tree, "y", b"file now")
    settle(c.tree)
    list_tree(c.tree, c.new)
    c.compare(["~ x: type file -> directory", "+ x/in.txt", "~ y: type directory -> file", "- y/f.txt"],
              expect_exit=1)


def case_renamed_file():
    c = Case()
    make(c.tree, {"a.txt": b"content of a", "d/": None})
    list_tree(c.tree, c.old)
    rename(c.tree, "a.txt", "d/b.txt")
    settle(c.tree)
    list_tree(c.tree, c.new)
    c.compare(["> a.txt -> d/b.txt", "# 0 added, 0 removed, 0 changed, 1 moved"], expect_exit=1)


def case_moved_directory():
    c = Case()
    layout = {"src/big/f%04d.txt" % i: b"file %d\n" % i for i in range(1000)}
    layout["src/big/sub/empty/"] = None
    layout["src/big/sub/x.txt"] = b"x"
    layout["src/stay.txt"] = b"stay"
    make(c.tree, layout)
    list_tree(c.tree, c.old)
    rename(c.tree, "src/big", "dst/big2")
    settle(c.tree)
    list_tree(c.tree, c.new)
    c.compare(["+ dst", "> src/big -> dst/big2", "# 1 added, 0 removed, 0 changed, 1 moved"], expect_exit=1)


def case_moved_directory_not_whole():
    # One file stays behind changed: the directory is not moved whole, so
    # its files move one by one.
    c = Case()
    make(c.tree, {"a/one.txt": b"1", "a/two.txt": b"2", "a/three.txt": b"3"})
    list_tree(c.tree, c.old)
    rename(c.tree, "a", "b")
    write(c.tree, "b/three.txt", b"33")
    settle(c.tree)
    list_tree(c.tree, c.new)
    c.compare(["- a", "+ b", "> a/one.txt -> b/one.txt", "> a/two.txt -> b/two.txt", "- a/three.txt",
               "+ b/three.txt"], absent=[r"^> a -> "], expect_exit=1)


def case_duplicates():
    c = Case()
    make(c.tree, {"d1.txt": b"dup", "d2.txt": b"dup", "u.txt": b"uniq", "k.txt": b"kept"})
    list_tree(c.tree, c.old)
    rename(c.tree, "d1.txt", "e1.txt")
    rename(c.tree, "d2.txt", "e2.txt")
    rename(c.tree, "u.txt", "v1.txt")
    write(c.tree, "v2.txt", b"uniq")
    settle(c.tree)
    list_tree(c.tree, c.new)
    c.compare(["- d1.txt", "- d2.txt", "+ e1.txt", "+ e2.txt", "- u.txt", "+ v1.txt", "+ v2.txt"],
              absent=[r"^>"], expect_exit=1)


HOSTILE = [b"new\nline", b"caf\xe9", b'quo"te', b"back\\slash", b"a -> b", b"tab\there", b"c1\xc2\x85x",
           b"colon: x", b" lead", b"\xff\xfe"]


def case_hostile_names():
    c = Case()
    layout = {name: b"content " + name for name in HOSTILE}
    layout[b"dir\nx/inner\xe9"] = b"inner"
    make(c.tree, layout)
    list_tree(c.tree, c.old)
    rename(c.tree, b"caf\xe9", b"moved\n\xe9")
    write(c.tree, b"new\nline", b"changed content")
    remove(c.tree, b"a -> b")
    write(c.tree, b"added\r\xfe", b"added")
    rename(c.tree, b"dir\nx", b"dir\ny")
    settle(c.tree)
    list_tree(c.tree, c.new)
    c.compare(['> "caf\\xe9" -> "moved\\n\\xe9"', '- "a -> b"', '+ "added\\r\\xfe"', '> "dir\\nx" -> "dir\\ny"'],
              expect_exit=1)
    text = c.compare()
    check(text.count("\n") == len(text.splitlines()), "a line break inside a line")
    check(any(line.startswith('~ "new\\nline": size 16 -> 15') for line in text.splitlines()), text)


def case_incomplete_old():
    c = Case()
    make(c.tree, {"a.txt": b"a", "sub/b.txt": b"b"})
    os.symlink("..", os.path.join(c.tree, "sub", "up"))
    # A link back up, followed: listed, not entered, and the listing says it
    # is not complete.
    list_tree(c.tree, c.old, FULL + ["--follow-links"], allowed=(3,))
    os.remove(os.path.join(c.tree, "sub", "up"))
    write(c.tree, "a.txt", b"aa")
    list_tree(c.tree, c.new, FULL + ["--follow-links"])
    c.compare(["# the old listing is incomplete: some entries could not be read", "- sub/up"], expect_exit=3)


def case_cut_short():
    c = Case()
    make(c.tree, {"a.txt": b"a"})
    list_tree(c.tree, c.old)
    with open(c.old, "rb") as f:
        text = f.read()
    # The report gone, the document still whole: a writer that never ended.
    text = re.sub(rb',\n"report": \{[^}]*\}\}\n$', b"}\n", text)
    check(b'"report"' not in text, "the report is still there")
    with open(c.old, "wb") as f:
        f.write(text)
    list_tree(c.tree, c.new)
    c.compare(["# the old listing has no report: it was cut short"], expect_exit=3)


def case_not_entered():
    c = Case()
    make(c.tree, {"a/deep/f.txt": b"f", "a/g.txt": b"g"})
    list_tree(c.tree, c.old, FULL + ["--max-depth", "1"])
    write(c.tree, "a/deep/f.txt", b"changed")
    write(c.tree, "a/new.txt", b"new")
    list_tree(c.tree, c.new)
    c.compare(["# 1 directory not entered in one listing or both: nothing below is compared",
               "# 0 added, 0 removed, 0 changed, 0 moved"], absent=[r"^[+~-]"], expect_exit=0)


def case_guess_moves():
    c = Case()
    make(c.tree, {"a.txt": b"content", "same1": b"x", "same2": b"y"})
    no_hash = ["--format", "json", "--sizes", "--times"]
    list_tree(c.tree, c.old, no_hash)
    rename(c.tree, "a.txt", "b.txt")
    # Same size and time: no guess can tell these apart.
    rename(c.tree, "same1", "other1")
    rename(c.tree, "same2", "other2")
    settle(c.tree)
    list_tree(c.tree, c.new, no_hash)
    c.compare(["- a.txt", "+ b.txt"], absent=[r"^>"], expect_exit=1)
    c.compare([">? a.txt -> b.txt", "- same1", "+ other1"], absent=[r"^> "], guess=True, expect_exit=1)


def case_empty_files():
    # Every empty file has the same digest: one removed and one added is no
    # move, whether by digest or by a guess. Inside a directory moved whole
    # it is where its neighbours say, so that move stands.
    c = Case()
    make(c.tree, {"empty.txt": b"", "d/full.txt": b"full", "d/nothing": b""})
    list_tree(c.tree, c.old)
    rename(c.tree, "empty.txt", "renamed.txt")
    rename(c.tree, "d", "e")
    settle(c.tree)
    list_tree(c.tree, c.new)
    c.compare(["- empty.txt", "+ renamed.txt", "> d -> e"], absent=[r"^> empty"], expect_exit=1)
    no_hash = ["--format", "json", "--sizes", "--times"]
    list_tree(c.tree, c.old, no_hash)
    rename(c.tree, "renamed.txt", "again.txt")
    settle(c.tree)
    list_tree(c.tree, c.new, no_hash)
    c.compare(["- renamed.txt", "+ again.txt"], absent=[r"^>"], guess=True, expect_exit=1)
    only_xxh = ["--format", "json", "--hash", "xxh128"]
    list_tree(c.tree, c.old, only_xxh)
    rename(c.tree, "again.txt", "last.txt")
    list_tree(c.tree, c.new, only_xxh)
    c.compare(["- again.txt", "+ last.txt"], absent=[r"^>"], expect_exit=1)


def case_xxh128_moves():
    c = Case()
    make(c.tree, {"d/a.txt": b"content a", "d/b.txt": b"content b"})
    only_xxh = ["--format", "json", "--sizes", "--hash", "xxh128"]
    list_tree(c.tree, c.old, only_xxh)
    rename(c.tree, "d", "e")
    list_tree(c.tree, c.new, only_xxh)
    c.compare(["> d -> e"], expect_exit=1)


def case_links():
    c = Case()
    make(c.tree, {"t.txt": b"t"})
    os.symlink("t.txt", os.path.join(c.tree, "l"))
    settle(c.tree)
    list_tree(c.tree, c.old)
    os.remove(os.path.join(c.tree, "l"))
    os.symlink("elsewhere\nx", os.path.join(c.tree, "l"))
    settle(c.tree)
    list_tree(c.tree, c.new)
    c.compare(['~ l: size 5 -> 11, target t.txt -> "elsewhere\\nx"'], expect_exit=1)


def case_unreadable_new():
    c = Case()
    make(c.tree, {"a.txt": b"a"})
    list_tree(c.tree, c.old)
    with open(c.new, "wb") as f:
        f.write(b'{"directory": "x", "contents": [\n{"type": "file", "name": 3}\n]}\n')
    run = subprocess.run([PROGRAM, "--compare", c.old, c.new, "-"], capture_output=True)
    check(run.returncode == 2, "exit %d" % run.returncode)
    check(run.stdout == b"", "a report was written: %r" % run.stdout)
    check(run.stderr.startswith(b'tembrel-list: cannot read the listing "' + c.new.encode() + b'": line 2: expected a string'),
          "stderr: %r" % run.stderr)
    # OLD not a listing, whether read beside NEW or for the details a tree
    # to be listed needs: OLD is named.
    for new_operand in (c.old, c.tree):
        run = subprocess.run([PROGRAM, "--compare", c.new, new_operand, "-"], capture_output=True)
        check(run.returncode == 2 and run.stdout == b"", "bad OLD: %r" % (run,))
        check(run.stderr.startswith(b'tembrel-list: cannot read the listing "' + c.new.encode() + b'": line 2'),
              "bad OLD: stderr: %r" % run.stderr)
    missing = subprocess.run([PROGRAM, "--compare", c.old + ".none", c.new], capture_output=True)
    check(missing.returncode == 2 and b"No such file" in missing.stderr, "missing OLD: %r" % (missing,))
    usage = subprocess.run([PROGRAM, "--compare", c.old, "--format", "xml", c.new], capture_output=True)
    check(usage.returncode == 2 and b"--compare writes text, json or html, not \"xml\"" in usage.stderr, "xml: %r" % (usage,))
    # A report meant for a standard output the program was started without.
    closed = subprocess.run(["sh", "-c", '"$0" --compare "$1" "$1" - >&-', PROGRAM, c.old], capture_output=True)
    check(closed.returncode == 2 and b"standard output is closed: the report has nowhere to go" in closed.stderr,
          "closed stdout: %r" % (closed,))


def case_directory_as_new():
    # NEW a tree: walked as a listing run would, the report the same as
    # with its listing.
    c = Case()
    make(c.tree, {"a.txt": b"a", "d/b.txt": b"bb", "d/c.txt": b"ccc", "~skip": b"default masks"})
    list_tree(c.tree, c.old)
    rename(c.tree, "d", "e")
    write(c.tree, "a.txt", b"changed")
    write(c.tree, "f.txt", b"new")
    settle(c.tree)
    list_tree(c.tree, c.new)
    c.compare(["> d -> e", "~ a.txt: size 1 -> 7, sha256 ca978112ca1b\u2026 -> d67e2e944994\u2026", "+ f.txt"],
              expect_exit=1, new_operand=c.tree)


def case_directory_as_new_takes_details():
    # Only the details OLD holds, and all of them: an XXH128 that shows a
    # change of content alone, and no size it did not hold.
    c = Case()
    only_xxh = ["--format", "json", "--hash", "xxh128"]
    make(c.tree, {"a.txt": b"abcd", "b.txt": b"same"})
    list_tree(c.tree, c.old, only_xxh)
    write(c.tree, "a.txt", b"wxyz")
    list_tree(c.tree, c.new, only_xxh)
    text = c.compare(expect_exit=1, new_operand=c.tree)
    check(text.startswith("~ a.txt: xxh128 "), text)


def case_directory_as_new_old_spelled_otherwise():
    # OLD as another program may write it: every key with white space before
    # its colon. The walk starts with the details guessed from the keys as
    # this program spells them (none here); once OLD is read the guess is
    # seen to be wrong, and the tree is listed again with what OLD holds.
    c = Case()
    make(c.tree, {"a.txt": b"a", "d/b.txt": b"bb"})
    list_tree(c.tree, c.old)
    with open(c.old, "rb") as f:
        top = json.loads(f.read().decode("utf-8"))
    with open(c.old, "w", encoding="utf-8") as f:
        json.dump(top, f, separators=(", ", " : "))
    write(c.tree, "a.txt", b"changed")
    list_tree(c.tree, c.new)
    c.compare(["~ a.txt: size 1 -> 7, sha256 ca978112ca1b\u2026 -> d67e2e944994\u2026"], expect_exit=1,
              new_operand=c.tree)


def case_directory_as_new_incomplete():
    c = Case()
    make(c.tree, {"a.txt": b"a", "sub/b.txt": b"b"})
    list_tree(c.tree, c.old, FULL + ["--follow-links"])
    os.symlink("..", os.path.join(c.tree, "sub", "up"))
    settle(c.tree)
    list_tree(c.tree, c.new, FULL + ["--follow-links"], allowed=(3,))
    c.compare(["# the new listing is incomplete: some entries could not be read", "+ sub/up"], expect_exit=3,
              new_operand=c.tree, options=["--follow-links"], stderr_has=b"is a link back to")


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}

if __name__ == "__main__":
    if CASE not in CASES:
        fail("no case %s (cases: %s)" % (CASE, " ".join(sorted(CASES))))
    CASES[CASE]()
    print("ok")
