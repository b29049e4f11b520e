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
                         b"../outside": below, b"..\x00/outside": below},
             must_have=["! fifo: not a regular file", "! link: a symbolic link (not followed)"])
    # -L: the links are followed, and the file behind link differs.
    text = c.verify(unreadable={b"fifo": "not a regular file", b"../outside": below, b"..\x00/outside": below},
                    options=["--follow-links"])
    check(any(line.startswith("~ link: sha256 ") for line in text.splitlines()), text)


def case_paths_as_tools_write_them():
    # A manifest from find . -type f -exec sha256sum {} + ("./a.txt"), with
    # a doubled '/' and a "." name on the way, a trailing '/', and the same
    # with CRLF line ends: each line checked as sha256sum -c checks it on the
    # same tree, its path in the report as the manifest wrote it. With
    # --extra, a file named as "./a.txt" is named, and only the new file is
    # reported.
    c = Case()
    for name, content in ((b"a.txt", b"a"), (b"d/b.txt", b"b"), (b"d/e/c.txt", b"c"), (b"gone.txt", b"g")):
        c.write(name, content)
    made = run(["sh", "-c", "find . -type f -exec sha256sum {} +"], cwd=c.tree)
    check(made.returncode == 0 and made.stdout.count(b"  ./") == 4, "find: %r" % (made,))
    sums = made.stdout.splitlines()

    def digest(content):
        return hashlib.sha256(content).hexdigest().encode()
    sums += [digest(b"b") + b"  d//b.txt", digest(b"c") + b"  ./d/./e//c.txt", digest(b"a") + b"  a.txt/"]
    c.write(b"d/b.txt", b"changed")
    os.remove(c.path(b"gone.txt"))
    expected_tool = {b"./a.txt": b"OK", b"./d/b.txt": b"FAILED", b"./d/e/c.txt": b"OK",
                     b"./gone.txt": b"FAILED open or read", b"d//b.txt": b"FAILED", b"./d/./e//c.txt": b"OK",
                     b"a.txt/": b"FAILED open or read"}
    changed = "sha256 %s -> %s" % (oracle.digest(digest(b"b").decode()), oracle.digest(digest(b"changed").decode()))
    expected = sorted(["~ ./d/b.txt: " + changed, "~ d//b.txt: " + changed, "- ./gone.txt",
                       "! a.txt/: not a regular file"])
    summary = ["# the directory is incomplete: some named files could not be read",
               "# 0 added, 1 removed, 2 changed, 0 moved, 1 unreadable"]
    for ending in (b"\n", b"\r\n"):
        with open(c.manifest, "wb") as f:
            f.write(b"".join(line + ending for line in sums))
        tool = run(["sha256sum", "-c", c.manifest], cwd=c.tree)
        checked = dict(line.rsplit(b": ", 1) for line in tool.stdout.splitlines())
        check(checked == expected_tool, "sha256sum -c, line end %r: %r" % (ending, tool.stdout))
        got = run([PROGRAM, "--compare", c.manifest, c.tree, "-"])
        lines = got.stdout.decode().splitlines()
        check(got.returncode == 3 and got.stderr == b"", "line end %r: exit %d, %r" % (ending, got.returncode,
                                                                                        got.stderr))
        check(sorted(lines[:-2]) == expected and lines[-2:] == summary, "line end %r: %r" % (ending, lines))
        c.write(b"new.txt", b"new")
        got = run([PROGRAM, "--compare", c.manifest, "--extra", c.tree, "-"])
        os.remove(c.path(b"new.txt"))
        lines = got.stdout.decode().splitlines()
        check(sorted(lines[:-2]) == sorted(expected + ["+ new.txt"]) and
              lines[-1] == "# 1 added, 1 removed, 2 changed, 0 moved, 1 unreadable",
              "--extra, line end %r: %r" % (ending, lines))


