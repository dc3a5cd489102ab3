#!/usr/bin/env bash
# The Windows test kit as a tester gets it: builds the zip, checks what it
# holds, unpacks it and runs its run-tests.cmd under Wine's cmd, as on a
# machine of its own, in a prefix that plays Windows XP:
#   check-kit.sh SOURCE_DIR BUILD_DIR
# Its last line must be the verdict PASSED with every suite and the flight
# counted, its log must hold each suite's run, and the documents folders the
# tests made must be gone. Then a run whose documents folder holds a
# pilot's "Flight Simulator Files" must stop before any test, fail, and
# leave that folder as it was.
set -euo pipefail
root=$(realpath "$1")
build=$(realpath "$2")
# Beside the build tree, not in it: the Hostile tests hold that nothing in
# the program's folder changes under them.
work=$build-kit
prefix=$build/wineprefix-winxp-kit
version=$(head -n 1 "$root/VERSION")
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
zip=$(bash "$root/tools/wintest-kit.sh" "$build" "$work/dist")
[ "$(basename "$zip")" = "Varnholt-$version-tests.zip" ] || fail "kit named $(basename "$zip")"
listing=$(unzip -Z1 "$zip" | tr '\n' ' ')
expected=""
for file in README.txt Varnholt-sample.cfg Varnholt.dll flight.cfg integration_tests.exe \
            language.dll run-tests.cmd standin.exe suites.txt; do
    expected+="Varnholt-$version-tests/$file "
done
[ "$listing" = "$expected" ] || fail "kit holds: $listing"
mkdir -p "$work/unpacked"
(cd "$work/unpacked" && unzip -q "$zip")
kit=$work/unpacked/Varnholt-$version-tests
cmp -s "$kit/Varnholt.dll" "$build/Varnholt.dll" || fail "the kit's DLL is not the one built and tested"
# Wine exports every function whatever Windows it plays, so only the import
# tables show that the programs start on XP: none of the functions new in
# Vista that the toolchain's runtime and threads library may bring in.
vista_only='GetTickCount64|GetSystemTimePreciseAsFileTime|InitializeConditionVariable|SleepConditionVariable(CS|SRW)|WakeConditionVariable|WakeAllConditionVariable|InitializeSRWLock|AcquireSRWLock(Exclusive|Shared)|InitOnceExecuteOnce|FlsAlloc|FlsGetValue|FlsSetValue|GetFileInformationByHandleEx|CreateSymbolicLinkA|CreateSymbolicLinkW'
for program in integration_tests.exe standin.exe; do
    newer=$(i686-w64-mingw32-objdump -p "$kit/$program" |
            awk '/^\t[0-9a-f]+\t +[0-9]+ / { print $3 }' | grep -Ex "$vista_only" || true)
    [ -z "$newer" ] || fail "$program imports what Windows XP lacks: $newer"
done
for file in run-tests.cmd README.txt suites.txt; do
    [ "$(grep -c $'\r$' "$kit/$file")" -eq "$(wc -l < "$kit/$file")" ] || fail "$file has not CR LF line ends"
done

# Wine starts its desktop process with the first window, and that process
# keeps the output files of the program that opened it: a test program's
# log, which cmd could then not append to. A window opened first, with no
# output to keep, starts it as Windows has it at logon.
bash "$root/tests/wine/wine-run.sh" "$prefix" "$build/standin.exe" --generation 2002 \
    --root 'C:\sim\desktop' --factor 0 </dev/null >/dev/null 2>&1 || fail "no stand-in flight"

documents=$prefix/home
temp=$(echo "$prefix"/drive_c/users/*/Temp)
run_kit() { (cd "$1" && bash "$root/tests/wine/wine-run.sh" "$prefix" cmd /c run-tests.cmd /nopause) | tr -d '\r'; }

rm -rf "$documents/Flight Simulator Files" "$documents/Varnholt Test Flights"
set +e
out=$(run_kit "$kit")
status=$?
set -e
printf '%s\n' "$out"
suites=$(grep -c . "$build/wine-suites.txt")
verdict="Varnholt $version tests: $((suites + 1)) passed, 0 failed - PASSED (log: C:\\users\\"
[ "$(tail -n 1 <<<"$out" | cut -c1-${#verdict})" = "$verdict" ] || fail "verdict: $(tail -n 1 <<<"$out")"
[ $status -eq 0 ] || fail "run-tests.cmd exits $status"
log=$temp/Varnholt-$version-tests/run-tests.log
[ -f "$log" ] || fail "no log at $log"
grep -q '^This Windows: GetVersionEx 5.1 ' "$log" || fail "the log does not tell the Windows"
while read -r suite; do
    grep -q "^Note: Google Test filter = $suite\.\*" "$log" || fail "the log has no run of $suite"
done < "$build/wine-suites.txt"
[ "$(grep -c '^\[  PASSED  \]' "$log")" -eq "$suites" ] || fail "the log does not show $suites suites passed"
for folder in "Flight Simulator Files" "Varnholt Test Flights"; do
    [ ! -e "$documents/$folder" ] || fail "the run left $folder in the documents folder"
done

# A pilot's flights in the documents folder: no test runs, nothing of his goes.
mkdir -p "$documents/Flight Simulator Files"
echo mine > "$documents/Flight Simulator Files/My flight.FLT"
echo Exports > "$kit/suites.txt"
set +e
out=$(run_kit "$kit")
status=$?
set -e
[ "$(cat "$documents/Flight Simulator Files/My flight.FLT" 2>/dev/null)" = mine ] ||
    fail "the pilot's flight is gone"
rm -rf "$documents/Flight Simulator Files"
[ $status -eq 1 ] || fail "run-tests.cmd exits $status with a pilot's flight folder in the way"
tail -n 1 <<<"$out" | grep -q ' - FAILED: Exports (log: ' || fail "verdict: $(tail -n 1 <<<"$out")"
grep -q "Flight Simulator Files is there already" "$log" || fail "the log does not say why"
echo "ok: $(basename "$zip"), $((suites + 1)) passed under Wine's cmd; a pilot's flight folder stops it"
