#!/usr/bin/python3
"""What comparing two JSON listings must report, worked out on its own from
the listings as whole documents: every entry by its full path, no index, no
streaming. The comparison test holds tembrel-list's report against it.

usage: oracle.py OLD.json NEW.json [--guess-moves]   (prints the text report)
As a module: expected_changes(old, new, guess) and text_report(...).
"""
import base64
import json
import sys

ELLIPSIS = "\u2026"


def load(path):
    with open(path, "rb") as f:
        document = json.loads(f.read().decode("utf-8"))
    entries = {}  # path bytes -> entry dict (with "kind")

    def name_of(entry, key):
        if key + "_bytes" in entry:
            return base64.b64decode(entry[key + "_bytes"])
        return entry[key].encode("utf-8")

    def walk(contents, prefix):
        for entry in contents:
            name = name_of(entry, "name")
            path = prefix + b"/" + name if prefix else name
            facts = {
                "kind": entry["type"],
                "size": entry.get("size"),
                "modified": entry.get("modified"),
                "target": name_of(entry, "target") if "target" in entry or "target_bytes" in entry else None,
                "sha256": entry.get("sha256"),
                "xxh128": entry.get("xxh128"),
                "entered": entry.get("entered", True),
            }
            entries[path] = facts
            if entry["type"] == "directory":
                walk(entry["contents"], path)

    walk(document["contents"], b"")
    report = document.get("report")
    state = "complete"
    if report is None:
        state = "no report"
    elif report.get("stopped"):
        state = "stopped"
    elif not report.get("complete"):
        state = "incomplete"
    return entries, state


def both(a, b, key):
    return a[key] is not None and b[key] is not None


def details(a, b):
    if a["kind"] != b["kind"]:
        return ["type"]
    if a["kind"] == "directory":
        return []
    found = []
    for key in ("size", "modified", "target", "sha256", "xxh128"):
        if both(a, b, key) and a[key] != b[key]:
            found.append(key)
    return found


def same_file(a, b, guess):
    """'digest', 'guess' or None."""
    if a["kind"] != "file" or b["kind"] != "file":
        return None
    sizes_agree = not both(a, b, "size") or a["size"] == b["size"]
    for key in ("sha256", "xxh128"):
        if both(a, b, key):
            return "digest" if a[key] == b[key] and sizes_agree else None
    if guess and both(a, b, "size") and both(a, b, "modified"):
        return "guess" if a["size"] == b["size"] and a["modified"] == b["modified"] else None
    return None


def under(path, directory):
    return path.startswith(directory + b"/")


def expected_changes(old, new, guess):
    """[(kind, path, to, guessed, old facts, new facts)] in report order, and
    the count of directories not entered on one side or both."""
    hidden = []
    not_entered = 0
    for path in sorted(set(old) & set(new), key=lambda p: (p.count(b"/"), p)):
        if any(under(path, h) for h in hidden):
            continue
        a, b = old[path], new[path]
        if a["kind"] == b["kind"] == "directory" and not (a["entered"] and b["entered"]):
            hidden.append(path)
            not_entered += 1

    def visible(path):
        return not any(under(path, h) for h in hidden)

    changes = []
    for path in set(old) & set(new):
        if visible(path) and details(old[path], new[path]):
            changes.append(("changed", path, None, False, old[path], new[path]))
    removed = sorted(p for p in old if p not in new and visible(p))
    added = sorted(p for p in new if p not in old and visible(p))

    # Pairs of one removed and one added file, round by round.
    partner_of_removed, partner_of_added, guessed = {}, {}, set()

    def key_of(facts, round_name):
        if facts["kind"] != "file":
            return None
        if round_name == "guess":
            if facts["size"] is None or facts["modified"] is None:
                return None
            return (facts["size"], facts["modified"])
        return facts[round_name]

    for round_name in ("sha256", "xxh128") + (("guess",) if guess else ()):
        groups = {}
        for p in removed:
            if p not in partner_of_removed:
                k = key_of(old[p], round_name)
                if k is not None:
                    groups.setdefault(k, ([], []))[0].append(p)
        for p in added:
            if p not in partner_of_added:
                k = key_of(new[p], round_name)
                if k is not None:
                    groups.setdefault(k, ([], []))[1].append(p)
        for rs, adds in groups.values():
            if len(rs) != 1 or len(adds) != 1:
                continue
            how = same_file(old[rs[0]], new[adds[0]], guess)
            if how is None or (round_name == "guess" and how != "guess"):
                continue
            partner_of_removed[rs[0]] = adds[0]
            partner_of_added[adds[0]] = rs[0]
            if how == "guess":
                guessed.add(rs[0])

    # Directories moved whole, outermost first.
    taken_removed, taken_added = set(), set()
    added_set = set(added)
    for d in sorted((p for p in removed if old[p]["kind"] == "directory"), key=lambda p: (p.count(b"/"), p)):
        if d in taken_removed or not old[d]["entered"]:
            continue
        inside = sorted(p for p in removed if under(p, d))
        to = None
        for p in inside:
            if p in partner_of_removed:
                rel = p[len(d) + 1:]
                there = partner_of_removed[p]
                if there.endswith(b"/" + rel) and len(there) > len(rel) + 1:
                    to = there[: len(there) - len(rel) - 1]
                break
        if to is None or to not in added_set or to in taken_added:
            continue
        if new[to]["kind"] != "directory" or not new[to]["entered"]:
            continue
        inside_new = [p for p in added if under(p, to)]
        if len(inside_new) != len(inside):
            continue
        whole, any_guess = True, False
        for p in inside:
            q = to + b"/" + p[len(d) + 1:]
            if q not in added_set or q in taken_added:
                whole = False
                break
            if q in partner_of_added and partner_of_added[q] != p:
                whole = False
                break
            a, b = old[p], new[q]
            if a["kind"] == "file":
                how = same_file(a, b, guess)
                if how is None or (p in partner_of_removed and partner_of_removed[p] != q):
                    whole = False
                    break
                any_guess = any_guess or how == "guess"
            elif a["kind"] == "link":
                if b["kind"] != "link" or a["target"] is None or a["target"] != b["target"]:
                    whole = False
                    break
            elif b["kind"] != "directory" or not (a["entered"] and b["entered"]):
                whole = False
                break
        if not whole:
            continue
        taken_removed.update([d] + inside)
        taken_added.update([to] + inside_new)
        changes.append(("moved", d, to, any_guess, old[d], new[to]))

    for p in removed:
        if p in taken_removed:
            continue
        if p in partner_of_removed:
            changes.append(("moved", p, partner_of_removed[p], p in guessed, old[p], new[partner_of_removed[p]]))
        else:
            changes.append(("removed", p, None, False, old[p], None))
    for p in added:
        if p not in taken_added and p not in partner_of_added:
            changes.append(("added", p, None, False, None, new[p]))
    changes.sort(key=lambda c: c[1])
    return changes, not_entered


