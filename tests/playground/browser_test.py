#!/usr/bin/python3
"""The playground page in headless Chromium, opened from its file and from a
static server on 127.0.0.1: typing, the tree and its highlights, failures,
the examples, the state in the address, and what window.qen.parse answers
against the native qen command on the same input. Prints the figures (time
to the first tree, throughput against the native library) and keeps a
screenshot of each run in the artifacts folder.

    browser_test.py --page index.html --qen build/dev/programs/qen --source . \
        --artifacts DIR [--documents-tool PATH] [--quick]
"""
import argparse
import contextlib
import http.server
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

GRAMMAR = "pair = key, '=', digits;\nsolid key = *CTYPE_alpha;\nsolid digits = *CTYPE_digit;\n"
# Typed with a real Tab key, which the page keeps as a tab character.
TEXT_KEYS = ["ab = 12\n", Keys.TAB, "cd = 3"]
TEXT = "ab = 12\n\tcd = 3"
FAULTY_TEXT = "ab = 12\ncd = x"
FAULTY_GRAMMAR = "pair = key, missing;\nsolid key = *CTYPE_alpha;\n"

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, flush=True)
    return condition


def start_browser():
    options = webdriver.ChromeOptions()
    # As root (CI) Chromium runs only without its sandbox; no display, so headless.
    for argument in ["--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1400,900"]:
        options.add_argument(argument)
    options.binary_location = "/usr/bin/chromium"
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


