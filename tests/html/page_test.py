#!/usr/bin/python3
"""The HTML form's page in a real browser: headless Chromium driven through
chromedriver. Each case makes a small real tree, lists it with the real
tembrel-list into a page, opens the page from disk and works it as a person
would (clicks, keys, typing).

usage: page_test.py TEMBREL_LIST SCRATCH_DIR CASE
Exit status 77 (reported by CTest as not run) when no browser can be started,
with the reason on stderr.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import time

try:
    from selenium import webdriver
    from selenium.common.exceptions import NoAlertPresentException, WebDriverException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError as error:
    print("not run: Selenium cannot be loaded (%s)" % error, file=sys.stderr)
    sys.exit(77)

PROGRAM, SCRATCH, CASE = sys.argv[1], sys.argv[2], sys.argv[3]
NOT_RUN = 77


def fail(message):
    print("FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def make_tree(root, entries):
    """entries: relative paths as bytes or str; a trailing '/' makes a
    directory; (path, content) pairs make files with that content."""
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    for entry in entries:
        path, content = entry if isinstance(entry, tuple) else (entry, b"")
        full = os.path.join(os.fsencode(root), os.fsencode(path))
        if full.endswith(b"/"):
            os.makedirs(full, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(content)


def list_tree(root, page, *options):
    result = subprocess.run([PROGRAM, "--sort", "name", "--format", "html", *options, root, page],
                            stderr=subprocess.PIPE, timeout=60)
    check(result.returncode == 0, "tembrel-list ended with %d: %s" % (result.returncode, result.stderr.decode()))


def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--window-size=1200,900", "--no-first-run", "--disable-extensions"):
        options.add_argument(arg)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    try:
        return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    except WebDriverException as error:
        print("not run: headless Chromium cannot be started (%s)" % str(error).strip(), file=sys.stderr)
        sys.exit(NOT_RUN)
    except OSError as error:
        print("not run: chromedriver cannot be started (%s)" % error, file=sys.stderr)
        sys.exit(NOT_RUN)


def open_page(browser, page):
    browser.get("file://" + os.path.abspath(page))
    for _ in range(200):
        if browser.execute_script("return document.documentElement.hasAttribute('data-ready')"):
            return
        time.sleep(0.05)
    fail("the page never showed its tree")


def console_errors(browser):
    return [entry["message"] for entry in browser.get_log("browser") if entry["level"] in ("SEVERE", "WARNING")]


def requests_made(browser, page):
    """URLs the page asked for, besides itself."""
    own = "file://" + os.path.abspath(page)
    urls = []
    for entry in browser.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            url = message["params"]["request"]["url"]
            if url != own:
                urls.append(url)
    return urls


def rows(browser):
    """Each row of the tree: (depth, name, meta text) as shown."""
    return [tuple(row) for row in browser.execute_script(
        "return Array.from(document.querySelectorAll('#tree .row')).map(r => "
        "[r.depth, r.querySelector('.name') ? r.querySelector('.name').textContent : r.textContent, "
        "r.querySelector('.meta') ? r.querySelector('.meta').textContent : ''])")]


def row_element(browser, name):
    for element in browser.find_elements(By.CSS_SELECTOR, "#tree .row"):
        if element.find_elements(By.CSS_SELECTOR, ".name") and element.find_element(By.CSS_SELECTOR, ".name").text == name:
            return element
    fail("no row named %r among %r" % (name, [r[1] for r in rows(browser)]))


def no_alert(browser):
    try:
        text = browser.switch_to.alert.text
    except NoAlertPresentException:
        return
    fail("a name ran script: an alert says %r" % text)


# ---- The cases ----

def opens_offline_without_errors(browser):
    tree = os.path.join(SCRATCH, "tree")
    make_tree(tree, ["a/", "a/b.txt", "c.txt"])
    page = os.path.join(SCRATCH, "page.html")
    list_tree(tree, page, "--sizes", "--times")
    open_page(browser, page)
    check(console_errors(browser) == [], "console messages: %r" % console_errors(browser))
    check(requests_made(browser, page) == [], "requests: %r" % requests_made(browser, page))
    check(browser.execute_script("return performance.getEntriesByType('resource').length") == 0, "resources were loaded")
    first_input = browser.find_element(By.CSS_SELECTOR, "input")
    check(first_input.get_attribute("type") == "search", "the first input is not the search field")
    check(browser.find_element(By.ID, "directory").text == tree, "the listed directory is not shown")
    state = browser.find_element(By.ID, "state").text
    check(state == "Complete.", "state says %r" % state)
    about = browser.find_element(By.ID, "about").text
    check("1 folder, 2 files" in about and about.startswith("Listed 20"), "about says %r" % about)


def folds_and_unfolds(browser):
    tree = os.path.join(SCRATCH, "tree")
    make_tree(tree, ["a/", "a/b.txt", "a/in/", "a/in/deep.txt", "c/", "c/d.txt", "e.txt"])
    page = os.path.join(SCRATCH, "page.html")
    list_tree(tree, page)
    open_page(browser, page)
    top = [(0, tree, "3 folders, 4 files"), (1, "a", "1 folder, 2 files"), (1, "c", "0 folders, 1 file"), (1, "e.txt", "")]
    check(rows(browser) == top, "folded tree: %r" % rows(browser))

    # A click unfolds and folds.
    row_element(browser, "a").click()
    unfolded = top[:2] + [(2, "b.txt", ""), (2, "in", "0 folders, 1 file")] + top[2:]
    check(rows(browser) == unfolded, "after a click on a: %r" % rows(browser))
    check(row_element(browser, "a").get_attribute("aria-expanded") == "true", "a is not marked expanded")
    row_element(browser, "a").click()
    check(rows(browser) == top, "after a second click on a: %r" % rows(browser))

    # The keyboard: down to a, right unfolds, right again into it, down to
    # in, Enter unfolds it, left twice goes back up to a, left folds it.
    row_element(browser, tree).click()  # the top folds
    check(rows(browser) == top[:1], "top not folded: %r" % rows(browser))
    focused = browser.switch_to.active_element
    focused.send_keys(Keys.ENTER)
    check(rows(browser) == top, "Enter did not unfold the top: %r" % rows(browser))
    for key in (Keys.ARROW_DOWN, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_DOWN, Keys.ENTER):
        browser.switch_to.active_element.send_keys(key)
    check(rows(browser) == unfolded[:4] + [(3, "deep.txt", "")] + unfolded[4:], "keys: %r" % rows(browser))
    check(browser.switch_to.active_element.find_element(By.CSS_SELECTOR, ".name").text == "in", "focus is not on in")
    for key in (Keys.ARROW_LEFT, Keys.ARROW_LEFT, Keys.ARROW_LEFT):
        browser.switch_to.active_element.send_keys(key)
    check(rows(browser) == top, "left keys did not fold a: %r" % rows(browser))
    check(browser.switch_to.active_element.find_element(By.CSS_SELECTOR, ".name").text == "a", "focus is not on a")
    check(console_errors(browser) == [], "console messages: %r" % console_errors(browser))


def search_finds_deep_files(browser):
    tree = os.path.join(SCRATCH, "tree")
    entries = ["x/y/z/w/", "x/y/z/w/Needle.txt", "x/other.txt", "haystack.txt"]
    # A directory with more entries than are shown at once, and more data
    # than one data element holds: the one sought lies past both.
    entries += ["many/f%04d_with_a_name_long_enough_to_fill_elements.log" % n for n in range(1500)]
    entries += ["many/needle_late.log"]
    make_tree(tree, entries)
    page = os.path.join(SCRATCH, "page.html")
    list_tree(tree, page)
    open_page(browser, page)
    search = browser.find_element(By.CSS_SELECTOR, "input[type=search]")
    search.send_keys("NEEDLE")
    hits = [h.text for h in browser.find_elements(By.CSS_SELECTOR, "#hits .hit")]
    check(hits == [tree + "/many/needle_late.log", tree + "/x/y/z/w/Needle.txt"], "hits: %r" % hits)
    check(browser.find_element(By.ID, "results-count").text == "2 entries found:", "count: %r" % browser.find_element(By.ID, "results-count").text)

    # Choosing a hit opens the tree down to it and shows it.
    browser.find_elements(By.CSS_SELECTOR, "#hits .hit")[1].click()
    found = browser.find_element(By.CSS_SELECTOR, "#tree .row.found")
    check(found.find_element(By.CSS_SELECTOR, ".name").text == "Needle.txt", "found row: %r" % found.text)
    check(found.is_displayed() and browser.switch_to.active_element == found, "the found row has no focus")
    names = [r[1] for r in rows(browser)]
    check(browser.execute_script("return document.querySelectorAll('script.listing').length") > 1, "one data element")
    check(names[names.index("w") + 1] == "Needle.txt", "Needle.txt is not under w: %r" % names)

    # The one in the long directory, by the keyboard: Enter takes the first hit.
    search.clear()
    search.send_keys("late")
    search.send_keys(Keys.ENTER)
    found = browser.find_element(By.CSS_SELECTOR, "#tree .row.found")
    check(found.find_element(By.CSS_SELECTOR, ".name").text == "needle_late.log", "found row: %r" % found.text)
    check(browser.switch_to.active_element == found, "the late row has no focus")

    # Nothing found says so; an emptied field hides the results.
    search.clear()
    search.send_keys("no such name")
    check(browser.find_element(By.ID, "results-count").text.startswith("No name contains"), "no-match text")
    search.send_keys(Keys.CONTROL, "a")
    search.send_keys(Keys.DELETE)
    check(not browser.find_element(By.ID, "results").is_displayed(), "results still shown")
    check(console_errors(browser) == [], "console messages: %r" % console_errors(browser))

    # A name whose lower case is longer than itself ("İ" and a combining
    # dot): the page looks at the names one by one then, and finds the same.
    make_tree(tree, ["\u0130stanbul.txt", "a/b/needle.txt", "a/<x>.txt"])
    list_tree(tree, page)
    open_page(browser, page)
    for query, expected in (("STANBUL", ["/\u0130stanbul.txt"]), ("needle", ["/a/b/needle.txt"]), ("<X", ["/a/<x>.txt"])):
        search = browser.find_element(By.CSS_SELECTOR, "input[type=search]")
        search.clear()
        search.send_keys(query)
        hits = [h.text for h in browser.find_elements(By.CSS_SELECTOR, "#hits .hit")]
        check(hits == [tree + e for e in expected], "hits for %r: %r" % (query, hits))


def click_shown(browser, element):
    """Clicks the element once it is scrolled clear of the page's header."""
    browser.execute_script("arguments[0].scrollIntoView({block: 'center'})", element)
    element.click()


