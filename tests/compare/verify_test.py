#!/usr/bin/python3
"""tembrel-list --compare MANIFEST DIRECTORY on real trees: the manifest is
made by the real program (--format sha256sum / xxh128sum), sha256sum -c and
xxh128sum -c are held against it on the unchanged tree, and the whole report
(text and JSON) and the exit status against what this script works out from
the tree itself (hashlib, os.walk) after each change.

usage: verify_test.py TEMBREL_LIST SCRATCH_DIR CASE
"""
import base64
import hashlib
import json
import os
import shutil
import stat
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oracle  # noqa: E402

PROGRAM, SCRATCH, CASE = sys.argv[1], sys.argv[2], sys.argv[3]
# Only a guard against a run that never ends (a FIFO opened for reading):
# no case comes near it.
HANG = 120

HOSTILE = [b"new\nline", b"caf\xe9", b'quo"te', b"back\\slash", b"a -> b", b"tab\there", b"c1\xc2\x85x",
           b"colon: x", b" lead", b"\xff\xfe", b"cr\r", b"-dash", b"~tilde.txt"]


def fail(message):
    print("FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def run(args, cwd=None):
    try:
        return subprocess.run(args, capture_output=True, cwd=cwd, timeout=HANG)
    except subprocess.TimeoutExpired:
        fail("no end to %r" % (args,))


class Case:
    def __init__(self):
        self.work = os.path.join(SCRATCH, CASE).encode()
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.tree = os.path.join(self.work, b"tree")
        self.manifest = os.path.join(self.work, b"tree.sums")
        os.makedirs(self.tree)

    def path(self, name):
        return os.path.join(self.tree, name)

    def write(self, name, content):
        full = self.path(name)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(content)

    def make_manifest(self, form="sha256sum", options=()):
        made = run([PROGRAM, "--sort", "name", "--format", form] + list(options) + [self.tree, self.manifest])
        check(made.returncode == 0, "the manifest: exit %d: %r" % (made.returncode, made.stderr))
        # xxh128sum reads no escaped line (a name with a line break or a
        # backslash): it passes them by with a warning.
        strict = ["--strict"] if form == "sha256sum" else []
        tool = run([form, "-c"] + strict + [self.manifest], cwd=self.tree)
        check(tool.returncode == 0 and b"FAILED" not in tool.stdout,
              "%s -c on the unchanged tree: %r" % (form, tool.stdout + tool.stderr))

    def named(self):
        """The manifest's paths and digests, as sha256sum reads them."""
        entries = {}
        with open(self.manifest, "rb") as f:
            for line in f.read().split(b"\n")[:-1]:
                escaped = line.startswith(b"\\")
                if escaped:
                    line = line[1:]
                d, p = line.split(b"  ", 1)
                if escaped:
                    p = p.replace(b"\\\\", b"\0").replace(b"\\n", b"\n").replace(b"\\r", b"\r").replace(b"\0", b"\\")
                entries[p] = d.decode()
        return entries

    def expected(self, extra, unreadable=None, kind="sha256", options_follow=False):
        """The report's lines from the tree as it is: every named file
        missing, changed or as it was; with extra, every regular file of the
        tree not named, less what the default masks leave out (extensions
        BAK, TMP, TDS and ~*)."""
        unreadable = unreadable or {}
        named = self.named()
        changes = []
        for p, d in named.items():
            full = self.path(p)
            if p in unreadable:
                changes.append((p, "! %s: %s" % (oracle.shown(p), unreadable[p])))
            elif not os.path.lexists(full):
                changes.append((p, "- " + oracle.shown(p)))
            else:
                with open(full, "rb") as f:
                    content = f.read()
                now = hashlib.sha256(content).hexdigest() if kind == "sha256" else None
                if now is None:
                    now = run(["xxh128sum", full]).stdout.split(b" ")[0].decode()
                if now != d:
                    changes.append((p, "~ %s: %s %s -> %s" % (oracle.shown(p), kind, oracle.digest(d),
                                                             oracle.digest(now))))
        if extra:
            for top, dirs, files in os.walk(self.tree, followlinks=options_follow):
                for name in files:
                    full = os.path.join(top, name)
                    rel = os.path.relpath(full, self.tree)
                    if rel in named or masked(name) or (os.path.islink(full) and not options_follow):
                        continue
                    changes.append((rel, "+ " + oracle.shown(rel)))
        changes.sort()
        lines = [line for _, line in changes]
        counts = {s: sum(1 for line in lines if line.startswith(s)) for s in "+-~!"}
        if counts["!"]:
            lines.append("# the directory is incomplete: some named files could not be read")
        summary = "# %d added, %d removed, %d changed, 0 moved" % (counts["+"], counts["-"], counts["~"])
        if counts["!"]:
            summary += ", %d unreadable" % counts["!"]
        lines.append(summary)
        status = 3 if counts["!"] else (1 if counts["+"] + counts["-"] + counts["~"] else 0)
        return "".join(line + "\n" for line in lines).encode("utf-8", "surrogateescape"), status, counts

    def verify(self, extra=False, unreadable=None, kind="sha256", options=(), must_have=()):
        """Runs the verify in both forms; holds the whole text report and the
        exit status against expected(), and the JSON form's changes and
        counts against it too. Returns the text."""
        args = list(options) + (["--extra"] if extra else [])
        text_run = run([PROGRAM, "--compare", self.manifest] + args + [self.tree, "-"])
        report = os.path.join(self.work, b"report.json")
        json_run = run([PROGRAM, "--compare", self.manifest, "--format", "json"] + args + [self.tree, report])
        expected, status, counts = self.expected(extra, unreadable, kind, "--follow-links" in options)
        check(text_run.stdout == expected, "the report differs:\n--- got\n%s\n--- expected\n%s"
              % (text_run.stdout.decode("utf-8", "replace"), expected.decode("utf-8", "replace")))
        check(text_run.stderr == b"", "stderr: %r" % text_run.stderr)
        check(text_run.returncode == status, "exit %d, expected %d" % (text_run.returncode, status))
        check(json_run.returncode == status, "json: exit %d, expected %d" % (json_run.returncode, status))
        text = text_run.stdout.decode("utf-8", "surrogateescape")
        for line in must_have:
            check(line in text.splitlines(), "no line %r in:\n%s" % (line, text))
        with open(report, "rb") as f:
            objects = [json.loads(line) for line in f.read().decode("utf-8").splitlines()]
        names = {"+": "added", "-": "removed", "~": "changed", "!": "unreadable"}
        changes = [line for line in text.splitlines() if not line.startswith("#")]
        check(len(objects) == len(changes) + 1, "json: %d objects for %d changes" % (len(objects), len(changes)))
        for obj, line in zip(objects, changes):
            check(obj["change"] == names[line[0]], "json: %r for %r" % (obj, line))
            path = base64.b64decode(obj["path_bytes"]) if "path_bytes" in obj else obj["path"].encode()
            check(line.startswith(line[0] + " " + oracle.shown(path)), "json: path of %r for %r" % (obj, line))
            if obj["change"] == "changed":
                check(obj["details"] == [kind] and len(obj["old"][kind]) == len(obj["new"][kind]),
                      "json: %r" % obj)
        totals = objects[-1]["report"]
        check(totals["added"] == counts["+"] and totals["removed"] == counts["-"] and totals["changed"] == counts["~"]
              and totals.get("unreadable", 0) == counts["!"] and totals["new_complete"] == (counts["!"] == 0),
              "json: %r" % totals)
        return text


class Opens:
    """What is opened and read in the directories watched (inotify, through
    the C library): the events queue up while the program runs and are
    read once it has ended, so nothing here waits on time."""
    IN_ACCESS, IN_OPEN, IN_ISDIR = 0x1, 0x20, 0x40000000

    def __init__(self, directories):
        import ctypes
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK)
        check(self.fd >= 0, "inotify_init1")
        self.watches = {}
        for d in directories:
            w = self.libc.inotify_add_watch(self.fd, d, self.IN_ACCESS | self.IN_OPEN)
            check(w >= 0, "inotify_add_watch %r" % d)
            self.watches[w] = d

    def files(self):
        """(opened, read): the files' paths, directories left out."""
        import struct
        opened, read = set(), set()
        data = b""
        while True:
            try:
                chunk = os.read(self.fd, 65536)
            except BlockingIOError:
                break
            data += chunk
        os.close(self.fd)
        at = 0
        while at < len(data):
            wd, mask, _, length = struct.unpack_from("iIII", data, at)
            name = data[at + 16:at + 16 + length].rstrip(b"\0")
            at += 16 + length
            if not name or mask & self.IN_ISDIR:
                continue
            path = os.path.join(self.watches[wd], name)
            (opened if mask & self.IN_OPEN else read).add(path)
        return opened, read


