#!/usr/bin/env bash
# The end of a failing `make test`, as tools/test-summary.py writes it from
# the parts' results: here results made up for it, as ctest and the scripts
# leave them. Each failing test shows once, with the parts it failed in; its
# message runs from the line that tells the failure to where GoogleTest's
# expected and actual values have shown, past the first eight lines when it
# must, with the sources named from the project's folder; then the command
# that runs it again alone. Each part shows its first few failing tests, so
# that a part with many failures (a unit test that breaks a dozen) hides no
# other part's: the Wine test that fails too has its name on screen.
#   check-test-summary.sh SOURCE_DIR
set -euo pipefail
root=$(realpath "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# testcase NAME STATUS OUTPUT: one test of a JUnit file, as ctest writes it.
testcase() {
    printf '\t<testcase name="%s" classname="%s" time="0.1" status="%s">\n' "$1" "$1" "$2"
    [ "$2" = run ] || printf '\t\t<failure message=""/>\n'
    printf '\t\t<system-out>%s</system-out>\n\t</testcase>\n' "$3"
}
junit() { printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="(empty)">\n'; cat; printf '</testsuite>\n'; }
# The list of tests ctest gives, with the command of each GoogleTest one.
listing() {
    local tree=$1 sep=
    shift
    printf '{"kind": "ctestInfo", "tests": ['
    for name in "$@"; do
        printf '%s{"name": "%s", "command": ["%s", "--gtest_filter=%s", "--gtest_also_run_disabled_tests"]}' \
            "$sep" "$name" "$root/build/$tree/tests/unit/unit_tests" "$name"
        sep=", "
    done
    printf '], "version": {"major": 1, "minor": 0}}\n'
}

ran="Running main() from ./googletest/src/gtest_main.cc
Note: Google Test filter = X
[==========] Running 1 test from 1 test suite.
[ RUN      ] X"
# Two failures, the first eleven lines long: its values show only at its end.
settings="$ran
$root/tests/unit/settings_test.cpp:120: Failure
Expected equality of these values:
  expected
    Which is: &quot;[User]\r\nInterval=60\r\nFiles=10\r\n&quot;
  ReadFileText(&quot;Varnholt.cfg&quot;)
    Which is: &quot;[User]\r\nInterval=60\r\nFiles=1\r\n&quot;
With diff:
@@ -1,3 +1,3 @@
 [User]\r
 Interval=60\r
-Files=10\r
+Files=1\r
$root/tests/unit/settings_test.cpp:121: Failure
Value of: Settings.Files
  Actual: 1
Expected: 10
[  FAILED  ] Settings.RoundTrip (0 ms)
[  FAILED  ] 1 test, listed below:"
# One short failure, with the lines that come after it.
name="$ran
$root/tests/unit/rotating_save_test.cpp:78: Failure
Expected equality of these values:
  c.Name
    Which is: &quot;Sat 235959&quot;
  Settings.SlotNames[5]
    Which is: &quot;Sat 235958&quot;
[  FAILED  ] RotatingSaveTest.NamesFromTheLocalTime (0 ms)
[  FAILED  ] 1 test, listed below:
 1 FAILED TEST"
overflow="$ran
=================================================================
==4711==ERROR: AddressSanitizer: stack-buffer-overflow on address 0x7ffd1
READ of size 1 at 0x7ffd1 thread T0
    #0 0x55 in TextCopyCut $root/text/text.cpp:31
    #1 0x56 in Text_CutCopy_Test::TestBody() $root/tests/unit/text_test.cpp:27
    #2 0x57 in testing::Test::Run()
    #3 0x58 in main
    #4 0x59 in __libc_start_main
    #5 0x60 in _start"
{
    testcase Text.Numbers run "$ran"
    testcase Settings.RoundTrip fail "$settings"
    testcase RotatingSaveTest.NamesFromTheLocalTime fail "$name"
} | junit > "$logs/native.xml"
{
    testcase Text.Numbers run "$ran"
    testcase RotatingSaveTest.NamesFromTheLocalTime fail "$name"
    testcase Text.CutCopy fail "$overflow"
} | junit > "$logs/asan.xml"
{
    testcase wine.winxp.Keeping.ATitleRead fail "$ran
tests/wine/keeping_test.cpp:210: Failure
Value of: StandinLoad()
  Actual: false
Expected: true
[  FAILED  ] Keeping.ATitleRead (0 ms)"
    testcase kit.RunTests.winxp fail "a line before
FAIL: verdict: Varnholt 1.1.0 tests: 10 passed, 1 failed - FAILED: Exports"
    testcase wine.Prefixes run "ok"
} | junit > "$logs/win32.xml"
listing native Text.Numbers Settings.RoundTrip RotatingSaveTest.NamesFromTheLocalTime > "$logs/native-tests.json"
listing asan Text.Numbers RotatingSaveTest.NamesFromTheLocalTime Text.CutCopy > "$logs/asan-tests.json"
for part in native asan win32 format; do touch "$logs/$part.failed"; done
printf 'format: checking\nNot formatted: tests/unit/text_test.cpp\n' > "$logs/format.log"

out=$(cd "$root" && python3 tools/test-summary.py end "$logs" format native asan fuzz win32)
expected="
Failed (6):
  format
      Not formatted: tests/unit/text_test.cpp
    again alone: make test-format
  native: Settings.RoundTrip
      tests/unit/settings_test.cpp:120: Failure
      Expected equality of these values:
        expected
          Which is: \"[User]\\r\\nInterval=60\\r\\nFiles=10\\r\\n\"
        ReadFileText(\"Varnholt.cfg\")
          Which is: \"[User]\\r\\nInterval=60\\r\\nFiles=1\\r\\n\"
      With diff:
      @@ -1,3 +1,3 @@
       [User]\\r
       Interval=60\\r
      -Files=10\\r
      +Files=1\\r
    again alone: build/native/tests/unit/unit_tests --gtest_filter='Settings.RoundTrip'
  native, asan: RotatingSaveTest.NamesFromTheLocalTime
      tests/unit/rotating_save_test.cpp:78: Failure
      Expected equality of these values:
        c.Name
          Which is: \"Sat 235959\"
        Settings.SlotNames[5]
          Which is: \"Sat 235958\"
    again alone: build/native/tests/unit/unit_tests --gtest_filter='RotatingSaveTest.NamesFromTheLocalTime'
  asan: Text.CutCopy
      ==4711==ERROR: AddressSanitizer: stack-buffer-overflow on address 0x7ffd1
      READ of size 1 at 0x7ffd1 thread T0
          #0 0x55 in TextCopyCut text/text.cpp:31
          #1 0x56 in Text_CutCopy_Test::TestBody() tests/unit/text_test.cpp:27
          #2 0x57 in testing::Test::Run()
          #3 0x58 in main
          #4 0x59 in __libc_start_main
          #5 0x60 in _start
    again alone: build/asan/tests/unit/unit_tests --gtest_filter='Text.CutCopy'
  win32: wine.winxp.Keeping.ATitleRead
      tests/wine/keeping_test.cpp:210: Failure
      Value of: StandinLoad()
        Actual: false
      Expected: true
    again alone: ctest --preset win32 -R '^wine\\.winxp\\.Keeping\\.ATitleRead$'
  win32: kit.RunTests.winxp
      FAIL: verdict: Varnholt 1.1.0 tests: 10 passed, 1 failed - FAILED: Exports
    again alone: ctest --preset win32 -R '^kit\\.RunTests\\.winxp$'
make test: 4 passed, 7 failed"
[ "$out" = "$expected" ] || fail "the end of the run reads:
$out
and not:
$expected"

# A dozen unit tests failing in both unit parts, and one Wine test: each
# part's first five, the rest of each counted, and the Wine test named.
crowd=$(mktemp -d)
trap 'rm -rf "$logs" "$crowd"' EXIT
broken=()
for n in 01 02 03 04 05 06 07 08 09 10 11 12; do broken+=("Unit.Broken$n"); done
broken_run() {
    printf '%s\n%s\n%s\n%s\n%s\n' "$ran" "$root/tests/unit/unit_test.cpp:${1#Unit.Broken}: Failure" \
        "Value of: Broken()" "  Actual: true" "Expected: false"
}
for part in native asan; do
    for name in "${broken[@]}"; do testcase "$name" fail "$(broken_run "$name")"; done |
        junit > "$crowd/$part.xml"
    listing $part "${broken[@]}" > "$crowd/$part-tests.json"
    touch "$crowd/$part.failed"
done
{
    testcase wine.Prefixes run "ok"
    testcase wine.win10.Rotation.DeletesTheOldest fail "$ran
tests/wine/saving_test.cpp:88: Failure
Value of: Deleted()
  Actual: false
Expected: true"
} | junit > "$crowd/win32.xml"
touch "$crowd/win32.failed"
out=$(cd "$root" && python3 tools/test-summary.py end "$crowd" native asan win32)
shown_broken() {
    for n in 01 02 03 04 05; do
        printf '  native, asan: Unit.Broken%s\n' $n
        printf '      tests/unit/unit_test.cpp:%s: Failure\n      Value of: Broken()\n' $n
        printf '        Actual: true\n      Expected: false\n'
        printf "    again alone: build/native/tests/unit/unit_tests --gtest_filter='Unit.Broken%s'\n" $n
    done
}
expected="
Failed (13):
$(shown_broken)
  ... and 7 more in native (its log tells them all: $(realpath --relative-to="$root" "$crowd/native.log"))
  ... and 7 more in asan (its log tells them all: $(realpath --relative-to="$root" "$crowd/asan.log"))
  win32: wine.win10.Rotation.DeletesTheOldest
      tests/wine/saving_test.cpp:88: Failure
      Value of: Deleted()
        Actual: false
      Expected: true
    again alone: ctest --preset win32 -R '^wine\.win10\.Rotation\.DeletesTheOldest$'
make test: 1 passed, 25 failed"
[ "$out" = "$expected" ] || fail "with a dozen unit tests failing, the end of the run reads:
$out
and not:
$expected"
echo "ok: each failing test once, with its parts, its values and the command to run it alone;" \
     "each part's first few, so a Wine failure shows beside a dozen unit ones"