def hits_for(browser, query):
    search = browser.find_element(By.CSS_SELECTOR, "input[type=search]")
    search.clear()
    search.send_keys(query)
    return [h.text for h in browser.find_elements(By.CSS_SELECTOR, "#hits .hit")]


GREEK = ["\u03a3\u039f\u03a6\u0399\u0391.txt",  # ΣΟΦΙΑ.txt
         "\u03a31.txt",                              # Σ1.txt: a capital sigma, then no letter
         "\u03a3",                                   # Σ alone
         "\u039f\u0394\u039f\u03a3",                 # ΟΔΟΣ: a final capital sigma
         "\u039f\u0394\u039f\u03a3.txt",             # ΟΔΟΣ.txt: the same, then a dot and letters
         "\u038c\u03a3\u039f\u03a3",                 # ΌΣΟΣ
         "\u03c3\u03bf\u03c6\u03cc\u03c2.md",        # σοφός.md: small, a final sigma
         "\u03bb\u03cc\u03b3\u03bf\u03c2",           # λόγος
         "plain.txt"]


def search_finds_greek_in_any_case(browser):
    """Σ lowers to σ or ς by its neighbours, in the data (after the line's
    kind letter) otherwise than in a name alone or in the typed text: every
    spelling of a sigma finds every name holding one."""
    tree = os.path.join(SCRATCH, "tree")
    page = os.path.join(SCRATCH, "page.html")
    sigmas = [n for n in GREEK if n != "plain.txt"]
    names = lambda *indices: sorted("/" + GREEK[i] for i in indices)
    queries = [
        ("\u03c3\u03bf\u03c6", names(0, 6)),                      # σοφ
        ("\u03a3\u039f\u03a6", names(0, 6)),                      # ΣΟΦ
        ("\u03c31", names(1)),                                    # σ1
        ("\u03a31", names(1)),                                    # Σ1
        ("\u03c3", sorted("/" + n for n in sigmas)),              # σ
        ("\u03c2", sorted("/" + n for n in sigmas)),              # ς
        ("\u03a3", sorted("/" + n for n in sigmas)),              # Σ
        ("\u03bf\u03b4\u03bf\u03c2", names(3, 4)),                # οδος
        ("\u039f\u0394\u039f\u03a3", names(3, 4)),                # ΟΔΟΣ
        ("\u039f\u0394\u039f\u03a3.", names(4)),                  # ΟΔΟΣ.
        ("\u03cc\u03c3\u03bf\u03c2", names(5)),                   # όσος
        ("\u038c\u03a3\u039f\u03a3", names(5)),                   # ΌΣΟΣ
        ("\u03bf\u03c2", names(3, 4, 5, 7)),                        # ος
        ("\u03a3\u039f\u03a6\u038c\u03a3", names(6)),              # ΣΟΦΌΣ
    ]
    # The browser does lower a sigma by its neighbours, as the page must
    # allow for: after the kind letter, a name's first Σ before no letter
    # lowers to ς.
    check(browser.execute_script("return 'f\u03a31'.toLowerCase() + '|' + '\u03a31'.toLowerCase()") ==
          "f\u03c21|\u03c31", "this browser lowers a sigma otherwise than expected")
    # The names where they lie in the data, and (with a name whose lower
    # case is longer than itself, "İ") one by one: the same hits.
    for extra in ([], ["\u0130.txt"]):
        make_tree(tree, GREEK + extra)
        list_tree(tree, page)
        open_page(browser, page)
        for query, expected in queries:
            hits = sorted(h[len(tree):] for h in hits_for(browser, query))
            check(hits == expected, "hits for %r%s: %r, expected %r" % (query, " with İ" if extra else "", hits, expected))
    check(console_errors(browser) == [], "console messages: %r" % console_errors(browser))