def masked(name):
    extension = name.rsplit(b".", 1)[1] if b"." in name else None
    return extension is not None and (extension in (b"BAK", b"TMP", b"TDS") or extension.startswith(b"~"))


def hostile_tree(c):
    for name in HOSTILE:
        c.write(name, b"content " + name)
    c.write(b"dir\nx/inner\xe9", b"inner")
    c.write(b"dir\nx/deeper/a -> b", b"deep")


def case_unchanged():
    # The tools and the verify agree on the tree as the manifest was made:
    # nothing to say but the counts, in both forms, with and without
    # --extra, SHA-256 and XXH128.
    c = Case()
    hostile_tree(c)
    for form, kind in (("sha256sum", "sha256"), ("xxh128sum", "xxh128")):
        c.make_manifest(form)
        check(c.verify(kind=kind) == "# 0 added, 0 removed, 0 changed, 0 moved\n", form)
        check(c.verify(extra=True, kind=kind) == "# 0 added, 0 removed, 0 changed, 0 moved\n", form)


def case_changes():
    # Changed, removed and added files under hostile names, the whole report.
    c = Case()
    hostile_tree(c)
    c.make_manifest()
    c.write(b"new\nline", b"changed content")
    c.write(b"dir\nx/inner\xe9", b"inner, longer")
    os.remove(c.path(b"a -> b"))
    shutil.rmtree(c.path(b"dir\nx/deeper"))
    c.write(b"added\r\xfe", b"added")
    c.write(b"dir\nx/new dir/b", b"b")
    c.write(b"skip.TMP", b"left out by the default masks, here and in the manifest")
    c.write(b"tilde.~x", b"so is this")
    tool = run(["sha256sum", "-c", c.manifest], cwd=c.tree)
    check(tool.returncode == 1, "sha256sum -c sees no change: %r" % tool.stdout)
    text = c.verify(must_have=['- "a -> b"', '- "dir\\nx/deeper/a -> b"'])
    check(any(line.startswith('~ "new\\nline": sha256 ') for line in text.splitlines()), text)
    check("+ " not in text, "added files reported without --extra:\n" + text)
    c.verify(extra=True, must_have=['+ "added\\r\\xfe"', '+ "dir\\nx/new dir/b"'])
    # XXH128 the same way.
    c.make_manifest("xxh128sum")
    c.write(b"tab\there", b"other")
    c.verify(kind="xxh128", extra=True)


