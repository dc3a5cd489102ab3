#!/usr/bin/env python3
"""What `make test` shows of its parts, read from their logs (tools/test.sh).

  test-summary.py part LOGS PART SECONDS   the rest of the part's line
  test-summary.py end LOGS PART...         the failing tests, and the counts

A ctest part leaves LOGS/PART.xml (JUnit); a failing test is shown by its
name and the first lines of its own output that tell the failure. A part
without results (the formatting, the fuzzing, or a build that failed) counts
as one check, shown by the first lines of its log that tell the failure.
"""
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

SHOWN_TESTS = 10
MESSAGE_LINES = 4

# GoogleTest's and ctest's framing, which says nothing of the failure.
FRAMING = re.compile(
    r"^(\[[ =A-Z-]+\]|Running main\(\)|Note: Google Test filter|Windows \w+: GetVersionEx"
    r"|\d+% tests passed|The following tests|Total Test time|Test project|Errors while"
    r"|g?make(\[\d+\])?: \*\*\*)"
)
# The lines that tell a failure, the surest first: a script's own "FAIL:",
# GoogleTest's and the compiler's, then any that sound like one.
TELLING = [
    re.compile(r"^FAIL: |: Failure$|\berror: |^Not formatted|found a fault|^ERROR: |Timeout"),
    re.compile(r"FAIL|[Ee]rror|Expected|Which is|Value of|Actual|fault|Assertion"),
]


def message(text):
    lines = [line.rstrip() for line in text.replace("\r", "").split("\n")]
    lines = [line for line in lines if line.strip() and not FRAMING.match(line.strip())]
    for telling in TELLING:
        for at, line in enumerate(lines):
            if telling.search(line):
                return lines[at : at + MESSAGE_LINES]
    return lines[-MESSAGE_LINES:]


def results(logs, part):
    """(passed, failures) of a part; failures are (name, message lines)."""
    failed = os.path.exists(os.path.join(logs, part + ".failed"))
    xml = os.path.join(logs, part + ".xml")
    tests = []
    if os.path.exists(xml):
        try:
            tests = ElementTree.parse(xml).getroot().iter("testcase")
            tests = list(tests)
        except ElementTree.ParseError:
            tests = []
    failures = []
    passed = 0
    for test in tests:
        status = test.get("status", "")
        if status in ("fail", "error") or test.find("failure") is not None:
            out = test.find("system-out")
            failures.append((test.get("name", "?"), message((out.text or "") if out is not None else "")))
        elif status != "disabled" and status != "notrun":
            passed += 1
    if failed and not failures:
        with open(os.path.join(logs, part + ".log"), errors="replace") as log:
            failures.append((part, message(log.read())))
    if not tests and not failed:
        passed = 1
    return passed, failures


def part_line(logs, part, seconds):
    passed, failures = results(logs, part)
    verdict = "FAILED" if failures else "ok"
    counted = os.path.exists(os.path.join(logs, part + ".xml"))
    tests = f", {passed} of {passed + len(failures)} tests passed" if counted else ""
    print(f"{verdict}{tests} ({seconds} s; log: {os.path.relpath(os.path.join(logs, part + '.log'))})")


def end(logs, parts):
    passed = 0
    failures = []
    for part in parts:
        part_passed, part_failures = results(logs, part)
        passed += part_passed
        failures += [(part, name, lines) for name, lines in part_failures]
    if failures:
        print()
        print(f"Failed ({len(failures)}):")
        for part, name, lines in failures[:SHOWN_TESTS]:
            print(f"  {part}: {name}" if name != part else f"  {part}")
            for line in lines:
                print(f"      {line[:200]}")
        if len(failures) > SHOWN_TESTS:
            print(f"  ... and {len(failures) - SHOWN_TESTS} more (the logs tell them all)")
    print(f"make test: {passed} passed, {len(failures)} failed")


if __name__ == "__main__":
    if sys.argv[1] == "part":
        part_line(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        end(sys.argv[2], sys.argv[3:])