def hit_deep_in_a_large_folder_shows_the_rows_around_it(browser):
    """A hit at 113,000 of a folder of 200,000 files is shown with the rows
    around it, not with every row before it; the rows before and after it
    are shown on asking, and follow on."""
    # 200,000 names of one empty file, made once and kept for the next run.
    tree = os.path.join(SCRATCH, "large-tree")
    if not os.path.exists(tree + ".made"):
        shutil.rmtree(tree, ignore_errors=True)
        os.makedirs(os.path.join(tree, "big"))
        big = os.open(os.path.join(tree, "big"), os.O_RDONLY)
        try:
            for n in range(200000):
                name = "f%06d%s.txt" % (n, "_needle" if n == 113000 else "")
                if n % 50000 == 0:  # a file takes some tens of thousands of names at most
                    os.close(os.open(name, os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=big))
                    first = name
                else:
                    os.link(first, name, src_dir_fd=big, dst_dir_fd=big)
        finally:
            os.close(big)
        open(tree + ".made", "w").close()
    page = os.path.join(SCRATCH, "page.html")
    list_tree(tree, page)
    open_page(browser, page)
    check(hits_for(browser, "NEEDLE") == [tree + "/big/f113000_needle.txt"], "hits: %r" % hits_for(browser, "needle"))
    # Every element the page makes from here on is counted.
    browser.execute_script(
        "window.made = 0; var make = document.createElement.bind(document);"
        "document.createElement = function (tag) { ++window.made; return make(tag); };")
    browser.find_element(By.CSS_SELECTOR, "#hits .hit").click()
    found = browser.find_element(By.CSS_SELECTOR, "#tree .row.found")
    check(found.find_element(By.CSS_SELECTOR, ".name").text == "f113000_needle.txt", "found row: %r" % found.text)
    check(browser.switch_to.active_element == found, "the found row has no focus")
    made = browser.execute_script("return window.made")
    shown = rows(browser)
    check(made < 2000 * 6 and len(shown) < 2000, "%d elements made, %d rows shown" % (made, len(shown)))
    names = [r[1] for r in shown]
    at = names.index("f113000_needle.txt")
    check(names[at - 1] == "f112999.txt" and names[at + 1] == "f113001.txt", "around the hit: %r" % names[at - 2:at + 3])
    earlier = [n for n in names if " earlier of " in n]
    check(earlier == ["show 500 earlier of 112,750 before"], "rows before: %r" % earlier)
    first_shown = names.index(earlier[0]) + 1
    check(names[first_shown] == "f112750.txt", "first row shown: %r" % names[first_shown])
    more = [n for n in names if " more of " in n]
    check(more == ["show 500 more of 86,750 left"], "rows after: %r" % more)
    check(names[names.index(more[0]) - 1] == "f113249.txt", "last row shown: %r" % names[names.index(more[0]) - 1])

    # Showing earlier rows puts the 500 before the first shown above it, in
    # order; showing more, the 500 after the last.
    click_shown(browser, browser.find_element(By.XPATH, "//div[contains(@class,'more') and contains(., ' earlier of ')]"))
    names = [r[1] for r in rows(browser)]
    check("show 500 earlier of 112,250 before" in names, "rows before, once shown: %r" % [n for n in names if "show" in n])
    start = names.index("f112250.txt")
    check(names[start:start + 501] == ["f%06d.txt" % n for n in range(112250, 112751)], "earlier rows out of order")
    check(browser.switch_to.active_element.text.startswith("f112250.txt"), "focus after showing earlier rows")
    click_shown(browser, browser.find_element(By.XPATH, "//div[contains(@class,'more') and contains(., ' more of ')]"))
    names = [r[1] for r in rows(browser)]
    start = names.index("f113249.txt")
    check(names[start:start + 501] == ["f%06d.txt" % n for n in range(113249, 113750)], "later rows out of order")
    check("show 500 more of 86,250 left" in names, "rows after, once shown: %r" % [n for n in names if "show" in n])
    # Folded and unfolded, the folder shows the same rows.
    click_shown(browser, row_element(browser, "big"))
    click_shown(browser, row_element(browser, "big"))
    check([r[1] for r in rows(browser)] == names, "unfolded again, the rows differ")
    check(console_errors(browser) == [], "console messages: %r" % console_errors(browser))


