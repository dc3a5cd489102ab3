#!/usr/bin/env bash
# Runs the demo's flight with no waiting and checks what it shows: rotating
# saves, a deletion, the refusals the host's state explains, a fixed-name save,
# and a flight folder left with the three newest rotating saves and the
# fixed-name save, shown where it is on this machine. Then the same flight
# with the module's default settings, over what the first run left: it
# still saves, and the earlier files are marked as such; it goes into the
# first run's root, which the stand-in made and so empties. Last, folders the
# stand-in did not make (a pretend simulator installation, a flight folder
# without its mark) are refused, every file in them left as it was.
set -euo pipefail
root=$1
build=$2
prefix=$build/wineprefix
mark=standin-made.txt
fail() { echo "FAIL: $*" >&2; printf '%s\n' "$out" >&2; exit 1; }

# This check's own roots and its flight folder, as an earlier run left them.
rm -rf "$build/sim" "$prefix/home/Flight Simulator Files"
out=

out=$(bash "$root/tests/wine/wine-run.sh" "$prefix" "$build/standin.exe" --generation 2004 \
      --root "$build/sim/demo-check" --settings "$root/tools/demo/Varnholt.cfg" \
      --clear-flights --factor 0 | tr -d '\r')

# The first lines say what the stand-in is and how its clock runs, with the
# run's own tick and pace: here no waiting, then a short flight at x20.
intro_says() {
    local first
    first=$(head -n 8 <<<"$1" | tr '\n' ' ')
    grep -q "^The stand-in simulator is a small Windows program that plays Flight Simulator 2004 for the real Varnholt.dll" <<<"$first" &&
        grep -qF "$2" <<<"$first"
}
intro_says "$out" "It empties no folder but those it made, which hold its mark, $mark. Its clock: each tick moves the flight on by 100 ms and calls the module's tick handler once; with no waiting" ||
    fail "the first lines do not say what the stand-in is, what it empties and how its clock runs"
mkdir -p "$build/sim"
printf '0:00  parked\n0:01  end\n' > "$build/sim/short-flight.txt"
paced=$(bash "$root/tests/wine/wine-run.sh" "$prefix" "$build/standin.exe" --generation 2004 \
        --root "$build/sim/demo-check-paced" --script "$build/sim/short-flight.txt" \
        --factor 20 --tick 50 | tr -d '\r')
intro_says "$paced" "by 50 ms and calls the module's tick handler once; at time x20, 20 seconds of flight pass in each real second, so a tick comes every 2.5 ms of real time." ||
    { out=$paced; fail "the first lines at x20 do not tell the pace"; }

rotating=$(grep -c 'saved .*(rotating)' <<<"$out" || true)
[ "$rotating" -ge 3 ] || fail "$rotating rotating saves"
grep -q '  deleted   Varnholt ' <<<"$out" || fail "no deletion"
# Only the module deletes in this flight: nothing is told as removed otherwise.
! grep -q '  removed   ' <<<"$out" || fail "a file told as removed not by the module"
grep -q '  refused   paused' <<<"$out" || fail "no refusal while paused"
grep -q '(fixed name)' <<<"$out" || fail "no fixed-name save"
# A refusal while parked comes after a save on the ground.
parked=$(sed -n '/phase     parked/,$p' <<<"$out" | sed -n '1,/phase     taxi/p')
grep -q 'saved .*(rotating)' <<<"$parked" || fail "no save while parked"
sed -n '/saved .*(rotating)/,$p' <<<"$parked" | grep -q 'refused   on the ground, not moved' ||
    fail "no refusal while parked after a ground save"

# The end of a run: the files in the flight folder as listed (with their
# marks), and where the folder and the settings file are on this machine.
end_block() { sed -n '/^At the end:/,$p' <<<"$1"; }
end_listing() { end_block "$1" | sed -n '/^Flight folder:/,/^$/p' | sed -n 's/^  \([^ ]\)/\1/p'; }
here() { end_block "$1" | sed -n "/^$2/,+1p" | sed -n 's/^ *(on this machine: \(.*\))$/\1/p'; }

