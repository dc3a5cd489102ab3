#!/usr/bin/env python3
"""What `make test` shows of its parts, read from their logs (tools/test.sh).

  test-summary.py part LOGS PART SECONDS   the rest of the part's line
  test-summary.py end LOGS PART...         the failing tests, and the counts

A ctest part leaves LOGS/PART.xml (JUnit), and the unit test parts also
LOGS/PART-tests.json, ctest's list of their tests with each one's command. A
part without results (the formatting, the fuzzing, or a build that failed)
counts as one check, told by its log.

Each part's first failing tests are shown, each test once, with the parts it
failed in, its message from the first line that tells the failure to where
the failure's whole text (GoogleTest's expected and actual values among it)
has shown, and the command that runs it again alone; the rest of a part are
counted. So a part with many failures hides no other part's: a Wine test
that fails always has its name on screen.
"""
import json
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

# The failing tests shown of each part, with their messages; the rest of a
# part are counted, and its log tells them.
SHOWN_PER_PART = 5
# A message shows at least this many lines; GoogleTest's runs on to the end
# of its failure's text, where both values show, but stops at the most.
LEAST_LINES = 8
MOST_LINES = 30

# GoogleTest's and ctest's framing, which says nothing of the failure.
FRAMING = re.compile(
    r"^(\[[ =A-Z-]+\]|Running main\(\)|Note: Google Test filter|Windows \w+: GetVersionEx"
    r"|\d+% tests passed|The following tests|Total Test time|Test project|Errors while"
    r"|\d+ FAILED TESTS?$|g?make(\[\d+\])?: \*\*\*)"
)
# The lines that tell a failure, the surest first: a script's own "FAIL:",
# GoogleTest's and the compiler's, then any that sound like one.
TELLING = [
    re.compile(r"^FAIL: |: Failure$|\berror: |^Not formatted|found a fault|^(==\d+==)?ERROR: |Timeout"),
    re.compile(r"FAIL|[Ee]rror|Expected|Which is|Value of|Actual|fault|Assertion"),
]
# GoogleTest's failure: its first line, and where its text ends.
FAILURE = re.compile(r": Failure$")
FAILURE_ENDS = re.compile(r"^\[[ =A-Z-]+\]|: Failure$")


def told(lines):
    return [line for line in lines if not FRAMING.match(line.strip())]


def message(text, root):
    """The lines of text that tell its first failure, with the paths below
    root named from root, as the project names its files."""
    text = text.replace("\r", "").replace(root + os.sep, "")
    lines = [line.rstrip() for line in text.split("\n") if line.strip()]
    start = None
    for telling in TELLING:
        start = next((at for at, line in enumerate(lines) if telling.search(line)), None)
        if start is not None:
            break
    if start is None:
        return told(lines)[-LEAST_LINES:]
    end = start + 1
    if FAILURE.search(lines[start]):
        while end < len(lines) and not FAILURE_ENDS.search(lines[end].strip()):
            end += 1
    shown = told(lines[start:end])
    shown += told(lines[end:])[: max(0, LEAST_LINES - len(shown))]
    if len(shown) > MOST_LINES:
        shown = shown[:MOST_LINES] + [f"... {len(shown) - MOST_LINES} more lines in the log"]
    return shown


def results(logs, part, root):
    """(passed, failures) of a part; failures are (name, message lines)."""
    failed = os.path.exists(os.path.join(logs, part + ".failed"))
    xml = os.path.join(logs, part + ".xml")
    tests = []
    if os.path.exists(xml):
        try:
            tests = list(ElementTree.parse(xml).getroot().iter("testcase"))
        except ElementTree.ParseError:
            tests = []
    failures = []
    passed = 0
    for test in tests:
        status = test.get("status", "")
        if status in ("fail", "error") or test.find("failure") is not None:
            out = test.find("system-out")
            text = (out.text or "") if out is not None else ""
            failures.append((test.get("name", "?"), message(text, root)))
        elif status != "disabled" and status != "notrun":
            passed += 1
    if failed and not failures:
        with open(os.path.join(logs, part + ".log"), errors="replace") as log:
            failures.append((part, message(log.read(), root)))
    if not tests and not failed:
        passed = 1
    return passed, failures


def commands(logs, part, root):
    """Each test's command to run it alone, by name, from ctest's list."""
    path = os.path.join(logs, part + "-tests.json")
    if not os.path.exists(path):
        return {}
    try:
        with open(path) as listing:
            tests = json.load(listing).get("tests", [])
    except (OSError, ValueError):
        return {}
    found = {}
    for test in tests:
        command = test.get("command") or []
        filters = [arg for arg in command if arg.startswith("--gtest_filter=")]
        if command and filters:
            program = os.path.relpath(command[0], root)
            found[test.get("name")] = f"{program} --gtest_filter='{filters[0].split('=', 1)[1]}'"
    return found


def again(logs, part, name, root):
    if name == part:
        return f"make test-{part}"
    command = commands(logs, part, root).get(name)
    return command or f"ctest --preset {part} -R '^{re.escape(name)}$'"


def part_line(logs, part, seconds):
    passed, failures = results(logs, part, os.getcwd())
    verdict = "FAILED" if failures else "ok"
    counted = os.path.exists(os.path.join(logs, part + ".xml"))
    tests = f", {passed} of {passed + len(failures)} tests passed" if counted else ""
    print(f"{verdict}{tests} ({seconds} s; log: {os.path.relpath(os.path.join(logs, part + '.log'))})")


def end(logs, parts):
    root = os.getcwd()
    passed = 0
    failed = 0
    # Each failing test once, by name, with every part it failed in; its
    # message and command are those of the first of them.
    tests = {}
    of_part = {}
    for part in parts:
        part_passed, part_failures = results(logs, part, root)
        passed += part_passed
        failed += len(part_failures)
        of_part[part] = [name for name, _ in part_failures]
        for name, lines in part_failures:
            if name not in tests:
                tests[name] = ([], lines, again(logs, part, name, root))
            tests[name][0].append(part)
    if tests:
        print()
        print(f"Failed ({len(tests)}):")
        shown = set()
        # Part by part, so that many failures of one part hide none of
        # another's: each part's first few that are not on screen already,
        # then how many more of it are not.
        for part in parts:
            first = of_part[part][:SHOWN_PER_PART]
            for name in first:
                if name not in shown:
                    show(name, tests[name])
                    shown.add(name)
            more = len([name for name in of_part[part] if name not in shown])
            if more:
                log = os.path.relpath(os.path.join(logs, part + ".log"))
                print(f"  ... and {more} more in {part} (its log tells them all: {log})")
    print(f"make test: {passed} passed, {failed} failed")


def show(name, test):
    in_parts, lines, command = test
    print(f"  {', '.join(in_parts)}: {name}" if name != in_parts[0] else f"  {name}")
    for line in lines:
        print(f"      {line[:200]}")
    print(f"    again alone: {command}")


if __name__ == "__main__":
    if sys.argv[1] == "part":
        part_line(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        end(sys.argv[2], sys.argv[3:])