def file_system_root_is_named_slash(browser):
    """The listing of "/" names it "/", in the title, the heading and the
    found paths."""
    page = os.path.join(SCRATCH, "page.html")
    list_tree("/", page, "--max-depth", "1", "--dirs-only")
    open_page(browser, page)
    check(browser.execute_script("return document.title") == "/ \u2014 listing", "title: %r" % browser.title)
    check(browser.find_element(By.ID, "directory").text == "/", "heading: %r" % browser.find_element(By.ID, "directory").text)
    check("/etc/" in hits_for(browser, "etc"), "hits for etc: %r" % hits_for(browser, "etc"))
    check(rows(browser)[0][1] == "/", "top row: %r" % (rows(browser)[0],))


HOSTILE = [
    b"<img src=x onerror=alert(1)>",
    b"\"--><svg onload=alert(2)>",
    b"<script>alert(3)<",
    b"<!--<script>",
    b"a\\x3cb",
    b"&lt;b&gt; &amp; &#60;i>",
    b"'; alert(4); '",
    b"${alert(5)}",
    b"<style><b>bold",
    b"tab\there",
    b"line\nbreak",
    b"cr\rhere",
    b"del\x7f",
    b"x\xef\xbf\xbe",
    b"x\xef\xbf\xbf",
    b"\xc3\x28",
    b"\xed\xa0\x80",
    b"latin1\xe9",
    b"\xe2\x80\xa8sep",
    b"q\"b\\s",
    b"n" * 255,
]


def hostile_names_stay_text(browser):
    tree = os.path.join(SCRATCH, "tree")
    entries = [b"dir <b>/" + name for name in HOSTILE] + [b"dir <b>/"] + HOSTILE
    make_tree(tree, entries)
    page = os.path.join(SCRATCH, "page.html")
    list_tree(tree, page)
    open_page(browser, page)
    no_alert(browser)
    row_element(browser, "dir <b>").click()
    search = browser.find_element(By.CSS_SELECTOR, "input[type=search]")
    search.send_keys("<")
    no_alert(browser)
    counts = browser.execute_script("return ['img', 'svg', 'b', 'i', 'script', 'style'].map(t => document.getElementsByTagName(t).length)")
    check(counts == [0, 0, 0, 0, 2, 1], "markup from a name became elements: %r" % counts)
    check(browser.execute_script("return document.title") == tree + " — listing", "the title changed")
    shown = [r[1] for r in rows(browser)]
    expected = sorted(name.decode("utf-8", "replace") for name in HOSTILE)
    top = sorted(name for depth, name, _ in rows(browser) if depth == 1 and name != "dir <b>")
    inner = sorted(name for depth, name, _ in rows(browser) if depth == 2)
    check(top == expected, "names shown:\n%r\nexpected:\n%r" % (top, expected))
    check(inner == expected, "names inside the folder:\n%r" % inner)
    hits = [h.text for h in browser.find_elements(By.CSS_SELECTOR, "#hits .hit")]
    with_markup = sum(1 for name in HOSTILE if b"<" in name)
    check(len(hits) == 1 + 2 * with_markup and tree + "/dir <b>/" in hits, "hits for '<': %r" % hits)
    check(len(shown) == 2 + 2 * len(HOSTILE), "rows: %d" % len(shown))
    check(console_errors(browser) == [], "console messages: %r" % console_errors(browser))