def case_reads_only_named():
    # Only the named files are opened: a FIFO not named (which would hold a
    # reader forever), a file and a directory no one may read, are passed by
    # without a word. With --extra the walk lists them, as a listing would,
    # and reads no file.
    c = Case()
    c.write(b"a.txt", b"a")
    c.write(b"sub/b.txt", b"b")
    c.make_manifest()
    os.mkfifo(c.path(b"fifo"))
    os.mkfifo(c.path(b"sub/fifo2"))
    c.write(b"secret", b"s")
    os.chmod(c.path(b"secret"), 0)
    os.makedirs(c.path(b"closed"))
    c.write(b"closed/inner", b"i")
    try:
        c.verify()
        # The files opened and read: the named ones, and no other.
        watched = Opens([c.tree, c.path(b"sub"), c.path(b"closed")])
        got = run([PROGRAM, "--compare", c.manifest, c.tree, "-"])
        check(got.returncode == 0, "exit %d: %r" % (got.returncode, got.stderr))
        opened, read = watched.files()
        named = {c.path(b"a.txt"), c.path(b"sub/b.txt")}
        check(opened == named and read == named, "opened %r, read %r" % (sorted(opened), sorted(read)))
        # With --extra the walk opens no file at all.
        watched = Opens([c.tree, c.path(b"sub"), c.path(b"closed")])
        got = run([PROGRAM, "--compare", c.manifest, "--extra", c.tree, "-"])
        opened, read = watched.files()
        check(opened == named and read == named, "--extra: opened %r, read %r" % (sorted(opened), sorted(read)))
        text = c.verify(extra=True, must_have=["+ fifo", "+ sub/fifo2", "+ secret", "+ closed/inner"])
        check("!" not in text, text)
    finally:
        os.chmod(c.path(b"secret"), stat.S_IRUSR | stat.S_IWUSR)