@contextlib.contextmanager
def static_server(folder):
    """python3 -m http.server on a free port of 127.0.0.1, stopped on leaving."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    server = subprocess.Popen(
        [sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1", "--directory", folder],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            with contextlib.suppress(OSError), socket.create_connection(("127.0.0.1", port), timeout=0.2):
                break
            time.sleep(0.1)
        yield "http://127.0.0.1:%d/index.html" % port
    finally:
        server.terminate()
        server.wait(timeout=10)


def wait_for(driver, condition, what, seconds=20):
    try:
        return WebDriverWait(driver, seconds).until(lambda _: condition())
    except Exception:
        check(False, "timed out waiting for " + what + " (status: %r)" % status(driver))
        return None


def status(driver):
    return driver.find_element(By.ID, "status").text


def page_parse(driver, grammar, text, options):
    return driver.execute_async_script(
        "const [grammar, text, options, done] = arguments;"
        "window.qen.ready.then(() => done(window.qen.parse(grammar, text, options)));",
        grammar, text, options)


def native(qen, arguments, stdin=""):
    return subprocess.run([qen] + arguments, input=stdin.encode(), capture_output=True)


def native_problems(stderr, name):
    """The located diagnostics of the command as (line, column, level, message)."""
    pattern = re.compile(r"^" + re.escape(name) + r":(\d+):(\d+): (error|warning|note): (.*)$")
    found = []
    for line in stderr.decode().splitlines():
        match = pattern.match(line)
        if match:
            found.append((int(match[1]), int(match[2]), match[3], match[4]))
    return found


def page_problems(result, source):
    return [(p["line"], p["column"], p["level"], p["message"]) for p in result["problems"] if p["source"] == source]


def replace_text(driver, element_id, keys):
    area = driver.find_element(By.ID, element_id)
    area.click()
    area.send_keys(Keys.CONTROL, "a")
    area.send_keys(Keys.DELETE)
    area.send_keys(*keys)


def check_against_native(driver, qen, folder):
    """window.qen.parse gives the tree of `qen parse --tree=json -` and the problems of check and parse."""
    grammar_path = os.path.join(folder, "grammar.def.txt")
    for grammar, text, options, flags in [
            (GRAMMAR, TEXT, {}, []),
            (GRAMMAR, FAULTY_TEXT, {}, []),
            (GRAMMAR, "ab = 12", {"strict": True, "single": True}, ["--strict", "--single"]),
            (GRAMMAR, "ab = 12\ncd = 3", {"single": True}, ["--single"]),
            (GRAMMAR, "ab=1", {"space": "\\n"}, ["--space=\\n"]),
            (GRAMMAR, TEXT, {"shape": "tokens"}, ["--shape=tokens"]),
            (GRAMMAR, TEXT, {"shape": "compact"}, ["--shape=compact"]),
            (FAULTY_GRAMMAR, "ab", {}, []),
            (FAULTY_GRAMMAR, "ab", {"strict": False}, ["--lenient"])]:
        with open(grammar_path, "w") as out:
            out.write(grammar)
        result = page_parse(driver, grammar, text, options)
        parsed = native(qen, ["parse", "--tree=json"] + flags + [grammar_path, "-"], text)
        line = parsed.stdout.decode().strip()
        expected = json.loads(line) if line else {"file": "<stdin>", "tree": None}
        case = "%r with %r %s" % (text, grammar[:20], flags)
        check({k: v for k, v in result.items() if k != "problems"} == expected,
              "window.qen.parse gives the tree of qen parse --tree=json for " + case)
        # A note without a place of its own is told at the place before it on the page.
        want = native_problems(parsed.stderr, "<stdin>")
        got = page_problems(result, "text")
        check(all(p in got for p in want) and
              [p for p in got if p[2] != "note"] == [p for p in want if p[2] != "note"],
              "the text's problems are those of qen parse for %s: %r against %r" % (case, got, want))
        checked = native(qen, ["check", grammar_path])
        check(page_problems(result, "grammar") == native_problems(checked.stderr, grammar_path),
              "the grammar's problems are those of qen check for " + case)


def check_typing_tree_and_highlights(driver):
    replace_text(driver, "grammar", [GRAMMAR])
    replace_text(driver, "text", TEXT_KEYS)
    check(driver.find_element(By.ID, "text").get_attribute("value") == TEXT, "the Tab key puts a tab in the text")
    wait_for(driver, lambda: status(driver).startswith("parsed") and
             driver.find_elements(By.CSS_SELECTOR, '#tree .node[data-name="digits"]'), "the typed text's tree")
    rows = driver.find_elements(By.CSS_SELECTOR, '#tree .node[data-name="pair"]')
    check(len(rows) == 2, "two pairs in the tree, got %d" % len(rows))

    # Clicking a node highlights its span in the text.
    digits = driver.find_elements(By.CSS_SELECTOR, '#tree .node[data-name="digits"]')
    digits[0].click()
    mark = driver.find_element(By.CSS_SELECTOR, "#text-editor mark.hl")
    check((mark.get_attribute("data-begin"), mark.get_attribute("data-end"), mark.get_attribute("textContent")) ==
          ("5", "7", "12"), "clicking digits highlights bytes 5-7, '12'")
    # Hovering another node shows its span; leaving it shows the clicked one again.
    key = driver.find_elements(By.CSS_SELECTOR, '#tree .node[data-name="key"]')[1]
    ActionChains(driver).move_to_element(key).perform()
    mark = driver.find_element(By.CSS_SELECTOR, "#text-editor mark.hl")
    check(mark.get_attribute("textContent") == "cd" and mark.get_attribute("data-begin") == "9",
          "hovering the second key highlights 'cd' at byte 9")
    ActionChains(driver).move_to_element(driver.find_element(By.ID, "status")).perform()
    check(driver.find_element(By.CSS_SELECTOR, "#text-editor mark.hl").get_attribute("textContent") == "12",
          "leaving the node brings back the clicked node's highlight")

    # The caret selects the deepest node under it: line 2, after the tab and 'c'.
    area = driver.find_element(By.ID, "text")
    area.send_keys(Keys.CONTROL, Keys.HOME)
    area.send_keys(Keys.DOWN, Keys.RIGHT, Keys.RIGHT)
    selected = driver.find_elements(By.CSS_SELECTOR, "#tree .node.selected")
    check(len(selected) == 1 and selected[0].get_attribute("data-name") == "CTYPE_alpha" and
          selected[0].get_attribute("data-begin") == "10", "the caret at byte 10 selects the leaf 'd'")
    check(driver.find_element(By.CSS_SELECTOR, "#text-editor mark.hl").get_attribute("textContent") == "d",
          "the caret's node is highlighted")


def check_failure(driver):
    replace_text(driver, "text", [FAULTY_TEXT])
    wait_for(driver, lambda: status(driver).startswith("failed"), "the faulty text's failure")
    check(status(driver).startswith("failed at 2:6: expected"), "the status tells 2:6, got %r" % status(driver))
    errors = driver.find_elements(By.CSS_SELECTOR, '#problems li.error[data-source="text"]')
    check(len(errors) == 1 and (errors[0].get_attribute("data-line"), errors[0].get_attribute("data-column")) ==
          ("2", "6"), "one text error at line 2, column 6 in the problems")
    check("found: 'x'" in errors[0].text and "expected: " in errors[0].text,
          "the problem names what was expected and the byte found: %r" % errors[0].text)
    marks = driver.find_elements(By.CSS_SELECTOR, "#text-editor mark.error")
    check(len(marks) == 1 and marks[0].get_attribute("textContent") == "x", "the failure is marked in the text")
    check(driver.find_elements(By.CSS_SELECTOR, "#tree .node") == [], "no tree after a failure")

    replace_text(driver, "grammar", [FAULTY_GRAMMAR])
    wait_for(driver, lambda: driver.find_elements(By.CSS_SELECTOR, '#problems li.error[data-source="grammar"]'),
             "the grammar's error")
    error = driver.find_element(By.CSS_SELECTOR, '#problems li.error[data-source="grammar"]')
    check((error.get_attribute("data-line"), error.get_attribute("data-column")) == ("1", "13"),
          "the missing name is an error at 1:13")
    marks = driver.find_elements(By.CSS_SELECTOR, "#grammar-editor mark.error")
    check(len(marks) == 1 and marks[0].get_attribute("textContent") == "m", "the grammar error is marked")


def check_budget(driver):
    """A parse that needs more work than its budget ends in the worker, and the page says so."""
    replace_text(driver, "grammar", ["number = *CTYPE_digit;\n"])
    budget = driver.find_element(By.ID, "budget")
    budget.clear()
    budget.send_keys("1")
    # Two steps or more per digit, against a budget of one step per byte (and the floor of 2^20).
    driver.execute_script(
        "const area = document.getElementById('text'); area.value = '7'.repeat(1 << 21);"
        "area.dispatchEvent(new Event('input'));")
    wait_for(driver, lambda: "budget" in status(driver), "the budget's end of the parse", seconds=60)
    check(status(driver).startswith("failed at 1:1: the parse needs more than its budget"),
          "the status tells the budget ran out: %r" % status(driver)[:100])
    notes = driver.find_elements(By.CSS_SELECTOR, '#problems li.note[data-source="text"]')
    check(len(notes) == 1 and "budget" in notes[0].text, "a note tells the budget allowed")
    budget.clear()
    budget.send_keys("1000")


def check_examples(driver, qen):
    names = [option.get_attribute("value") for option in
             driver.find_elements(By.CSS_SELECTOR, "#examples option") if option.get_attribute("value")]
    check(len(names) == 4, "four examples, got %r" % names)
    for name in names:
        driver.execute_script(
            "const menu = document.getElementById('examples'); menu.value = arguments[0];"
            "menu.dispatchEvent(new Event('change'));", name)
        grammar = driver.find_element(By.ID, "grammar").get_attribute("value")
        with tempfile.NamedTemporaryFile("w", suffix=".def.txt", delete=False) as out:
            out.write(grammar)
        drawn = native(qen, ["dump", "--svg", out.name]).stdout.decode()
        os.unlink(out.name)
        definitions = drawn.count('<g class="definition"')
        # Shown once the worker answered for this example's grammar: its count of diagrams.
        wait_for(driver, lambda: status(driver).startswith("parsed") and len(driver.find_elements(
            By.CSS_SELECTOR, "#diagrams svg g.definition")) == definitions, "the example " + name)
        roots = driver.find_elements(By.CSS_SELECTOR, "#tree > ul > li > ul > li")
        check(len(roots) > 0, "the example %s parses its sample into pieces" % name)
        check(driver.execute_script("return window.qen.diagrams(arguments[0])", grammar) == drawn,
              "the page draws the example %s as qen dump --svg does" % name)
        with tempfile.NamedTemporaryFile("w", suffix=".def.txt", delete=False) as out:
            out.write(grammar)
        program = native(qen, ["dump", "--program", out.name]).stdout.decode()
        os.unlink(out.name)
        check(driver.find_element(By.ID, "program").get_attribute("textContent") == program,
              "the program tab shows the example %s as qen dump --program does" % name)


def check_state_kept(driver, url):
    replace_text(driver, "grammar", [GRAMMAR])
    replace_text(driver, "text", ["ab = 99"])
    # The last example (JSON) left strict on: turned off, then on again by clicks.
    for _ in range(2 if driver.find_element(By.ID, "strict").is_selected() else 1):
        driver.find_element(By.ID, "strict").click()
    Select(driver.find_element(By.ID, "shape")).select_by_value("tokens")
    # In the token tree the key is one leaf: nothing to open below it.
    wait_for(driver, lambda: status(driver).startswith("parsed") and
             [e.text for e in driver.find_elements(By.CSS_SELECTOR, '#tree .node[data-name="key"] .toggle')] == [""],
             "the token tree of the text")
    wait_for(driver, lambda: status(driver).startswith("parsed"), "the tree before the reload")
    address = driver.current_url
    check("#" in address, "the state is in the address")
    for where, target in [("the address", address), ("local storage", url)]:
        driver.get("about:blank")
        driver.get(target)
        wait_for(driver, lambda: status(driver).startswith("parsed"), "the tree after reloading from " + where)
        kept = (driver.find_element(By.ID, "grammar").get_attribute("value"),
                driver.find_element(By.ID, "text").get_attribute("value"),
                driver.find_element(By.ID, "strict").is_selected(),
                driver.find_element(By.ID, "shape").get_attribute("value"))
        check(kept == (GRAMMAR, "ab = 99", True, "tokens"),
              "grammar, text and options come back from %s: %r" % (where, kept))


def throughput(driver, tool, source):
    """The page's parse of the json_check documents against the native library's, same documents, same run."""
    with tempfile.TemporaryDirectory() as folder:
        grammar_path = os.path.join(source, "data", "json.def.txt")
        figure = json.loads(subprocess.run([tool, grammar_path, folder], capture_output=True, check=True).stdout)
        documents = [open(os.path.join(folder, "%d.json" % i), encoding="utf-8").read() for i in range(256)]
    grammar = open(grammar_path).read()
    # The best of five rounds of each: window.qen.parse (JSON text made into
    # objects) and window.qen.parseText (the module's answer as text).
    timed = driver.execute_async_script(
        "const [grammar, documents, done] = arguments;"
        "window.qen.ready.then(() => {"
        "  const options = {strict: true, single: true, space: '\\\\x20\\\\t\\\\n\\\\r'};"
        "  const best = (parse) => {"
        "    let fastest = Infinity, trees = 0;"
        "    for (let round = 0; round < 5; ++round) {"
        "      const start = performance.now();"
        "      for (const text of documents) if (parse(text)) ++trees;"
        "      fastest = Math.min(fastest, performance.now() - start);"
        "    }"
        "    return [fastest / 1000, trees];"
        "  };"
        "  done([best((text) => window.qen.parse(grammar, text, options).tree),"
        "        best((text) => window.qen.parseText(grammar, text, options).indexOf('\"tree\":null') < 0)]);"
        "});", grammar, documents)
    (objects, object_trees), (texts, text_trees) = timed
    check(object_trees == 5 * 256 and text_trees == 5 * 256, "every document parses in the page")
    megabytes = figure["bytes"] / 1e6
    print("throughput of %d documents, %.2f MB: native library parse %.1f MB/s, native parse with JSON tree %.1f MB/s;"
          % (len(documents), megabytes, megabytes / figure["library_seconds"], megabytes / figure["seconds"]))
    print("  page qen.parse (objects) %.1f MB/s = %.2f x native (%.2f x the library parse alone);" % (
        megabytes / objects, figure["seconds"] / objects, figure["library_seconds"] / objects))
    print("  page qen.parseText (JSON text) %.1f MB/s = %.2f x native" % (megabytes / texts, figure["seconds"] / texts))


def run(driver, url, label, arguments, folder):
    started = time.monotonic()
    driver.get(url)
    wait_for(driver, lambda: status(driver).startswith("parsed"), "the first tree")
    first = driver.execute_script("return window.qen.timings.firstTree")
    print("%s: first tree %.0f ms after navigation (%.0f ms as the test saw it)" % (
        label, first or -1, (time.monotonic() - started) * 1000), flush=True)
    if not arguments.quick:
        check_against_native(driver, arguments.qen, folder)
        check_typing_tree_and_highlights(driver)
        driver.save_screenshot(os.path.join(arguments.artifacts, "playground-%s.png" % label))
        check_failure(driver)
        check_budget(driver)
        check_examples(driver, arguments.qen)
        check_state_kept(driver, url)
    else:
        result = page_parse(driver, GRAMMAR, TEXT, {})
        check(result["tree"] is not None and result["tree"]["children"][1]["name"] == "pair",
              "the page from %s parses" % label)
        driver.save_screenshot(os.path.join(arguments.artifacts, "playground-%s.png" % label))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--qen", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--documents-tool")
    parser.add_argument("--quick", action="store_true", help="only load the page and parse once")
    arguments = parser.parse_args()
    os.makedirs(arguments.artifacts, exist_ok=True)
    page = os.path.abspath(arguments.page)
    driver = start_browser()
    try:
        with tempfile.TemporaryDirectory() as folder:
            run(driver, "file://" + page, "file", arguments, folder)
            with static_server(os.path.dirname(page)) as url:
                run(driver, url, "http", arguments, folder)
                if arguments.documents_tool:
                    throughput(driver, arguments.documents_tool, arguments.source)
    finally:
        driver.quit()
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