def shown(text):
    """A path or target as the text report writes it."""
    s = text.decode("utf-8", errors="surrogateescape")
    plain = (
        text != b""
        and not text.startswith(b" ")
        and not text.endswith(b" ")
        and b"->" not in text
        and b": " not in text
        and b", " not in text
        and not any(0xDC80 <= ord(c) <= 0xDCFF for c in s)  # bytes not UTF-8
        and not any(ord(c) < 0x20 or c in '"\\' or 0x7F <= ord(c) < 0xA0 for c in s)
    )
    if plain:
        return s
    out = '"'
    for c in s:
        o = ord(c)
        if 0xDC80 <= o <= 0xDCFF:
            out += "\\x%02x" % (o - 0xDC00)
        elif c in '"\\':
            out += "\\" + c
        elif c == "\n":
            out += "\\n"
        elif c == "\r":
            out += "\\r"
        elif c == "\t":
            out += "\\t"
        elif o < 0x20 or o == 0x7F:
            out += "\\x%02x" % o
        elif 0x80 <= o < 0xA0:
            out += "".join("\\x%02x" % b for b in c.encode("utf-8"))
        else:
            out += c
    return out + '"'


def digest(d):
    return d[:12] + ELLIPSIS if len(d) > 12 else d


def detail_text(a, b):
    parts = []
    for key in details(a, b):
        if key == "type":
            parts.append("type %s -> %s" % (a["kind"], b["kind"]))
        elif key in ("size", "modified"):
            parts.append("%s %s -> %s" % (key, a[key], b[key]))
        elif key == "target":
            parts.append("target %s -> %s" % (shown(a["target"]), shown(b["target"])))
        else:
            parts.append("%s %s -> %s" % (key, digest(a[key]), digest(b[key])))
    return ", ".join(parts)


PROBLEMS = {
    "no report": "has no report: it was cut short",
    "stopped": "is incomplete: it was stopped",
    "incomplete": "is incomplete: some entries could not be read",
}


def text_report(changes, not_entered, old_state, new_state):
    lines = []
    counts = {"added": 0, "removed": 0, "changed": 0, "moved": 0}
    for kind, path, to, guessed, a, b in changes:
        counts[kind] += 1
        if kind == "added":
            lines.append("+ " + shown(path))
        elif kind == "removed":
            lines.append("- " + shown(path))
        elif kind == "changed":
            lines.append("~ %s: %s" % (shown(path), detail_text(a, b)))
        else:
            lines.append("%s %s -> %s" % (">?" if guessed else ">", shown(path), shown(to)))
    for which, state in (("old", old_state), ("new", new_state)):
        if state != "complete":
            lines.append("# the %s listing %s" % (which, PROBLEMS[state]))
    if not_entered:
        lines.append("# %d %s not entered in one listing or both: nothing below is compared"
                     % (not_entered, "directory" if not_entered == 1 else "directories"))
    lines.append("# %(added)d added, %(removed)d removed, %(changed)d changed, %(moved)d moved" % counts)
    return "".join(line + "\n" for line in lines)


def main():
    guess = "--guess-moves" in sys.argv[3:]
    old, old_state = load(sys.argv[1])
    new, new_state = load(sys.argv[2])
    changes, not_entered = expected_changes(old, new, guess)
    sys.stdout.buffer.write(text_report(changes, not_entered, old_state, new_state).encode("utf-8", "surrogateescape"))


if __name__ == "__main__":
    main()
