#!/usr/bin/env bash
# Runs each part of `make test` in turn, even after one failed:
#   test.sh LOGS PART...
# Each part's whole output goes to LOGS/PART.log, and each ctest part
# writes its results to LOGS/PART.xml (the Makefile's test-PART targets do
# that). On the terminal: one line per part, which says what the part does
# as it starts and ends with its verdict, then each part's first failing tests,
# with the parts it failed in, its message and the command that runs it
# again alone (tools/test-summary.py), the count of passed and failed tests,
# and last the verdict line. The exit status is 1 when any part failed, 0
# when none did.
set -uo pipefail
cd "$(dirname "$0")/.."
logs=$1
shift
mkdir -p "$logs"
verdicts=()
failed=0
# What a part does, on its line as it starts: the longest parts run for a
# minute or more before their verdict ends the line.
doing() {
    case $1 in
        format) echo "the sources' layout" ;;
        native) echo "build, unit tests" ;;
        asan) echo "build, unit tests under ASan+UBSan" ;;
        fuzz) echo "build, a minute of fuzzing" ;;
        win32) echo "build, the DLL under Wine, package" ;;
        *) echo "make test-$1" ;;
    esac
}
for part in "$@"; do
    rm -f "$logs/$part.log" "$logs/$part.xml" "$logs/$part-tests.json" "$logs/$part.failed"
    printf '%-7s %s ... ' "$part" "$(doing "$part")"
    start=$SECONDS
    if make --no-print-directory "test-$part" >"$logs/$part.log" 2>&1; then
        verdicts+=("$part ok")
    else
        touch "$logs/$part.failed"
        verdicts+=("$part FAILED")
        failed=1
    fi
    # Python comes with the machine's setup, in the first part; without
    # it, the verdicts alone.
    if command -v python3 >/dev/null; then
        python3 tools/test-summary.py part "$logs" "$part" $((SECONDS - start))
    else
        echo "${verdicts[-1]#"$part "} (log: $logs/$part.log)"
    fi
done
! command -v python3 >/dev/null || python3 tools/test-summary.py end "$logs" "$@"
summary=$(IFS=,; echo "${verdicts[*]}" | sed 's/,/, /g')
if [ $failed -eq 0 ]; then
    echo "make test: $summary — PASSED"
else
    echo "make test: $summary — FAILED"
fi
exit $failed