def case_unreadable_named():
    # A named file that is there but cannot be read as the manifest's file:
    # a FIFO in its place (no hang), a link in its place or on the way to it
    # (not followed without -L, followed with it), a path that leads out of
    # the directory. Exit 3.
    c = Case()
    c.write(b"a.txt", b"a")
    c.write(b"fifo", b"was a file")
    c.write(b"link", b"was a file")
    c.write(b"sub/b.txt", b"b")
    c.write(b"real/b.txt", b"b")
    c.make_manifest()
    os.remove(c.path(b"fifo"))
    os.mkfifo(c.path(b"fifo"))
    os.remove(c.path(b"link"))
    os.symlink(b"a.txt", c.path(b"link"))
    shutil.rmtree(c.path(b"sub"))
    os.symlink(b"real", c.path(b"sub"))
    outside = os.path.join(c.work, b"outside")
    with open(outside, "wb") as f:
        f.write(b"outside")
    with open(c.manifest, "ab") as f:
        f.write(hashlib.sha256(b"outside").hexdigest().encode() + b"  ../outside\n")
        f.write(hashlib.sha256(b"a").hexdigest().encode() + b"  ./a.txt\n")
        # A NUL ends a name where the system reads it: "..\0" is "..".
        f.write(hashlib.sha256(b"outside").hexdigest().encode() + b"  ..\x00/outside\n")
    below = "not a path below the directory"
    link = "a symbolic link (not followed)"
    c.verify(unreadable={b"fifo": "not a regular file", b"link": link, b"sub/b.txt": link,
                         b"../outside": below, b"./a.txt": below, b"..\x00/outside": below},
             must_have=["! fifo: not a regular file", "! link: a symbolic link (not followed)"])
    # -L: the links are followed, and the file behind link differs.
    text = c.verify(unreadable={b"fifo": "not a regular file", b"../outside": below, b"./a.txt": below,
                                b"..\x00/outside": below},
                    options=["--follow-links"])
    check(any(line.startswith("~ link: sha256 ") for line in text.splitlines()), text)


def case_extra_walk_incomplete():
    # --extra walks the tree: a directory the walk cannot enter (a link
    # back up, with -L) is named on stderr and the check is incomplete,
    # while the named files are still checked.
    c = Case()
    c.write(b"a.txt", b"a")
    c.write(b"sub/b.txt", b"b")
    c.make_manifest()
    c.write(b"a.txt", b"changed")
    os.symlink(b"..", c.path(b"sub/up"))
    got = run([PROGRAM, "--compare", c.manifest, "--follow-links", "--extra", c.tree, "-"])
    check(got.returncode == 3, "exit %d: %r" % (got.returncode, got.stderr))
    check(b"is a link back to" in got.stderr, "stderr: %r" % got.stderr)
    lines = got.stdout.decode().splitlines()
    check(lines[0].startswith("~ a.txt: sha256 ") and lines[1:] == [
        "# the directory is incomplete: some directories could not be read",
        "# 0 added, 0 removed, 1 changed, 0 moved"], "report: %r" % lines)
    json_run = run([PROGRAM, "--compare", c.manifest, "--format", "json", "--follow-links", "--extra", c.tree, "-"])
    check(json_run.returncode == 3 and json.loads(json_run.stdout.splitlines()[-1])["report"]["new_complete"] is False,
          "json: %r" % json_run.stdout)


def case_bad_manifest():
    # A manifest that cannot be read: exit 2 and its line named, no report.
    c = Case()
    c.write(b"a.txt", b"a")
    c.make_manifest()
    good = open(c.manifest, "rb").read()
    for content, message in (
            (good + b"abc  x\n", b'line 2: expected a digest of 64 hex digits'),
            (good + good.replace(b"  ", b" ", 1), b'line 2: expected two spaces'),
            (b"12345  x\n", b'line 1: expected a digest of 64 (SHA-256) or 32 (XXH128) hex digits')):
        with open(c.manifest, "wb") as f:
            f.write(content)
        bad = run([PROGRAM, "--compare", c.manifest, c.tree, "-"])
        check(bad.returncode == 2 and bad.stdout == b"", "exit %d, %r" % (bad.returncode, bad.stdout))
        check(bad.stderr.startswith(b'tembrel-list: cannot read the manifest "' + c.manifest + b'": ' + message),
              "stderr: %r" % bad.stderr)
    with open(c.manifest, "wb") as f:
        f.write(good)
    missing = run([PROGRAM, "--compare", c.manifest, c.tree + b".none"])
    check(missing.returncode == 2 and b"No such file" in missing.stderr, "missing DIRECTORY: %r" % (missing,))
    usage = run([PROGRAM, "--extra", c.tree])
    check(usage.returncode == 2 and b"--extra is for --compare" in usage.stderr, "usage: %r" % (usage,))


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}

if __name__ == "__main__":
    if CASE not in CASES:
        fail("no case %s (cases: %s)" % (CASE, " ".join(sorted(CASES))))
    CASES[CASE]()
