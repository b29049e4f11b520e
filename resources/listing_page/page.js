"use strict";
// Shows the listing held by the data elements (their lines are described in
// engine/html_form.cpp; a comparison's page, engine/compare_html_form.cpp,
// adds the changes' marks and a filter that shows only them). Names only ever reach the page as text
// (textContent), never as markup. The tree is kept in typed arrays indexed by
// entry, in the data's order, so a directory's entries follow it:
// end[i] is the index after its last one. Only the unfolded part has rows.
(function () {
  var CHUNK = 500;        // rows of one directory shown before "show more"
  var MAX_HITS = 1000;    // found entries listed at once
  var MAX_INDENT = 40;    // deeper levels are drawn at this indentation

  performance.mark("script-started");
  // The data elements' texts, kept for the page's life: the names are read
  // out of them. Offsets into the data count from the first one's start;
  // partBase[k] is where part k starts. No line is cut between two parts.
  var parts = Array.prototype.map.call(document.querySelectorAll("script.listing"), function (element) {
    return element.textContent;
  });
  var partBase = new Float64Array(parts.length + 1);
  for (var k = 0; k < parts.length; ++k) partBase[k + 1] = partBase[k] + parts[k].length;
  var listing = "";  // the part being read
  var base = 0;      // and where it starts

  // ---- The data ----
  // A name is not copied out of the data: nameStart and nameEnd say where it
  // lies, so a million entries cost no million strings. The arrays are made
  // once, one place a line, and sizes and times only when the data has them.
  var count = 0;
  var capacity = 2;
  parts.forEach(function (part) {
    for (var line = part.indexOf("\n"); line >= 0; line = part.indexOf("\n", line + 1)) ++capacity;
  });
  var nameStart = new Int32Array(capacity);
  var nameEnd = new Int32Array(capacity);
  var flags = new Uint8Array(capacity);     // DIR, LINK, UNENTERED, and ESCAPED for a name holding an escape
  var parent = new Int32Array(capacity);
  var end = new Int32Array(capacity);       // past the entry and everything below it
  var files = new Int32Array(capacity);     // directories: files below
  var bytes = null;                         // files: size; directories: sum below; NaN when not known
  var times = null;                         // NaN when not known
  var digestAt = null;                      // files: where their digest fields start in the data; -1 none
  var DIR = 1, ESCAPED = 2, LINK = 4, UNENTERED = 8;
  var targets = new Map();                  // link -> its target
  var notEntered = new Map();               // directory listed, not entered -> why
  var escapedEntries = [];
  var problemsAt = new Map();               // directory -> reasons
  var problems = [];                        // {path, reason, at}
  var about = { directory: "", made: "", sizes: false, times: false, sha256: false, xxh128: false, ending: "" };
  // A comparison's page: each side's name and ending, and the counts.
  var compare = null;
  var change = null;                        // entry -> its mark (a code below), 0 none
  var changeText = new Map();               // entry -> what its mark says besides its kind
  var holdsChange = null;                   // directories: some entry below is marked
  var gone = null;                          // directories: removed entries below (OLD's only), once there is one
  var MARKS = "arcmg!";                     // the data's letter for each code from 1
  var ADDED = 1, REMOVED = 2, MOVED = 4, GUESSED = 5;
  var MARK_CLASS = ["", "added", "removed", "changed", "moved", "guessed", "unreadable"];
  var MARK_WORD = ["", "added", "removed", "changed", "moved", "moved?", "not compared"];

  function unescapeText(text) {
    if (text.indexOf("\\") < 0) return text;
    return text.replace(/\\x([0-9a-f]{2})/g, function (_, hex) { return String.fromCharCode(parseInt(hex, 16)); });
  }

  function isDir(i) { return (flags[i] & DIR) !== 0; }

  // A file's digests, as the data holds them ("" where one could not be
  // made): [[name, hex], ...] in the data's order; none when not asked for.
  function digestsOf(i) {
    if (!digestAt || digestAt[i] < 0) return [];
    var k = partOf(digestAt[i]);
    var part = parts[k];
    var at = digestAt[i] - partBase[k];
    var eol = part.indexOf("\n", at);
    if (eol < 0) eol = part.length;
    var fields = part.slice(at, eol).split("\t");
    var names = [];
    if (about.sha256) names.push("SHA-256");
    if (about.xxh128) names.push("XXH3-128");
    return names.map(function (name, n) { return [name, fields[n] || ""]; });
  }

  function nameOf(i) {
    if (i === 0) return about.directory;
    var k = partOf(nameStart[i]);
    var raw = parts[k].slice(nameStart[i] - partBase[k], nameEnd[i] - partBase[k]);
    return flags[i] & ESCAPED ? unescapeText(raw) : raw;
  }

  // The part holding offset p.
  function partOf(p) {
    var low = 0, high = parts.length - 1;
    while (low < high) {
      var mid = (low + high + 1) >> 1;
      if (partBase[mid] <= p) low = mid; else high = mid - 1;
    }
    return low;
  }

  function add(start, stop, dir, up) {
    var i = count++;
    nameStart[i] = start;
    nameEnd[i] = stop;
    flags[i] = dir ? DIR : 0;
    parent[i] = up;
    end[i] = i + 1;
    return i;
  }

  // The decimal number (maybe negative) at `at`, up to a tab or `stop`.
  function numberAt(at, stop) {
    var negative = listing.charCodeAt(at) === 45;
    if (negative) ++at;
    var value = 0;
    for (var c; at < stop && (c = listing.charCodeAt(at)) !== 9; ++at) value = value * 10 + (c - 48);
    return negative ? -value : value;
  }

  function parseListing() {
    var stack = [add(0, 0, true, -1)];
    var fields = false;
    for (var k = 0; k < parts.length; ++k) {
      listing = parts[k];
      base = partBase[k];
      fields = parsePart(stack, fields);
    }
    listing = "";
    // A file cut short still shows what it holds.
    while (stack.length > 0) close(stack);
  }

  // The start of the field after the one at `from`, or eol.
  function fieldAfter(from, eol) {
    var tab = listing.indexOf("\t", from);
    return tab < 0 || tab >= eol ? eol : tab + 1;
  }

  function parsePart(stack, fields) {
    var at = 0;
    // Where the next tab and backslash lie: each looked for once, not once a
    // line, as lines without one would have it.
    var nextTab = -1;
    var nextBackslash = -1;
    function after(character, from) {
      var found = listing.indexOf(character, from);
      return found < 0 ? listing.length : found;
    }
    while (at < listing.length) {
      var eol = listing.indexOf("\n", at);
      if (eol < 0) eol = listing.length;
      var kind = listing.charCodeAt(at);
      var top = stack[stack.length - 1];
      if (kind === 102 /* f */ || kind === 100 /* d */ || kind === 108 /* l */) {
        var link = kind === 108;
        // A link's target always follows its name, after a tab.
        if ((fields || link) && nextTab < at) nextTab = after("\t", at);
        var stop = (fields || link) && nextTab < eol ? nextTab : eol;
        var i = add(base + at + 1, base + stop, kind === 100, top);
        if (nextBackslash < at) nextBackslash = after("\\", at);
        if (nextBackslash < stop) { flags[i] |= ESCAPED; escapedEntries.push(i); }
        if (link) {
          flags[i] |= LINK;
          var targetEnd = stop < eol ? after("\t", stop + 1) : eol;
          if (targetEnd > eol) targetEnd = eol;
          targets.set(i, stop < eol ? unescapeText(listing.slice(stop + 1, targetEnd)) : "");
          stop = targetEnd;
        }
        if (stop < eol) {
          var next = stop + 1;
          // A field may be empty (not known) where digests follow it.
          if (kind !== 100 && about.sizes) {
            if (listing.charCodeAt(next) !== 9) bytes[i] = numberAt(next, eol);
            next = fieldAfter(next, eol);
          }
          if (about.times && next < eol) {
            if (listing.charCodeAt(next) !== 9) times[i] = numberAt(next, eol);
            next = fieldAfter(next, eol);
          }
          if (kind === 102 && digestAt) digestAt[i] = base + next;  // the last field may be empty
        }
        if (kind === 100) {
          if (bytes) bytes[i] = 0;
          stack.push(i);
        } else {
          files[top] += 1;
          if (bytes && bytes[i] === bytes[i]) bytes[top] += bytes[i];
        }
      } else if (kind === 110 /* n */) {
        flags[top] |= UNENTERED;
        notEntered.set(top, listing.slice(at + 1, eol));
      } else if (kind === 117 /* u */) {
        if (stack.length > 1) close(stack);
      } else if (kind === 33 /* ! */) {
        var line = listing.slice(at + 1, eol).split("\t");
        var problem = { path: unescapeText(line[0]), reason: unescapeText(line[1] || ""), at: top };
        problems.push(problem);
        if (!problemsAt.has(top)) problemsAt.set(top, []);
        problemsAt.get(top).push(problem.reason);
      } else if (kind === 114 /* r */) {
        about.directory = unescapeText(listing.slice(at + 1, eol));
      } else if (kind === 109 /* m */) {
        about.made = listing.slice(at + 1, eol);
      } else if (kind === 111 /* o */) {
        var options = listing.slice(at + 1, eol);
        about.sizes = options.indexOf("s") >= 0;
        about.times = options.indexOf("t") >= 0;
        about.sha256 = options.indexOf("H") >= 0;
        about.xxh128 = options.indexOf("X") >= 0;
        fields = about.sizes || about.times || about.sha256 || about.xxh128;
        if (about.sha256 || about.xxh128) digestAt = new Float64Array(capacity).fill(-1);
        if (about.sizes) { bytes = new Float64Array(capacity).fill(NaN); bytes[0] = 0; }
        if (about.times) times = new Float64Array(capacity).fill(NaN);
      } else if (kind === 101 /* e */) {
        about.ending = listing.slice(at + 1, eol);
      } else if (kind === 120 /* x */ && count > 1) {
        markEntry(count - 1, MARKS.indexOf(listing.charAt(at + 1)) + 1, listing.slice(at + 3, eol));
      } else if (kind === 119 /* w */) {
        var said = listing.slice(at + 1, eol).split("\t");
        if (!compare) compare = { old: { ending: "", name: "" }, now: { ending: "", name: "" }, counts: [] };
        if (said[0] === "old" || said[0] === "new") {
          compare[said[0] === "old" ? "old" : "now"] = { ending: said[1] || "", name: unescapeText(said[2] || "") };
        } else if (said[0] === "counts") {
          compare.counts = said.slice(1).map(Number);
        }
      }
      at = eol + 1;
    }
    return fields;
  }

  // Marks entry i (its line just read) with a change. A removed entry is
  // OLD's alone: it counts in no folder's files and bytes, which are NEW's.
  function markEntry(i, code, text) {
    if (code <= 0) return;
    if (!change) change = new Uint8Array(capacity);
    if (change[i] !== 0) return;
    change[i] = code;
    if (text !== "") changeText.set(i, unescapeText(text));
    if (code !== REMOVED) return;
    var up = parent[i];
    // Made at the first: every folder closed before it has none below.
    if (!gone) gone = new Int32Array(capacity);
    gone[up] += 1;
    if (isDir(i)) return;
    files[up] -= 1;
    if (bytes && bytes[i] === bytes[i]) bytes[up] -= bytes[i];
  }

  function close(stack) {
    var d = stack.pop();
    end[d] = count;
    if (stack.length > 0) {
      var up = stack[stack.length - 1];
      if (gone) gone[up] += gone[d];
      files[up] += files[d];
      if (bytes) bytes[up] += bytes[d];
    }
  }

  // ---- Words and numbers ----
  function grouped(n) { return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ","); }
  function plural(n, one, many) { return grouped(n) + " " + (n === 1 ? one : many); }
  function shortSize(n) {
    if (n < 1024) return n + " B";
    var units = ["KiB", "MiB", "GiB", "TiB", "PiB", "EiB"];
    var u = -1;
    do { n /= 1024; ++u; } while (n >= 1024 && u < units.length - 1);
    return (n < 10 ? n.toFixed(1) : Math.round(n)) + " " + units[u];
  }
  function timeText(seconds) {
    var date = new Date(seconds * 1000);
    if (isNaN(date.getTime())) return String(seconds) + " s";
    return date.toISOString().replace(".000Z", "Z");
  }
  function pathOf(i) {
    var parts = [];
    for (var at = i; at > 0; at = parent[at]) parts.push(nameOf(at));
    var root = about.directory;
    var separator = root.indexOf("\\") >= 0 && root.indexOf("/") < 0 ? "\\" : "/";
    if (root.length > 0 && root.charAt(root.length - 1) !== separator) root += separator;
    return root + parts.reverse().join(separator);
  }
  function directoriesBelow(d) { return end[d] - d - 1 - files[d] - (gone ? gone[d] : 0); }

  // ---- Rows ----
  var tree = document.getElementById("tree");
  var open = new Uint8Array(0);
  var shown = new Map();  // directory -> children shown, when more than CHUNK
  // directory -> the first child shown and how many come before it, when
  // that is not the first: a hit deep in a large directory is shown with
  // the rows around it, not every row before it.
  var windowStart = new Map();

  function element(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // What a directory's marker says when the listing did not enter it.
  var NOT_ENTERED = {
    "max-depth": "Not entered: deeper than --max-depth",
    "other-device": "Not entered: on another file system (--one-file-system)",
    "loop": "Not entered: a link back to a folder above it",
    "too-deep": "Not entered: too deep for the walk",
    "unreadable": "Not entered: it could not be read"
  };

  function makeRow(i, depth) {
    var row = element("div", isDir(i) ? "row dir" : "row");
    row.setAttribute("role", "treeitem");
    row.tabIndex = -1;
    row.entry = i;
    row.depth = depth;
    row.style.paddingLeft = 16 + Math.min(depth, MAX_INDENT) * 16 + "px";
    row.setAttribute("aria-level", String(depth + 1));
    row.appendChild(element("span", "twisty", isDir(i) ? (open[i] ? "▾" : "▸") : ""));
    row.appendChild(element("span", "name", nameOf(i)));
    if (flags[i] & LINK) {
      row.classList.add("link");
      var target = targets.get(i);
      row.appendChild(element("span", "target", target ? "→ " + target : "→ ?"));
      row.title = target ? "Symbolic link to " + target : "Symbolic link (its target could not be read)";
    }
    if (change && change[i]) {
      var code = change[i];
      row.classList.add("marked", MARK_CLASS[code]);
      row.appendChild(element("span", "change " + MARK_CLASS[code], MARK_WORD[code]));
      var text = changeText.get(i);
      if (text !== undefined) {
        var was = element("span", "was", code === MOVED || code === GUESSED ? "from " + text : text);
        was.title = was.textContent;
        row.appendChild(was);
      }
    }
    var meta = element("span", "meta");
    if (isDir(i)) {
      row.setAttribute("aria-expanded", open[i] ? "true" : "false");
      meta.appendChild(element("span", "counts",
        plural(directoriesBelow(i), "folder", "folders") + ", " + plural(files[i], "file", "files")));
      var why = [];
      if (flags[i] & UNENTERED) {
        row.classList.add("not-entered");
        var reason = notEntered.get(i);
        meta.appendChild(element("span", "mark", "not entered"));
        why.push(Object.prototype.hasOwnProperty.call(NOT_ENTERED, reason) ? NOT_ENTERED[reason] : "Not entered: " + reason);
      }
      if (problemsAt.has(i)) {
        row.classList.add("unread");
        why = why.concat(problemsAt.get(i));
      }
      if (why.length > 0) row.title = why.join("\n");
    }
    if (about.sizes) {
      var size = element("span", "size", bytes[i] === bytes[i] ? shortSize(bytes[i]) : "?");
      if (bytes[i] === bytes[i]) size.title = plural(bytes[i], "byte", "bytes");
      meta.appendChild(size);
    }
    if (about.times) meta.appendChild(element("span", "time", times[i] === times[i] ? timeText(times[i]) : "?"));
    var digests = digestsOf(i);
    if (digests.length > 0) {
      var known = digests.filter(function (d) { return d[1] !== ""; });
      var digest = element("span", "digest", known.length > 0 ? known[0][1].slice(0, 12) + "…" : "no digest");
      digest.title = known.length > 0 ? known.map(function (d) { return d[0] + " " + d[1]; }).join("\n")
        : "Its content could not be read whole: it has no digest";
      meta.appendChild(digest);
    }
    row.appendChild(meta);
    return row;
  }

  // The row that shows more of d's entries, from its child `next` on.
  function makeMoreRow(d, depth, next) {
    var left = childrenFrom(d, next);
    var row = element("div", "row more", "show " + grouped(Math.min(left, CHUNK)) + " more of " + grouped(left) + " left");
    row.tabIndex = -1;
    row.more = d;
    row.next = next;
    row.depth = depth;
    row.style.paddingLeft = 16 + Math.min(depth, MAX_INDENT) * 16 + "px";
    return row;
  }

  // The row that shows more of d's entries before its child `first`, of
  // which `before` come before it.
  function makeEarlierRow(d, depth, first, before) {
    var row = element("div", "row more",
      "show " + grouped(Math.min(before, CHUNK)) + " earlier of " + grouped(before) + " before");
    row.tabIndex = -1;
    row.earlier = d;
    row.first = first;
    row.before = before;
    row.depth = depth;
    row.style.paddingLeft = 16 + Math.min(depth, MAX_INDENT) * 16 + "px";
    return row;
  }

  // The frame appendRows lists an unfolded directory d with: from its first
  // child shown on, after the row that shows those before it, if any.
  function firstRows(out, d, depth) {
    var start = windowStart.get(d);
    if (!start) return { dir: d, depth: depth, next: d + 1, seen: 0, stop: -1 };
    out.appendChild(makeEarlierRow(d, depth + 1, start.first, start.before));
    return { dir: d, depth: depth, next: start.first, seen: 0, stop: -1 };
  }

  // Appends the rows of d's entries that are to be seen, from its child
  // `from` on (of which `seen` are shown before it), unfolded directories
  // with theirs; up to its child `stop`, when one is given.
  function appendRows(out, d, depth, from, seen, stop) {
    var stack = [{ dir: d, depth: depth, next: from, seen: seen, stop: stop === undefined ? -1 : stop }];
    while (stack.length > 0) {
      var top = stack[stack.length - 1];
      while (top.next < end[top.dir] && top.next !== top.stop && hidden(top.next)) top.next = end[top.next];
      if (top.next >= end[top.dir] || top.next === top.stop) { stack.pop(); continue; }
      if (top.seen >= (shown.get(top.dir) || CHUNK)) {
        out.appendChild(makeMoreRow(top.dir, top.depth + 1, top.next));
        stack.pop();
        continue;
      }
      var c = top.next;
      top.next = end[c];
      top.seen += 1;
      out.appendChild(makeRow(c, top.depth + 1));
      if (isDir(c) && open[c]) stack.push(firstRows(out, c, top.depth + 1));
    }
  }
  // With the filter on, only the changes are shown: entries marked, and the
  // folders that hold some. The counts here are of the entries shown.
  var onlyChanges = false;
  function hidden(c) { return onlyChanges && !change[c] && !holdsChange[c]; }
  function childrenFrom(d, c) { var n = 0; for (; c < end[d]; c = end[c]) if (!hidden(c)) ++n; return n; }
  function shownBefore(d, child) { var n = 0; for (var c = d + 1; c < child; c = end[c]) if (!hidden(c)) ++n; return n; }
  // d's child shown that has n others shown before it.
  function childAt(d, n) {
    var c = d + 1;
    for (;; c = end[c]) {
      while (c < end[d] && hidden(c)) c = end[c];
      if (n-- === 0 || c >= end[d]) return c;
    }
  }

  // Appends the rows of unfolded d's entries, as they are to be seen.
  function appendDirectory(out, d, depth) {
    var frame = firstRows(out, d, depth);
    appendRows(out, d, depth, frame.next, 0);
  }

  function render() {
    var out = document.createDocumentFragment();
    out.appendChild(makeRow(0, 0));
    if (open[0]) appendDirectory(out, 0, 0);
    tree.textContent = "";
    tree.appendChild(out);
  }

  function rowOf(i) {
    for (var row = tree.firstChild; row; row = row.nextSibling) if (row.entry === i) return row;
    return null;
  }

  function toggle(row) {
    var i = row.entry;
    if (!isDir(i)) return;
    if (open[i]) fold(row); else unfold(row);
  }

  function unfold(row) {
    var i = row.entry;
    if (!isDir(i) || open[i]) return;
    open[i] = 1;
    var out = document.createDocumentFragment();
    appendDirectory(out, i, row.depth);
    row.after(out);
    row.setAttribute("aria-expanded", "true");
    row.firstChild.textContent = "▾";
  }

  function fold(row) {
    var i = row.entry;
    if (!isDir(i) || !open[i]) return;
    open[i] = 0;
    while (row.nextSibling && row.nextSibling.depth > row.depth) row.nextSibling.remove();
    row.setAttribute("aria-expanded", "false");
    row.firstChild.textContent = "▸";
  }

  function showMore(row) {
    // The rows shown so far are as many as the folder shows: rows shown
    // earlier since this row was made count too.
    var limit = shown.get(row.more) || CHUNK;
    shown.set(row.more, limit + CHUNK);
    var out = document.createDocumentFragment();
    appendRows(out, row.more, row.depth - 1, row.next, limit);
    var next = out.firstChild;
    row.replaceWith(out);
    focusRow(next);
  }

  // Shows up to CHUNK more of the entries before the first one shown: the
  // window of rows grows at its top, as "show more" grows it at its end.
  function showEarlier(row) {
    var d = row.earlier;
    var before = Math.max(0, row.before - CHUNK);
    var first = childAt(d, before);
    var added = row.before - before;
    shown.set(d, (shown.get(d) || CHUNK) + added);
    if (before === 0) windowStart.delete(d); else windowStart.set(d, { first: first, before: before });
    var out = document.createDocumentFragment();
    if (before > 0) out.appendChild(makeEarlierRow(d, row.depth, first, before));
    appendRows(out, d, row.depth - 1, first, 0, row.first);
    var next = before > 0 ? out.firstChild.nextSibling : out.firstChild;
    row.replaceWith(out);
    focusRow(next);
  }

  function focusRow(row) {
    if (!row) return;
    var old = tree.querySelector('[tabindex="0"]');
    if (old) old.tabIndex = -1;
    row.tabIndex = 0;
    row.focus();
  }

  // Opens the tree down to entry i, shows its row and gives it the focus.
  // Where the way down lies past the rows a directory shows, it shows the
  // CHUNK rows around it instead, with rows to show those before and after:
  // never every row before it, which in a large directory would be more
  // than the page can build at once.
  function reveal(i) {
    if (hidden(i)) showAll();
    var chain = [];
    for (var at = parent[i]; at >= 0; at = parent[at]) chain.push(at);
    for (var k = 0; k < chain.length; ++k) {
      var d = chain[k];
      open[d] = 1;
      var child = k === 0 ? i : chain[k - 1];
      var before = shownBefore(d, child);  // children before it
      var start = windowStart.get(d);
      var first = start ? start.before : 0;
      if (before < first || before >= first + (shown.get(d) || CHUNK)) {
        var from = Math.max(0, before - (CHUNK >> 1));
        shown.delete(d);
        if (from === 0) windowStart.delete(d); else windowStart.set(d, { first: childAt(d, from), before: from });
      }
    }
    render();
    var row = rowOf(i);
    if (!row) return;
    var old = tree.querySelector(".found");
    if (old) old.classList.remove("found");
    row.classList.add("found");
    focusRow(row);
    row.scrollIntoView({ block: "center" });
  }

  // A row that shows more entries, not an entry.
  function isMoreRow(row) { return row.more !== undefined || row.earlier !== undefined; }
  function showMoreOf(row) { if (row.more !== undefined) showMore(row); else showEarlier(row); }

  tree.addEventListener("click", function (event) {
    var row = event.target.closest(".row");
    if (!row) return;
    if (isMoreRow(row)) { showMoreOf(row); return; }
    focusRow(row);
    toggle(row);
  });

  tree.addEventListener("keydown", function (event) {
    var row = event.target.closest(".row");
    if (!row) return;
    var handled = true;
    switch (event.key) {
      case "ArrowDown": focusRow(row.nextElementSibling); break;
      case "ArrowUp": focusRow(row.previousElementSibling); break;
      case "Home": focusRow(tree.firstElementChild); break;
      case "End": focusRow(tree.lastElementChild); break;
      case "ArrowRight":
        if (isMoreRow(row)) break;
        if (isDir(row.entry) && !open[row.entry]) unfold(row);
        else if (isDir(row.entry) && row.nextElementSibling && row.nextElementSibling.depth > row.depth) focusRow(row.nextElementSibling);
        break;
      case "ArrowLeft":
        if (!isMoreRow(row) && isDir(row.entry) && open[row.entry]) { fold(row); break; }
        for (var up = row.previousElementSibling; up; up = up.previousElementSibling) {
          if (up.depth < row.depth) { focusRow(up); break; }
        }
        break;
      case "Enter":
      case " ":
        if (isMoreRow(row)) showMoreOf(row); else toggle(row);
        break;
      default: handled = false;
    }
    if (handled) event.preventDefault();
  });

  // ---- Search ----
  var search = document.getElementById("search");
  var results = document.getElementById("results");
  var resultsCount = document.getElementById("results-count");
  var hits = document.getElementById("hits");
  // Text in the one case names are compared in: lower case, with the final
  // sigma taken for the sigma it is. Lower case alone would not do: Σ
  // lowers to ς or σ by what stands around it, so the same letter would
  // differ between the typed text and a name ("ΟΔΟΣ" typed lowers to
  // "οδος", "ΟΔΟΣ.txt" to "οδοσ.txt"), and between a name alone and the
  // data, where the line's kind letter stands before the name ("Σ1" alone
  // lowers to "σ1", "fΣ1" to "fς1"). It is the only letter whose lower case
  // depends on its neighbours.
  function folded(text) {
    var lower = text.toLowerCase();
    return lower.indexOf("ς") < 0 ? lower : lower.replace(/ς/g, "σ");
  }

  // The data's parts folded; null while not made, empty when folding would
  // move some name (a character whose lower case is longer or shorter), and
  // names are then folded one at a time.
  var lowerParts = null;

  function buildIndex() {
    if (lowerParts !== null) return;
    lowerParts = [];
    for (var k = 0; k < parts.length; ++k) {
      var lower = folded(parts[k]);
      if (lower.length !== parts[k].length) { lowerParts = []; return; }
      lowerParts.push(lower);
    }
  }

  // The entry whose name starts last at or before offset p.
  function entryAt(p) {
    var low = 0, high = count - 1;
    while (low < high) {
      var mid = (low + high + 1) >> 1;
      if (nameStart[mid] <= p) low = mid; else high = mid - 1;
    }
    return low;
  }

  // The entries whose names hold the text, any case: the first MAX_HITS in
  // the listing's order, and how many there are. Names are looked for where
  // they lie in the folded data; names with escapes, or all when the data
  // could not be folded in place, are looked at one by one.
  // With digests in the listing, text of four hex digits or more also finds
  // the files whose digest starts with it, in the listing's order among the
  // names found.
  function find(text) {
    var query = folded(text);
    var found = [];
    var total = 0;
    function keep(i) {
      ++total;
      if (found.length < MAX_HITS) found.push(i);
    }
    var byDigest = digestAt && /^[0-9a-f]{4,}$/.test(query) ? filesWithDigestFrom(query) : [];
    var d = 0;
    function take(i) {
      while (d < byDigest.length && byDigest[d] < i) keep(byDigest[d++]);
      if (d < byDigest.length && byDigest[d] === i) ++d;
      keep(i);
    }
    if (query.length > 0 && count >= 2) findNames(query, take);
    while (d < byDigest.length) keep(byDigest[d++]);
    return { found: found, total: total };
  }

  // The files one of whose digests starts with the hex text, in order.
  function filesWithDigestFrom(hex) {
    var out = [];
    var fields = (about.sha256 ? 1 : 0) + (about.xxh128 ? 1 : 0);
    for (var i = 1; i < count; ++i) {
      if (digestAt[i] < 0) continue;
      var k = partOf(digestAt[i]);
      var part = parts[k];
      var at = digestAt[i] - partBase[k];
      for (var n = 0; n < fields && at >= 0; ++n) {
        if (part.startsWith(hex, at)) { out.push(i); break; }
        var tab = part.indexOf("\t", at);
        var eol = part.indexOf("\n", at);
        at = tab >= 0 && (eol < 0 || tab < eol) ? tab + 1 : -1;
      }
    }
    return out;
  }

  // Calls take for each entry whose name holds the folded query, in order.
  function findNames(query, take) {
    function holds(i) { return folded(nameOf(i)).indexOf(query) >= 0; }
    buildIndex();
    if (lowerParts.length !== parts.length) {
      for (var j = 1; j < count; ++j) if (holds(j)) take(j);
      return;
    }
    var special = escapedEntries.filter(holds);
    var s = 0;
    var from = nameStart[1];
    for (var k = 0; k < parts.length;) {
      var local = lowerParts[k].indexOf(query, Math.max(0, from - partBase[k]));
      if (local < 0) { ++k; continue; }
      var p = partBase[k] + local;
      var i = entryAt(p);
      if (i > 0 && !(flags[i] & ESCAPED) && p + query.length <= nameEnd[i]) {
        while (s < special.length && special[s] < i) take(special[s++]);
        take(i);
      }
      // A later match in the same name, or one that runs past its end, adds
      // nothing: go on at the next name.
      if (i + 1 >= count) break;
      from = nameStart[i + 1];
      while (k < parts.length && from >= partBase[k + 1]) ++k;
    }
    while (s < special.length) take(special[s++]);
  }

  function showResults() {
    var text = search.value;
    if (text === "") { results.hidden = true; hits.textContent = ""; return; }
    var result = find(text);
    resultsCount.textContent = result.total === 0 ? "No name contains “" + text + "”" + (digestAt ? ", and no digest starts with it." : ".")
      : plural(result.total, "entry", "entries") + " found" + (result.total > result.found.length ? ", the first " + grouped(result.found.length) + " listed" : "") + ":";
    var out = document.createDocumentFragment();
    for (var k = 0; k < result.found.length; ++k) {
      var hit = element("div", "hit", pathOf(result.found[k]) + (isDir(result.found[k]) ? "/" : ""));
      hit.setAttribute("role", "option");
      hit.tabIndex = -1;
      hit.entry = result.found[k];
      out.appendChild(hit);
    }
    hits.textContent = "";
    hits.appendChild(out);
    results.hidden = false;
  }

  search.addEventListener("input", showResults);
  search.addEventListener("keydown", function (event) {
    if (event.key === "ArrowDown" && hits.firstChild) { hits.firstChild.focus(); event.preventDefault(); }
    if (event.key === "Enter" && hits.firstChild) { reveal(hits.firstChild.entry); event.preventDefault(); }
  });
  hits.addEventListener("click", function (event) {
    var hit = event.target.closest(".hit");
    if (hit) reveal(hit.entry);
  });
  hits.addEventListener("keydown", function (event) {
    var hit = event.target.closest(".hit");
    if (!hit) return;
    if (event.key === "ArrowDown" && hit.nextSibling) hit.nextSibling.focus();
    else if (event.key === "ArrowUp") (hit.previousSibling || search).focus();
    else if (event.key === "Enter") reveal(hit.entry);
    else return;
    event.preventDefault();
  });

  // ---- The filter ----
  var onlyChangesBox = document.getElementById("only-changes");
  function filter(on) {
    onlyChanges = on;
    onlyChangesBox.checked = on;
    shown.clear();
    windowStart.clear();
  }
  function showAll() { filter(false); }
  onlyChangesBox.addEventListener("change", function () {
    filter(onlyChangesBox.checked);
    render();
    tree.firstChild.tabIndex = 0;
  });

  // ---- The header ----
  var ENDING = {
    complete: "complete",
    incomplete: "incomplete: some entries could not be read",
    stopped: "stopped: it holds only what was read before the stop",
    cut: "cut short: the listing ends before its end"
  };
  function describeComparison() {
    document.title = about.directory + " — changes";
    document.getElementById("only-changes-label").hidden = false;
    document.getElementById("directory").textContent = about.directory;
    var c = compare.counts;
    var summary = "Compared with " + compare.old.name + " · " + grouped(c[0] || 0) + " added, " + grouped(c[1] || 0) +
      " removed, " + grouped(c[2] || 0) + " changed, " + grouped(c[3] || 0) + " moved";
    if (c[4]) summary += ", " + grouped(c[4]) + " not compared (could not be read)";
    if (c[5]) summary += " · " + plural(c[5], "folder", "folders") + " not entered: nothing below compared";
    document.getElementById("about").textContent = summary;
    var state = document.getElementById("state");
    function side(word, it) { return word + " " + (ENDING[it.ending] || ENDING.cut) + "."; }
    state.textContent = side("Old:", compare.old) + " " + side("New:", compare.now);
    if (compare.old.ending !== "complete" || compare.now.ending !== "complete") state.className = "bad";
  }

  function describe() {
    if (compare) { describeComparison(); return; }
    document.title = about.directory + " — listing";
    if (digestAt) search.placeholder = "Find names, or files by a digest's start…";
    document.getElementById("directory").textContent = about.directory;
    var summary = "Listed " + about.made.replace("T", " ").replace("Z", " UTC") + " · " +
      plural(directoriesBelow(0), "folder", "folders") + ", " + plural(files[0], "file", "files");
    if (about.sizes) summary += " · " + shortSize(bytes[0]) + " (" + plural(bytes[0], "byte", "bytes") + ")";
    document.getElementById("about").textContent = summary;
    var state = document.getElementById("state");
    if (about.ending === "complete") {
      state.textContent = "Complete.";
    } else {
      state.className = "bad";
      state.textContent =
        about.ending === "stopped" ? "Stopped: the listing holds only what was read before the stop." :
        about.ending === "incomplete" ? "Incomplete: " + plural(problems.length, "entry", "entries") + " could not be read." :
        "Cut short: the listing file ends before the listing does.";
    }
    if (problems.length > 0) {
      var list = document.getElementById("problems");
      for (var k = 0; k < problems.length; ++k) {
        var item = element("li", "", problems[k].path + ": " + problems[k].reason);
        item.entry = problems[k].at;
        list.appendChild(item);
      }
      list.hidden = false;
      list.addEventListener("click", function (event) {
        var item = event.target.closest("li");
        if (item) reveal(item.entry);
      });
    }
  }

  parseListing();
  if (!change) change = new Uint8Array(0);
  holdsChange = new Uint8Array(count);
  for (var marked = 1; marked < count; ++marked) {
    if (!change[marked]) continue;
    for (var up = parent[marked]; up >= 0 && !holdsChange[up]; up = parent[up]) holdsChange[up] = 1;
  }
  performance.mark("listing-read");
  open = new Uint8Array(count);
  open[0] = 1;
  describe();
  render();
  tree.firstChild.tabIndex = 0;
  // The tree's first paint, for whoever measures it; the search index is
  // built once the tree is on the screen.
  requestAnimationFrame(function () {
    setTimeout(function () {
      performance.mark("tree-painted");
      document.documentElement.setAttribute("data-ready", "");
      setTimeout(buildIndex, 0);
    }, 0);
  });
})();
