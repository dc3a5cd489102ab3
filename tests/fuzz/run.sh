#!/usr/bin/env bash
# Runs the fuzz target for a bounded time from the checked-in seeds:
#   run.sh FUZZ_BUILD SECONDS JOBS
# New inputs it finds stay in the build tree; a crash is kept there too, and
# fails the run. A crash's input belongs in tests/fuzz/corpus once fixed.
set -euo pipefail
build=$(realpath "$1")
seconds=$2
jobs=$3
here=$(dirname "$(realpath "$0")")
work=$build/fuzz-run
mkdir -p "$work/corpus"
cd "$work"
rm -f crash-* leak-* timeout-* fuzz-*.log
echo "fuzzing for $seconds s on $jobs job(s) (log: $work/fuzz.log) ..."
status=0
"$build/tests/fuzz/fuzz_module" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -jobs="$jobs" -workers="$jobs" -print_final_stats=1 \
    "$work/corpus" "$here/corpus" > "$work/fuzz.log" 2>&1 || status=$?
cat fuzz-*.log >> "$work/fuzz.log" 2>/dev/null || true
grep -h 'stat::number_of_executed_units\|DONE' "$work/fuzz.log" | tail -n "$((jobs * 2))" || true
if [ $status -ne 0 ] || ls crash-* leak-* timeout-* >/dev/null 2>&1; then
    grep -h -B2 -A30 'ERROR\|runtime error\|broken:' "$work/fuzz.log" | head -80 >&2 || true
    echo "fuzzing found a fault; its input is in $work" >&2
    exit 1
fi
echo "fuzz: no fault in $seconds s on $jobs job(s)"
