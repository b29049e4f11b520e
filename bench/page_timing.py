#!/usr/bin/python3
"""Times an HTML listing in headless Chromium: from navigation to the first
painted tree (the page's "tree-painted" mark), a search typed once the page
is idle, and the page's memory.

usage: page_timing.py PAGE QUERY
Prints when the script started, the data was read and the tree painted
(ms from navigation), the search's time and matches, the JavaScript heap and
the renderer's peak resident memory, one a line.
"""
import os
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

page, query = sys.argv[1], sys.argv[2]


def renderer_peak_kb():
    """The largest peak resident size of Chromium's renderer processes."""
    peak = 0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if b"--type=renderer" not in f.read():
                    continue
            with open("/proc/%s/status" % pid) as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        peak = max(peak, int(line.split()[1]))
        except OSError:
            pass
    return peak

options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--window-size=1200,900",
            "--enable-precise-memory-info"):
    options.add_argument(arg)
browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
try:
    browser.set_page_load_timeout(120)
    browser.get("file://" + os.path.abspath(page))
    while not browser.execute_script("return document.documentElement.hasAttribute('data-ready')"):
        time.sleep(0.05)
    for mark in ("script-started", "listing-read", "tree-painted"):
        at = browser.execute_script("return performance.getEntriesByName(arguments[0])[0].startTime", mark)
        print("%s-ms %.0f" % (mark, at))
    time.sleep(3)  # the search index is built once the tree is painted
    # From the typed text to the results on the screen: the input event's
    # handler fills the list; the next frame paints it.
    result = browser.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const search = document.querySelector('input[type=search]');
        const start = performance.now();
        search.value = arguments[0];
        search.dispatchEvent(new Event('input'));
        requestAnimationFrame(() => setTimeout(() => done([performance.now() - start,
            document.getElementById('results-count').textContent,
            document.querySelectorAll('#hits .hit').length]), 0));
    """, query)
    print("search-ms %.0f" % result[0])
    print("matches %s (%d listed)" % (result[1], result[2]))
    heap = browser.execute_cdp_cmd("Performance.enable", {}) or browser.execute_cdp_cmd("Performance.getMetrics", {})
    metrics = {m["name"]: m["value"] for m in heap["metrics"]}
    print("js-heap-mb %.0f" % (metrics["JSHeapUsedSize"] / 1e6))
    print("js-heap-total-mb %.0f" % (metrics["JSHeapTotalSize"] / 1e6))
    print("renderer-peak-rss-mb %.0f" % (renderer_peak_kb() / 1024))
finally:
    browser.quit()