# The folder at the end: the last three rotating saves and the fixed one.
listing=$(end_listing "$out" | sort)
last3=$(grep -o 'saved     Varnholt [A-Za-z]* [0-9]*' <<<"$out" | tail -n 3 | sed 's/saved     //')
expected=$(for title in "Demo last flight" $(sed 's/ /_/g' <<<"$last3"); do
               for ext in .ABL .FLT .FMC .PSS .RCD .WX; do echo "${title//_/ }$ext"; done
           done | sort)
[ "$listing" = "$expected" ] || fail "flight folder holds: $listing"
# The folder and the settings file are where the run says they are.
folder=$(here "$out" "Flight folder:")
[ -d "$folder" ] || fail "no flight folder at '$folder'"
[ "$(cd "$folder" && ls | grep -vx "$mark" | sort)" = "$listing" ] || fail "$folder holds: $(ls "$folder")"
[ -f "$folder/$mark" ] || fail "the flight folder it emptied carries no mark"
config=$(here "$out" "Settings file:")
[ -f "$config" ] && grep -q '^Files=3' "$config" || fail "no settings file at '$config'"
[ "$(tr -d '\r' < "$config")" = "$(end_block "$out" | sed -n '/as the module left it:/,$p' | sed -n 's/^    //p')" ] ||
    fail "$config is not what the run shows"

# The built-in flight with the default settings (a save every minute, none on
# the ground) still saves; the first run's files and a leftover of some
# other flight are marked as there before, and this run's are not.
echo leftover > "$folder/Leftover flight.FLT"
defaults=$(bash "$root/tests/wine/wine-run.sh" "$prefix" "$build/standin.exe" --generation 2004 \
           --root "$build/sim/demo-check" --factor 0 | tr -d '\r')
out=$defaults
grep -q '^Settings: Interval 60 s, Files 10, SaveOnGround no$' <<<"$defaults" || fail "not the defaults"
before=$(( $(wc -l <<<"$listing") + 1 ))
grep -q "(it holds $before files from before this run)" <<<"$defaults" || fail "the files from before are not counted"
made=$(grep -o 'saved     Varnholt [A-Za-z]* [0-9]*' <<<"$defaults" | sed 's/saved     //')
[ "$(wc -l <<<"$made")" -ge 1 ] && [ -n "$made" ] || fail "no rotating save with the default settings"
while IFS= read -r line; do
    file=${line%%  (there before this run)}
    file=${file%"${file##*[! ]}"}
    if grep -qxF "${file%.*}" <<<"$made"; then
        [ "$line" = "$file" ] || fail "this run's $file is marked as from before"
    else
        grep -qxF "$file" <<<"$listing"$'\n'"Leftover flight.FLT" || fail "$file comes from nowhere"
        [ "$line" != "$file" ] || fail "$file, there before this run, is not marked"
    fi
done < <(end_listing "$defaults")
[ "$(end_listing "$defaults" | wc -l)" -eq $(( before + 6 * $(wc -l <<<"$made") )) ] ||
    fail "the folder at the end is not the files from before and this run's saves"

# The command's own arguments: help, and clear errors with a non-zero exit.
run() { bash "$root/tests/wine/wine-run.sh" "$prefix" "$build/standin.exe" "$@" 2>&1 | tr -d '\r'; }
run --help | grep -q '^Usage: standin' || fail "no usage from --help"

# Failing saves from the command line. First the example --help gives, as
# it stands there: while the saves come out empty, after the first of them
# (the oldest went before the module could know), nothing is deleted and
# every ask is again under one name; once they are whole, the saves go on.
example=$(run --help | sed -n "s/^  make demo DEMO_ARGS='\(.*\)'$/\1/p")
[ -n "$example" ] || fail "--help shows no example with make demo"
# shellcheck disable=SC2086 # the example's options, as make passes them
out=$(run --generation 2004 --root "$build/sim/demo-fail" --settings "$root/tools/demo/Varnholt.cfg" \
      --clear-flights --factor 0 $example)
grep -q '^Failing saves: empty from 1:30 to 2:50 of flight time$' <<<"$out" ||
    fail "the example's failing saves are not told"
