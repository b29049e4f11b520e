#!/usr/bin/python3
"""Takes the README's picture of an HTML listing: this source tree listed by
tembrel-list with sizes and times, opened in headless Chromium, two folders
unfolded and a search typed.

usage: page_screenshot.py TEMBREL_LIST SOURCE_DIR OUT.png
"""
import os
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

program, source, out = sys.argv[1:4]
page = os.path.join(tempfile.mkdtemp(), "listing.html")
subprocess.run([program, "--format", "html", "--sizes", "--times", "--sort", "name", "--dirs-first",
                "--ignore", "build", "--ignore", ".git", source, page], check=True)
options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1100,760", "--hide-scrollbars"):
    options.add_argument(arg)
browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
try:
    browser.get("file://" + page)
    while not browser.execute_script("return document.documentElement.hasAttribute('data-ready')"):
        time.sleep(0.05)
    for name in ("engine", "resources", "listing_page"):
        for row in browser.find_elements(By.CSS_SELECTOR, "#tree .row"):
            if row.find_element(By.CSS_SELECTOR, ".name").text == name:
                row.click()
                break
    browser.find_element(By.CSS_SELECTOR, "input[type=search]").send_keys("writer")
    browser.save_screenshot(out)
finally:
    browser.quit()