def stopped_listing_opens(browser):
    tree = os.path.join(SCRATCH, "tree")
    make_tree(tree, ["d%02d/file_with_a_long_name_%05d.txt" % (n % 40, n) for n in range(8000)])
    page = os.path.join(SCRATCH, "page.html")
    # The listing goes into a pipe that is not read until the run is
    # stopped: the run cannot end before the stop comes.
    child = subprocess.Popen([PROGRAM, "--format", "html", "--jobs", "1", tree, "-"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    first = child.stdout.read(4096)
    child.send_signal(signal.SIGTERM)
    rest, err = child.communicate(timeout=60)
    check(child.returncode == 143, "exit status %d: %s" % (child.returncode, err.decode()))
    with open(page, "wb") as f:
        f.write(first + rest)
    open_page(browser, page)
    state = browser.find_element(By.ID, "state").text
    check(state.startswith("Stopped"), "state says %r" % state)
    check(len(rows(browser)) > 1, "no tree shown")
    data = (first + rest).decode()
    check(data.count("\nd") == data.count("\nu\n"), "the data is not closed")
    check(console_errors(browser) == [], "console messages: %r" % console_errors(browser))


def sizes_agree_with_the_listing(browser):
    tree = os.path.join(SCRATCH, "tree")
    make_tree(tree, [("a/one.bin", b"x" * 1000), ("a/two.bin", b"y" * 2345), ("a/in/three.bin", b"z" * 70000),
                     ("b/", b""), ("top.bin", b"t" * 5), "unread/", ("unread/hidden.bin", b"h" * 9)])
    os.chmod(os.path.join(tree, "unread"), 0)
    page = os.path.join(SCRATCH, "page.html")
    try:
        result = subprocess.run([PROGRAM, "--sort", "name", "--format", "html", "--sizes", "--times", tree, page],
                                stderr=subprocess.PIPE, timeout=60)
        listing = json.loads(subprocess.run([PROGRAM, "--sort", "name", "--format", "json", "--sizes", "--times", tree, "-"],
                                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60).stdout)
    finally:
        os.chmod(os.path.join(tree, "unread"), 0o755)
    unreadable = result.returncode == 3
    check(result.returncode in (0, 3), "tembrel-list ended with %d" % result.returncode)

    def total(entry):
        if entry["type"] == "file":
            return entry["size"]
        return sum(total(e) for e in entry["contents"])

    def time_text(entry):
        return entry["modified"]

    open_page(browser, page)
    browser.find_element(By.CSS_SELECTOR, "#tree .row").click()  # fold the top
    browser.find_element(By.CSS_SELECTOR, "#tree .row").click()  # and unfold it
    row_element(browser, "a").click()
    rows_by_name = {}
    for element in browser.find_elements(By.CSS_SELECTOR, "#tree .row"):
        size = element.find_element(By.CSS_SELECTOR, ".size")
        rows_by_name[element.find_element(By.CSS_SELECTOR, ".name").text] = (
            size.get_attribute("title"), size.text, element.find_element(By.CSS_SELECTOR, ".time").text)

    def bytes_text(n):
        return "{:,} byte{}".format(n, "" if n == 1 else "s")

    root_total = sum(total(e) for e in listing["contents"])
    expected_total = 1000 + 2345 + 70000 + 5 + (0 if unreadable else 9)  # root reads what it may
    check(root_total == listing["report"]["bytes"] == expected_total, "JSON total %r" % listing["report"])
    check(rows_by_name[tree][0] == bytes_text(root_total), "top: %r" % (rows_by_name[tree],))
    for entry in listing["contents"] + next(e for e in listing["contents"] if e["name"] == "a")["contents"]:
        title, text, time_shown = rows_by_name[entry["name"]]
        check(title == bytes_text(total(entry)), "%s: %r, the listing says %d" % (entry["name"], title, total(entry)))
        check(time_shown == time_text(entry), "%s: time %r, the listing says %r" % (entry["name"], time_shown, entry["modified"]))
    check(rows_by_name["in"][1] == "68 KiB", "in: %r" % (rows_by_name["in"],))
    about = browser.find_element(By.ID, "about").text
    check(bytes_text(root_total) in about, "about: %r" % about)
    if unreadable:
        check(browser.find_element(By.ID, "state").text == "Incomplete: 1 entry could not be read.",
              "state: %r" % browser.find_element(By.ID, "state").text)
        problems = [p.text for p in browser.find_elements(By.CSS_SELECTOR, "#problems li")]
        check(problems == [tree + "/unread: Permission denied"], "problems: %r" % problems)
        check("unread" in row_element(browser, "unread").get_attribute("class"), "unread folder not marked")
    check([m for m in console_errors(browser)] == [], "console messages: %r" % console_errors(browser))


def links_and_unentered_folders_are_marked(browser):
    tree = os.path.join(SCRATCH, "tree")
    make_tree(tree, ["d/", "d/f.txt", "deep/a/b.txt", "empty/"])
    hostile = b"<img src=x onerror=alert(1)>\n\\x3c"
    for name, target in ((b"evil", hostile), (b"ld", b"d"), (b"odd", b"caf\xe9")):
        os.symlink(target, os.path.join(os.fsencode(tree), name))
    page = os.path.join(SCRATCH, "page.html")
    list_tree(tree, page, "--max-depth", "2")
    open_page(browser, page)
    no_alert(browser)

    # A link's target shows beside its name, as text, whatever it holds.
    links = browser.execute_script(
        "return Array.from(document.querySelectorAll('#tree .row.link')).map(r => "
        "[r.querySelector('.name').textContent, r.querySelector('.target').textContent, r.title])")
    expected = [["evil", "→ " + hostile.decode(), "Symbolic link to " + hostile.decode()],
                ["ld", "→ d", "Symbolic link to d"],
                ["odd", "→ caf\ufffd", "Symbolic link to caf\ufffd"]]
    check(links == expected, "links shown: %r" % links)
    check(browser.execute_script("return document.getElementsByTagName('img').length") == 0, "a target became markup")
    check(rows(browser)[0][2] == "4 folders, 4 files", "the top counts: %r" % rows(browser)[0][2])

    # A folder the listing did not enter says so, visibly and in its tooltip;
    # an empty one that was entered does not.
    row_element(browser, "deep").click()
    unentered = row_element(browser, "a")
    check("not-entered" in unentered.get_attribute("class"), "a is not marked: %r" % unentered.get_attribute("class"))
    mark = unentered.find_element(By.CSS_SELECTOR, ".mark")
    check(mark.is_displayed() and mark.text == "not entered", "a's marker: %r" % mark.text)
    check(unentered.get_attribute("title") == "Not entered: deeper than --max-depth", "a's tooltip: %r" % unentered.get_attribute("title"))
    for name in ("deep", "empty", "d"):
        row = row_element(browser, name)
        check(not row.find_elements(By.CSS_SELECTOR, ".mark") and not row.get_attribute("title"), "%s is marked" % name)
    check(console_errors(browser) == [], "console messages: %r" % console_errors(browser))


def digests_are_shown_and_files_found_by_their_start(browser):
    import hashlib
    tree = os.path.join(SCRATCH, "tree")
    make_tree(tree, [("a.txt", b"hello\n"), ("sub/c.txt", b"x"), ("sub/cafe0000", b"named like a digest")])
    os.mkfifo(os.path.join(tree, "pipe"))  # listed, but no file to read: no digest

    def xxh128(content):
        return subprocess.run(["xxh128sum"], input=content, stdout=subprocess.PIPE, check=True).stdout.split()[0].decode()

    sha = {name: hashlib.sha256(content).hexdigest() for name, content in
           (("a.txt", b"hello\n"), ("c.txt", b"x"), ("cafe0000", b"named like a digest"))}
    xxh = {name: xxh128(content) for name, content in
           (("a.txt", b"hello\n"), ("c.txt", b"x"), ("cafe0000", b"named like a digest"))}
    page = os.path.join(SCRATCH, "page.html")
    runs = [(["--sizes", "--times", "--hash", "sha256", "--hash", "xxh128"], True, True),
            (["--hash", "xxh128"], False, True)]
    for options, with_sha, with_xxh in runs:
        result = subprocess.run([PROGRAM, "--sort", "name", "--format", "html", *options, tree, page],
                                stderr=subprocess.PIPE, timeout=60)
        check(result.returncode == 3 and b"pipe" in result.stderr,
              "%s: ended with %d: %s" % (options, result.returncode, result.stderr.decode()))
        open_page(browser, page)
        row_element(browser, "sub").click()

        def digest_of(name):
            row = row_element(browser, name)
            shown = row.find_element(By.CSS_SELECTOR, ".digest")
            return shown.text, shown.get_attribute("title")

        for name in ("a.txt", "c.txt", "cafe0000"):
            first = sha[name] if with_sha else xxh[name]
            title = "\n".join((["SHA-256 " + sha[name]] if with_sha else []) + (["XXH3-128 " + xxh[name]] if with_xxh else []))
            check(digest_of(name) == (first[:12] + "…", title), "%s %s: %r" % (options, name, digest_of(name)))
        check(digest_of("pipe")[0] == "no digest", "%s pipe: %r" % (options, digest_of("pipe")))
        if "--sizes" in options:
            size = row_element(browser, "a.txt").find_element(By.CSS_SELECTOR, ".size").get_attribute("title")
            check(size == "6 bytes", "a.txt size: %r" % size)
        # A digest's first digits find its file; a short or non-hex text
        # finds names only.
        if with_sha:
            check(hits_for(browser, sha["a.txt"][:8]) == [tree + "/a.txt"], "sha256 prefix: %r" % hits_for(browser, sha["a.txt"][:8]))
        check(hits_for(browser, xxh["c.txt"][:6].upper()) == [tree + "/sub/c.txt"],
              "xxh128 prefix: %r" % hits_for(browser, xxh["c.txt"][:6]))
        check(hits_for(browser, xxh["c.txt"][:3]) == [], "three digits: %r" % hits_for(browser, xxh["c.txt"][:3]))
        by_name = hits_for(browser, "cafe")
        check(tree + "/sub/cafe0000" in by_name, "name hit: %r" % by_name)
        check(by_name == sorted(set(by_name), key=by_name.index), "hits twice: %r" % by_name)
        hits_for(browser, xxh["a.txt"][:10])
        click_shown(browser, browser.find_element(By.CSS_SELECTOR, "#hits .hit"))
        check(browser.switch_to.active_element.find_element(By.CSS_SELECTOR, ".name").text == "a.txt",
              "the hit did not lead to its row")
        check(console_errors(browser) == [], "console messages: %r" % console_errors(browser))


# ---- The page of a comparison ----

def list_json(root, listing, *options):
    result = subprocess.run([PROGRAM, "--sort", "name", "--format", "json", *options, root, listing],
                            stderr=subprocess.PIPE, timeout=60)
    check(result.returncode == 0, "tembrel-list ended with %d: %s" % (result.returncode, result.stderr.decode()))


def compare_page(old, new, page, *options, expect=1):
    result = subprocess.run([PROGRAM, "--sort", "name", "--compare", old, "--format", "html", *options, new, page],
                            stderr=subprocess.PIPE, timeout=60)
    check(result.returncode == expect, "--compare ended with %d: %s" % (result.returncode, result.stderr.decode()))


def text_report(old, new, *options):
    return subprocess.run([PROGRAM, "--sort", "name", "--compare", old, *options, new, "-"],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60).stdout.decode("utf-8", "replace")


def unfold_all(browser):
    """Unfolds every folder shown, until none is left folded."""
    while True:
        folded = browser.execute_script(
            "return Array.from(document.querySelectorAll('#tree .row.dir')).filter(r => r.getAttribute('aria-expanded') === 'false').length")
        if folded == 0:
            return
        browser.execute_script(
            "var r = Array.from(document.querySelectorAll('#tree .row.dir')).find(r => r.getAttribute('aria-expanded') === 'false');"
            "r.click();")


def marks(browser):
    """Each row shown: (depth, name, its mark, what the mark says besides)."""
    return [tuple(row) for row in browser.execute_script(
        "return Array.from(document.querySelectorAll('#tree .row')).map(r => [r.depth, "
        "r.querySelector('.name') ? r.querySelector('.name').textContent : r.textContent, "
        "r.querySelector('.change') ? r.querySelector('.change').textContent : '', "
        "r.querySelector('.was') ? r.querySelector('.was').textContent : ''])")]


def compare_page_marks_filters_and_searches(browser):
    import hashlib
    tree = os.path.join(SCRATCH, "tree")
    make_tree(tree, [("keep.txt", b"keep"), ("grow.txt", b"a"), ("gone.txt", b"gone"), ("gonedir/inner.txt", b"in"),
                     ("docs/README", b"read me, a file of its own"), ("docs/other.txt", b"other"),
                     ("sub/deep/keep2.txt", b"keep2")])
    old = os.path.join(SCRATCH, "old.json")
    list_json(tree, old, "--sizes", "--hash", "sha256")
    shutil.rmtree(os.path.join(tree, "gonedir"))
    os.remove(os.path.join(tree, "gone.txt"))
    with open(os.path.join(tree, "grow.txt"), "wb") as f:
        f.write(b"abc")
    os.rename(os.path.join(tree, "docs/README"), os.path.join(tree, "README"))
    make_tree_add = [("added.txt", b"added"), ("sub/deep/new2.txt", b"new2")]
    for path, content in make_tree_add:
        with open(os.path.join(tree, path), "wb") as f:
            f.write(content)
    page = os.path.join(SCRATCH, "page.html")
    compare_page(old, tree, page)
    open_page(browser, page)
    no_alert(browser)
    check(console_errors(browser) == [], "console messages: %r" % console_errors(browser))
    check(requests_made(browser, page) == [], "requests: %r" % requests_made(browser, page))
    unfold_all(browser)
    shown = marks(browser)
    expected = [
        (0, tree, "", ""),
        (1, "README", "moved", "from docs/README"),
        (1, "added.txt", "added", ""),
        (1, "docs", "", ""),
        (2, "other.txt", "", ""),
        (1, "grow.txt", "changed", "size 1 -> 3, sha256 %s\u2026 -> %s\u2026" % (
            hashlib.sha256(b"a").hexdigest()[:12], hashlib.sha256(b"abc").hexdigest()[:12])),
        (1, "keep.txt", "", ""),
        (1, "sub", "", ""),
        (2, "deep", "", ""),
        (3, "keep2.txt", "", ""),
        (3, "new2.txt", "added", ""),
        (1, "gone.txt", "removed", ""),
        (1, "gonedir", "removed", ""),
        (2, "inner.txt", "removed", ""),
    ]
    check(shown == expected, "rows:\n%r\nexpected:\n%r" % (shown, expected))
    # The counts are NEW's: the removed entries are not in them.
    check(rows(browser)[0][2].startswith("3 folders, 7 files"), "top counts: %r" % (rows(browser)[0],))
    # The header: both sides and the counts the text report gives.
    counts = text_report(old, tree).splitlines()[-1][2:]
    about = browser.find_element(By.ID, "about").text
    check(about == "Compared with %s \u00b7 %s" % (old, counts), "about: %r (the report says %r)" % (about, counts))
    check(browser.find_element(By.ID, "state").text == "Old: complete. New: complete.",
          "state: %r" % browser.find_element(By.ID, "state").text)
    check(browser.title == tree + " \u2014 changes", "title: %r" % browser.title)

    # The filter hides what did not change, and shows it again.
    box = browser.find_element(By.ID, "only-changes")
    check(box.is_displayed(), "no filter shown")
    box.click()
    unfold_all(browser)
    only = [r for r in expected if r[1] not in ("keep.txt", "other.txt", "docs", "keep2.txt")]
    check(marks(browser) == only, "only the changes:\n%r" % marks(browser))
    box.click()
    unfold_all(browser)
    check(marks(browser) == expected, "all again:\n%r" % marks(browser))

    # The search finds names, and files by a digest's start, changed or not;
    # a hit the filter hides turns the filter off.
    check(hits_for(browser, "NEW2") == [tree + "/sub/deep/new2.txt"], "hits: %r" % hits_for(browser, "NEW2"))
    sha = hashlib.sha256(b"abc").hexdigest()
    check(hits_for(browser, sha[:8]) == [tree + "/grow.txt"], "digest hits: %r" % hits_for(browser, sha[:8]))
    check(hits_for(browser, hashlib.sha256(b"gone").hexdigest()[:8]) == [tree + "/gone.txt"], "removed by digest")
    box.click()
    hits_for(browser, "keep2")
    click_shown(browser, browser.find_element(By.CSS_SELECTOR, "#hits .hit"))
    found = browser.find_element(By.CSS_SELECTOR, "#tree .row.found")
    check(found.find_element(By.CSS_SELECTOR, ".name").text == "keep2.txt", "found row: %r" % found.text)
    check(not box.is_selected(), "the filter stayed on over a hit it hides")

    # Moves guessed from size and time alone say so.
    make_tree(tree, [("a/one.bin", b"1" * 100), ("b/", b"")])
    list_json(tree, old, "--sizes", "--times")
    os.rename(os.path.join(tree, "a/one.bin"), os.path.join(tree, "b/one.bin"))
    compare_page(old, tree, page, "--guess-moves")
    open_page(browser, page)
    unfold_all(browser)
    moved = [r for r in marks(browser) if r[2]]
    check(moved == [(2, "one.bin", "moved?", "from a/one.bin")], "guessed: %r" % moved)
    check(console_errors(browser) == [], "console messages: %r" % console_errors(browser))


def compare_page_hostile_names_stay_text(browser):
    tree = os.path.join(SCRATCH, "tree")
    # Every byte but '/' and NUL in some name, beside the names made to be
    # read as markup.
    every = bytes(b for b in range(1, 256) if b != ord("/"))
    spread = [b"e" + every[k:k + 40] for k in range(0, len(every), 40)]
    names = HOSTILE + spread
    make_tree(tree, [(b"d/" + name, name) for name in names] + [(b"moving <b>", b"content of its own")])
    old = os.path.join(SCRATCH, "old.json")
    list_json(tree, old, "--sizes", "--hash", "sha256")
    # Half removed, each kept one changed, as many added under new names,
    # one moved into a folder named like markup.
    for name in names[::2]:
        os.remove(os.path.join(os.fsencode(tree), b"d/" + name))
    for name in names[1::2]:
        with open(os.path.join(os.fsencode(tree), b"d/" + name), "ab") as f:
            f.write(b"+")
        with open(os.path.join(os.fsencode(tree), b"d/n" + name), "wb") as f:
            f.write(b"new")
    os.makedirs(os.path.join(tree, "<script>alert(9)<"))
    os.rename(os.path.join(tree, "moving <b>"), os.path.join(tree, "<script>alert(9)<", "moved <b>"))
    page = os.path.join(SCRATCH, "page.html")
    compare_page(old, tree, page)
    open_page(browser, page)
    no_alert(browser)
    unfold_all(browser)
    hits_for(browser, "<")
    no_alert(browser)
    counts = browser.execute_script("return ['img', 'svg', 'b', 'i', 'script', 'style'].map(t => document.getElementsByTagName(t).length)")
    check(counts == [0, 0, 0, 0, 2, 1], "markup from a name became elements: %r" % counts)
    shown = marks(browser)
    text = lambda name: name.decode("utf-8", "replace")
    inside = sorted((name, mark) for depth, name, mark, _ in shown if depth == 2 and mark != "moved")
    expected = sorted([(text(n), "removed") for n in names[::2]] + [(text(n), "changed") for n in names[1::2]] +
                      [(text(b"n" + n), "added") for n in names[1::2]])
    check(inside == expected, "names shown:\n%r\nexpected:\n%r" % (inside, expected))
    moved = [r for r in shown if r[2] == "moved"]
    check(moved == [(2, "moved <b>", "moved", "from moving <b>")], "moved: %r" % moved)
    check(browser.title == tree + " \u2014 changes", "the title changed: %r" % browser.title)
    check(console_errors(browser) == [], "console messages: %r" % console_errors(browser))


def compare_page_says_how_each_side_ended(browser):
    tree = os.path.join(SCRATCH, "tree")
    make_tree(tree, [("a.txt", b"a"), ("b/c.txt", b"c")])
    old = os.path.join(SCRATCH, "old.json")
    new = os.path.join(SCRATCH, "new.json")
    list_json(tree, old, "--sizes")
    with open(os.path.join(tree, "b/d.txt"), "wb") as f:
        f.write(b"d")
    list_json(tree, new, "--sizes")
    # OLD stopped, as a stopped run writes it; NEW whole.
    with open(old) as f:
        listing = json.load(f)
    listing["report"]["stopped"] = True
    listing["report"]["complete"] = False
    with open(old, "w") as f:
        json.dump(listing, f)
    page = os.path.join(SCRATCH, "page.html")
    compare_page(old, new, page, expect=3)
    open_page(browser, page)
    state = browser.find_element(By.ID, "state")
    check(state.text == "Old: stopped: it holds only what was read before the stop. New: complete.", "state: %r" % state.text)
    check("bad" in state.get_attribute("class"), "an incomplete side is not shown as such")
    about = browser.find_element(By.ID, "about").text
    check(about.endswith("1 added, 0 removed, 0 changed, 0 moved"), "about: %r" % about)
    # A page named as NEW's listing is refused: the page reads NEW again,
    # and NEW is left as it was.
    named_new = os.path.join(SCRATCH, "new-too.json")
    shutil.copy(new, named_new)
    compare_page(old, named_new, named_new, expect=2)
    with open(new, "rb") as a, open(named_new, "rb") as b:
        check(a.read() == b.read(), "NEW was changed by a page refused")
    # NEW read from a pipe cannot be read again: the changes alone, by path.
    with open(new, "rb") as f:
        result = subprocess.run([PROGRAM, "--compare", old, "--format", "html", "/dev/stdin", page],
                                input=f.read(), stderr=subprocess.PIPE, timeout=60)
    check(result.returncode == 3, "from a pipe: %d %s" % (result.returncode, result.stderr.decode()))
    open_page(browser, page)
    check(marks(browser)[1:] == [(1, "b/d.txt", "added", "")], "from a pipe: %r" % marks(browser))
    check(console_errors(browser) == [], "console messages: %r" % console_errors(browser))


def compare_page_leaves_out_what_the_compare_left_out(browser):
    # Masks and --ignore leave entries out of both listings as they are
    # compared: the page's tree, read from NEW again, leaves them out too.
    tree = os.path.join(SCRATCH, "tree")
    make_tree(tree, [("a.txt", b"a"), ("b.o", b"b"), ("build/c.txt", b"c")])
    old = os.path.join(SCRATCH, "old.json")
    new = os.path.join(SCRATCH, "new.json")
    list_json(tree, old, "--sizes")
    for name, content in (("a.txt", b"aa"), ("b.o", b"bb"), ("build/c.txt", b"cc")):
        with open(os.path.join(tree, name), "wb") as f:
            f.write(content)
    list_json(tree, new, "--sizes")
    page = os.path.join(SCRATCH, "page.html")
    compare_page(old, new, page, "--exclude", "o", "--ignore", "build")
    open_page(browser, page)
    unfold_all(browser)
    check([r[1:3] for r in marks(browser)[1:]] == [("a.txt", "changed")], "left out: %r" % marks(browser))
    check(console_errors(browser) == [], "console messages: %r" % console_errors(browser))


CASES = {
    "OpensOfflineWithoutErrors": opens_offline_without_errors,
    "FoldsAndUnfoldsByClickAndKeyboard": folds_and_unfolds,
    "SearchFindsDeepFilesAndOpensTheTreeThere": search_finds_deep_files,
    "HostileNamesStayText": hostile_names_stay_text,
    "StoppedListingOpens": stopped_listing_opens,
    "SizesAndFolderSumsAgreeWithTheListing": sizes_agree_with_the_listing,
    "LinksAndUnenteredFoldersAreMarked": links_and_unentered_folders_are_marked,
    "SearchFindsGreekInAnyCase": search_finds_greek_in_any_case,
    "HitDeepInALargeFolderShowsTheRowsAroundIt": hit_deep_in_a_large_folder_shows_the_rows_around_it,
    "FileSystemRootIsNamedSlash": file_system_root_is_named_slash,
    "DigestsAreShownAndFilesFoundByTheirStart": digests_are_shown_and_files_found_by_their_start,
    "ComparePageMarksFiltersAndSearches": compare_page_marks_filters_and_searches,
    "ComparePageHostileNamesStayText": compare_page_hostile_names_stay_text,
    "ComparePageSaysHowEachSideEnded": compare_page_says_how_each_side_ended,
    "ComparePageLeavesOutWhatTheCompareLeftOut": compare_page_leaves_out_what_the_compare_left_out,
}

if __name__ == "__main__":
    os.makedirs(SCRATCH, exist_ok=True)
    browser = start_browser()
    try:
        CASES[CASE](browser)
    finally:
        browser.quit()
    print("passed")
