#!/usr/bin/env bash
# The Windows test kit as a tester gets it: builds the zip, checks what it
# holds, unpacks it and runs its run-tests.cmd under Wine's cmd, as on a
# machine of its own, in a prefix that plays the Windows named (winxp or
# win10):
#   check-kit.sh SOURCE_DIR BUILD_DIR WINDOWS
# The prefix is made afresh from the template for each check, and the kit's
# run is the first Windows program started in it, as on a tester's new
# prefix: nothing warms it first. That run must pass, with every suite and
# the flight counted, its log holding each suite's run and the Windows, and
# leave nothing in the documents folder and nothing in %TEMP% but its log.
# Then, with a pilot's "Flight Simulator Files" in the documents folder, and
# with the tests' own folder left there, a run must say why in one line,
# end with a verdict that says nothing ran, and change nothing. Last, a
# run that fails must keep its folder and say where it is.
set -euo pipefail
root=$(realpath "$1")
build=$(realpath "$2")
windows=$3
# Beside the build tree, not in it: the Hostile tests hold that nothing in
# the program's folder changes under them.
work=$build-kit-$windows
prefix=$work/wineprefix-$windows
version=$(head -n 1 "$root/VERSION")
fail() { echo "FAIL: $*" >&2; exit 1; }
case $windows in
    winxp) reported=5.1 ;;
    win10) reported=6.2 ;;
    *) fail "no Windows $windows for the kit" ;;
esac

# The prefix goes with the rest of an earlier check, and a wineserver is
# kept for the new one, started with no program in it.
if [ -z "${VARNHOLT_KIT_SERVED:-}" ]; then
    rm -rf "$work"
    VARNHOLT_KIT_SERVED=1 exec bash "$root/tests/wine/with-wineserver.sh" --unwarmed "$prefix" -- \
        bash "$0" "$@"
fi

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
    # A failing test's message names its source as the project does.
    ! grep -qaF -e "$root/" -e /usr/src/googletest "$kit/$program" ||
        fail "$program names sources by this machine's paths"
done
for file in run-tests.cmd README.txt suites.txt; do
    [ "$(grep -c $'\r$' "$kit/$file")" -eq "$(wc -l < "$kit/$file")" ] || fail "$file has not CR LF line ends"
done
title=$(sed -n '1s/\r$//p' "$kit/README.txt")
[ "$(sed -n '2s/\r$//p' "$kit/README.txt")" = "$(tr -c '\n' '=' <<<"$title")" ] ||
    fail "README.txt's title is not underlined to its length"
# Between releases the kit says it tests work in progress, and from which
# commit; at a release, that it is the release's.
if bash "$root/tools/release.sh" --check >/dev/null 2>&1; then
    grep -q "^This kit holds the tests of Varnholt $version, as released." "$kit/README.txt" ||
        fail "the kit of a release does not say it is the release's"
else
    grep -q "^This kit was built between releases, from commit [0-9a-z]* of the source:" "$kit/README.txt" ||
        fail "a kit built between releases does not say so"
fi

documents=$prefix/home
temp=$(echo "$prefix"/drive_c/users/*/Temp)
# The same as Windows names them.
user=C:\\users\\$(basename "$(dirname "$temp")")
kept=$temp/Varnholt-$version-tests
log=$kept.log
screen=$work/screen.txt
# The run's screen, as cmd shows it, in $out; its exit status in $status.
run_kit() {
    set +e
    (cd "$kit" && bash "$root/tests/wine/wine-run.sh" "$prefix" cmd /c run-tests.cmd /nopause) \
        </dev/null >"$screen" 2>&1
    status=$?
    set -e
    out=$(tr -d '\r' <"$screen")
}
# Every file and folder below the folders given, with its size, time and sum.
snapshot() { find "$@" -printf '%p %s %T@\n' | sort; find "$@" -type f -exec md5sum {} + | sort; }

start=$SECONDS
run_kit
seconds=$((SECONDS - start))
printf '%s\n' "$out"
suites=$(grep -c . "$build/wine-suites.txt")
verdict="Varnholt $version tests: $((suites + 1)) passed, 0 failed - PASSED (log: $user\\Temp\\Varnholt-$version-tests.log)"
[ "$(tail -n 1 <<<"$out")" = "$verdict" ] || fail "verdict: $(tail -n 1 <<<"$out")"
[ $status -eq 0 ] || fail "run-tests.cmd exits $status"
[ "$(wc -l <<<"$out")" -eq $((suites + 3)) ] || fail "the screen holds more than the suites' lines"
[ -f "$log" ] || fail "no log at $log"
grep -q "^This Windows: GetVersionEx $reported " "$log" || fail "the log does not tell the Windows"
! grep '^This Windows:' "$log" | grep -q ', ,' || fail "the log's Windows line has an empty field"
while read -r suite; do
    grep -q "^Note: Google Test filter = $suite\.\*" "$log" || fail "the log has no run of $suite"
done < "$build/wine-suites.txt"
[ "$(grep -c '^\[  PASSED  \]' "$log")" -eq "$suites" ] || fail "the log does not show $suites suites passed"
for folder in "Flight Simulator Files" "Varnholt Test Flights"; do
    [ ! -e "$documents/$folder" ] || fail "the run left $folder in the documents folder"
done
[ "$(ls -A "$temp")" = "$(basename "$log")" ] || fail "the run that passed left in %TEMP%: $(ls -A "$temp")"

# A folder the tests would empty, in the documents folder: a pilot's flights,
# or the tests' own left by a run that did not end. No test runs, and the
# documents folder and %TEMP%, with the first run's log, stay as they were.
for folder in "Flight Simulator Files" "Varnholt Test Flights"; do
    mkdir -p "$documents/$folder"
    echo mine > "$documents/$folder/My flight.FLT"
    before=$(snapshot "$documents" "$temp")
    run_kit
    [ "$(snapshot "$documents" "$temp")" = "$before" ] || fail "a run with $folder there changed files"
    reason="$user\\Documents\\$folder is there already, and the tests of the 2004 generation would empty it, so no test runs. Move it elsewhere for the run, and back after it."
    [ "$out" = "$reason"$'\n'"Varnholt $version tests: none run, nothing changed - NOT RUN" ] ||
        fail "with $folder there, the screen shows: $out"
    [ $status -eq 2 ] || fail "run-tests.cmd exits $status with $folder there"
    rm -rf "${documents:?}/$folder"
done

# A run that fails, here for a suite the program does not have, keeps the
# tests' folder and says where.
printf 'NoSuchSuite\r\n' > "$kit/suites.txt"
run_kit
[ $status -eq 1 ] || fail "a failing run exits $status"
[ "$(head -n 1 <<<"$out")" = "$(head -n 1 "$log" | tr -d '\r')" ] || fail "a failing run starts: $out"
[ "$(tail -n +2 <<<"$out")" = "  NoSuchSuite FAILED
  Flight ok
The tests' folder stays, for a look: $user\\Temp\\Varnholt-$version-tests
Varnholt $version tests: 1 passed, 1 failed - FAILED: NoSuchSuite (log: $user\\Temp\\Varnholt-$version-tests.log)" ] ||
    fail "a failing run shows: $out"
[ -f "$kept/NoSuchSuite.txt" ] || fail "the failing run's folder is not kept"
echo "ok: $(basename "$zip") under Wine's cmd as $windows, in a new prefix: $((suites + 1)) passed" \
     "at the first run, in $seconds s; folders in the way stop it untouched; a failure keeps its folder"