def case_extra_deep_chain_in_memory_as_its_size():
    # --extra over a chain of directories each inside the one before, each
    # name 255 bytes long, a file at its end: the walk keeps what its path
    # needs, not a path for every directory it is in, whose sum (the square
    # of the depth) would be over a gigabyte here. The peak resident memory
    # as the system counted it.
    depth, name = 3000, b"d" * 255
    c = Case()
    c.write(b"z", b"z")
    c.make_manifest()

    def chain(make):
        """Down the chain by open directories (its paths are far beyond
        PATH_MAX), made or as it is; then back up, removing it."""
        at = os.open(c.tree, os.O_RDONLY | os.O_DIRECTORY)
        levels = 0
        while levels < depth:
            if make:
                os.mkdir(name, dir_fd=at)
            try:
                below = os.open(name, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW, dir_fd=at)
            except FileNotFoundError:
                break
            os.close(at)
            at, levels = below, levels + 1
        if make:
            f = os.open(b"f", os.O_WRONLY | os.O_CREAT, dir_fd=at)
            os.close(f)
            os.close(at)
            return
        if os.path.lexists(b"/proc/self/fd/%d/f" % at):
            os.unlink(b"f", dir_fd=at)
        while levels > 0:
            up = os.open(b"..", os.O_RDONLY | os.O_DIRECTORY, dir_fd=at)
            os.close(at)
            at, levels = up, levels - 1
            os.rmdir(name, dir_fd=at)
        os.close(at)

    chain(make=True)
    try:
        out = os.path.join(c.work, b"report.txt")
        program = subprocess.Popen([PROGRAM, "--compare", c.manifest, "--extra", c.tree, out],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(program.pid, 0)
        program.returncode = os.waitstatus_to_exitcode(status)
        check(program.returncode == 1, "exit %d: %r" % (program.returncode, program.stderr.read()))
        with open(out, "rb") as f:
            report = f.read()
        path = b"/".join([name] * depth + [b"f"])
        check(report == b"+ " + path + b"\n# 1 added, 0 removed, 0 changed, 0 moved\n",
              "report: %r" % report[-200:])
        # About 20 MB is needed; a busy machine changes none of it. Under
        # ThreadSanitizer (the test command sets TSAN_OPTIONS for that build)
        # every byte the walk touches has shadows of its own, so the figure
        # there says nothing of the program's own memory.
        if "TSAN_OPTIONS" not in os.environ:
            check(usage.ru_maxrss < 256 * 1024, "peak %d KiB" % usage.ru_maxrss)
    finally:
        chain(make=False)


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


def case_manifest_on_a_pipe():
    # A manifest read from a pipe (standard input as "-", a shell's <(...))
    # is read once, forward: the same report as from the file, both kinds;
    # a line that is no manifest's is still refused with its number.
    c = Case()
    hostile_tree(c)
    for form, kind in (("sha256sum", "sha256"), ("xxh128sum", "xxh128")):
        c.make_manifest(form)
        c.write(b"new\nline", b"changed " + form.encode())
        os.remove(c.path(b"a -> b"))
        expected, status, _ = c.expected(False, kind=kind)
        manifest = open(c.manifest, "rb").read()
        try:
            piped = subprocess.run([PROGRAM, "--compare", "-", c.tree, "-"], input=manifest, capture_output=True,
                                   timeout=HANG)
        except subprocess.TimeoutExpired:
            fail("no end to the verify of a manifest on standard input")
        check((piped.returncode, piped.stdout, piped.stderr) == (status, expected, b""),
              "%s on standard input: exit %d, %r, %r" % (form, piped.returncode, piped.stdout, piped.stderr))
        substituted = run(["bash", "-c", 'exec "$0" --compare <(cat "$1") "$2" -', PROGRAM, c.manifest, c.tree])
        check((substituted.returncode, substituted.stdout, substituted.stderr) == (status, expected, b""),
              "%s through <(...): exit %d, %r, %r" % (form, substituted.returncode, substituted.stdout,
                                                       substituted.stderr))
        c.write(b"new\nline", b"content new\nline")
        c.write(b"a -> b", b"content a -> b")
    bad = subprocess.run([PROGRAM, "--compare", "-", c.tree, "-"], input=b"12345  x\n", capture_output=True,
                         timeout=HANG)
    check(bad.returncode == 2 and bad.stdout == b"" and bad.stderr.startswith(
        b'tembrel-list: cannot read the manifest "-": line 1: expected a digest of 64 (SHA-256) or 32 (XXH128)'),
        "bad manifest on standard input: %r" % (bad,))


def case_special_files_never_opened():
    # A named FIFO (a writer waiting for its reader) and a device node are
    # no regular files: reported so, and never opened, not even to look
    # (opening a device can act on it; a FIFO's open would let the writer
    # go). The opens are watched by inotify, which O_PATH does not stir.
    c = Case()
    c.write(b"a.txt", b"a")
    c.write(b"fifo", b"was a file")
    c.write(b"dev", b"was a file")
    c.write(b"sub/fifo", b"was a file")
    c.make_manifest()
    for name in (b"fifo", b"sub/fifo"):
        os.remove(c.path(name))
        os.mkfifo(c.path(name))
    os.remove(c.path(b"dev"))
    null = os.stat("/dev/null").st_rdev
    try:
        os.mknod(c.path(b"dev"), stat.S_IFCHR | 0o666, null)
        devices = True
    except PermissionError:
        devices = False  # not root: the FIFOs alone
        c.write(b"dev", b"was a file")
    writer = subprocess.Popen(["python3", "-c", "import os, sys; os.open(sys.argv[1], os.O_WRONLY)",
                               c.path(b"fifo")])
    try:
        unreadable = {b"fifo": "not a regular file", b"sub/fifo": "not a regular file"}
        if devices:
            unreadable[b"dev"] = "not a regular file"
        watched = Opens([c.tree, c.path(b"sub")])
        c.verify(unreadable=unreadable, must_have=["! fifo: not a regular file"])
        c.verify(unreadable=unreadable, options=["--follow-links"])
        opened, read = watched.files()
        expected_opened = {c.path(b"a.txt")} if devices else {c.path(b"a.txt"), c.path(b"dev")}
        check(opened == expected_opened, "opened %r" % sorted(opened))
        # Nobody opened the FIFO for reading: its writer still waits.
        check(writer.poll() is None, "the FIFO's writer got its reader")
    finally:
        writer.kill()
        writer.wait()


def case_stop_signal():
    # Ctrl-C or SIGTERM while a named file is read (the program held after
    # its first read, by the test's FIFO, until it has taken the signal):
    # the verify ends there, writes no report (a REPORT already there is
    # left as it was), says so, and exits 130 or 143. With the first file
    # small, the stop ends the verify between files: no later file is opened.
    import signal
    import threading
    c = Case()
    big = b"b" * (3 << 20)
    for first in (b"big", b"small"):
        shutil.rmtree(c.tree)
        os.makedirs(c.tree)
        c.write(b"1" + first, big if first == b"big" else b"s")
        for i in range(3):
            c.write(b"2-%d" % i, big)
        c.make_manifest()
        for sig, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
            for report_to in ("-", os.path.join(c.work, b"report.txt")):
                if report_to != "-":
                    with open(report_to, "wb") as f:
                        f.write(b"the report before")
                hold = os.path.join(c.work, b"hold")
                if os.path.lexists(hold):
                    os.remove(hold)
                os.mkfifo(hold)
                env = dict(os.environ, TEMBREL_TEST_HOLD_AFTER_FIRST_READ=hold, TEMBREL_TEST_HOLD_UNTIL_STOPPED="1")
                what = "first %s, signal %d, report %r" % (first, sig, report_to)
                watched = Opens([c.tree])
                program = subprocess.Popen([PROGRAM, "--compare", c.manifest, c.tree, report_to], env=env,
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                # Opening the FIFO waits for the program to reach its hold;
                # should it end without reaching it, a reader opened once it
                # has ended lets the open return, and the test fails.
                def open_when_ended():
                    program.wait()
                    os.open(hold, os.O_RDONLY | os.O_NONBLOCK)
                threading.Thread(target=open_when_ended, daemon=True).start()
                held = os.open(hold, os.O_WRONLY)
                check(program.poll() is None, "%s: the program ended without reaching its hold" % what)
                program.send_signal(sig)
                os.close(held)
                try:
                    out, err = program.communicate(timeout=HANG)
                except subprocess.TimeoutExpired:
                    program.kill()
                    fail("no end to the verify after signal %d" % sig)
                check(program.returncode == status, "%s: exit %d" % (what, program.returncode))
                check(out == b"" and err == b"tembrel-list: stopped; no report was written\n",
                      "%s: %r, %r" % (what, out, err))
                if report_to != "-":
                    check(open(report_to, "rb").read() == b"the report before", what + ": the report was replaced")
                opened, _ = watched.files()
                check(opened == {c.path(b"1" + first)}, "%s: opened %r" % (what, sorted(opened)))


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}

if __name__ == "__main__":
    if CASE not in CASES:
        fail("no case %s (cases: %s)" % (CASE, " ".join(sorted(CASES))))
    CASES[CASE]()