failing=$(sed -n "/saves     from now on the simulator's saves fail: files written empty/,/saves     the simulator's saves are whole again/p" <<<"$out")
[ -n "$failing" ] || fail "no stretch of failing saves"
asked=$(grep -o 'asked; files written empty: Varnholt [A-Za-z]* [0-9]* (rotating)' <<<"$failing" || true)
[ "$(wc -l <<<"$asked")" -ge 2 ] || fail "fewer than two failed rotating saves: $asked"
[ "$(sort -u <<<"$asked" | wc -l)" -eq 1 ] || fail "the failed saves were not asked again under one name"
! sed -n '/asked; files written empty/,$p' <<<"$failing" | grep -q '  deleted   ' ||
    fail "a save deleted while the saves failed"
sed -n '/saves are whole again/,$p' <<<"$out" | grep -q 'saved .*(rotating)' ||
    fail "no rotating save once the saves were whole again"
# Each way of failing, with the line its saves show.
while IFS='|' read -r how says; do
    out=$(run --generation 2004 --root "$build/sim/demo-fail" --clear-flights --factor 0 \
          --settings "$root/tools/demo/Varnholt.cfg" --fail "$how" --fail-from 1:30)
    grep -qF "from now on the simulator's saves fail: $says" <<<"$out" || fail "--fail $how not told"
    grep -qF "asked; $says: Varnholt " <<<"$out" || fail "--fail $how: no failed save"
done <<'WAYS'
nothing|no files written
empty|files written empty
cut=40|.FLT cut to 40%
no-companion|no .WX written
late=30|files to come 30 s late
WAYS
for bad in "--generation 95" "--factor fast" "--tick 1" "--bogus 1" "--root" \
           "--script Z:\\no\\such\\script.txt" "--fail full" "--fail cut=100" "--fail late=0" \
           "--fail-from 1:5" "--fail empty --fail-from 2:00 --fail-until 1:00" \
           "--generation 98 --fail no-companion"; do
    set +e
    message=$(run $bad)
    code=$?
    set -e
    [ $code -eq 2 ] || fail "'$bad' exits $code"
    grep -q "^standin: " <<<"$message" || fail "'$bad' says: $message"
done
[ "$(cd "$build/sim/demo-check" && find . -type f | LC_ALL=C sort | tr '\n' ' ')" = \
  "./MODULES/Varnholt.dll ./Varnholt.cfg ./$mark " ] || fail "the root holds more than the stand-in made"

# Folders the stand-in did not make: each is refused with exit status 2 and
# a line that says why, and every file in it stays as it was.
files_of() { (cd "$1" && find . -printf '%p %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort); }
refused() {
    local folder=$1 before message code
    shift
    before=$(files_of "$folder")
    set +e
    message=$(run "$@")
    code=$?
    set -e
    [ $code -eq 2 ] || fail "'$*' exits $code"
    grep -q "^standin: .* is not empty and was not made by the stand-in (it holds no $mark): nothing in it is touched$" <<<"$message" ||
        fail "'$*' says: $message"
    [ "$(files_of "$folder")" = "$before" ] || fail "'$*' changed $folder"
}
# A simulator's installation, with the module and a pilot's own flight.
install=$build/sim/FS2002
mkdir -p "$install/MODULES" "$install/FLIGHTS/MYFLTS"
cp "$build/Varnholt.dll" "$install/MODULES/"
echo "the simulator" > "$install/fs2002.exe"
echo "[User]" > "$install/Varnholt.cfg"
echo "the pilot's own" > "$install/FLIGHTS/MYFLTS/My own flight.FLT"
refused "$install" --generation 2002 --root "$install"
# A folder of some other program's.
mkdir -p "$build/sim/not-a-root"
echo keep > "$build/sim/not-a-root/keep.txt"
refused "$build/sim/not-a-root" --root "$build/sim/not-a-root"
# The 2004 flight folder in the documents folder, once its mark is gone, as a
# pilot's "Flight Simulator Files" is: --clear-flights leaves it alone.
rm "$folder/$mark"
refused "$folder" --generation 2004 --root "$build/sim/clear-check" --clear-flights
echo "ok: $rotating rotating saves, $(wc -l <<<"$made") with the defaults; leftovers marked;" \
     "argument errors reported; folders it did not make refused and left as they were"
